// How the container keeps, reloads and drops state: invalidation (watched or not), keeping the
// previous value, stale results, auto-drop, listeners, dispose order, re-entrancy, cycles, the
// RAII subscription and the reset on a change of the signed-in user.

#include "core/state/state.h"

#include "app/core/state/gate.h"
#include "support/async.h"

#include <QSignalSpy>
#include <QTest>

using namespace kavri::state;
using kavri::test::Gate;
using kavri::test::runTask;

namespace {

int runs = 0;
int searchRuns = 0;
QStringList events;
Gate<int> *gate = nullptr;
Gate<QString> *searchGate = nullptr;

const StateProvider<int> filterProvider{"filterProvider", 0};
const StateProvider<QString> queryProvider{"queryProvider", QString()};

// A list loaded once and reloaded on invalidation or when the filter changes.
const FutureProvider<int> feedProvider{"feedProvider", [](Ref &ref) -> QCoro::Task<int> {
                                           ++runs;
                                           const int filter = ref.watch(filterProvider);
                                           const int value = co_await gate->wait();
                                           co_return filter * 100 + value;
                                       }};

// Dropped when unwatched; the answer for a superseded query is discarded.
const FutureProvider<QString> searchProvider{"searchProvider",
                                             [](Ref &ref) -> QCoro::Task<QString> {
                                                 ++searchRuns;
                                                 const QString query = ref.watch(queryProvider);
                                                 ref.onDispose([] { events << QString::fromLatin1("search dropped"); });
                                                 const QString answer = co_await searchGate->wait();
                                                 co_return query + QString::fromLatin1(":") + answer;
                                             },
                                             {.autoDispose = true}};

const Provider<QString> searchLabelProvider{"searchLabelProvider", [](Ref &ref) {
                                                const auto results = ref.watch(searchProvider);
                                                return results.valueOr(QStringLiteral("..."));
                                            }};

// Dispose order: a base provider and one watching it.
const Provider<int> baseProvider{"baseProvider", [](Ref &ref) {
                                     ref.onDispose([] { events << QStringLiteral("base 1"); });
                                     ref.onDispose([] { events << QStringLiteral("base 2"); });
                                     return 1;
                                 }};
const Provider<int> derivedProvider{"derivedProvider", [](Ref &ref) {
                                        ref.onDispose([] { events << QStringLiteral("derived"); });
                                        return ref.watch(baseProvider) + 1;
                                    }};

// Cycles.
extern const Provider<int> cycleA;
extern const Provider<int> cycleB;
const Provider<int> cycleA{"cycleA", [](Ref &ref) { return ref.watch(cycleB) + 1; }};
const Provider<int> cycleB{"cycleB", [](Ref &ref) { return ref.watch(cycleA) + 1; }};
const Provider<int> selfProvider{"selfProvider", [](Ref &ref) -> int { return ref.watch(selfProvider); }};

extern const FutureProvider<int> asyncCycleA;
extern const FutureProvider<int> asyncCycleB;
const FutureProvider<int> asyncCycleA{"asyncCycleA", [](Ref &ref) -> QCoro::Task<int> {
                                          co_await gate->wait();
                                          co_return co_await ref.watchFuture(asyncCycleB);
                                      }};
const FutureProvider<int> asyncCycleB{"asyncCycleB", [](Ref &ref) -> QCoro::Task<int> {
                                          co_return co_await ref.watchFuture(asyncCycleA);
                                      }};

// Awaits another provider's value and watches it (nearby businesses from the feed).
int nearbyRuns = 0;
const FutureProvider<int> nearbyProvider{"nearbyProvider", [](Ref &ref) -> QCoro::Task<int> {
                                             ++nearbyRuns;
                                             const int feed = co_await ref.watchFuture(feedProvider);
                                             co_return feed + 1;
                                         }};

// The sign-in pattern: an async notifier that listens to an event stream and rebuilds itself on
// each event.
std::optional<StreamSink<QString>> eventSink;
const StreamProvider<QString> authEventsProvider{"authEventsProvider",
                                                 [](Ref &, StreamSink<QString> sink) { eventSink = sink; }};
int sessionBuilds = 0;
class SessionNotifier : public AsyncNotifier<int>
{
public:
    QCoro::Task<int> build() override
    {
        ref().listen(authEventsProvider, [this](const std::optional<AsyncValue<QString>> &,
                                                const AsyncValue<QString> &next) {
            if (next.hasValue() && !next.hasError())
                ref().invalidateSelf();
        });
        return count(++sessionBuilds);
    }

private:
    static QCoro::Task<int> count(int n)
    {
        co_return n;
    }
};
const AsyncNotifierProvider<SessionNotifier> sessionProvider{"sessionProvider"};

// Per-user data: an unread counter that emits 0 and ends while signed out.
int unreadRuns = 0;
const StreamProvider<int> unreadProvider{"unreadProvider",
                                         [](Ref &ref, StreamSink<int> sink) -> QCoro::Task<void> {
                                             ++unreadRuns;
                                             const QString user = ref.watch(userKeyProvider);
                                             if (user.isEmpty()) {
                                                 sink.add(0);
                                                 sink.close();
                                                 co_return;
                                             }
                                             sink.add(co_await gate->wait());
                                         },
                                         {.userScoped = true}};
int sharedRuns = 0;
const Provider<int> sharedProvider{"sharedProvider", [](Ref &) { return ++sharedRuns; }};
int profileRuns = 0;
const Provider<QString> profileProvider{"profileProvider",
                                        [](Ref &ref) {
                                            ++profileRuns;
                                            return QStringLiteral("profile of ") + ref.container().userKey();
                                        },
                                        {.userScoped = true}};

class Screen : public QObject
{
    Q_OBJECT
signals:
    void feedChanged();
};

} // namespace

class TestProviderContainer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Gate<int>> m_gate;
    std::unique_ptr<Gate<QString>> m_searchGate;

    void settle()
    {
        // Lets queued rebuilds and drops run (each runs on one turn of the event loop).
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        runs = searchRuns = nearbyRuns = sessionBuilds = unreadRuns = sharedRuns = profileRuns = 0;
        events.clear();
        eventSink.reset();
        m_gate = std::make_unique<Gate<int>>();
        m_searchGate = std::make_unique<Gate<QString>>();
        gate = m_gate.get();
        searchGate = m_searchGate.get();
    }

    void invalidationReloadsAtOnceOnlyWhileWatched()
    {
        ProviderContainer container;
        {
            auto subscription = container.listen(feedProvider, [] {});
            m_gate->open(0, 1);
            container.invalidate(feedProvider);
            QTRY_COMPARE(runs, 2); // no read needed
            m_gate->open(1, 2);
            QCOMPARE(container.read(feedProvider).value(), 2);
        }
        container.invalidate(feedProvider);
        settle();
        QCOMPARE(runs, 2); // unwatched: nothing happens until someone reads it
        const auto state = container.read(feedProvider);
        QCOMPARE(runs, 3);
        QVERIFY(state.isRefreshing());
        QCOMPARE(state.value(), 2);
        // Never read again: invalidating a provider that has no state yet is harmless.
        container.invalidate(nearbyProvider);
        QVERIFY(!container.exists(nearbyProvider));
    }

    void previousValueStaysVisibleDuringReloads()
    {
        ProviderContainer container;
        QList<AsyncValue<int>> seen;
        auto subscription = container.listen(feedProvider, [&](const AsyncValue<int> &v) { seen << v; });
        m_gate->open(0, 1);

        // After an invalidation: refreshing, previous data kept.
        container.invalidate(feedProvider);
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(seen.last().isRefreshing() && !seen.last().isReloading());
        QCOMPARE(seen.last().value(), 1);
        m_gate->open(1, 2);
        QCOMPARE(seen.last().value(), 2);
        QVERIFY(!seen.last().isLoading());

        // After a watched dependency changed: reloading, previous data still readable.
        container.read(filterProvider.notifier).setState(3);
        QTRY_COMPARE(seen.size(), 4);
        QVERIFY(seen.last().isReloading() && !seen.last().isRefreshing());
        QCOMPARE(seen.last().value(), 2);

        // A failed reload shows the error, the previous data still readable.
        m_gate->fail(2, std::make_exception_ptr(std::runtime_error("down")));
        QVERIFY(seen.last().hasError() && !seen.last().isLoading());
        QCOMPARE(seen.last().value(), 2);
    }

    void resultOfSupersededRunIsDropped()
    {
        ProviderContainer container;
        auto subscription = container.listen(feedProvider, [] {});
        m_gate->open(0, 1);
        container.invalidate(feedProvider);
        QTRY_COMPARE(m_gate->count(), 2);
        container.invalidate(feedProvider);
        QTRY_COMPARE(m_gate->count(), 3);

        // Out of order: the newest answers first, then the older ones arrive.
        m_gate->open(2, 30);
        m_gate->open(1, 20);
        QCOMPARE(container.read(feedProvider).value(), 30);
        QVERIFY(!container.read(feedProvider).isLoading());

        // An older answer arriving while the newest is pending does not end the loading.
        container.invalidate(feedProvider);
        QTRY_COMPARE(m_gate->count(), 4);
        container.invalidate(feedProvider);
        QTRY_COMPARE(m_gate->count(), 5);
        m_gate->open(3, 40);
        QVERIFY(container.read(feedProvider).isLoading());
        QCOMPARE(container.read(feedProvider).value(), 30);
    }

    void autoDropWhenUnwatchedAndFreshWhenWatchedAgain()
    {
        ProviderContainer container;
        auto setQuery = [&](const QString &q) { container.read(queryProvider.notifier).setState(q); };
        setQuery(QStringLiteral("sofa"));
        auto subscription = container.listen(searchProvider, [] {});
        QCOMPARE(searchRuns, 1);

        // Typing on: the answer to the older query arrives last and is discarded.
        setQuery(QStringLiteral("sofas"));
        QTRY_COMPARE(searchRuns, 2);
        m_searchGate->open(1, QStringLiteral("new"));
        m_searchGate->open(0, QStringLiteral("old"));
        QCOMPARE(container.read(searchProvider).value(), QStringLiteral("sofas:new"));

        subscription.close();
        QTRY_VERIFY(!container.exists(searchProvider));
        QCOMPARE(events.count(QStringLiteral("search dropped")), 2); // the superseded run, then the drop

        subscription = container.listen(searchProvider, [] {});
        QCOMPARE(searchRuns, 3);
        QVERIFY(container.read(searchProvider).isLoading());
        QVERIFY(!container.read(searchProvider).hasValue());
        subscription.close();
        QTRY_VERIFY(!container.exists(searchProvider));

        // Kept while another provider watches it; dropped with the last watcher.
        auto label = container.listen(searchLabelProvider, [] {});
        QCOMPARE(container.read(searchLabelProvider), QStringLiteral("..."));
        settle();
        QVERIFY(container.exists(searchProvider));
        label.close();
        QTRY_VERIFY(!container.exists(searchProvider));
        QVERIFY(container.exists(searchLabelProvider)); // an ordinary provider stays

        // A one-off read does not keep it either.
        container.read(searchProvider);
        QTRY_VERIFY(!container.exists(searchProvider));
    }

    void listenGivesPreviousAndNext()
    {
        ProviderContainer container;
        QList<std::pair<std::optional<int>, int>> calls;
        auto record = [&](const std::optional<int> &previous, const int &next) { calls.append({previous, next}); };
        {
            auto immediate = container.listen(filterProvider, record, true);
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.at(0).first, std::nullopt);
            QCOMPARE(calls.at(0).second, 0);
            container.read(filterProvider.notifier).setState(5);
            QCOMPARE(calls.size(), 2);
            QCOMPARE(calls.at(1).first, std::optional<int>(0));
            QCOMPARE(calls.at(1).second, 5);
        }
        calls.clear();
        auto later = container.listen(filterProvider, record);
        QVERIFY(calls.isEmpty());
        container.read(filterProvider.notifier).setState(6);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).first, std::optional<int>(5));
        // A closed subscription hears nothing more.
        later.close();
        QVERIFY(!later.isActive());
        container.read(filterProvider.notifier).setState(7);
        QCOMPARE(calls.size(), 1);
    }

    void notifierListeningToEventsInvalidatesItself()
    {
        ProviderContainer container;
        auto subscription = container.listen(sessionProvider, [] {});
        QTRY_COMPARE(container.read(sessionProvider).valueOr(0), 1);

        QList<AsyncValue<int>> seen;
        auto spy = container.listen(sessionProvider, [&](const AsyncValue<int> &v) { seen << v; });
        eventSink->add(QStringLiteral("signedIn"));
        QTRY_COMPARE(container.read(sessionProvider).valueOr(0), 2);
        QVERIFY(seen.first().isLoading()); // watchers see loading for a moment
        // One listener per build: the next event rebuilds exactly once more.
        eventSink->add(QStringLiteral("tokenRefreshed"));
        QTRY_COMPARE(container.read(sessionProvider).valueOr(0), 3);
        settle();
        QCOMPARE(sessionBuilds, 3);
        // An error of the stream is no event.
        eventSink->addError(std::runtime_error("lost"));
        settle();
        QCOMPARE(sessionBuilds, 3);
    }

    void disposeActionsRunInOrder()
    {
        {
            ProviderContainer container;
            QCOMPARE(container.read(derivedProvider), 2);
            // Invalidating the base ends its build (its actions in registration order) and, as it
            // changes, the build of the provider watching it.
            container.invalidate(baseProvider);
            QCOMPARE(events, (QStringList{QStringLiteral("base 1"), QStringLiteral("base 2")}));
            QCOMPARE(container.read(derivedProvider), 2);
            QCOMPARE(events.last(), QStringLiteral("derived"));
            events.clear();
        }
        // The container goes: dependents first.
        QCOMPARE(events, (QStringList{QStringLiteral("derived"), QStringLiteral("base 1"), QStringLiteral("base 2")}));
    }

    void listenersMayInvalidateReadAndUnsubscribeDuringNotification()
    {
        ProviderContainer container;
        auto feed = container.listen(feedProvider, [] {});
        m_gate->open(0, 1);

        // A failing listener is reported and the others still hear the change.
        auto failing = container.listen(filterProvider, [] { throw std::runtime_error("listener bug"); });
        QTest::ignoreMessage(QtWarningMsg, "listener of filterProvider failed: listener bug");
        QTest::ignoreMessage(QtWarningMsg, "listener of filterProvider failed: listener bug");
        ProviderSubscription selfClosing;
        int selfClosingCalls = 0;
        selfClosing = container.listen(filterProvider, [&] {
            ++selfClosingCalls;
            selfClosing.close();
        });
        int echoes = 0;
        auto reentrant = container.listen(filterProvider, [&](const int &next) {
            container.invalidate(feedProvider);
            events << QString::number(container.read(derivedProvider));
            if (next == 1 && echoes++ == 0)
                container.read(filterProvider.notifier).setState(2); // nested change
        });
        container.read(filterProvider.notifier).setState(1);
        QCOMPARE(selfClosingCalls, 1);
        QCOMPARE(container.read(filterProvider), 2);
        QTRY_COMPARE(runs, 2); // both changes and the invalidations: one reload
        m_gate->open(1, 5);
        QCOMPARE(container.read(feedProvider).value(), 205);
    }

    void cyclesFailWithAClearError()
    {
        ProviderContainer container;
        try {
            container.read(cycleA);
            QFAIL("no exception");
        } catch (const CircularDependencyError &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Circular dependency between providers: cycleA -> cycleB -> cycleA"));
        }
        QVERIFY_THROWS_EXCEPTION(CircularDependencyError, container.read(selfProvider));

        // Through awaited values: an error, not a hang.
        auto subscription = container.listen(asyncCycleA, [] {});
        m_gate->open(0, 0);
        QTRY_VERIFY(container.read(asyncCycleA).hasError());
        QVERIFY(container.read(asyncCycleA).errorMessage().startsWith(QStringLiteral("Circular dependency")));
    }

    void awaitedDependencyRecomputesOnlyOnItsNewRuns()
    {
        ProviderContainer container;
        auto subscription = container.listen(nearbyProvider, [] {});
        QVERIFY(container.read(nearbyProvider).isLoading());
        m_gate->open(0, 1);
        QTRY_COMPARE(container.read(nearbyProvider).valueOr(0), 2);
        settle();
        QCOMPARE(nearbyRuns, 1); // the feed finishing its run is what it awaited: no second run

        container.invalidate(feedProvider);
        QTRY_COMPARE(nearbyRuns, 2);
        QVERIFY(container.read(nearbyProvider).isReloading());
        m_gate->open(1, 7);
        QTRY_COMPARE(container.read(nearbyProvider).valueOr(0), 8);
        settle();
        QCOMPARE(nearbyRuns, 2);
    }

    void readFutureAwaitsTheValueOrThrowsItsError()
    {
        ProviderContainer container;
        auto value = container.readFuture(feedProvider);
        m_gate->open(0, 4);
        QCOMPARE(runTask(std::move(value)), 4);

        container.invalidate(feedProvider);
        auto failing = container.readFuture(feedProvider); // reloads: it was not watched
        m_gate->fail(1, std::make_exception_ptr(std::runtime_error("Not authenticated")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(failing)));
    }

    void subscriptionTurnsChangesIntoSignalsAndEndsWithItsOwner()
    {
        auto container = std::make_unique<ProviderContainer>();
        auto screen = std::make_unique<Screen>();
        QSignalSpy spy(screen.get(), &Screen::feedChanged);
        auto subscription = container->listen(feedProvider, screen.get(), &Screen::feedChanged);
        QVERIFY(subscription.isActive());
        m_gate->open(0, 1);
        QCOMPARE(spy.count(), 1);

        // Moving the handle keeps one subscription.
        ProviderSubscription moved = std::move(subscription);
        QVERIFY(!subscription.isActive());
        QVERIFY(moved.isActive());

        screen.reset(); // receiver gone: nothing is delivered, nothing crashes
        container->invalidate(feedProvider);
        QTRY_COMPARE(m_gate->count(), 2);
        m_gate->open(1, 2);

        container.reset(); // the handle outlives the container
        QVERIFY(!moved.isActive());
        moved.close();
    }

    void userChangeResetsUserScopedProviders()
    {
        ProviderContainer container;
        // First read while signed out: 0, and the stream ends.
        QCOMPARE(runTask(container.readFuture(unreadProvider)), 0);
        QCOMPARE(container.read(profileProvider), QStringLiteral("profile of "));
        container.read(sharedProvider);

        QList<AsyncValue<int>> seen;
        auto badge = container.listen(unreadProvider, [&](const AsyncValue<int> &v) { seen << v; });
        container.setUserKey(QStringLiteral("user-1"));
        // Watched: restarts at once; the previous count stays readable meanwhile.
        QTRY_COMPARE(unreadRuns, 2);
        QVERIFY(seen.last().isReloading());
        QCOMPARE(seen.last().value(), 0);
        m_gate->open(0, 4);
        QCOMPARE(container.read(unreadProvider).value(), 4);

        // The same user again (a token refresh): nothing is reset.
        container.setUserKey(QStringLiteral("user-1"));
        settle();
        QCOMPARE(unreadRuns, 2);

        // Unwatched user-scoped providers rebuild when next read; others keep their value.
        QCOMPARE(container.read(profileProvider), QStringLiteral("profile of user-1"));
        QCOMPARE(profileRuns, 2);
        container.read(sharedProvider);
        QCOMPARE(sharedRuns, 1);

        // Sign-out and sign-in as someone else.
        container.setUserKey(QString());
        QTRY_COMPARE(container.read(unreadProvider).valueOr(-1), 0);
        container.setUserKey(QStringLiteral("user-2"));
        QTRY_COMPARE(unreadRuns, 4);
        m_gate->open(1, 9);
        QCOMPARE(container.read(unreadProvider).value(), 9);
        QCOMPARE(container.read(profileProvider), QStringLiteral("profile of user-2"));
        QCOMPARE(container.userKey(), QStringLiteral("user-2"));
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
