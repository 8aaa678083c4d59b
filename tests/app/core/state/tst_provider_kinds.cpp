// Each provider kind on its own: computed values, state cells, futures, streams, notifiers, async
// notifiers, families, overrides and the provider that must be overridden.

#include "core/state/state.h"

#include "app/core/state/gate.h"
#include "support/async.h"

#include <QTest>

using namespace kavri::state;
using kavri::test::Gate;
using kavri::test::runTask;

namespace {

// Counters and gates the providers below report to; reset before each test.
int labelBuilds = 0;
// Shared by itemProvider and the detailProvider family, so a test that runs both reads one
// combined total.
int itemRuns = 0;
int notifierConstructions = 0;
// Appended to by constructors, dispose hooks and the stream's cancel action. Tests compare the
// whole list, so both order and duplicates count.
QStringList events;
// Borrowed from the running test object, which owns the gate; null until the first init(). The
// coroutines below dereference it unchecked, so none may start before init(). They all wait on
// this one gate, and each wait takes the next slot, counted from 0, which a test then opens or
// fails by index.
Gate<int> *itemGate = nullptr;
// The sink of the latest run of liveCountProvider, copied out so that a test body can act as the
// stream's source. Empty until that provider is built.
std::optional<StreamSink<int>> liveSink;

// The common root: labelProvider, itemProvider and counterProvider all watch it, so one setState
// here drives their rebuilds.
const StateProvider<int> categoryProvider{"categoryProvider", 0};

const Provider<QString> labelProvider{"labelProvider", [](Ref &ref) {
                                          ++labelBuilds;
                                          return QStringLiteral("category %1").arg(ref.watch(categoryProvider));
                                      }};

const FutureProvider<int> itemProvider{"itemProvider", [](Ref &ref) -> QCoro::Task<int> {
                                           ++itemRuns;
                                           // Watched before the first co_await, so the dependency
                                           // is registered as soon as the run starts. The local
                                           // copy also means that a run finishes with the category
                                           // it began with, even if the cell changes while it
                                           // waits.
                                           const int category = ref.watch(categoryProvider);
                                           const int value = co_await itemGate->wait();
                                           // The category shows in the hundreds: category 0 with
                                           // gate value 5 gives 5, category 2 with the same value
                                           // would give 205.
                                           co_return category * 100 + value;
                                       }};

// The body is a plain function, not a coroutine: it returns at once and the stream stays open
// until the sink is closed or the run is cancelled. The dispose action belongs to the run, so it
// records each cancellation, including the one caused by invalidation.
const StreamProvider<int> liveCountProvider{"liveCountProvider", [](Ref &ref, StreamSink<int> sink) {
                                                liveSink = sink;
                                                ref.onDispose([] { events << QStringLiteral("live cancelled"); });
                                            }};

// "Signed out: emits 0 and ends."
const StreamProvider<int> onceProvider{"onceProvider", [](Ref &, StreamSink<int> sink) -> QCoro::Task<void> {
                                           // The value must go out before close(), because what
                                           // follows the close is dropped. If 99 got through, the
                                           // test that reads the provider after its future
                                           // completes would no longer see 0.
                                           sink.add(0);
                                           sink.close();
                                           sink.add(99); // ignored: the stream has ended
                                           co_return;
                                       }};

const StreamProvider<int> failingStreamProvider{"failingStreamProvider",
                                                [](Ref &, StreamSink<int> sink) -> QCoro::Task<void> {
                                                    // Emitted before the first wait, so the value is
                                                    // already there when the first read returns. The
                                                    // gate then holds the coroutine until a test chooses
                                                    // the moment of failure; the number it is opened
                                                    // with is discarded.
                                                    sink.add(1);
                                                    co_await itemGate->wait();
                                                    throw std::runtime_error("stream broke");
                                                }};

// State is derived from the category, and increments are kept in the state alone. A rebuild
// therefore throws them away: 0 becomes 2 after two increments, then 10 when the category turns 1.
class CounterNotifier : public Notifier<int>
{
public:
    // Counting here rather than in build() lets a test tell a rebuild, which keeps the object,
    // from a new notifier.
    CounterNotifier() { ++notifierConstructions; }
    int build() override { return ref().watch(categoryProvider) * 10; }
    void increment() { setState(state() + 1); }
};
const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};

// Stands in for the real notifier through overrideWith. It watches nothing, so its value stays -1
// whatever the category is; with category 9 the real build would give 90.
class FakeCounter : public CounterNotifier
{
public:
    int build() override { return -1; }
};

class AccountNotifier : public AsyncNotifier<QString>
{
public:
    // Not a coroutine itself: it hands on the task of a static function, whose frame holds no
    // pointer to the notifier.
    QCoro::Task<QString> build() override { return loadName(); }
    // A guarded action: loading at its start, then the value or the failure.
    QCoro::Task<bool> rename(bool fail)
    {
        // The lambda makes the task inside the guard, so the exception from renamed() comes back
        // as an outcome without a value instead of leaving rename(). The flag is captured by value
        // because the work outlasts this call's first suspension.
        const auto outcome = co_await runGuarded([fail]() { return renamed(fail); });
        co_return outcome.hasValue();
    }

private:
    static QCoro::Task<QString> loadName()
    {
        const int n = co_await itemGate->wait();
        co_return QString::number(n);
    }
    static QCoro::Task<QString> renamed(bool fail)
    {
        // Success and failure both wait first, so a refusal too arrives when the test opens the
        // slot, not at the call.
        const int n = co_await itemGate->wait();
        if (fail)
            throw std::runtime_error("rename refused");
        co_return QString::number(n);
    }
};
const AsyncNotifierProvider<AccountNotifier> accountProvider{"accountProvider"};

// Has no value of its own: reading it throws ProviderNotOverriddenError with this text unless the
// container was given an override. The test compares the text word for word, so change both
// together.
const Provider<QString> preferencesProvider{"preferencesProvider",
                                            MustOverride{"preferencesProvider must be overridden in main()"}};
// Does not catch the error of the provider it watches, which lets the test check that a missing
// override surfaces through a dependent provider.
const Provider<QString> greetingProvider{"greetingProvider", [](Ref &ref) {
                                             return QStringLiteral("hello ") + ref.watch(preferencesProvider);
                                         }};

// Families: by text, by nullable integer, by a pair of texts.
const FutureProviderFamily<QString, QString> detailProvider{
    "detailProvider", [](Ref &, QString id) -> QCoro::Task<QString> {
        // The id is a by-value parameter, so the coroutine frame owns it across the wait below; a
        // reference could dangle by the time the gate opens.
        ++itemRuns;
        const int n = co_await itemGate->wait();
        // Member "a" opened with 1 yields "a#1", so a result shows both which member ran and which
        // gate value it received.
        co_return id + QString::fromLatin1("#") + QString::number(n);
    }};

const FutureProviderFamily<QString, std::optional<int>> similarProvider{
    "similarProvider", [](Ref &, std::optional<int> category) -> QCoro::Task<QString> {
        // Tests whether a category is present, not whether it is nonzero: no category gives "all",
        // while category 0 gives "0". There is no wait here, so the task completes without the
        // gate.
        co_return category ? QString::number(*category) : QString::fromLatin1("all");
    }};

// The family argument reaches the notifier through its constructor, so build() takes no parameters
// and works from the stored pair.
class BookingForm : public Notifier<QString>
{
public:
    explicit BookingForm(std::pair<QString, QString> ids) : m_ids(std::move(ids)) {}
    QString build() override { return m_ids.first + QLatin1Char('/') + m_ids.second; }
    // Starts from build(), not from state(), so a second note replaces the first instead of piling
    // up behind it. "s1/p1" with the note "morning" becomes "s1/p1:morning". Calling build()
    // directly is harmless as long as it stays free of watches and side effects.
    void setNote(const QString &note) { setState(build() + QLatin1Char(':') + note); }

private:
    std::pair<QString, QString> m_ids;
};
const NotifierProviderFamily<BookingForm, std::pair<QString, QString>> bookingFormProvider{"bookingFormProvider"};

// A notifier family with side effects in its constructor and a dispose hook (typing channels).
class TypingFlag : public Notifier<bool>
{
public:
    // Logs m_id because id has been moved from by the time the body runs.
    explicit TypingFlag(QString id) : m_id(std::move(id)) { events << QStringLiteral("open ") + m_id; }
    bool build() override { return false; }
    // Paired with the "open" entry of the constructor: one line per object, not per build.
    void dispose() override { events << QStringLiteral("close ") + m_id; }

private:
    QString m_id;
};
const NotifierProviderFamily<TypingFlag, QString> typingProvider{"typingProvider"};

// An async notifier family that registers a disposal action in build (chat message lists).
class ChatLog : public AsyncNotifier<QStringList>
{
public:
    explicit ChatLog(QString id) : m_id(std::move(id)) {}
    QCoro::Task<QStringList> build() override
    {
        // Captures a copy of the id instead of this, so the action does not depend on the notifier
        // still being alive when it runs. Being registered in build(), it belongs to that build
        // and is registered again by the next one.
        ref().onDispose([id = m_id] { events << QStringLiteral("unsubscribe ") + id; });
        return first(m_id);
    }
    void receive(const QString &message)
    {
        // Works on a copy and publishes a whole new list, so the change passes through setState.
        // It needs a list that has already loaded; the test waits for the first load before
        // calling it.
        QStringList messages = state().value();
        messages << message;
        setState(AsyncValue<QStringList>::data(messages));
    }

private:
    // Static, with the id by value, so the task refers to nothing inside the notifier.
    static QCoro::Task<QStringList> first(QString id)
    {
        co_return QStringList{id};
    }
    QString m_id;
};
const AsyncNotifierProviderFamily<ChatLog, QString> chatProvider{"chatProvider"};

} // namespace

class TestProviderKinds : public QObject
{
    Q_OBJECT

    std::unique_ptr<Gate<int>> m_gate;

private slots:
    void init()
    {
        // These are globals that outlive a single test, and the tests check exact counts, so
        // anything left over from the previous test would break them.
        labelBuilds = itemRuns = notifierConstructions = 0;
        events.clear();
        liveSink.reset();
        m_gate = std::make_unique<Gate<int>>();
        // Must follow the assignment above directly: that assignment destroys the previous test's
        // gate, and the pointer still refers to it until this line. A new gate also starts its
        // slots from 0 again.
        itemGate = m_gate.get();
    }

    void computedValueIsLazyAndFollowsWhatItWatches()
    {
        ProviderContainer container;
        // Creating a container builds nothing; the first read does.
        QCOMPARE(labelBuilds, 0);
        QCOMPARE(container.read(labelProvider), QStringLiteral("category 0"));
        QCOMPARE(container.read(labelProvider), QStringLiteral("category 0"));
        QCOMPARE(labelBuilds, 1);

        // Unwatched: recomputed when next read.
        container.read(categoryProvider.notifier).setState(2);
        QCOMPARE(container.read(labelProvider), QStringLiteral("category 2"));
        QCOMPARE(labelBuilds, 2);

        // Watched: recomputed by itself, and the listener hears it.
        QStringList heard;
        // Subscribing to a value that is already built does not call the listener, so "category 3"
        // is the sole entry expected below.
        auto subscription = container.listen(labelProvider, [&](const QString &next) { heard << next; });
        container.read(categoryProvider.notifier).setState(3);
        // The rebuild of a watched provider is waited for through the event loop, which
        // QTRY_COMPARE keeps turning. An immediate comparison could run too early.
        QTRY_COMPARE(heard, QStringList{QStringLiteral("category 3")});
        // Three builds in all: the first read, the read after 2, and the automatic one after 3.
        QCOMPARE(labelBuilds, 3);
    }

    void stateCellIgnoresAnEqualValue()
    {
        ProviderContainer container;
        int notified = 0;
        auto subscription = container.listen(categoryProvider, [&] { ++notified; });
        // Listening starts the first run immediately, hence the count of 1 without a read. It also
        // keeps itemProvider watched, so an unwanted rebuild would happen by itself and be
        // counted.
        auto items = container.listen(itemProvider, [] {});
        QCOMPARE(itemRuns, 1);

        // A tap on the chip already chosen: nothing hears it, nothing loads again.
        auto &cell = container.read(categoryProvider.notifier);
        cell.setState(0);
        cell.update([](int v) { return v; });
        // Gives a scheduled rebuild its chance to run. Without this the checks below would pass
        // even if one were pending.
        QCoreApplication::processEvents();
        QCOMPARE(notified, 0);
        QCOMPARE(itemRuns, 1);

        cell.update([](int v) { return v + 4; });
        QCOMPARE(container.read(categoryProvider), 4);
        // The cell's own listener has been called by now, while the dependent itemProvider reruns
        // later; that is why the next check has to wait.
        QCOMPARE(notified, 1);
        QTRY_COMPARE(itemRuns, 2);
    }

    void futureGoesFromLoadingToDataOrError()
    {
        ProviderContainer container;
        QList<AsyncValue<int>> seen;
        auto subscription = container.listen(itemProvider, [&](const AsyncValue<int> &v) { seen << v; });
        QVERIFY(container.read(itemProvider).isLoading());
        QVERIFY(!container.read(itemProvider).hasValue());

        // Slot 0 is the first run; category 0 and value 5 give 0 * 100 + 5.
        m_gate->open(0, 5);
        QCOMPARE(container.read(itemProvider).value(), 5);
        // The initial loading state is not reported, since the listener hears changes after it
        // subscribed. The data is its first entry.
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen.last().isLoading());

        container.invalidate(itemProvider);
        // The second run has to reach the gate before its slot can be failed, so wait until two
        // waits are counted.
        QTRY_COMPARE(m_gate->count(), 2);
        m_gate->fail(1, std::make_exception_ptr(std::runtime_error("offline")));
        const auto failed = container.read(itemProvider);
        QVERIFY(failed.hasError() && !failed.isLoading());
        QCOMPARE(failed.errorMessage(), QStringLiteral("offline"));
        // The loading step in between was heard too.
        QCOMPARE(seen.size(), 3);
        // The three entries are the value 5, the refresh, then the error. Index 1 is the refresh.
        QVERIFY(seen.at(1).isRefreshing());
    }

    void streamEmitsFailsKeepsLastValueAndRestarts()
    {
        ProviderContainer container;
        auto subscription = container.listen(liveCountProvider, [] {});
        QVERIFY(container.read(liveCountProvider).isLoading());
        QVERIFY(liveSink && liveSink->isActive());
        // Copied because the restart below overwrites liveSink, and the old sink is needed to show
        // that it has gone dead.
        const auto firstSink = *liveSink;

        firstSink.add(1);
        firstSink.add(2);
        QCOMPARE(container.read(liveCountProvider).value(), 2);

        firstSink.addError(std::runtime_error("socket closed"));
        auto state = container.read(liveCountProvider);
        QVERIFY(state.hasError());
        QCOMPARE(state.valueOr(0), 2); // readers go on showing the last value

        // Invalidation cancels the stream and starts it again; the previous value stays meanwhile.
        container.invalidate(liveCountProvider);
        // Cancellation happens inside invalidate(), so the event is there with no turn of the
        // event loop.
        QCOMPARE(events, QStringList{QStringLiteral("live cancelled")});
        QTRY_VERIFY(container.read(liveCountProvider).isLoading());
        QVERIFY(!firstSink.isActive());
        firstSink.add(50); // a superseded run is not heard
        state = container.read(liveCountProvider);
        QVERIFY(state.isRefreshing());
        QCOMPARE(state.value(), 2);

        // liveSink now holds the second run's sink, stored when the provider was rebuilt.
        liveSink->add(7);
        QCOMPARE(container.read(liveCountProvider).value(), 7);
        liveSink->close();
        QVERIFY(!liveSink->isActive());
        liveSink->add(8);
        QCOMPARE(container.read(liveCountProvider).value(), 7);
    }

    void streamThatEmitsOnceAndEnds()
    {
        ProviderContainer container;
        QCOMPARE(runTask(container.readFuture(onceProvider)), 0);
        QCOMPARE(container.read(onceProvider).value(), 0);
    }

    void streamCoroutineFailureBecomesErrorKeepingValue()
    {
        ProviderContainer container;
        // One read is enough: the coroutine runs up to its wait during that read and has emitted 1
        // by then.
        QCOMPARE(container.read(failingStreamProvider).value(), 1);
        m_gate->open(0, 0);
        const auto state = container.read(failingStreamProvider);
        QCOMPARE(state.errorMessage(), QStringLiteral("stream broke"));
        QCOMPARE(state.value(), 1);
    }

    void notifierKeepsItsInstanceAcrossRebuilds()
    {
        ProviderContainer container;
        QList<int> seen;
        auto subscription = container.listen(counterProvider, [&](const int &next) { seen << next; });
        // This reference is used again after the rebuild, which is sound because the container
        // keeps the same notifier object; the address check below confirms it.
        auto &counter = container.read(counterProvider.notifier);
        counter.increment();
        counter.increment();
        QCOMPARE(container.read(counterProvider), 2);

        container.read(categoryProvider.notifier).setState(1);
        // The new build gives 1 * 10 and does not carry over the two increments; 12 here would
        // mean that it had.
        QTRY_COMPARE(container.read(counterProvider), 10);
        QCOMPARE(&container.read(counterProvider.notifier), &counter);
        QCOMPARE(notifierConstructions, 1);
        QCOMPARE(seen, (QList<int>{1, 2, 10}));
    }

    void asyncNotifierGuardedActions()
    {
        ProviderContainer container;
        QVERIFY(container.read(accountProvider).isLoading());
        m_gate->open(0, 1);
        QCOMPARE(container.read(accountProvider).value(), QStringLiteral("1"));

        auto &account = container.read(accountProvider.notifier);
        // Loading at the start of the action, the previous value still readable.
        auto ok = account.rename(false);
        // The action has already run up to its gate wait although nobody has awaited it yet, so
        // the loading state is visible here.
        QVERIFY(container.read(accountProvider).isLoading());
        QCOMPARE(container.read(accountProvider).value(), QStringLiteral("1"));
        // Slot 0 was used by build(), so this rename waits on slot 1 and the refused one on slot
        // 2.
        m_gate->open(1, 2);
        QVERIFY(runTask(std::move(ok)));
        QCOMPARE(container.read(accountProvider).value(), QStringLiteral("2"));

        // A failure becomes the error state; the action itself completes normally.
        auto refused = account.rename(true);
        m_gate->open(2, 3);
        // runTask returns false rather than throwing: the caller learns of the failure from the
        // result and finds the message in the state.
        QVERIFY(!runTask(std::move(refused)));
        const auto state = container.read(accountProvider);
        QVERIFY(!state.isLoading());
        QCOMPARE(state.errorMessage(), QStringLiteral("rename refused"));
    }

    void listenerReadsTheStateARebuildHasSet()
    {
        // A rebuild tells its listeners "loading" while the build is still running; a listener
        // that reads the provider then (a view redrawing) gets that state, not a cycle error.
        ProviderContainer container;
        QStringList seen;
        auto subscription = container.listen(accountProvider, [&] {
            const auto state = container.read(accountProvider);
            seen.append(state.isLoading() ? QStringLiteral("loading") : state.value());
        });
        m_gate->open(0, 1);
        // With an empty list the index is -1, for which QList::value returns an empty string, so
        // the wait keeps polling instead of failing on a bad index.
        QTRY_COMPARE(seen.value(seen.size() - 1), QStringLiteral("1"));
        container.invalidate(accountProvider);
        QTRY_COMPARE(seen.value(seen.size() - 1), QStringLiteral("loading"));
        // Opened after "loading" has been heard; opening earlier could hide the intermediate state
        // this test is about.
        m_gate->open(1, 2);
        QTRY_COMPARE(seen.value(seen.size() - 1), QStringLiteral("2"));
    }

    void mustOverrideThrowsItsMessageUntilOverridden()
    {
        {
            ProviderContainer container;
            try {
                container.read(preferencesProvider);
                // Reached when the read did not throw. QFAIL records the failure and returns from
                // the test function.
                QFAIL("no exception");
            } catch (const ProviderNotOverriddenError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("preferencesProvider must be overridden in main()"));
            }
            // Whoever watches it fails the same way.
            QVERIFY_THROWS_EXCEPTION(ProviderNotOverriddenError, container.read(greetingProvider));
        }
        ProviderContainer container({preferencesProvider.overrideWithValue(QStringLiteral("store"))});
        QCOMPARE(container.read(greetingProvider), QStringLiteral("hello store"));
    }

    void overridesReplaceProvidersInOneContainerOnly()
    {
        ProviderContainer plain;
        // Overrides a plain future, a state cell, a notifier, a whole family and one member of
        // that same family. The member's own override wins over the family's for "special".
        ProviderContainer overridden({
            itemProvider.overrideWithValue(42),
            categoryProvider.overrideWithValue(9),
            counterProvider.overrideWith([] { return std::make_unique<FakeCounter>(); }),
            detailProvider.overrideWith([](Ref &, QString id) { return kavri::state::detail::readyTask(id + QLatin1Char('!')); }),
            detailProvider(QStringLiteral("special")).overrideWithValue(QStringLiteral("one member")),
        });
        QCOMPARE(runTask(overridden.readFuture(itemProvider)), 42);
        // labelProvider itself is not overridden; it runs its normal body and picks up the 9 from
        // the cell.
        QCOMPARE(overridden.read(labelProvider), QStringLiteral("category 9"));
        QCOMPARE(overridden.read(counterProvider), -1);
        QCOMPARE(runTask(overridden.readFuture(detailProvider(QStringLiteral("a")))), QStringLiteral("a!"));
        QCOMPARE(runTask(overridden.readFuture(detailProvider(QStringLiteral("special")))), QStringLiteral("one member"));

        // The second container shares the same global providers, yet still starts at 0 and still
        // waits on the gate for its item.
        QCOMPARE(plain.read(categoryProvider), 0);
        QVERIFY(plain.read(itemProvider).isLoading());
    }

    void familyMembersAreOnePerArgument()
    {
        // Members are handed out by reference and looked up by argument, so an equal argument must
        // give the same address. Everything a container stores for a member depends on that
        // identity.
        const auto &a = detailProvider(QStringLiteral("a"));
        QCOMPARE(&detailProvider(QStringLiteral("a")), &a);
        QVERIFY(&detailProvider(QStringLiteral("b")) != &a);
        QCOMPARE(a.name(), QStringLiteral("detailProvider(\"a\")"));
        QCOMPARE(similarProvider(std::nullopt).name(), QStringLiteral("similarProvider(null)"));
        // An absent category and category 0 must not collapse into one key.
        QVERIFY(&similarProvider(std::nullopt) != &similarProvider(0));

        ProviderContainer container;
        {
            auto subscription = container.listen(a, [] {});
            m_gate->open(0, 1);
        }
        // No longer watched, still kept: reading again shows the value without another run.
        QCoreApplication::processEvents();
        // Turning the event loop first gives any clean-up of unwatched providers time to happen,
        // so this shows that the member is really kept.
        QVERIFY(container.exists(a));
        QCOMPARE(container.read(a).value(), QStringLiteral("a#1"));
        QCOMPARE(itemRuns, 1);
        // Invalidating one member reloads that member only, when next read.
        container.read(detailProvider(QStringLiteral("b")));
        container.invalidate(a);
        QVERIFY(container.read(a).isRefreshing());
        // Three runs: "a", "b", then "a" again. Their gate slots are 0, 1 and 2 in that order.
        QCOMPARE(itemRuns, 3);
        m_gate->open(2, 2);
        QCOMPARE(container.read(a).value(), QStringLiteral("a#2"));
        // Slot 1 is never opened, so "b" must still be loading; reloading "a" has not touched it.
        QVERIFY(container.read(detailProvider(QStringLiteral("b"))).isLoading());
        QCOMPARE(runTask(container.readFuture(similarProvider(std::nullopt))), QStringLiteral("all"));
        QCOMPARE(runTask(container.readFuture(similarProvider(3))), QStringLiteral("3"));
    }

    void notifierFamiliesKeepOneStatePerArgument()
    {
        // Both pairs share the first text, so the test fails if the key ignores the second one.
        const std::pair<QString, QString> first{QStringLiteral("s1"), QStringLiteral("p1")};
        const std::pair<QString, QString> second{QStringLiteral("s1"), QStringLiteral("p2")};
        {
            ProviderContainer container;
            container.read(bookingFormProvider(first).notifier).setNote(QStringLiteral("morning"));
            QCOMPARE(container.read(bookingFormProvider(first)), QStringLiteral("s1/p1:morning"));
            QCOMPARE(container.read(bookingFormProvider(second)), QStringLiteral("s1/p2"));

            container.read(typingProvider(QStringLiteral("c1")));
            container.read(typingProvider(QStringLiteral("c1")));
            // Waits for the first load, because receive() appends to the loaded list.
            QCOMPARE(runTask(container.readFuture(chatProvider(QStringLiteral("c1")))), QStringList{QStringLiteral("c1")});
            container.read(chatProvider(QStringLiteral("c1")).notifier).receive(QStringLiteral("hi"));
            QCOMPARE(container.read(chatProvider(QStringLiteral("c1"))).value(),
                     (QStringList{QStringLiteral("c1"), QStringLiteral("hi")}));
            // Two reads of the typing flag left one "open", and nothing has been disposed yet.
            // When the block ends the container goes, and the chat log, built later, is expected
            // to be disposed before the typing flag.
            QCOMPARE(events, QStringList{QStringLiteral("open c1")});
        }
        // Disposal runs only when the provider goes away: here, with its container.
        QCOMPARE(events, (QStringList{QStringLiteral("open c1"), QStringLiteral("unsubscribe c1"),
                                      QStringLiteral("close c1")}));
    }
};

// Creates a QCoreApplication without a GUI, whose event loop the QTRY checks need. The moc include
// after it is required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestProviderKinds)
#include "tst_provider_kinds.moc"
