// Sign-in state, the account switcher and the router against the local backend: real password
// checks, real refresh-token rotation and revocation.

#include "core/platform/preferences_store.h"
#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "core/services/account_switcher.h"
#include "support/async.h"
#include "support/in_memory_platform.h"
#include "support/local_backend.h"

#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::test::runTask;

namespace {

const QString BrianId = QStringLiteral("00000000-0000-4000-8000-000000000003");
const QString ChloeId = QStringLiteral("00000000-0000-4000-8000-000000000004");

// One program: a client of the local backend, the platform's stores in memory, one container.
struct Program : kavri::test::LocalBackendClient
{
    // Declared before platform, which takes a reference to it while being built. Members are
    // destroyed in reverse order, so the registry also outlives the platform.
    engine::PluginRegistry registry;
    kavri::test::InMemoryPlatform platform{registry};
    // Holds the client as a raw pointer through an override. As a member it is destroyed before
    // the base class part that client belongs to.
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<platform::PreferencesStore> preferences;

    Program()
    {
        // The client is started before the container gets it, so no provider can read a client
        // that has not been started.
        runTask(client->start());
        preferences = runTask(platform::PreferencesStore::open(&registry));
        // The override makes the providers use this very client. A sign-in through auth() is
        // therefore visible in p.client too, which the tests rely on when they check both.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{backendClientProvider.overrideWithValue(client.get())});
    }

    AuthNotifier &auth() { return container->read(authProvider.notifier); }
    // Builds a new bundle at each call, but over the same client, preferences and registry, so two
    // bundles from one Program see the same remembered accounts.
    AccountSwitcher::Stores stores() { return {client.get(), preferences, platform::SecureStore(&registry)}; }
    // Gives an empty string when signed out, so a comparison fails with a readable difference
    // instead of following a null user.
    QString currentUserId() const { return client->currentUser() ? client->currentUser()->id() : QString(); }
};

} // namespace

// Each test builds its own Program, so remembered accounts and provider state do not pass from one
// test to the next. The accounts on the backend are shared.
class TestCoreStateE2e : public QObject
{
    Q_OBJECT
private slots:
    void signInActionsAnswerWithABoolean()
    {
        Program p;
        // The callback has nothing to do. What counts is the handle in watch, which keeps a
        // listener on authProvider until the test ends.
        auto watch = p.container->listen(authProvider, [] {});
        // A refused password comes back as false, not as an exception; the reason is left in the
        // provider's state, which the next check reads.
        QVERIFY(!runTask(p.auth().signInWithPassword(QStringLiteral("brian@kavri.local"), QStringLiteral("wrong-one"))));
        QVERIFY(p.container->read(authProvider).hasError());

        QVERIFY(runTask(p.auth().signInWithPassword(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"))));
        // The action's answer can arrive before the provider has settled, so the test waits for
        // loading to end before it takes value().
        QTRY_VERIFY(!p.container->read(authProvider).isLoading());
        QCOMPARE(p.container->read(authProvider).value()->id(), BrianId);
        QCOMPARE(p.container->read(currentUserProvider)->id(), BrianId);

        runTask(p.auth().signOut());
        QVERIFY(!p.container->read(currentUserProvider));

        // A new address signs up and is signed in at once (no confirmation on the local backend).
        const QString email = QStringLiteral("core-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                              + QStringLiteral("@kavri.local");
        // Twelve random hex digits in the address let the test run again on the same database
        // without meeting an account that already exists.
        QVERIFY(runTask(p.auth().signUpWithPassword(email, QStringLiteral("secret-pass-1"))));
        QCOMPARE(p.client->currentUser()->email(), email);
    }

    void switchingAccountsRotatesAndForgetsTokens()
    {
        Program p;
        const auto stores = p.stores();
        QVERIFY(runTask(p.auth().signInWithPassword(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"))));
        // Brian has to be remembered while he is still the signed-in user, because the next
        // sign-in replaces him as the current one.
        QCOMPARE(runTask(AccountSwitcher::rememberCurrent(stores)).size(), 1);
        QVERIFY(runTask(p.auth().signInWithPassword(QStringLiteral("chloe@kavri.local"), QStringLiteral("chloe-demo-2026"))));

        // To Brian with the token kept for him, and back to Chloe with hers.
        const QList<AccountSwitcher::Entry> accounts = runTask(AccountSwitcher::load(stores));
        // An empty optional means the switch worked; a failed switch returns the message for the
        // user.
        QCOMPARE(runTask(AccountSwitcher::switchTo(accounts[0], stores)), std::nullopt);
        QCOMPARE(p.currentUserId(), BrianId);
        QList<AccountSwitcher::Entry> after = runTask(AccountSwitcher::load(stores));
        // Chloe was never passed to rememberCurrent here, yet she is listed beside Brian, so
        // leaving her account for his has not lost her.
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1].value("email").toString(), "chloe@kavri.local");
        // The list in after is not loaded again between the switches below, so its entries must
        // keep working although tokens have been exchanged since it was read.
        QCOMPARE(runTask(AccountSwitcher::switchTo(after[1], stores)), std::nullopt);
        QCOMPARE(p.currentUserId(), ChloeId);
        // And once more to Brian: the token stored after the last exchange still works.
        QCOMPARE(runTask(AccountSwitcher::switchTo(after[0], stores)), std::nullopt);
        QCOMPARE(p.currentUserId(), BrianId);

        // Signing Chloe's session out elsewhere revokes its token: switching to her forgets her.
        runTask(AccountSwitcher::switchTo(after[1], stores));
        QCOMPARE(p.currentUserId(), ChloeId);
        // Chloe is the current user at this point, so it is her session that ends, while after[1]
        // still describes her account.
        runTask(p.auth().signOut());
        QCOMPARE(runTask(AccountSwitcher::switchTo(after[1], stores)),
                 std::optional<QString>(QStringLiteral("That session expired — please sign in again.")));
        // The failed switch has a lasting effect: of the two accounts just Brian's is left, and no
        // session remains, not even the one from before.
        after = runTask(AccountSwitcher::load(stores));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].value("id").toString(), BrianId);
        QVERIFY(!p.client->currentSession());
    }

    void theRouterFollowsARealSignOut()
    {
        // guestMode is not part of Program, so a new Program does not reset it and the test sets
        // the value it relies on.
        guestMode = false;
        Program p;
        router::AppRouter router(*p.client);
        QCOMPARE(router.location(), "/splash");
        QVERIFY(runTask(p.auth().signInWithPassword(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"))));
        // With a session in place, asking for the login page leads to the home page instead.
        router.go(QStringLiteral("/login"));
        QCOMPARE(router.location(), "/home");
        // Puts a second page on the stack, so that the size check after the sign-out shows the
        // stack was cleared and not just covered by the splash page.
        router.push(QStringLiteral("/product/a0000000-0000-4000-8000-000000000001"));
        runTask(p.auth().signOut());
        // Nothing calls go() after the sign-out: the router has to notice the change through the
        // client by itself.
        QCOMPARE(router.location(), "/splash");
        QCOMPARE(router.stack().size(), 1);
    }
};

QTEST_MAIN(TestCoreStateE2e)
#include "tst_core_state_e2e.moc"
