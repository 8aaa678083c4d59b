// The settings page's account actions against the local backend: two fresh accounts signed in one
// after the other (the second through the sign-in page opened by "Add another account") are both
// remembered, and the switcher moves between them without a password; Amina's referral sheet and
// the link it shares; a fresh account deleted (splash screen, no sign-in afterwards, forgotten here).

#include "core/backend/auth_exception.h"
#include "core/config/deployment_settings.h"
#include "core/services/account_switcher.h"
#include "features/auth/screens/simple_login_screen_state.h"
#include "features/settings/account_actions.h"
#include "support/local_app_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::auth::SimpleLoginScreenState;
using kavri::settings::AccountActions;
using kavri::test::LocalAppFixture;
using kavri::test::LocalBackendClient;
using kavri::test::runTask;

namespace {

// An upper limit in milliseconds, not a delay: qWaitFor and the QTRY macros return as soon as
// their condition holds.
constexpr int Wait = 15000;
const QString Password = QStringLiteral("secret-pass-acct");
// The request line one switch is expected to leave. A further or different auth/v1 line makes the
// comparison fail, which is how the test shows that no password was used.
const QString TokenGrant = QStringLiteral("POST auth/v1/token?grant_type=refresh_token");

// Id128 prints the UUID as 32 hex digits without dashes. The first 12 keep the address short and
// still random enough that repeated runs against the same database don't collide.
QString freshEmail()
{
    return QStringLiteral("acct-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// A new account on the backend (signed in on its own client only); its id.
QString signUpElsewhere(const QString &email)
{
    // A client of its own keeps this session out of the fixture, which knows nothing of the
    // account until it is signed in there. The session is read straight from the sign-up result,
    // so the backend has to open one at once, with no confirmation step between.
    LocalBackendClient other;
    runTask(other.client->start());
    const auto outcome = runTask(other.client->auth().signUp(email, Password));
    return outcome.session->user().id();
}

// The fixture plus the one component under test. The override gives the switcher this fixture's
// backend client, preferences and registry, so the tests can look into the same stores it writes
// to. Call openSettings() before using actions or switchTo(): until then both pointers are null.
struct Program : LocalAppFixture
{
    // The lambda captures this before the base is constructed, and it refers to registry, which
    // belongs to that base. It must therefore run only when the provider is read later on.
    Program()
        : LocalAppFixture(QSize(400, 1000), {settings::accountSwitcherStoresProvider.overrideWith([this](state::Ref &ref) {
              return AccountSwitcher::Stores{ref.watch(backendClientProvider), ref.watch(sharedPreferencesProvider),
                                             platform::SecureStore(&registry)};
          })})
    {
    }

    // The settings page stand-in holding the actions.
    bool openSettings()
    {
        // Moving to /settings also resets the location. After a switch it is /home, and the next
        // switchTo() would take that old value for its own success.
        router.go(QStringLiteral("/settings"));
        page = view.loadText("import QtQuick\nimport Kavri\nItem {\n  id: page\n  width: 400; height: 1000\n"
                             "  AccountActions { page: page }\n}\n");
        // findChild searches the whole tree below the page. If the text fails to load, both
        // pointers end up null and the caller's QVERIFY stops the test.
        actions = page ? page->findChild<AccountActions *>() : nullptr;
        return actions != nullptr;
    }
    QQuickItem *waitFor(const QString &name)
    {
        if (!QTest::qWaitFor([&] { return view.find(name) != nullptr; }, Wait))
            return nullptr;
        // The item is looked up again after settling instead of being kept, so one that vanished
        // in the meantime gives null and not a stale pointer.
        view.settle(350);
        return view.find(name);
    }
    // Reads the preferences directly, past the switcher, and keeps the stored order. A missing key
    // becomes an empty text, which parses to an empty array, so "never written" and "no accounts"
    // both give an empty list.
    QStringList storedIds()
    {
        QStringList ids;
        const auto stored = store->getString(QStringLiteral("kavri:accounts"));
        for (const QJsonValue &value : QJsonDocument::fromJson(stored.value_or(QString()).toUtf8()).array())
            ids.append(value.toObject().value(QStringLiteral("id")).toString());
        return ids;
    }
    // The row of the switcher that shows `email`, or -1.
    int rowOf(const QString &email)
    {
        // Stops at the first missing number, so rows must be numbered from 0 without gaps. With A
        // and B listed, looking for B fails on row 0, matches on row 1 and returns 1.
        for (int i = 0; QQuickItem *row = view.find(QStringLiteral("accountRow%1").arg(i)); ++i) {
            const auto texts = row->findChildren<QQuickItem *>(QStringLiteral("accountEmail"));
            if (!texts.isEmpty() && texts.first()->property("text").toString() == email)
                return i;
        }
        return -1;
    }
    // A missing row, a row without a mark and a hidden mark all give false. Check with rowOf()
    // that the row exists before relying on a negative answer.
    bool markedRow(int row)
    {
        QQuickItem *item = view.find(QStringLiteral("accountRow%1").arg(row));
        const auto marks = item ? item->findChildren<QQuickItem *>(QStringLiteral("accountCurrentMark")) : QList<QQuickItem *>();
        return !marks.isEmpty() && marks.first()->isVisible();
    }
    // Opens the switcher and taps the row of `email`; the switch has finished when home shows.
    bool switchTo(const QString &email)
    {
        actions->showAccountSwitcher();
        if (!waitFor(QStringLiteral("accountSwitcherPanel")))
            return false;
        // Looks the row up by address, so callers needn't know the order. -1 means the account
        // isn't remembered, and the switch fails before anything is tapped.
        const int row = rowOf(email);
        if (row < 0 || !view.click(QStringLiteral("accountRow%1").arg(row)))
            return false;
        return QTest::qWaitFor([&] { return router.location() == QLatin1String("/home"); }, Wait);
    }

    // Both are set again by each openSettings(). The actions object is a descendant of the page
    // and goes away with it.
    QQuickItem *page = nullptr;
    AccountActions *actions = nullptr;
};

} // namespace

// Each test builds its own Program, acts through the actions object or by clicking named items,
// then checks three places: what the view shows, what the stores hold and which requests were
// sent. For the last, waitIdle() followed by a discarded take() empties the log, so that the next
// take() holds only the step under test.
class TestAccountActionsE2e : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function. guestMode is a global that outlives the
    // fixtures, so it is put back here.
    void init() { guestMode = false; }

    void twoAccountsAreRememberedAndSwitchedWithoutAPassword()
    {
        Program f;
        const QString emailA = freshEmail();
        const QString emailB = freshEmail();
        const QString idB = signUpElsewhere(emailB);
        // A signs up on the fixture's own client and so becomes its current session, unlike B
        // above.
        const QString idA = runTask(f.client->auth().signUp(emailA, Password)).session->user().id();
        QVERIFY(f.openSettings());

        // A alone, then "Add another account": A remembered, the sign-in page opens while signed in.
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QCOMPARE(f.rowOf(emailA), 0);
        QVERIFY(f.markedRow(0));
        QVERIFY(f.view.click(QStringLiteral("addAccountRow")));
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/login?addAccount=1"), Wait);
        // B already exists on the backend but has not been signed in here, so only A may be
        // listed.
        QCOMPARE(f.storedIds(), QStringList{idA});

        // The sign-in page signs B in over A's session and leads home.
        auto login = std::make_unique<SimpleLoginScreenState>(f.context);
        QTRY_VERIFY_WITH_TIMEOUT(!login->busy(), Wait);
        login->setEmail(emailB);
        login->setPassword(Password);
        login->submit();
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/home"), Wait);
        QCOMPARE(f.currentUserId(), idB);
        // The state was built on f.context, so it is released here, well before the fixture goes.
        login.reset();

        // Both remembered, B current.
        QVERIFY(f.openSettings());
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QCOMPARE(f.storedIds(), (QStringList{idA, idB}));
        QCOMPARE(f.rowOf(emailA), 0);
        QCOMPARE(f.rowOf(emailB), 1);
        QVERIFY(!f.markedRow(0));
        QVERIFY(f.markedRow(1));
        QTest::keyClick(f.view.window(), Qt::Key_Escape);
        // switchTo() opens a panel of its own and finds it by name. The old one has to be gone
        // first, or it would be taken for the new one.
        QTRY_VERIFY_WITH_TIMEOUT(!f.view.find(QStringLiteral("accountSwitcherPanel")), Wait);

        // To A and back to B: one token exchange each, no password.
        f.counter->waitIdle();
        f.counter->take();
        QVERIFY(f.switchTo(emailA));
        QCOMPARE(f.currentUserId(), idA);
        // The client's session and the provider the pages watch are separate, so both must have
        // moved to A.
        QCOMPARE(f.container.read(currentUserProvider)->id(), idA);
        f.counter->waitIdle();
        // The filter leaves out whatever home loads after the switch; among the auth requests
        // exactly one token exchange may remain.
        QCOMPARE(f.counter->take().filter(QStringLiteral("auth/v1")), QStringList{TokenGrant});

        QVERIFY(f.openSettings());
        QVERIFY(f.switchTo(emailB));
        QCOMPARE(f.currentUserId(), idB);
        QCOMPARE(f.container.read(currentUserProvider)->id(), idB);
        f.counter->waitIdle();
        QCOMPARE(f.counter->take().filter(QStringLiteral("auth/v1")), QStringList{TokenGrant});
        // Switching there and back neither reorders the list nor adds a second entry.
        QCOMPARE(f.storedIds(), (QStringList{idA, idB}));
    }

    // Read only: Amina's code and count, and the link the sheet shares.
    void aminasReferral()
    {
        Program f;
        runTask(f.client->auth().signInWithPassword(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026")));
        QVERIFY(f.openSettings());
        f.counter->waitIdle();
        f.counter->take();

        f.actions->shareReferral();
        QVERIFY(f.waitFor(QStringLiteral("referralPanel")));
        QCOMPARE(f.view.textOf(QStringLiteral("referralLine")), QStringLiteral("Your code: AMINA026 · 1 joined so far"));
        // The whole log is compared, so opening the sheet may cost this one call and nothing else.
        QCOMPARE(f.counter->take(), QStringList{QStringLiteral("POST rpc/kavri_my_referrals")});

        QVERIFY(f.view.click(QStringLiteral("referralShareButton")));
        QTRY_COMPARE_WITH_TIMEOUT(f.platform.sharedTexts().size(), 1, Wait);
        // The site address comes from the deployment settings, so the expected link follows the
        // configuration; only the path and the code are fixed here.
        QCOMPARE(f.platform.sharedTexts().first().text,
                 QStringLiteral("Join me on KAVRI — buy & sell anything! ")
                     + config::DeploymentSettings::webSiteUrl().toString(QUrl::FullyEncoded)
                     + QStringLiteral("/login?ref=AMINA026"));
        QTRY_COMPARE_WITH_TIMEOUT(f.context.messages()->current().text, QStringLiteral("Copied — paste it anywhere."), Wait);
    }

    void aDeletedAccountIsGoneAndForgotten()
    {
        Program f;
        const QString email = freshEmail();
        const QString id = runTask(f.client->auth().signUp(email, Password)).session->user().id();
        QVERIFY(f.openSettings());
        // Remembered, as opening the switcher does.
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QTest::keyClick(f.view.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!f.view.find(QStringLiteral("accountSwitcherPanel")), Wait);
        QCOMPARE(f.storedIds(), QStringList{id});
        // The token lives in the secure store under the account's id, apart from the list in the
        // preferences. Seeing it now gives meaning to the check below that it is gone.
        QVERIFY(f.platform.secrets().contains(QStringLiteral("kavri:account-token:") + id));
        f.counter->waitIdle();
        f.counter->take();

        f.actions->confirmDeleteAccount();
        QVERIFY(f.waitFor(QStringLiteral("accountConfirmYes")));
        QVERIFY(f.view.click(QStringLiteral("accountConfirmYes")));
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/splash"), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(f.storedIds().isEmpty(), Wait);
        QVERIFY(!f.client->currentSession());
        QVERIFY(!f.platform.secrets().contains(QStringLiteral("kavri:account-token:") + id));
        f.counter->waitIdle();
        // Compared in order: the deletion has to go out while the session still exists, and the
        // local sign-out follows it.
        QCOMPARE(f.counter->take(), (QStringList{QStringLiteral("POST rpc/kavri_delete_my_account"),
                                                 QStringLiteral("POST auth/v1/logout?scope=local")}));

        // Its password no longer signs in.
        LocalBackendClient again;
        runTask(again.client->start());
        bool refused = false;
        try {
            runTask(again.client->auth().signInWithPassword(email, Password));
        } catch (const backend::AuthException &) {
            // Only a refusal by the auth service counts. Another kind of exception is not caught
            // and fails the test.
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(!again.client->currentSession());
    }
};

QTEST_MAIN(TestAccountActionsE2e)
#include "tst_account_actions_e2e.moc"
