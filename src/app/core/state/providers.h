#pragma once

// The provider kinds: computed value, state cell, future, stream, notifier, async notifier, and
// families of them keyed by an argument. Declare providers as top-level constants:
//
//   inline const FutureProvider<QList<Product>> trendingProductsProvider{"trendingProductsProvider",
//       [](Ref &ref) -> QCoro::Task<QList<Product>> { ... co_return products; }};

#include "core/state/provider_core.h"

#include <map>

namespace kavri::state {

namespace detail {
template<typename N, typename Base>
class NotifierElementBase;
template<typename N>
class NotifierElement;
template<typename N>
class AsyncNotifierElement;
template<typename T>
class AsyncElement;
template<typename T>
class StreamElement;

template<typename T>
QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

// An override that puts a provider of the same kind, made from `source` (its build or factory),
// in place of `provider`.
template<typename P, typename Source>
Override substituteWith(const P &provider, Source source)
{
    return Override(static_cast<const ProviderBase *>(&provider), [source](const ProviderBase &origin) {
        return std::make_shared<const P>(origin.name(), source, origin.options());
    });
}
} // namespace detail

// Declares a provider that has no value of its own: reading it without an override throws
// ProviderNotOverriddenError with `message`.
struct MustOverride
{
    QString message;
};

// `someNotifierProvider.notifier`: reading it gives the notifier object, without a dependency.
template<typename N>
class NotifierAccess
{
public:
    using NotifierType = N;
    using Resolver = N &(*)(ProviderContainer &, const ProviderBase &);
    NotifierAccess(const ProviderBase &provider, Resolver resolver) : m_provider(provider), m_resolver(resolver) {}
    N &resolve(ProviderContainer &container) const { return m_resolver(container, m_provider); }

private:
    const ProviderBase &m_provider;
    Resolver m_resolver;
};

// ---------------------------------------------------------------------------------------------
// Computed value: built lazily on first use, rebuilt when something it watches changes. A build that
// throws leaves the provider failed: every read rethrows the error.

template<typename T>
class Provider : public ProviderBase
{
public:
    using State = T;
    using Build = std::function<T(Ref &)>;

    template<typename F>
        requires std::is_invocable_r_v<T, F &, Ref &>
    Provider(QString name, F build, ProviderOptions options = {})
        : ProviderBase(std::move(name), options), m_build(std::move(build)) {}
    Provider(QString name, MustOverride mustOverride)
        : ProviderBase(std::move(name), {}),
          m_build([message = mustOverride.message](Ref &) -> T {
              throw ProviderNotOverriddenError(message.toStdString());
          }) {}

    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref &) { return value; });
    }
    Override overrideWith(Build build) const { return detail::substituteWith(*this, std::move(build)); }
    // A part of the value: ref.watch(provider.select(fn)) reacts only when fn's result changes.
    template<typename F>
    Selection<Provider, F> select(F pick) const
    {
        return Selection<Provider, F>(*this, std::move(pick));
    }

    const Build &build() const { return m_build; }
    std::shared_ptr<detail::ElementBase> createElement(ProviderContainer &container,
                                                       const ProviderBase &origin) const override;

private:
    Build m_build;
};

// ---------------------------------------------------------------------------------------------
// Notifiers: objects that own a provider's state and the methods that change it. One instance per
// provider and container, kept across rebuilds; build() runs again on every rebuild.

namespace detail {

// What Notifier and AsyncNotifier share: the link to the element holding their state of type S.
template<typename S, typename Element>
class NotifierCore
{
public:
    using State = S;
    virtual ~NotifierCore() = default;

    // Called once when the provider is dropped (never for providers that live for the process).
    virtual void dispose() {}

    // The current state; throws before the first build has finished.
    S state() const
    {
        auto element = m_element.lock();
        if (!element || !element->hasState())
            throw ProviderError("notifier state read before it was built");
        return element->rawState();
    }

protected:
    Ref &ref() const
    {
        auto element = mountedElement();
        if (!element)
            throw ProviderDisposedError("notifier used after its provider was disposed");
        return *element->currentRef();
    }
    // The element while the provider is in use; null once it is dropped.
    std::shared_ptr<Element> mountedElement() const
    {
        auto element = m_element.lock();
        if (element && element->isMounted())
            return element;
        return nullptr;
    }

private:
    template<typename, typename>
    friend class NotifierElementBase;
    std::weak_ptr<Element> m_element;
};

// NotifierProvider and AsyncNotifierProvider: a factory of N, run by the element kind `Element`.
template<typename N, typename Element>
class BasicNotifierProvider : public ProviderBase
{
public:
    using NotifierType = N;
    using State = typename N::State;
    using Factory = std::function<std::unique_ptr<N>()>;

    explicit BasicNotifierProvider(QString name, ProviderOptions options = {})
        : BasicNotifierProvider(std::move(name), [] { return std::make_unique<N>(); }, options) {}
    BasicNotifierProvider(QString name, Factory factory, ProviderOptions options = {})
        : ProviderBase(std::move(name), options), m_factory(std::move(factory)) {}

    const NotifierAccess<N> notifier{*this, &BasicNotifierProvider::resolveNotifier};

    // Tests put a fake notifier in place.
    Override overrideWith(Factory factory) const { return substituteWith(*this, std::move(factory)); }
    // A part of the value: ref.watch(provider.select(fn)) reacts only when fn's result changes.
    template<typename F>
    Selection<BasicNotifierProvider, F> select(F pick) const
    {
        return Selection<BasicNotifierProvider, F>(*this, std::move(pick));
    }

    const Factory &factory() const { return m_factory; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                               const ProviderBase &origin) const override;

private:
    static N &resolveNotifier(ProviderContainer &container, const ProviderBase &provider);
    Factory m_factory;
};

} // namespace detail

// Owns a synchronous state.
template<typename S>
class Notifier : public detail::NotifierCore<S, detail::StateElement<S>>
{
public:
    // The first state, and the state after each rebuild. May watch other providers via ref().
    virtual S build() = 0;

    // Replaces the state and notifies watchers and listeners (also when the value is equal).
    // Ignored once the provider is dropped.
    void setState(S next)
    {
        if (auto element = this->mountedElement())
            element->setState(std::move(next));
    }
};

template<typename N>
using NotifierProvider = detail::BasicNotifierProvider<N, detail::NotifierElement<N>>;

// ---------------------------------------------------------------------------------------------
// State cell: a value that screens set directly. Setting a value equal to the current one does
// nothing (a tap on the chip already chosen, a place detected again, reloads nothing).

template<typename T>
class StateController : public Notifier<T>
{
public:
    explicit StateController(std::function<T(Ref &)> initial) : m_initial(std::move(initial)) {}
    T build() override { return m_initial(this->ref()); }
    void setState(T next)
    {
        if constexpr (std::equality_comparable<T>) {
            auto element = this->mountedElement();
            if (element && element->hasState() && !element->hasFailed() && element->rawState() == next)
                return;
        }
        Notifier<T>::setState(std::move(next));
    }
    template<typename F>
    void update(F change)
    {
        this->setState(change(this->state()));
    }

private:
    std::function<T(Ref &)> m_initial;
};

template<typename T>
class StateProvider : public NotifierProvider<StateController<T>>
{
    using Base = NotifierProvider<StateController<T>>;

public:
    StateProvider(QString name, T initial, ProviderOptions options = {})
        : StateProvider(std::move(name), [initial](Ref &) { return initial; }, options) {}
    template<typename F>
        requires std::is_invocable_r_v<T, F &, Ref &>
    StateProvider(QString name, F initial, ProviderOptions options = {})
        : Base(std::move(name), factoryFor(std::function<T(Ref &)>(std::move(initial))), options) {}

    Override overrideWithValue(T initial) const
    {
        return Base::overrideWith(factoryFor([initial](Ref &) { return initial; }));
    }

private:
    static typename Base::Factory factoryFor(std::function<T(Ref &)> initial)
    {
        return [initial] { return std::make_unique<StateController<T>>(initial); };
    }
};

// ---------------------------------------------------------------------------------------------
// Future: an AsyncValue filled by a coroutine. The result of a run that was superseded (invalidated,
// rebuilt, dropped) before it finished is discarded.

template<typename T>
class FutureProvider : public ProviderBase
{
public:
    using State = AsyncValue<T>;
    using Build = std::function<QCoro::Task<T>(Ref &)>;

    template<typename F>
        requires std::is_invocable_r_v<QCoro::Task<T>, F &, Ref &>
    FutureProvider(QString name, F build, ProviderOptions options = {})
        : ProviderBase(std::move(name), options), m_build(std::move(build)) {}

    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref &) { return detail::readyTask<T>(value); });
    }
    Override overrideWith(Build build) const { return detail::substituteWith(*this, std::move(build)); }
    // A part of the value: ref.watch(provider.select(fn)) reacts only when fn's result changes.
    template<typename F>
    Selection<FutureProvider, F> select(F pick) const
    {
        return Selection<FutureProvider, F>(*this, std::move(pick));
    }

    const Build &build() const { return m_build; }
    std::shared_ptr<detail::ElementBase> createElement(ProviderContainer &container,
                                                       const ProviderBase &origin) const override;

private:
    Build m_build;
};

// ---------------------------------------------------------------------------------------------
// Stream: a source that emits values, may fail and may end. Its build gets a sink; a value becomes
// data, an error becomes the error state with the last value still readable, and close() ends the
// stream (the last value stays). Invalidation ends the current run (its onDispose actions cancel
// what it subscribed) and builds again; emissions of a superseded run are ignored.

template<typename T>
class StreamSink
{
public:
    StreamSink(std::weak_ptr<detail::StreamElement<T>> element, quint64 generation)
        : m_element(std::move(element)), m_generation(generation) {}

    void add(T value) const;
    void addError(std::exception_ptr error) const;
    template<typename E>
        requires std::is_base_of_v<std::exception, E>
    void addError(E error) const
    {
        addError(std::make_exception_ptr(std::move(error)));
    }
    void close() const;
    // False once the run is superseded, the provider dropped or the stream closed.
    bool isActive() const;

private:
    std::weak_ptr<detail::StreamElement<T>> m_element;
    quint64 m_generation;
};

template<typename T>
class StreamProvider : public ProviderBase
{
public:
    using State = AsyncValue<T>;
    // A build either sets things up and returns, or is a coroutine (its exception becomes an error).
    using Build = std::function<void(Ref &, StreamSink<T>)>;
    using AsyncBuild = std::function<QCoro::Task<void>(Ref &, StreamSink<T>)>;

    template<typename F>
        requires std::is_invocable_v<F &, Ref &, StreamSink<T>>
    StreamProvider(QString name, F build, ProviderOptions options = {})
        : ProviderBase(std::move(name), options)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<F &, Ref &, StreamSink<T>>, QCoro::Task<void>>)
            m_asyncBuild = std::move(build);
        else
            m_build = std::move(build);
    }

    template<typename F>
        requires std::is_invocable_v<F &, Ref &, StreamSink<T>>
    Override overrideWith(F build) const
    {
        return detail::substituteWith(*this, std::move(build));
    }

    const Build &syncBuild() const { return m_build; }
    // A part of the value: ref.watch(provider.select(fn)) reacts only when fn's result changes.
    template<typename F>
    Selection<StreamProvider, F> select(F pick) const
    {
        return Selection<StreamProvider, F>(*this, std::move(pick));
    }
    const AsyncBuild &asyncBuild() const { return m_asyncBuild; }
    std::shared_ptr<detail::ElementBase> createElement(ProviderContainer &container,
                                                       const ProviderBase &origin) const override;

private:
    Build m_build;
    AsyncBuild m_asyncBuild;
};

// ---------------------------------------------------------------------------------------------
// Async notifier: an AsyncValue state built by a coroutine, plus methods (actions) that set it.

template<typename T>
class AsyncNotifier : public detail::NotifierCore<AsyncValue<T>, detail::AsyncElement<T>>
{
public:
    using Value = T;

    virtual QCoro::Task<T> build() = 0;

    // Replaces the state. Loading and error keep the previous data readable. Ignored once dropped.
    void setState(AsyncValue<T> next);
    // Loading, the previous data staying readable (isRefreshing).
    void setLoading() { setState(AsyncValue<T>::loading()); }

    // An action's guarded run: sets loading, awaits `action` (a callable returning QCoro::Task<T>),
    // stores its value or its failure as the state and returns that outcome. Never throws.
    template<typename F>
    QCoro::Task<AsyncValue<T>> runGuarded(F action)
    {
        setLoading();
        AsyncValue<T> outcome = co_await AsyncValue<T>::guard(std::move(action));
        setState(outcome);
        co_return outcome;
    }
};

template<typename N>
using AsyncNotifierProvider = detail::BasicNotifierProvider<N, detail::AsyncNotifierElement<N>>;

// ---------------------------------------------------------------------------------------------
// Families: one provider per argument, created on first use and kept for the life of the process
// (and one state per argument in each container). Same argument = same provider = same state.

inline QString familyArgText(const QString &arg)
{
    return QLatin1Char('"') + arg + QLatin1Char('"');
}
inline QString familyArgText(const std::optional<int> &arg)
{
    return arg ? QString::number(*arg) : QStringLiteral("null");
}
inline QString familyArgText(int arg)
{
    return QString::number(arg);
}
inline QString familyArgText(const std::pair<QString, QString> &arg)
{
    return familyArgText(arg.first) + QStringLiteral(", ") + familyArgText(arg.second);
}

template<typename Member, typename Arg>
class ProviderFamily
{
public:
    using MemberFactory = std::function<std::unique_ptr<Member>(const QString &name, const Arg &arg)>;

    ProviderFamily(QString name, MemberFactory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}
    ProviderFamily(const ProviderFamily &) = delete;
    ProviderFamily &operator=(const ProviderFamily &) = delete;

    // The member for `arg`, e.g. listingDetailProvider(id).
    const Member &operator()(const Arg &arg) const
    {
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            auto member = m_factory(m_name + QLatin1Char('(') + familyArgText(arg) + QLatin1Char(')'), arg);
            static_cast<ProviderBase &>(*member).m_family = this;
            it = m_members.emplace(arg, std::move(member)).first;
        }
        return *it->second;
    }
    const QString &name() const { return m_name; }

protected:
    // Replaces every member in one container by what `factory` makes for the member's argument.
    Override familyOverride(MemberFactory factory) const
    {
        return Override(static_cast<const void *>(this), [this, factory](const ProviderBase &member) -> std::shared_ptr<const ProviderBase> {
            for (const auto &[arg, existing] : m_members) {
                if (existing.get() == &member)
                    return std::shared_ptr<const Member>(factory(member.name(), arg));
            }
            return nullptr;
        });
    }

private:
    QString m_name;
    MemberFactory m_factory;
    mutable std::map<Arg, std::unique_ptr<Member>> m_members;
};

template<typename T, typename Arg>
class FutureProviderFamily : public ProviderFamily<FutureProvider<T>, Arg>
{
    using Base = ProviderFamily<FutureProvider<T>, Arg>;

public:
    using Build = std::function<QCoro::Task<T>(Ref &, Arg)>;

    FutureProviderFamily(QString name, Build build, ProviderOptions options = {})
        : Base(std::move(name), makeMembers(std::move(build), options)) {}

    Override overrideWith(Build build) const { return this->familyOverride(makeMembers(std::move(build), {})); }

private:
    static typename Base::MemberFactory makeMembers(Build build, ProviderOptions options)
    {
        return [build, options](const QString &name, const Arg &arg) {
            return std::make_unique<FutureProvider<T>>(name, [build, arg](Ref &ref) { return build(ref, arg); },
                                                       options);
        };
    }
};

namespace detail {

// NotifierProviderFamily and AsyncNotifierProviderFamily.
template<typename N, typename Element, typename Arg>
class BasicNotifierProviderFamily : public ProviderFamily<BasicNotifierProvider<N, Element>, Arg>
{
    using Member = BasicNotifierProvider<N, Element>;
    using Base = ProviderFamily<Member, Arg>;

public:
    using Factory = std::function<std::unique_ptr<N>(const Arg &)>;

    explicit BasicNotifierProviderFamily(QString name, ProviderOptions options = {})
        : BasicNotifierProviderFamily(std::move(name), [](const Arg &arg) { return std::make_unique<N>(arg); },
                                      options) {}
    BasicNotifierProviderFamily(QString name, Factory factory, ProviderOptions options = {})
        : Base(std::move(name), makeMembers(std::move(factory), options)) {}

    Override overrideWith(Factory factory) const { return this->familyOverride(makeMembers(std::move(factory), {})); }

private:
    static typename Base::MemberFactory makeMembers(Factory factory, ProviderOptions options)
    {
        return [factory, options](const QString &name, const Arg &arg) {
            return std::make_unique<Member>(name, [factory, arg] { return factory(arg); }, options);
        };
    }
};

} // namespace detail

// The notifier is made by `factory(arg)` (by default N's constructor taking the argument).
template<typename N, typename Arg>
using NotifierProviderFamily = detail::BasicNotifierProviderFamily<N, detail::NotifierElement<N>, Arg>;
template<typename N, typename Arg>
using AsyncNotifierProviderFamily = detail::BasicNotifierProviderFamily<N, detail::AsyncNotifierElement<N>, Arg>;

// The signed-in user's key, empty while signed out. Set it through ProviderContainer::setUserKey.
inline const StateProvider<QString> userKeyProvider{"userKeyProvider", QString()};

// ---------------------------------------------------------------------------------------------
// Elements (per-container state) of the kinds above.

namespace detail {

template<typename T>
class ValueElement : public StateElement<T>
{
public:
    ValueElement(ProviderContainer &container, const ProviderBase &origin, const Provider<T> &provider)
        : StateElement<T>(container, origin), m_provider(provider) {}

protected:
    void performBuild(BuildReason) override
    {
        try {
            this->setState(m_provider.build()(*this->currentRef()));
        } catch (...) {
            this->setError(std::current_exception());
        }
    }

private:
    const Provider<T> &m_provider;
};

// The element of a notifier provider, holding the state in `Base`: makes the notifier on the first
// build and disposes of it when the provider is dropped.
template<typename N, typename Base>
class NotifierElementBase : public Base
{
public:
    using Factory = std::function<std::unique_ptr<N>()>;

    NotifierElementBase(ProviderContainer &container, const ProviderBase &origin, const Factory &factory)
        : Base(container, origin), m_factory(factory) {}

    N &notifier()
    {
        this->ensureFresh();
        return *m_notifier;
    }

protected:
    N &ensureNotifier()
    {
        if (!m_notifier) {
            m_notifier = m_factory();
            m_notifier->m_element = std::static_pointer_cast<Base>(this->shared_from_this());
        }
        return *m_notifier;
    }
    void onDisposed() override
    {
        if (m_notifier)
            m_notifier->dispose();
    }

private:
    const Factory &m_factory;
    std::unique_ptr<N> m_notifier;
};

template<typename N>
class NotifierElement : public NotifierElementBase<N, StateElement<typename N::State>>
{
public:
    using NotifierElementBase<N, StateElement<typename N::State>>::NotifierElementBase;

protected:
    void performBuild(BuildReason) override
    {
        N &notifier = this->ensureNotifier();
        try {
            this->setState(notifier.build());
        } catch (...) {
            this->setError(std::current_exception());
        }
    }
};

// Shared by futures, streams and async notifiers.
template<typename T>
class AsyncElement : public StateElement<AsyncValue<T>>
{
public:
    using StateElement<AsyncValue<T>>::StateElement;

    bool isSettled() const override { return this->hasState() && !this->rawState().isLoading(); }
    bool isCurrentRun(quint64 generation) const { return this->isMounted() && this->generation() == generation; }

    // Loading and error keep the previous data (and a loading value the previous error).
    void setFromUser(AsyncValue<T> next)
    {
        if (this->hasState())
            next = next.copyWithPrevious(this->rawState());
        this->setState(std::move(next));
    }
    void finishRun(quint64 generation, AsyncValue<T> outcome)
    {
        if (isCurrentRun(generation))
            setFromUser(std::move(outcome));
    }

protected:
    void beginRun(BuildReason reason)
    {
        auto next = AsyncValue<T>::loading();
        if (this->hasState())
            next = next.copyWithPrevious(this->rawState(), reason == BuildReason::DependencyChanged);
        this->setState(std::move(next));
    }
    bool completesRun(const std::optional<AsyncValue<T>> &previous, const AsyncValue<T> &next) const override
    {
        return previous && previous->isLoading() && !next.isLoading();
    }
};

template<typename T>
QCoro::Task<void> driveRun(std::weak_ptr<AsyncElement<T>> weak, quint64 generation, QCoro::Task<T> run,
                           std::shared_ptr<Ref> keepRef)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(run));
    } catch (...) {
        failure = std::current_exception();
    }
    keepRef.reset();
    if (auto element = weak.lock()) {
        if (failure)
            element->finishRun(generation, AsyncValue<T>::error(failure));
        else
            element->finishRun(generation, AsyncValue<T>::data(std::move(*value)));
    }
}

// Starts `makeRun` as the element's current run; its outcome lands only if the run is still current.
template<typename T, typename MakeRun>
void startRun(AsyncElement<T> &element, MakeRun makeRun)
{
    const quint64 generation = element.generation();
    auto ref = element.currentRef();
    QCoro::Task<T> run;
    try {
        run = makeRun(*ref);
    } catch (...) {
        element.finishRun(generation, AsyncValue<T>::error(std::current_exception()));
        return;
    }
    auto weak = std::weak_ptr<AsyncElement<T>>(std::static_pointer_cast<AsyncElement<T>>(element.shared_from_this()));
    auto running = driveRun<T>(std::move(weak), generation, std::move(run), std::move(ref));
}

template<typename T>
class FutureElement : public AsyncElement<T>
{
public:
    FutureElement(ProviderContainer &container, const ProviderBase &origin, const FutureProvider<T> &provider)
        : AsyncElement<T>(container, origin), m_provider(provider) {}

protected:
    void performBuild(BuildReason reason) override
    {
        this->beginRun(reason);
        startRun<T>(*this, [this](Ref &ref) { return m_provider.build()(ref); });
    }

private:
    const FutureProvider<T> &m_provider;
};

template<typename N>
class AsyncNotifierElement : public NotifierElementBase<N, AsyncElement<typename N::Value>>
{
    using T = typename N::Value;

public:
    using NotifierElementBase<N, AsyncElement<T>>::NotifierElementBase;

protected:
    void performBuild(BuildReason reason) override
    {
        N &notifier = this->ensureNotifier();
        this->beginRun(reason);
        startRun<T>(*this, [&notifier](Ref &) { return notifier.build(); });
    }
};

template<typename T>
QCoro::Task<void> driveStream(QCoro::Task<void> run, StreamSink<T> sink, std::shared_ptr<Ref> keepRef)
{
    try {
        co_await std::move(run);
    } catch (...) {
        sink.addError(std::current_exception());
    }
    keepRef.reset();
}

template<typename T>
class StreamElement : public AsyncElement<T>
{
public:
    StreamElement(ProviderContainer &container, const ProviderBase &origin, const StreamProvider<T> &provider)
        : AsyncElement<T>(container, origin), m_provider(provider) {}

    bool isSettled() const override { return AsyncElement<T>::isSettled() || m_ended; }
    bool acceptsFrom(quint64 generation) const { return this->isCurrentRun(generation) && !m_ended; }
    void end(quint64 generation)
    {
        if (!acceptsFrom(generation))
            return;
        m_ended = true;
        this->wakeWaiters();
    }

protected:
    void performBuild(BuildReason reason) override
    {
        m_ended = false;
        this->beginRun(reason);
        auto ref = this->currentRef();
        StreamSink<T> sink(std::static_pointer_cast<StreamElement<T>>(this->shared_from_this()), this->generation());
        try {
            if (m_provider.asyncBuild()) {
                auto running = driveStream<T>(m_provider.asyncBuild()(*ref, sink), sink, ref);
            } else {
                m_provider.syncBuild()(*ref, sink);
            }
        } catch (...) {
            sink.addError(std::current_exception());
        }
    }

private:
    const StreamProvider<T> &m_provider;
    bool m_ended = false;
};

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Definitions that need the elements.

template<typename T>
std::shared_ptr<detail::ElementBase> Provider<T>::createElement(ProviderContainer &container,
                                                                const ProviderBase &origin) const
{
    return std::make_shared<detail::ValueElement<T>>(container, origin, *this);
}

template<typename N, typename Element>
std::shared_ptr<detail::ElementBase> detail::BasicNotifierProvider<N, Element>::createElement(
    ProviderContainer &container, const ProviderBase &origin) const
{
    return std::make_shared<Element>(container, origin, m_factory);
}

template<typename N, typename Element>
N &detail::BasicNotifierProvider<N, Element>::resolveNotifier(ProviderContainer &container,
                                                              const ProviderBase &provider)
{
    return std::static_pointer_cast<Element>(container.element(provider))->notifier();
}

template<typename T>
std::shared_ptr<detail::ElementBase> FutureProvider<T>::createElement(ProviderContainer &container,
                                                                      const ProviderBase &origin) const
{
    return std::make_shared<detail::FutureElement<T>>(container, origin, *this);
}

template<typename T>
std::shared_ptr<detail::ElementBase> StreamProvider<T>::createElement(ProviderContainer &container,
                                                                      const ProviderBase &origin) const
{
    return std::make_shared<detail::StreamElement<T>>(container, origin, *this);
}

template<typename T>
void AsyncNotifier<T>::setState(AsyncValue<T> next)
{
    if (auto element = this->mountedElement())
        element->setFromUser(std::move(next));
}

template<typename T>
void StreamSink<T>::add(T value) const
{
    if (auto element = m_element.lock(); element && element->acceptsFrom(m_generation))
        element->setFromUser(AsyncValue<T>::data(std::move(value)));
}

template<typename T>
void StreamSink<T>::addError(std::exception_ptr error) const
{
    if (auto element = m_element.lock(); element && element->acceptsFrom(m_generation))
        element->setFromUser(AsyncValue<T>::error(std::move(error)));
}

template<typename T>
void StreamSink<T>::close() const
{
    if (auto element = m_element.lock())
        element->end(m_generation);
}

template<typename T>
bool StreamSink<T>::isActive() const
{
    auto element = m_element.lock();
    return element && element->acceptsFrom(m_generation);
}

} // namespace kavri::state
