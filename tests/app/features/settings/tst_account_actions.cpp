// The settings page's account and support actions over a scripted backend and in-memory plugins:
// the account switcher (rows, marks, the five-account limit, switching, adding), sign-out and
// account deletion with their confirmations and failures, the referral sheet and its shared link,
// mail to support, the help sheet and the about dialog, and a page that goes away meanwhile.

#include "core/config/deployment_settings.h"
#include "core/services/account_switcher.h"
#include "features/settings/account_actions.h"
#include "../../core/state/gate.h"
#include "channel_names.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

using kavri::AccountSwitcher;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::config::DeploymentSettings;
using kavri::settings::AccountActions;
using kavri::settings::AccountActionTexts;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::jsonResponse;
using kavri::test::sentBody;

namespace {

const QString AccountsKey = QStringLiteral("kavri:accounts");
const QString Me = QStringLiteral("user-1");
const QString MyEmail = QStringLiteral("ana@example.com");
// The request constants are written as line() renders a request: method, then the path relative to
// the fake's base URL, then the query. They serve both as keys of `handlers` and as expected
// entries of sent(), so a difference of one character makes the lookup miss.
const QString TokenGrant = QStringLiteral("POST auth/v1/token?grant_type=refresh_token");
const QString Logout = QStringLiteral("POST auth/v1/logout?scope=local");
const QString DeleteCall = QStringLiteral("POST rpc/kavri_delete_my_account");
const QString ReferralCall = QStringLiteral("POST rpc/kavri_my_referrals");
const QString Unavailable = QStringLiteral("Referral program is being set up — try again soon.");

// The list of accounts lives in the preferences, while each refresh token lives in the secure
// storage under its own key, such as "kavri:account-token:user-2". The tests seed and check both
// places.
QString tokenKey(const QString &id)
{
    return QStringLiteral("kavri:account-token:") + id;
}

QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// The settings page stand-in: a page item holding the actions, signed in as user-1 on "/settings".
// `answer` scripts the backend per request line; every request is recorded by the fake.
struct ActionsFixture;

// The switcher's stores over the fixture's plugins (read once the fixture is built).
std::vector<kavri::state::Override> storesOf(ActionsFixture *fixture);

// The base class is built with overrides that hold only a pointer to this object. Nothing may read
// the switcher's stores before the constructor has finished, because the registry and the time
// limit they use belong to the object still being built.
struct ActionsFixture : AppFixture
{
    explicit ActionsFixture(QVariantMap preferences = {}, QHash<QString, QString> secrets = {})
        : AppFixture(Me, QSize(400, 800), storesOf(this))
    {
        // The preferences go in through the store, the secrets straight into the fake platform.
        // Both are in place before the QML is loaded, so the actions find them from their first
        // use.
        for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
            kavri::test::runTask(store->setString(it.key(), it.value().toString()));
        platform.secrets() = std::move(secrets);
        backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        // The delay keeps answers from arriving within the call that sent them. That leaves a real
        // waiting time, which idle() must outlast before a test may claim that nothing more
        // happened.
        backend.fake().setDelay([](const HttpRequest &) { return 20; });
        router.go(QStringLiteral("/settings"));
        // The page and the actions are siblings, so a test can delete the page while the
        // AccountActions object lives on and still receives its answers.
        QQuickItem *root = view.loadText("import QtQuick\nimport Kavri\nItem {\n  width: 400; height: 800\n"
                                         "  Item { id: page; objectName: \"settingsPage\"; anchors.fill: parent }\n"
                                         "  AccountActions { page: page }\n}\n");
        // If the QML fails to load, both pointers stay null instead of the constructor crashing;
        // the first switcher test checks `actions` for this.
        page = root ? root->findChild<QQuickItem *>(QStringLiteral("settingsPage")) : nullptr;
        actions = root ? root->findChild<AccountActions *>() : nullptr;
    }

    // A handler registered by the test wins, so it can also replace the default sign-out answer.
    // Any other request gets a 404 and is still recorded, which makes it show up in the
    // comparisons with sent().
    HttpResponse answer(const HttpRequest &request)
    {
        const QString sent = line(request);
        if (handlers.contains(sent))
            return handlers.value(sent)(request);
        if (sent == Logout)
            return HttpResponse{204, {}, {}};
        return jsonResponse(404, Json{{"message", "unexpected request"}});
    }

    // The lines come in the order in which the fake recorded the requests, so comparing the whole
    // list checks the order and the absence of extra calls as well.
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : backend.fake().requests())
            out.append(line(r));
        return out;
    }
    // Gives the body of the first request with that line. The "(not sent)" text keeps a missing
    // request apart from one with an empty body.
    QString bodyOf(const QString &request)
    {
        for (const HttpRequest &r : backend.fake().requests()) {
            if (line(r) == request)
                return QString::fromUtf8(sentBody(r));
        }
        return QStringLiteral("(not sent)");
    }

    // Waits up to three seconds for the item, then lets the slide-in finish so that a following
    // click hits its final place. The item is looked up again afterwards, so one that vanished
    // meanwhile gives null and not a stale pointer.
    QQuickItem *waitFor(const QString &name)
    {
        if (!QTest::qWaitFor([&] { return view.find(name) != nullptr; }, 3000))
            return nullptr;
        view.settle(350); // sheets slide in
        return view.find(name);
    }
    bool waitGone(const QString &name)
    {
        return QTest::qWaitFor([&] { return view.find(name) == nullptr; }, 3000);
    }
    // Lets every answer arrive (each takes 20 ms) and the routines finish.
    void idle() { view.settle(300); }

    bool shown() { return context.messages()->shown(); }
    QString message() { return shown() ? context.messages()->current().text : QString(); }
    // Reads the current message without asking whether one is shown, unlike message(), so tests
    // check shown() or the text first.
    QColor messageColour() { return context.messages()->current().background; }
    QString location() { return router.location(); }
    QString signedInId() { return backend.client().currentUser() ? backend.client().currentUser()->id() : QString(); }

    // Parses what the fake platform really holds instead of asking the switcher. A missing or
    // unreadable value gives an empty list, because QJsonDocument then yields an empty array.
    QList<QVariantMap> storedAccounts()
    {
        QList<QVariantMap> out;
        const QJsonDocument document =
            QJsonDocument::fromJson(platform.preferences().value(AccountsKey).toString().toUtf8());
        for (const QJsonValue &value : document.array())
            out.append(value.toObject().toVariantMap());
        return out;
    }
    QStringList storedIds()
    {
        QStringList ids;
        for (const QVariantMap &entry : storedAccounts())
            ids.append(entry.value(QStringLiteral("id")).toString());
        return ids;
    }

    // From now on the keychain leaves `method` calls unanswered (every other call succeeds at once).
    void keychainIgnores(const QStringList &methods)
    {
        // The method names are captured by value because the handler outlives this call. The
        // seeded secrets play no part once it is set: an ignored call waits on the gate, and any
        // other one succeeds with an empty value.
        registry.setMethodHandler(kavri::channels::SecureStorage, [this, methods](QString method, QVariant) {
            return methods.contains(method) ? keychain.wait() : answerNow();
        });
    }
    static QCoro::Task<QVariant> answerNow() { co_return QVariant(); }

    QHash<QString, std::function<HttpResponse(const HttpRequest &)>> handlers;
    // Read when the stores are built, not when the fixture is. A test can therefore shorten it
    // after construction, as long as it does so before the first action that needs the switcher.
    std::chrono::milliseconds keychainLimit = kavri::platform::SecureStore::DefaultTimeLimit;
    // The gate is not opened by any test here, so a call waiting on it can end only through the
    // time limit of the secure store.
    kavri::test::Gate<QVariant> keychain;
    QQuickItem *page = nullptr;
    AccountActions *actions = nullptr;
};

std::vector<kavri::state::Override> storesOf(ActionsFixture *fixture)
{
    std::vector<kavri::state::Override> overrides;
    // The factory runs when the provider is first read. It takes the client and the preferences
    // from the container and builds a SecureStore over the fixture's registry, so keychain calls
    // end in the fake platform or in the handler set by keychainIgnores().
    overrides.push_back(kavri::settings::accountSwitcherStoresProvider.overrideWith([fixture](kavri::state::Ref &ref) {
        return AccountSwitcher::Stores{ref.watch(kavri::backendClientProvider), ref.watch(kavri::sharedPreferencesProvider),
                                       kavri::platform::SecureStore(&fixture->registry, fixture->keychainLimit)};
    }));
    return overrides;
}

// Writes the stored form of the list, a compact JSON array of objects with id and email. A null
// e-mail is written as an empty string, so the account without one still has the field.
QString listText(const QList<std::pair<QString, QString>> &accounts)
{
    QJsonArray array;
    for (const auto &[id, email] : accounts)
        array.append(QJsonObject{{"id", id}, {"email", email}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// `count` other accounts, each with its token.
std::pair<QVariantMap, QHash<QString, QString>> othersRemembered(int count)
{
    QList<std::pair<QString, QString>> accounts;
    QHash<QString, QString> secrets;
    // Numbering starts at 2 because user-1 is the signed-in account. A count of 3 gives user-2,
    // user-3 and user-4, with tokens such as "stored-refresh-user-2".
    for (int i = 2; i < 2 + count; ++i) {
        const QString id = QStringLiteral("user-%1").arg(i);
        // The third account has no e-mail (a phone account).
        accounts.append({id, i == 3 ? QString() : QStringLiteral("bob%1@example.com").arg(i)});
        secrets.insert(tokenKey(id), QStringLiteral("stored-refresh-") + id);
    }
    return {QVariantMap{{AccountsKey, listText(accounts)}}, secrets};
}

// The session's refresh token is of the form "refresh-user-2", unlike the seeded
// "stored-refresh-user-2". The difference lets the switching test see that the new token replaced
// the old one.
HttpResponse sessionOf(const QString &id, const QString &email)
{
    return jsonResponse(200, kavri::test::sessionAnswerFor(id, email));
}

HttpResponse refused()
{
    return jsonResponse(400, Json{{"code", "refresh_token_not_found"}, {"message", "Invalid Refresh Token: Refresh Token Not Found"}});
}

} // namespace

class TestAccountActions : public QObject
{
    Q_OBJECT
private slots:
    // The guest flag is a global, so a value left by one test would carry over into the next.
    // QTest runs init() before every test function and again for every data row.
    void init() { kavri::guestMode = false; }

    // ---- account switcher -------------------------------------------------------------------

    // The current account is remembered before the sheet shows; rows in list order with their
    // letters and the mark on the current account; four accounts leave room to add, five do not.
    void switcherRowsAndTheLimit_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("currentListed");
        QTest::addColumn<bool>("roomToAdd");
        // The limit counts the current account. Three others plus the current make four, so one
        // more fits; four others plus the current make five, so the note replaces the add row.
        // With five others the list is already full, and the current account stays out.
        QTest::newRow("three others: four rows, add row") << 3 << 4 << true << true;
        QTest::newRow("four others: five rows, the note") << 4 << 5 << true << false;
        QTest::newRow("five others: the current is not added") << 5 << 5 << false << false;
    }
    void switcherRowsAndTheLimit()
    {
        QFETCH(int, others);
        QFETCH(int, rows);
        QFETCH(bool, currentListed);
        QFETCH(bool, roomToAdd);
        auto [preferences, secrets] = othersRemembered(others);
        ActionsFixture f(preferences, secrets);
        QVERIFY(f.actions);

        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QCOMPARE(f.view.textOf(QStringLiteral("accountSwitcherHeading")), QStringLiteral("Accounts on this device"));
        // The panel is up by now, so the stored list already shows whether the current account was
        // remembered. Where it was, its token must be in the secure storage as well.
        QCOMPARE(f.storedIds().contains(Me), currentListed);
        if (currentListed)
            QCOMPARE(f.platform.secrets().value(tokenKey(Me)), QStringLiteral("refresh-user-1"));

        for (int i = 0; i < rows; ++i)
            QVERIFY2(f.view.find(QStringLiteral("accountRow%1").arg(i)), qPrintable(QString::number(i)));
        // Together with the loop above this fixes the exact number of rows: indexes 0 to rows - 1
        // exist and the next one does not.
        QVERIFY(!f.view.find(QStringLiteral("accountRow%1").arg(rows)));

        // Row 0 is bob2, row 1 the account without an e-mail, the current one last.
        auto rowText = [&](int row, const char *child) {
            // The child names repeat in every row, so the search starts at the row's own item and
            // not at the whole view. A missing child gives "(none)", which keeps it apart from the
            // empty e-mail that row 1 is expected to show.
            QQuickItem *item = f.view.find(QStringLiteral("accountRow%1").arg(row));
            const auto found = item->findChildren<QQuickItem *>(QString::fromLatin1(child));
            return found.isEmpty() ? QStringLiteral("(none)") : found.first()->property("text").toString();
        };
        // A mark that is hidden counts the same as one that is absent, so the check does not
        // depend on how the row leaves it out.
        auto marked = [&](int row) {
            QQuickItem *item = f.view.find(QStringLiteral("accountRow%1").arg(row));
            const auto found = item->findChildren<QQuickItem *>(QStringLiteral("accountCurrentMark"));
            return !found.isEmpty() && found.first()->isVisible();
        };
        QCOMPARE(rowText(0, "accountLetter"), QStringLiteral("B"));
        QCOMPARE(rowText(0, "accountEmail"), QStringLiteral("bob2@example.com"));
        QCOMPARE(rowText(1, "accountLetter"), QStringLiteral("U"));
        QCOMPARE(rowText(1, "accountEmail"), QString());
        // Where the current account is listed it was appended last, so only row rows - 1 is
        // marked. With five others no row may carry the mark.
        for (int i = 0; i < rows; ++i)
            QCOMPARE(marked(i), currentListed && i == rows - 1);
        if (currentListed)
            QCOMPARE(rowText(rows - 1, "accountLetter"), QStringLiteral("A"));

        // Exactly one of the two is present: the row for adding an account or the note about the
        // limit.
        QCOMPARE(f.view.find(QStringLiteral("addAccountRow")) != nullptr, roomToAdd);
        QCOMPARE(f.view.find(QStringLiteral("accountLimitNote")) != nullptr, !roomToAdd);
        if (!roomToAdd)
            QCOMPARE(f.view.textOf(QStringLiteral("accountLimitNote")), QStringLiteral("Maximum of 5 accounts on this device."));
        // Nothing went to the backend.
        QCOMPARE(f.sent(), QStringList());
    }

    // The current account's row, and dismissing the sheet, only close it.
    void theCurrentRowAndDismissalOnlyClose_data()
    {
        QTest::addColumn<bool>("tapCurrent");
        QTest::newRow("current row") << true;
        QTest::newRow("Esc") << false;
    }
    void theCurrentRowAndDismissalOnlyClose()
    {
        QFETCH(bool, tapCurrent);
        // One other account makes two rows: user-2 at index 0 and the current account, appended
        // when the switcher opens, at index 1.
        auto [preferences, secrets] = othersRemembered(1);
        ActionsFixture f(preferences, secrets);
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        if (tapCurrent)
            QVERIFY(f.view.click(QStringLiteral("accountRow1")));
        else
            QTest::keyClick(f.view.window(), Qt::Key_Escape);
        QVERIFY(f.waitGone(QStringLiteral("accountSwitcherPanel")));
        // A request or a change of page could still follow after the sheet has closed, so the
        // checks wait until the routines had time to finish.
        f.idle();
        QCOMPARE(f.sent(), QStringList());
        QCOMPARE(f.location(), QStringLiteral("/settings"));
        QCOMPARE(f.signedInId(), Me);
        QVERIFY(!f.shown());
    }

    // Another row resumes that account with its stored token and goes home; a refused token shows
    // the switcher's text and leads to the sign-in page (the one that works while signed in), the
    // refused account forgotten and the current one kept.
    void switchingToAnotherAccount_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("resumed") << true;
        QTest::newRow("refused") << false;
    }
    void switchingToAnotherAccount()
    {
        QFETCH(bool, accepted);
        auto [preferences, secrets] = othersRemembered(1);
        ActionsFixture f(preferences, secrets);
        // The flag is captured by value, and the handler answers the refresh call either with a
        // full session for user-2 or with the refusal for an unknown token.
        f.handlers.insert(TokenGrant, [accepted](const HttpRequest &) {
            return accepted ? sessionOf(QStringLiteral("user-2"), QStringLiteral("bob2@example.com")) : refused();
        });
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QVERIFY(f.view.click(QStringLiteral("accountRow0")));

        // The request must have gone out before its body is compared; until then bodyOf() would
        // answer "(not sent)".
        QTRY_VERIFY_WITH_TIMEOUT(f.sent().contains(TokenGrant), 3000);
        QCOMPARE(f.bodyOf(TokenGrant), QStringLiteral(R"({"refresh_token":"stored-refresh-user-2"})"));
        if (accepted) {
            QTRY_COMPARE_WITH_TIMEOUT(f.location(), QStringLiteral("/home"), 3000);
            QCOMPARE(f.signedInId(), QStringLiteral("user-2"));
            // Resuming keeps the list's order: user-2 stays first, and user-1 follows because it
            // was appended when the sheet opened.
            QCOMPARE(f.storedIds(), (QStringList{QStringLiteral("user-2"), Me}));
            // The account left keeps its token; the resumed one holds its new one.
            QCOMPARE(f.platform.secrets().value(tokenKey(Me)), QStringLiteral("refresh-user-1"));
            QCOMPARE(f.platform.secrets().value(tokenKey(QStringLiteral("user-2"))), QStringLiteral("refresh-user-2"));
            QVERIFY(!f.shown());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(f.location(), QStringLiteral("/login?addAccount=1"), 3000);
            QCOMPARE(f.message(), QStringLiteral("That session expired — please sign in again."));
            QCOMPARE(f.signedInId(), Me);
            // The refused account disappears from both places, the list in the preferences and its
            // token in the secure storage. The session of user-1 was not touched by the attempt.
            QCOMPARE(f.storedIds(), QStringList{Me});
            QVERIFY(!f.platform.secrets().contains(tokenKey(QStringLiteral("user-2"))));
        }
        // The refresh is the only call in either case. In particular no sign-out is sent for the
        // account being left, which stays remembered with its token.
        QCOMPARE(f.sent(), QStringList{TokenGrant});
    }

    // "Add another account" remembers the current account and opens the sign-in page that lets a
    // signed-in user through.
    void addingAnotherAccount()
    {
        // Nothing is seeded here, so the list with one entry checked below is written entirely by
        // opening the switcher.
        ActionsFixture f;
        f.actions->showAccountSwitcher();
        QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
        QVERIFY(f.view.click(QStringLiteral("addAccountRow")));
        QTRY_COMPARE_WITH_TIMEOUT(f.location(), QStringLiteral("/login?addAccount=1"), 3000);
        // The whole entry is compared, so the preferences hold just the id and the e-mail; the
        // token is found only in the secure storage.
        QCOMPARE(f.storedAccounts(), (QList<QVariantMap>{{{"id", Me}, {"email", MyEmail}}}));
        QCOMPARE(f.platform.secrets().value(tokenKey(Me)), QStringLiteral("refresh-user-1"));
        QCOMPARE(f.signedInId(), Me);
        QCOMPARE(f.sent(), QStringList());
    }

    // A stored list that cannot be read says so instead of showing an empty switcher.
    void anUnreadableListIsReported()
    {
        ActionsFixture f(QVariantMap{{AccountsKey, QStringLiteral("{not json")}});
        f.actions->showAccountSwitcher();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 3000);
        // Only the fixed start of the message is checked, since the rest is the text of the parse
        // error.
        QVERIFY(f.message().startsWith(QStringLiteral("Could not load the accounts on this device: ")));
        // The expected colour is taken from a failure bar built with an empty text, so the test
        // follows the theme of that kind of message and not a literal colour.
        QCOMPARE(f.messageColour(), kavri::ui::MessageBar::failure(QString()).background);
        QVERIFY(!f.view.find(QStringLiteral("accountSwitcherPanel")));
    }

    // A keychain that does not answer: the switcher (whether it waits on remembering the current
    // account or on the chosen account's token) ends at the time limit with the keychain's
    // message, nothing forgotten and no page left; the page's other actions still run.
    void aKeychainWithoutAnswerEndsTheSwitch_data()
    {
        QTest::addColumn<QStringList>("ignored");
        // With writes unanswered, remembering the current account gets stuck before any sheet
        // shows. In the second row writes succeed at once, the sheet opens, and only the read of
        // the chosen account's token is left waiting.
        QTest::newRow("remembering the current account") << QStringList{"read", "write", "delete"};
        QTest::newRow("reading the chosen account's token") << QStringList{"read"};
    }
    void aKeychainWithoutAnswerEndsTheSwitch()
    {
        QFETCH(QStringList, ignored);
        auto [preferences, secrets] = othersRemembered(1);
        ActionsFixture f(preferences, secrets);
        // Shortened before the switcher is opened, because the stores take the limit when they are
        // built. At 150 ms the failure arrives well within the three seconds waited for below.
        f.keychainLimit = std::chrono::milliseconds(150);
        f.keychainIgnores(ignored);
        f.actions->showAccountSwitcher();
        // Only the row that lets writes through has a sheet to wait for and an account to tap.
        if (!ignored.contains(QStringLiteral("write"))) {
            QVERIFY(f.waitFor(QStringLiteral("accountSwitcherPanel")));
            QVERIFY(f.view.click(QStringLiteral("accountRow0")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 3000);
        // The ending is the keychain's own message. What stands before it depends on the step that
        // was waiting, so it is left open.
        QVERIFY2(f.message().endsWith(QStringLiteral(": The system keychain did not answer")), qPrintable(f.message()));
        QCOMPARE(f.messageColour(), kavri::ui::MessageBar::failure(QString()).background);
        QCOMPARE(f.location(), QStringLiteral("/settings"));
        QCOMPARE(f.signedInId(), Me);
        // Silence from the keychain is not a refused token: the chosen account has to stay in the
        // list, while a refusal by the service removes it.
        QVERIFY(f.storedIds().contains(QStringLiteral("user-2")));
        QCOMPARE(f.sent(), QStringList());

        // Opening another sheet shows that the ended switch no longer holds the actions back.
        f.actions->openHelp();
        QVERIFY(f.waitFor(QStringLiteral("helpPanel")));
    }

    // ---- sign-out ---------------------------------------------------------------------------

    // Only "Sign out" signs out (then the splash screen); "Cancel", Esc and a press outside do
    // nothing. A failing sign-out call is shown, and the device is signed out all the same.
    void signOut_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("logoutStatus");
        // The choice is the object name of the item to click, except for "Esc", which stands for
        // the key. The last row makes the same choice as the first and differs only in the
        // service's answer.
        QTest::newRow("sign out") << "accountConfirmYes" << 204;
        QTest::newRow("cancel") << "accountConfirmCancel" << 204;
        QTest::newRow("outside") << "dialogOutside" << 204;
        QTest::newRow("Esc") << "Esc" << 204;
        QTest::newRow("the service fails") << "accountConfirmYes" << 500;
    }
    void signOut()
    {
        QFETCH(QString, choice);
        QFETCH(int, logoutStatus);
        ActionsFixture f;
        // Replaces the fixture's default sign-out answer, which would be a 204 for every row.
        f.handlers.insert(Logout, [logoutStatus](const HttpRequest &) {
            return logoutStatus == 204 ? HttpResponse{204, {}, {}}
                                       : jsonResponse(500, Json{{"code", 500}, {"msg", "database unavailable"}});
        });
        f.actions->confirmSignOut();
        QVERIFY(f.waitFor(QStringLiteral("accountConfirmCard")));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmTitle")), QStringLiteral("Sign out?"));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmMessage")), QStringLiteral("You can always sign back in with your account."));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmCancel")), QStringLiteral("Cancel"));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmYes")), QStringLiteral("Sign out"));

        const bool yes = choice == QLatin1String("accountConfirmYes");
        // The press outside lands at (5, 5), near the corner of the area around the card, since a
        // click in its middle could fall on the card that lies there. Esc goes to the window as a
        // key.
        if (choice == QLatin1String("Esc"))
            QTest::keyClick(f.view.window(), Qt::Key_Escape);
        else if (choice == QLatin1String("dialogOutside"))
            QVERIFY(f.view.clickAt(f.view.find(choice), QPointF(5, 5)));
        else
            QVERIFY(f.view.click(choice));
        QVERIFY(f.waitGone(QStringLiteral("accountConfirmCard")));
        f.idle();

        // The failing service has the same three outcomes as the successful one: one sign-out
        // call, no user and the splash screen. Only the message below tells the two apart.
        QCOMPARE(f.sent(), yes ? QStringList{Logout} : QStringList());
        QCOMPARE(f.signedInId(), yes ? QString() : Me);
        QCOMPARE(f.location(), yes ? QStringLiteral("/splash") : QStringLiteral("/settings"));
        if (logoutStatus == 500) {
            QVERIFY2(f.message().startsWith(QStringLiteral("Could not sign out: ")), qPrintable(f.message()));
            QCOMPARE(f.messageColour(), kavri::ui::MessageBar::failure(QString()).background);
        } else {
            QVERIFY(!f.shown());
        }
    }

    // ---- account deletion -------------------------------------------------------------------

    void deleteDialogTexts()
    {
        ActionsFixture f;
        f.actions->confirmDeleteAccount();
        QVERIFY(f.waitFor(QStringLiteral("accountConfirmCard")));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmTitle")), QStringLiteral("Delete account?"));
        // The title takes the theme's error colour, and it is compared with the theme in use and
        // not with a fixed value.
        QCOMPARE(f.view.find(QStringLiteral("accountConfirmTitle"))->property("color").value<QColor>(),
                 f.context.theme().error);
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmMessage")),
                 QStringLiteral("This permanently removes your profile, listings, messages and saved items. This may "
                                "be irreversible. Some records may be retained where required by law (see Terms). "
                                "Deletion can take up to 30 days to fully process."));
        QCOMPARE(f.view.textOf(QStringLiteral("accountConfirmYes")), QStringLiteral("Delete forever"));
        // Leaving through "Cancel" must send nothing, so this test also covers the way out of the
        // deletion dialog.
        QVERIFY(f.view.click(QStringLiteral("accountConfirmCancel")));
        QVERIFY(f.waitGone(QStringLiteral("accountConfirmCard")));
        f.idle();
        QCOMPARE(f.sent(), QStringList());
        QCOMPARE(f.signedInId(), Me);
    }

    // Yes calls the procedure, then signs out, forgets the account and opens the splash screen,
    // whatever the sign-out does; a refused procedure is told in red and changes nothing else.
    void deletingTheAccount_data()
    {
        QTest::addColumn<int>("procedureStatus");
        QTest::addColumn<int>("logoutStatus");
        // The two statuses are varied separately because only the first decides the outcome: after
        // a successful procedure a failing sign-out changes nothing, and after a failed procedure
        // no sign-out is sent.
        QTest::newRow("deleted") << 204 << 204;
        QTest::newRow("deleted, the sign-out call fails") << 204 << 500;
        QTest::newRow("the procedure fails") << 500 << 204;
    }
    void deletingTheAccount()
    {
        QFETCH(int, procedureStatus);
        QFETCH(int, logoutStatus);
        auto [preferences, secrets] = othersRemembered(1);
        ActionsFixture f(preferences, secrets);
        f.handlers.insert(DeleteCall, [procedureStatus](const HttpRequest &) {
            if (procedureStatus == 204)
                return HttpResponse{204, {}, {}};
            return jsonResponse(500, Json{{"code", "P0001"}, {"message", "deletion is paused"}, {"details", nullptr}, {"hint", nullptr}});
        });
        f.handlers.insert(Logout, [logoutStatus](const HttpRequest &) {
            return logoutStatus == 204 ? HttpResponse{204, {}, {}}
                                       : jsonResponse(500, Json{{"code", 500}, {"msg", "database unavailable"}});
        });
        // Remembered on this device, as the switcher does.
        kavri::test::runTask(AccountSwitcher::rememberCurrent(f.container.read(kavri::settings::accountSwitcherStoresProvider)));
        // The starting point for the checks below: user-2 was seeded, and user-1 has just been
        // added after it. Without this, the later absence of user-1 would prove nothing.
        QCOMPARE(f.storedIds(), (QStringList{QStringLiteral("user-2"), Me}));

        f.actions->confirmDeleteAccount();
        QVERIFY(f.waitFor(QStringLiteral("accountConfirmYes")));
        QVERIFY(f.view.click(QStringLiteral("accountConfirmYes")));

        if (procedureStatus == 204) {
            QTRY_COMPARE_WITH_TIMEOUT(f.location(), QStringLiteral("/splash"), 3000);
            f.idle();
            // The order counts. The procedure goes out while user-1 is still signed in, and the
            // sign-out follows it.
            QCOMPARE(f.sent(), (QStringList{DeleteCall, Logout}));
            QCOMPARE(f.bodyOf(DeleteCall), QStringLiteral("{}"));
            QCOMPARE(f.signedInId(), QString());
            // Only the deleted account is forgotten. The other one keeps its entry and its token,
            // so it can still be switched to.
            QCOMPARE(f.storedIds(), QStringList{QStringLiteral("user-2")});
            QVERIFY(!f.platform.secrets().contains(tokenKey(Me)));
            QVERIFY(f.platform.secrets().contains(tokenKey(QStringLiteral("user-2"))));
            // Unlike a plain sign-out, a failing sign-out call after a deletion is not reported,
            // because the account itself is gone.
            QVERIFY2(!f.shown(), qPrintable(f.message()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 3000);
            // The text is compared in full, so the fields of the service's error, including the
            // two that are null, have to come through in this form.
            QCOMPARE(f.message(), QStringLiteral("Could not delete account: PostgrestException(message: deletion is "
                                                 "paused, code: P0001, details: null, hint: null)"));
            QCOMPARE(f.messageColour(), kavri::ui::MessageBar::failure(QString()).background);
            f.idle();
            // The failed procedure ends the sequence: no sign-out follows, and the session, the
            // page and both remembered accounts stay as they were.
            QCOMPARE(f.sent(), QStringList{DeleteCall});
            QCOMPARE(f.signedInId(), Me);
            QCOMPARE(f.location(), QStringLiteral("/settings"));
            QCOMPARE(f.storedIds(), (QStringList{QStringLiteral("user-2"), Me}));
        }
    }

    // ---- referral ---------------------------------------------------------------------------

    // The procedure's answer: an object with a code opens the sheet ("joined" null reads 0); no
    // code, another kind of answer or a failure say the programme is being set up, for 4 s.
    void referralAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty line stands for every answer that must lead to the message about the programme
        // being set up; any other text is the exact line shown on the sheet.
        QTest::addColumn<QString>("line");
        QTest::newRow("code and count") << 200 << QByteArray(R"({"code":"AMINA026","joined":1})")
                                        << "Your code: AMINA026 · 1 joined so far";
        QTest::newRow("joined null") << 200 << QByteArray(R"({"code":"NEW1","joined":null})")
                                     << "Your code: NEW1 · 0 joined so far";
        QTest::newRow("joined absent") << 200 << QByteArray(R"({"code":"NEW2"})") << "Your code: NEW2 · 0 joined so far";
        QTest::newRow("code null") << 200 << QByteArray(R"({"code":null,"joined":0})") << QString();
        QTest::newRow("no code") << 200 << QByteArray(R"({"joined":4})") << QString();
        QTest::newRow("empty code") << 200 << QByteArray(R"({"code":"","joined":4})") << QString();
        // The list holds an object with a usable code, which must still be refused because the
        // answer itself is not an object.
        QTest::newRow("a list") << 200 << QByteArray(R"([{"code":"X","joined":1}])") << QString();
        QTest::newRow("null") << 200 << QByteArray("null") << QString();
        QTest::newRow("refused") << 400 << QByteArray(R"({"code":"28000","message":"Not authenticated"})") << QString();
    }
    void referralAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        ActionsFixture f;
        // The status and body are captured by value, and the answer is sent as given, so the raw
        // JSON of the row reaches the parsing code.
        f.handlers.insert(ReferralCall, [status, body](const HttpRequest &) {
            return HttpResponse{status, {{"Content-Type", "application/json"}}, body};
        });
        f.actions->shareReferral();
        // A second tap while the first waits is ignored.
        f.actions->shareReferral();
        if (!line.isEmpty()) {
            QVERIFY(f.waitFor(QStringLiteral("referralPanel")));
            QCOMPARE(f.view.textOf(QStringLiteral("referralHeading")), QStringLiteral("🎁 Invite & earn"));
            QCOMPARE(f.view.textOf(QStringLiteral("referralLine")), line);
            QCOMPARE(f.view.textOf(QStringLiteral("referralShareButton")), QStringLiteral("Share invite link"));
            QVERIFY(!f.shown());
        } else {
            // The waiting here is for the message; the check for the sheet comes after idle(), so
            // that one opening late would be noticed too.
            QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 3000);
            QCOMPARE(f.message(), Unavailable);
            QCOMPARE(f.context.messages()->current().durationMs, 4000);
            QCOMPARE(f.messageColour(), kavri::ui::MessageBar::plain(QString()).background);
            f.idle();
            QVERIFY(!f.view.find(QStringLiteral("referralPanel")));
        }
        // Two calls were made above but only one request is listed, which proves that the second
        // one was dropped while the first was waiting.
        QCOMPARE(f.sent(), QStringList{ReferralCall});
        QCOMPARE(f.bodyOf(ReferralCall), QStringLiteral("{}"));
    }

    // "Share invite link" shares the exact text with the code encoded into the link's query, and,
    // since the desktop copies it, says so.
    void sharingTheInviteLink()
    {
        ActionsFixture f;
        f.handlers.insert(ReferralCall, [](const HttpRequest &) {
            // The code holds a space, "&" and "+", which would each change the query if put in as
            // they are. It has to arrive as A%20B%26C%2B1.
            return jsonResponse(200, Json{{"code", "A B&C+1"}, {"joined", 2}});
        });
        f.actions->shareReferral();
        QVERIFY(f.waitFor(QStringLiteral("referralShareButton")));
        QVERIFY(f.view.click(QStringLiteral("referralShareButton")));
        QTRY_COMPARE_WITH_TIMEOUT(f.platform.sharedTexts().size(), 1, 3000);
        // The site's address comes from the deployment settings, so the expected text follows the
        // configured value.
        const QString site = DeploymentSettings::webSiteUrl().toString(QUrl::FullyEncoded);
        QCOMPARE(f.platform.sharedTexts().first().text,
                 QStringLiteral("Join me on KAVRI — buy & sell anything! ") + site + QStringLiteral("/login?ref=A%20B%26C%2B1"));
        // The desktop has copied the text instead of opening a share dialog, so the user is told;
        // the sheet closes as well.
        QTRY_COMPARE_WITH_TIMEOUT(f.message(), QStringLiteral("Copied — paste it anywhere."), 3000);
        QVERIFY(f.waitGone(QStringLiteral("referralPanel")));
    }

    // The link is the site's "/login" with the code as the one "ref" value, whatever it holds.
    void referralLinks_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "https://kavri.app" << "AMINA026" << "https://kavri.app/login?ref=AMINA026";
        // In this row "&" becomes %26, "=" %3D, "#" %23, "+" %2B and the space %20. Left
        // unencoded, "&" would start a second value and "#" would end the query.
        QTest::newRow("delimiters") << "https://kavri.app" << "a&b=c#d+e f"
                                    << "https://kavri.app/login?ref=a%26b%3Dc%23d%2Be%20f";
        // The site's path ends in a slash and is kept: /market/ and login join to /market/login
        // with a single slash between them.
        QTest::newRow("a site under a path") << "https://example.org/market/" << "X1"
                                             << "https://example.org/market/login?ref=X1";
        // Characters outside ASCII are encoded byte by byte from UTF-8, so "Ä" gives %C3%84 and
        // "Ö" gives %C3%96.
        QTest::newRow("not ASCII") << "https://kavri.app" << "ÄÖ/?" << "https://kavri.app/login?ref=%C3%84%C3%96%2F%3F";
    }
    void referralLinks()
    {
        QFETCH(QString, site);
        QFETCH(QString, code);
        QFETCH(QString, link);
        const QUrl made = AccountActionTexts::referralLink(code, QUrl(site));
        QCOMPARE(made.toString(QUrl::FullyEncoded), link);
        // Read back, the code is the one value of "ref".
        QCOMPARE(QUrlQuery(made).queryItems(QUrl::FullyDecoded).size(), 1);
        // Reading the link back must give the very code that went in, which checks the encoding
        // independently of its exact spelling above.
        QCOMPARE(QUrlQuery(made).queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded), code);
    }

    // ---- support ----------------------------------------------------------------------------

    void theSupportMailLink()
    {
        // The spaces of the subject are written as %20. In a mailto link a "+" would be taken
        // literally and show up in the subject.
        QCOMPARE(AccountActionTexts::supportMailLink(QStringLiteral("support@kavri.app")).toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:support@kavri.app?subject=KAVRI%20Support%20Request"));
        // An address cannot add fields of its own.
        const QUrl odd = AccountActionTexts::supportMailLink(QStringLiteral("help@x.org?attach=/etc/passwd"));
        // The address brings its own "?" and a field after it. The finished link must still have
        // one query item, the subject, so that text did not become part of the query.
        QCOMPARE(QUrlQuery(odd).queryItems().size(), 1);
        QCOMPARE(QUrlQuery(odd).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("KAVRI Support Request"));
    }

    // With a mail program the link opens; without one (or when opening fails) the address is told.
    void contactingSupport_data()
    {
        QTest::addColumn<bool>("mailProgram");
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true << true;
        QTest::newRow("no mail program") << false << true;
        QTest::newRow("opening fails") << true << false;
    }
    void contactingSupport()
    {
        QFETCH(bool, mailProgram);
        QFETCH(bool, opens);
        ActionsFixture f;
        // Taking mailto out of the schemes the fake can open makes the first check fail, while
        // launchSucceeds governs the opening itself. The two ways to fail are thus tried one at a
        // time.
        if (!mailProgram)
            f.platform.urls().openableSchemes.remove(QStringLiteral("mailto"));
        f.platform.urls().launchSucceeds = opens;
        QCOMPARE(f.actions->supportEmail(), DeploymentSettings::supportEmail());
        f.actions->contactSupport();
        // Waits until the plugin has been called at all, then lets the opening or the message
        // follow before looking at the result.
        QTRY_VERIFY_WITH_TIMEOUT(!f.platform.callsOn(QStringLiteral("kavri/url_launcher")).isEmpty(), 3000);
        f.idle();
        const QString link = AccountActionTexts::supportMailLink(DeploymentSettings::supportEmail()).toString(QUrl::FullyEncoded);
        if (mailProgram && opens) {
            QCOMPARE(f.platform.urls().launched, QStringList{link});
            QVERIFY(!f.shown());
        } else {
            // A failed opening leaves no entry among the launched links, so both failing rows end
            // alike: nothing launched and the address shown in a plain message, not in the failure
            // colour.
            QCOMPARE(f.platform.urls().launched, QStringList());
            QCOMPARE(f.message(), QStringLiteral("Email us at ") + DeploymentSettings::supportEmail());
            QCOMPARE(f.messageColour(), kavri::ui::MessageBar::plain(QString()).background);
        }
        // The check comes before any opening.
        QCOMPARE(f.platform.callsOn(QStringLiteral("kavri/url_launcher")).first().method, QStringLiteral("canLaunch"));
    }

    void theHelpSheet()
    {
        ActionsFixture f;
        f.actions->openHelp();
        QVERIFY(f.waitFor(QStringLiteral("helpPanel")));
        QCOMPARE(f.view.textOf(QStringLiteral("helpHeading")), QStringLiteral("Help Center"));
        // The position in this list is the number in the object names: entry 0 belongs to
        // helpQuestion0 and helpAnswer0, so the order of the questions is checked too.
        const QList<std::pair<QString, QString>> expected{
            {"How do I post a listing?", "Tap the Sell tab, choose what you want to list, add photos and details, then publish."},
            {"How do I get verified?", "Complete your profile and build a track record of reviews — verification badges are "
                                       "awarded automatically."},
            {"Is it safe to pay through KAVRI?", "Yes. Use the in-app checkout so your payment is protected. Avoid paying "
                                                 "outside the app."}};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(f.view.textOf(QStringLiteral("helpQuestion%1").arg(i)), expected[i].first);
            QCOMPARE(f.view.textOf(QStringLiteral("helpAnswer%1").arg(i)), expected[i].second);
        }
        // With three entries the last index is 2, so a helpQuestion3 would mean an entry that is
        // not expected here.
        QVERIFY(!f.view.find(QStringLiteral("helpQuestion3")));
        // The answers sit below their questions, in order.
        QVERIFY(f.view.find(QStringLiteral("helpQuestion1"))->mapToScene(QPointF()).y()
                > f.view.find(QStringLiteral("helpAnswer0"))->mapToScene(QPointF()).y());
    }

    // ---- about ------------------------------------------------------------------------------

    void theAboutDialog_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // An empty version falls back to "1.0.0"; a given one is shown unchanged, build number
        // included.
        QTest::newRow("unknown version") << "" << "1.0.0";
        QTest::newRow("known version") << "2.4.0 (57)" << "2.4.0 (57)";
    }
    void theAboutDialog()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        ActionsFixture f;
        f.actions->aboutDialog(given);
        QVERIFY(f.waitFor(QStringLiteral("aboutCard")));
        QCOMPARE(f.view.textOf(QStringLiteral("aboutName")), QStringLiteral("KAVRI"));
        QCOMPARE(f.view.textOf(QStringLiteral("aboutVersion")), shown);
        QCOMPARE(f.view.textOf(QStringLiteral("aboutLegalNotice")), DeploymentSettings::legalNotice());
        QCOMPARE(f.view.textOf(QStringLiteral("aboutDescription")),
                 QStringLiteral("KAVRI is a multi-vendor marketplace superapp for buying and selling products, "
                                "services, properties and more — wherever you are in the United States."));
        QVERIFY(!f.view.find(QStringLiteral("aboutLicences")));

        // The licences, and back.
        QVERIFY(f.view.click(QStringLiteral("aboutViewLicences")));
        // The same button goes both ways. The facts and the licences replace each other, so only
        // one of them exists at a time.
        QTRY_VERIFY(f.view.find(QStringLiteral("aboutLicences")));
        QVERIFY(!f.view.find(QStringLiteral("aboutFacts")));
        QStringList listed;
        // The rows are numbered from 0 without gaps, so the loop ends at the first missing index.
        // Each entry is joined as name and licence, for example "QCoro: MIT…", from the first two
        // child items; the order of those children in the QML therefore matters.
        for (int i = 0; f.view.find(QStringLiteral("aboutComponent%1").arg(i)); ++i) {
            const auto texts = f.view.find(QStringLiteral("aboutComponent%1").arg(i))->childItems();
            listed.append(texts.at(0)->property("text").toString() + QStringLiteral(": ")
                          + texts.at(1)->property("text").toString());
        }
        for (const char *component : {"Qt 6", "QCoro: MIT", "QtKeychain: BSD", "nlohmann/json: MIT", "simdjson: Apache"}) {
            const QString wanted = QString::fromUtf8(component);
            // The start of an entry is enough, which leaves room for a longer licence text. On
            // failure the message names the wanted component and lists what was found.
            QVERIFY2(std::any_of(listed.cbegin(), listed.cend(), [&](const QString &l) { return l.startsWith(wanted); }),
                     qPrintable(wanted + QStringLiteral(" in ") + listed.join(QStringLiteral("; "))));
        }
        // Comparing the size with the source list catches a component that has no row, which the
        // five names above would not.
        QCOMPARE(listed.size(), AccountActionTexts::usedComponents().size());
        QVERIFY(f.view.click(QStringLiteral("aboutViewLicences")));
        QTRY_VERIFY(f.view.find(QStringLiteral("aboutFacts")));

        QVERIFY(f.view.click(QStringLiteral("aboutClose")));
        QVERIFY(f.waitGone(QStringLiteral("aboutCard")));
        // Once closed, it opens again.
        f.idle();
        f.actions->aboutDialog(given);
        QVERIFY(f.waitFor(QStringLiteral("aboutCard")));
    }

    // ---- the page going away ----------------------------------------------------------------

    // Answers that arrive after the settings page has gone show nothing and lead nowhere.
    void nothingFollowsOnceThePageHasGone()
    {
        ActionsFixture f;
        f.handlers.insert(ReferralCall, [](const HttpRequest &) {
            return jsonResponse(200, Json{{"code", "LATE"}, {"joined", 0}});
        });
        // The answer takes 200 ms instead of 20, so that the page can be deleted after the request
        // has gone out and before its answer arrives.
        f.backend.fake().setDelay([](const HttpRequest &) { return 200; });
        f.actions->shareReferral();
        QTRY_VERIFY_WITH_TIMEOUT(f.sent().contains(ReferralCall), 3000);
        // Deletes only the page; the actions object is its sibling and is still there when the
        // answer comes. The 500 ms that follow cover the delay and leave time for a sheet or
        // message to appear by mistake.
        delete f.page;
        f.view.settle(500);
        QVERIFY(!f.shown());
        QVERIFY(!f.view.find(QStringLiteral("referralPanel")));

        // An action asked for without a page does nothing.
        AccountActions loose;
        // This object was built in C++ and has no page set, so there is nowhere to show a dialog.
        // The last check confirms that neither call sent anything: the referral request is still
        // the only one.
        loose.confirmSignOut();
        loose.aboutDialog(QString());
        f.view.settle(100);
        QCOMPARE(f.sent(), QStringList{ReferralCall});
    }
};

QTEST_MAIN(TestAccountActions)
#include "tst_account_actions.moc"
