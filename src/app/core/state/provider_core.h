#pragma once

// The heart of the provider container: provider declarations (ProviderBase), their per-container
// elements, the Ref handed to builds, the container itself and the RAII listener handle.
// Everything runs on the UI thread.

#include "core/state/async_value.h"
#include "core/logging.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kavri::state {

class ProviderContainer;
class ProviderBase;
class Ref;
template<typename N>
class NotifierAccess;
namespace detail {
class ElementBase;
}

// Base of the container's own errors.
class ProviderError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// A provider declared as "must be overridden" was read without an override.
class ProviderNotOverriddenError : public ProviderError
{
public:
    using ProviderError::ProviderError;
};

// A provider depends on itself, directly or through others.
class CircularDependencyError : public ProviderError
{
public:
    using ProviderError::ProviderError;
};

// The provider was dropped (auto-drop, container destroyed) while someone still used it.
class ProviderDisposedError : public ProviderError
{
public:
    using ProviderError::ProviderError;
};

struct ProviderOptions
{
    // Dropped as soon as nothing watches or listens to it; built afresh when used again.
    bool autoDispose = false;
    // Keeps one signed-in user's data: built again whenever the container's user key changes.
    bool userScoped = false;
};

// Why a build runs; decides how an async value shows the previous outcome meanwhile.
enum class BuildReason { Initial, DependencyChanged, Invalidated };

// Replaces a provider (or every member of a family) inside one container.
class Override
{
public:
    using Substitute = std::function<std::shared_ptr<const ProviderBase>(const ProviderBase &origin)>;
    Override(const void *target, Substitute substitute)
        : m_target(target), m_substitute(std::move(substitute)) {}

private:
    friend class ProviderContainer;
    const void *m_target;
    Substitute m_substitute;
};

// A provider: a named, global, immutable declaration. Its state lives in a container.
class ProviderBase
{
public:
    ProviderBase(QString name, ProviderOptions options) : m_name(std::move(name)), m_options(options) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    const QString &name() const { return m_name; }
    const ProviderOptions &options() const { return m_options; }
    // The family this provider is a member of, or null.
    const void *family() const { return m_family; }

    // Creates this provider's state for `origin` (this provider itself, or the one it overrides).
    virtual std::shared_ptr<detail::ElementBase> createElement(ProviderContainer &container,
                                                               const ProviderBase &origin) const = 0;

private:
    template<typename, typename>
    friend class ProviderFamily;
    QString m_name;
    ProviderOptions m_options;
    const void *m_family = nullptr;
};

namespace detail {

// The state of one provider in one container, and its place in the dependency graph.
class ElementBase : public std::enable_shared_from_this<ElementBase>
{
public:
    ElementBase(ProviderContainer &container, const ProviderBase &origin)
        : m_container(container), m_origin(origin) {}
    virtual ~ElementBase() = default;

    const ProviderBase &origin() const { return m_origin; }
    ProviderContainer &container() const { return m_container; }
    bool isMounted() const { return m_mounted; }
    quint64 generation() const { return m_generation; }

    // Builds now if never built or marked stale. Throws CircularDependencyError inside its own build.
    void ensureFresh();
    // Marks the state stale: ends the current build (its onDispose actions run, its results will be
    // dropped) and rebuilds on the next turn of the event loop while watched, else on the next read.
    void invalidate(BuildReason reason);

    // Watched = someone listens to it, or a watched provider depends on it.
    bool isWatched() const;
    // In the middle of its own build (which may already tell its listeners about a new state).
    bool isBuilding() const { return m_building; }
    virtual int listenerCount() const = 0;
    virtual void removeListener(quint64 id) = 0;

    // The current build's Ref (shared so that running coroutines keep it alive).
    std::shared_ptr<Ref> currentRef() const { return m_ref; }

    // Dependency edges: `this` watches `dependency`. A future-only edge is not marked stale when the
    // dependency finishes the run the dependent awaits; a selective edge only when its listener (which
    // compares the selected part) says so, or when the dependency fails.
    void addDependency(ElementBase *dependency, bool futureOnly, bool selective = false);
    void addBuildListener(std::weak_ptr<ElementBase> target, quint64 id);
    void addDisposeAction(std::function<void()> action) { m_disposeActions.push_back(std::move(action)); }

    // Coroutines waiting for the state to settle (see readFuture).
    void addWaiter(std::coroutine_handle<> handle) { m_waiters.push_back(handle); }
    virtual bool isSettled() const { return true; }

    void dispose();

protected:
    virtual void performBuild(BuildReason reason) = 0;
    virtual void onDisposed() {}
    // Marks dependents stale after a change; `completesRun` = an async run just finished.
    // `failed` reaches selective dependents too, which see no listener call for an error.
    void dependencyChanged(bool completesRun, bool failed = false);
    void wakeWaiters();

private:
    friend class kavri::state::ProviderContainer;
    void rebuild();
    void endBuild();
    void markDependentsMaybeStale();
    void unlinkDependencies();

    ProviderContainer &m_container;
    const ProviderBase &m_origin;
    std::shared_ptr<const ProviderBase> m_impl; // keeps an override's substitute alive
    quint64 m_order = 0;
    quint64 m_generation = 0;
    bool m_built = false;
    bool m_dirty = false;
    bool m_building = false;
    bool m_mounted = true;
    bool m_maybeStale = false; // something it depends on (perhaps indirectly) was invalidated
    BuildReason m_reason = BuildReason::Initial;
    std::shared_ptr<Ref> m_ref;
    std::vector<ElementBase *> m_dependencies;
    struct Dependent
    {
        ElementBase *element;
        bool futureOnly;
        bool selective;
    };
    std::vector<Dependent> m_dependents;
    std::vector<std::pair<std::weak_ptr<ElementBase>, quint64>> m_buildListeners;
    std::vector<std::function<void()>> m_disposeActions;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// An element holding a state of type S (a computed value, a notifier's state, an AsyncValue).
template<typename S>
class StateElement : public ElementBase
{
public:
    using Listener = std::function<void(const std::optional<S> &previous, const S &next)>;
    using ElementBase::ElementBase;

    // The state, building first if needed; rethrows a failed synchronous build's error.
    S value()
    {
        ensureFresh();
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_state;
    }
    bool hasState() const { return m_state.has_value(); }
    // A synchronous build failed: value() rethrows its error.
    bool hasFailed() const { return static_cast<bool>(m_error); }
    const S &rawState() const { return *m_state; }

    // Replaces the state and tells everyone: dependents are marked stale, listeners are called now.
    void setState(S next)
    {
        std::optional<S> previous = std::move(m_state);
        m_state.emplace(std::move(next));
        m_error = nullptr;
        const S current = *m_state;
        dependencyChanged(completesRun(previous, current));
        if (isSettled())
            wakeWaiters();
        notifyListeners(previous, current);
    }
    void setError(std::exception_ptr error)
    {
        m_error = std::move(error);
        dependencyChanged(false, true);
    }

    quint64 addListener(quint64 id, Listener listener)
    {
        m_listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
        return id;
    }
    // Calls a new listener at once with the current value, if there is one (fireImmediately).
    void callWithCurrent(const Listener &listener)
    {
        if (hasState() && !hasFailed())
            listener(std::nullopt, value());
    }
    int listenerCount() const override { return int(m_listeners.size()); }
    void removeListener(quint64 id) override;

protected:
    virtual bool completesRun(const std::optional<S> &, const S &) const { return false; }
    void notifyListeners(const std::optional<S> &previous, const S &current);

    std::optional<S> m_state;
    std::exception_ptr m_error;

private:
    std::vector<std::pair<quint64, std::shared_ptr<Listener>>> m_listeners;
};

template<typename T>
struct IsAsyncValue : std::false_type
{};
template<typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type
{};

// Suspends a coroutine until an element's state settles (or the element goes away).
struct SettleAwaiter
{
    std::weak_ptr<ElementBase> element;
    bool await_ready() const
    {
        auto e = element.lock();
        return !e || !e->isMounted() || e->isSettled();
    }
    void await_suspend(std::coroutine_handle<> handle) const { element.lock()->addWaiter(handle); }
    void await_resume() const {}
};

// Adapts the listener forms the API accepts: (previous, next), (next) or ().
template<typename S, typename F>
std::function<void(const std::optional<S> &, const S &)> adaptListener(F callback)
{
    if constexpr (std::is_invocable_v<F &, const std::optional<S> &, const S &>) {
        return callback;
    } else if constexpr (std::is_invocable_v<F &, const S &>) {
        return [callback](const std::optional<S> &, const S &next) mutable { callback(next); };
    } else {
        static_assert(std::is_invocable_v<F &>, "listener must take (previous, next), (next) or ()");
        return [callback](const std::optional<S> &, const S &) mutable { callback(); };
    }
}

template<typename S, typename F>
concept ListenerFor = std::is_invocable_v<F &, const std::optional<S> &, const S &>
                      || std::is_invocable_v<F &, const S &> || std::is_invocable_v<F &>;

} // namespace detail

// A part of a provider's value: `provider.select(fn)`. Watching or listening to it reacts only when
// the part changes (compared with ==), not on every change of the whole value.
template<typename P, typename F>
class Selection
{
public:
    using Provider = P;
    using Value = std::decay_t<std::invoke_result_t<const F &, const typename P::State &>>;
    static_assert(std::equality_comparable<Value>, "a selected value must be comparable with ==");

    Selection(const P &provider, F pick) : m_provider(provider), m_pick(std::move(pick)) {}
    const P &provider() const { return m_provider; }
    Value pick(const typename P::State &state) const { return std::invoke(m_pick, state); }

private:
    const P &m_provider;
    F m_pick;
};

// RAII handle of a listener registered on a container: unsubscribes when destroyed or closed.
// While it is active the provider counts as watched.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<detail::ElementBase> element, quint64 id)
        : m_element(std::move(element)), m_id(id) {}
    ProviderSubscription(ProviderSubscription &&other) noexcept { *this = std::move(other); }
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept
    {
        if (this != &other) {
            close();
            m_element = std::move(other.m_element);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const;

private:
    std::weak_ptr<detail::ElementBase> m_element;
    quint64 m_id = 0;
};

// What a build sees of the container. One Ref per build: once the build is superseded (invalidated,
// rebuilt, dropped) `watch` no longer adds dependencies, `listen` registers nothing and `onDispose`
// runs its action at once, so a late coroutine cannot disturb the current build.
class Ref
{
public:
    Ref(ProviderContainer &container, std::weak_ptr<detail::ElementBase> element, quint64 generation)
        : m_container(container), m_element(std::move(element)), m_generation(generation) {}

    // The provider's current value, and a dependency: this provider is rebuilt when it changes.
    template<typename P>
    typename P::State watch(const P &provider);
    // A part of the provider's value, and a dependency on that part only: this provider is rebuilt
    // when the part changes (or the provider fails), not when something else in the value does.
    template<typename P, typename F>
    typename Selection<P, F>::Value watch(const Selection<P, F> &selection);
    // The provider's current value, without a dependency.
    template<typename P>
    typename P::State read(const P &provider);
    // A notifier (`someProvider.notifier`), without a dependency.
    template<typename N>
    N &read(const NotifierAccess<N> &access);
    // Awaits the settled value of an async provider (throws its error) and depends on it: this
    // provider is rebuilt when that one starts another run or changes its data.
    template<typename P>
    QCoro::Task<typename P::State::ValueType> watchFuture(const P &provider);
    // The same without a dependency.
    template<typename P>
    QCoro::Task<typename P::State::ValueType> readFuture(const P &provider);
    // Calls `callback` on every change of the provider for as long as this build is current.
    template<typename P, typename F>
        requires detail::ListenerFor<typename P::State, F>
    void listen(const P &provider, F callback, bool fireImmediately = false);

    void invalidate(const ProviderBase &provider);
    void invalidateSelf();
    // Runs `action` when this build ends: before the next build, or when the provider is dropped.
    void onDispose(std::function<void()> action);

    ProviderContainer &container() const { return m_container; }
    // False once this build has been superseded or the provider dropped.
    bool isCurrent() const;

private:
    // The provider's element, fresh, and now a dependency of this build (unless superseded).
    template<typename P>
    std::shared_ptr<detail::StateElement<typename P::State>> dependOn(const P &provider, bool futureOnly);
    ProviderContainer &m_container;
    std::weak_ptr<detail::ElementBase> m_element;
    quint64 m_generation;
};

// Holds the state of every provider used through it. Not copyable; outlives everything that uses it.
class ProviderContainer
{
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    template<typename P>
    typename P::State read(const P &provider);
    template<typename N>
    N &read(const NotifierAccess<N> &access);
    template<typename P>
    QCoro::Task<typename P::State::ValueType> readFuture(const P &provider);

    // Calls `callback` on every change; (previous, next), (next) or (). With `fireImmediately` it
    // is called at once with no previous value.
    template<typename P, typename F>
        requires detail::ListenerFor<typename P::State, F>
    [[nodiscard]] ProviderSubscription listen(const P &provider, F callback, bool fireImmediately = false);
    // Calls `callback` only when the selected part changes: (previous, next) of the part, (next) or
    // (). With `fireImmediately` it is called at once with no previous value.
    template<typename P, typename F, typename C>
        requires detail::ListenerFor<typename Selection<P, F>::Value, C>
    [[nodiscard]] ProviderSubscription listen(const Selection<P, F> &selection, C callback,
                                              bool fireImmediately = false);
    // The same, delivered to `receiver` (a member function, e.g. a signal, or a functor) for as long
    // as the receiver exists.
    template<typename P, typename Receiver, typename Slot>
        requires std::is_base_of_v<QObject, Receiver>
    [[nodiscard]] ProviderSubscription listen(const P &provider, Receiver *receiver, Slot slot,
                                              bool fireImmediately = false);

    // Marks the provider (or family member) stale: rebuilt at once while watched, else when next read.
    void invalidate(const ProviderBase &provider);
    // Whether the container holds state for the provider (auto-dropped providers disappear).
    bool exists(const ProviderBase &provider) const;

    // The signed-in user's key (empty when signed out). Setting a different key rebuilds every
    // provider declared userScoped; setting the same key does nothing.
    void setUserKey(const QString &key);
    QString userKey();

    // Internal, used by providers and elements.
    std::shared_ptr<detail::ElementBase> element(const ProviderBase &provider);
    template<typename P>
    std::shared_ptr<detail::StateElement<typename P::State>> stateElement(const P &provider)
    {
        return std::static_pointer_cast<detail::StateElement<typename P::State>>(element(provider));
    }
    void scheduleRebuild(detail::ElementBase *element);
    void scheduleDisposeCheck(detail::ElementBase *element);
    void post(std::function<void()> action);
    quint64 nextId() { return ++m_ids; }
    std::vector<detail::ElementBase *> &buildStack() { return m_buildStack; }
    QString cycleText(const detail::ElementBase *repeated) const;
    void linkUserKey(detail::ElementBase *element);

private:
    void flush();
    std::shared_ptr<const ProviderBase> substituteFor(const ProviderBase &provider);

    std::vector<Override> m_overrides;
    std::unordered_map<const ProviderBase *, std::shared_ptr<detail::ElementBase>> m_elements;
    std::vector<std::weak_ptr<detail::ElementBase>> m_rebuildQueue;
    std::vector<std::weak_ptr<detail::ElementBase>> m_disposeChecks;
    std::vector<detail::ElementBase *> m_buildStack;
    std::unique_ptr<QObject> m_context; // owns queued calls: they die with the container
    bool m_flushScheduled = false;
    bool m_flushing = false;
    bool m_destroying = false;
    quint64 m_ids = 0;
    quint64 m_order = 0;
};

// ---- template definitions ----

namespace detail {

template<typename S>
void StateElement<S>::removeListener(quint64 id)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->first == id) {
            m_listeners.erase(it);
            break;
        }
    }
    if (!isWatched())
        container().scheduleDisposeCheck(this);
}

template<typename S>
void StateElement<S>::notifyListeners(const std::optional<S> &previous, const S &current)
{
    // Listeners may add or remove listeners, read or invalidate providers: work on a snapshot and
    // skip those removed meanwhile.
    const auto snapshot = m_listeners;
    for (const auto &[id, listener] : snapshot) {
        bool stillThere = false;
        for (const auto &entry : m_listeners)
            stillThere = stillThere || entry.first == id;
        if (!stillThere)
            continue;
        // One failing listener must not keep the others from hearing the change.
        try {
            (*listener)(previous, current);
        } catch (const std::exception &e) {
            qCWarning(kavri::lcState, "listener of %s failed: %s", qPrintable(origin().name()), e.what());
        } catch (...) {
            qCWarning(kavri::lcState, "listener of %s failed", qPrintable(origin().name()));
        }
    }
}

template<typename T>
QCoro::Task<T> awaitSettled(std::weak_ptr<StateElement<AsyncValue<T>>> weak)
{
    for (;;) {
        {
            auto element = weak.lock();
            if (!element || !element->isMounted())
                throw ProviderDisposedError("provider was disposed before its value arrived");
            const AsyncValue<T> state = element->value();
            if (!state.isLoading()) {
                if (state.hasError())
                    std::rethrow_exception(state.error());
                co_return state.value();
            }
            if (element->isSettled())
                throw ProviderError("stream ended without a value");
        }
        // Named: g++ 12 destroys a temporary awaiter twice when the coroutine throws later.
        SettleAwaiter awaiter{std::weak_ptr<ElementBase>(weak)};
        co_await awaiter;
    }
}

} // namespace detail

template<typename P>
std::shared_ptr<detail::StateElement<typename P::State>> Ref::dependOn(const P &provider, bool futureOnly)
{
    auto target = m_container.stateElement(provider);
    target->ensureFresh();
    auto self = m_element.lock();
    if (self && isCurrent())
        self->addDependency(target.get(), futureOnly);
    return target;
}

template<typename P>
typename P::State Ref::watch(const P &provider)
{
    return dependOn(provider, false)->value();
}

template<typename P, typename F>
typename Selection<P, F>::Value Ref::watch(const Selection<P, F> &selection)
{
    using S = typename P::State;
    auto target = m_container.stateElement(selection.provider());
    target->ensureFresh();
    auto self = m_element.lock();
    if (target->hasFailed()) {
        // Nothing to select from: any change of the failed provider rebuilds this one.
        if (self && isCurrent())
            self->addDependency(target.get(), false);
        target->value();
    }
    auto selected = selection.pick(target->value());
    if (self && isCurrent()) {
        self->addDependency(target.get(), false, true);
        std::weak_ptr<detail::ElementBase> weakSelf = self;
        const quint64 generation = m_generation;
        const quint64 id = target->addListener(
            m_container.nextId(), [weakSelf, generation, selection, selected](const std::optional<S> &, const S &next) {
                auto element = weakSelf.lock();
                if (element && element->generation() == generation && !(selection.pick(next) == selected))
                    element->invalidate(BuildReason::DependencyChanged);
            });
        self->addBuildListener(target, id);
    }
    return selected;
}

template<typename P>
typename P::State Ref::read(const P &provider)
{
    return m_container.read(provider);
}

template<typename N>
N &Ref::read(const NotifierAccess<N> &access)
{
    return m_container.read(access);
}

template<typename P>
QCoro::Task<typename P::State::ValueType> Ref::watchFuture(const P &provider)
{
    return detail::awaitSettled<typename P::State::ValueType>(dependOn(provider, true));
}

template<typename P>
QCoro::Task<typename P::State::ValueType> Ref::readFuture(const P &provider)
{
    return m_container.readFuture(provider);
}

template<typename P, typename F>
    requires detail::ListenerFor<typename P::State, F>
void Ref::listen(const P &provider, F callback, bool fireImmediately)
{
    auto self = m_element.lock();
    if (!self || !isCurrent())
        return;
    auto target = m_container.stateElement(provider);
    target->ensureFresh();
    auto listener = detail::adaptListener<typename P::State>(std::move(callback));
    const quint64 id = target->addListener(m_container.nextId(), listener);
    self->addBuildListener(target, id);
    if (fireImmediately)
        target->callWithCurrent(listener);
}

template<typename P>
typename P::State ProviderContainer::read(const P &provider)
{
    auto target = stateElement(provider);
    if (!target->isWatched())
        scheduleDisposeCheck(target.get());
    // A listener told of the state a build has just set (a screen redrawing, say) reads that state;
    // only a build reading itself is a cycle.
    if (target->isBuilding() && target->hasState() && !target->hasFailed())
        return target->rawState();
    return target->value();
}

template<typename N>
N &ProviderContainer::read(const NotifierAccess<N> &access)
{
    return access.resolve(*this);
}

template<typename P>
QCoro::Task<typename P::State::ValueType> ProviderContainer::readFuture(const P &provider)
{
    auto target = stateElement(provider);
    target->ensureFresh();
    return detail::awaitSettled<typename P::State::ValueType>(target);
}

template<typename P, typename F>
    requires detail::ListenerFor<typename P::State, F>
ProviderSubscription ProviderContainer::listen(const P &provider, F callback, bool fireImmediately)
{
    auto target = stateElement(provider);
    target->ensureFresh();
    auto listener = detail::adaptListener<typename P::State>(std::move(callback));
    const quint64 id = target->addListener(nextId(), listener);
    ProviderSubscription subscription(target, id);
    if (fireImmediately)
        target->callWithCurrent(listener);
    return subscription;
}

template<typename P, typename F, typename C>
    requires detail::ListenerFor<typename Selection<P, F>::Value, C>
ProviderSubscription ProviderContainer::listen(const Selection<P, F> &selection, C callback, bool fireImmediately)
{
    using S = typename P::State;
    using V = typename Selection<P, F>::Value;
    auto target = stateElement(selection.provider());
    target->ensureFresh();
    auto last = std::make_shared<std::optional<V>>();
    if (target->hasState() && !target->hasFailed())
        *last = selection.pick(target->rawState());
    auto listener = detail::adaptListener<V>(std::move(callback));
    auto subscription = listen(selection.provider(), [selection, last, listener](const S &next) {
        V now = selection.pick(next);
        if (*last && **last == now)
            return;
        const std::optional<V> previous = std::exchange(*last, now);
        listener(previous, now);
    });
    if (fireImmediately && *last)
        listener(std::nullopt, **last);
    return subscription;
}

template<typename P, typename Receiver, typename Slot>
    requires std::is_base_of_v<QObject, Receiver>
ProviderSubscription ProviderContainer::listen(const P &provider, Receiver *receiver, Slot slot,
                                               bool fireImmediately)
{
    using S = typename P::State;
    QPointer<Receiver> guard(receiver);
    return listen(
        provider,
        [guard, slot](const std::optional<S> &previous, const S &next) {
            if (!guard)
                return;
            if constexpr (std::is_invocable_v<Slot, Receiver *, const std::optional<S> &, const S &>)
                std::invoke(slot, guard.data(), previous, next);
            else if constexpr (std::is_invocable_v<Slot, Receiver *, const S &>)
                std::invoke(slot, guard.data(), next);
            else if constexpr (std::is_invocable_v<Slot, Receiver *>)
                std::invoke(slot, guard.data());
            else if constexpr (std::is_invocable_v<Slot, const std::optional<S> &, const S &>)
                std::invoke(slot, previous, next);
            else if constexpr (std::is_invocable_v<Slot, const S &>)
                std::invoke(slot, next);
            else
                std::invoke(slot);
        },
        fireImmediately);
}

} // namespace kavri::state
