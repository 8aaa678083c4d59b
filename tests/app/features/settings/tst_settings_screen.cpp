// The settings page over a scripted backend: what every row does signed in and for a visitor (locked
// rows open the sign-in prompt, never their action; guest mode counts as a visitor), the header's
// texts, the three pickers (orders, current choice, effect, dismissal), the notification switches
// with push off, the Admin section, the version row, detecting the place, a failing settings write,
// and the requests of a first opening.

#include "core/i18n/locale_provider.h"
#include "core/providers/settings_providers.h"
#include "core/providers/signed_in_user_scope.h"
#include "core/services/location_service.h"
#include "features/admin/providers/admin_providers.h"
#include "features/home/providers/location_provider.h"
#include "features/profile/providers/my_profile_provider.h"
#include "features/settings/screens/settings_screen_state.h"
#include "app/core/state/gate.h"
#include "channel_names.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/fake_transport.h"
#include "support/located_device.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::settings::SettingsEntry;
using kavri::settings::SettingsScreenState;
using kavri::test::AppFixture;
using kavri::test::FakeTransport;

namespace {

// The default user of a Screen. The same id stands in the canned profile below, so the signed-in
// tests and the profile answer speak of one person.
const QString kMe = QStringLiteral("user-1");

// Builds the canned backend answer: the body is serialised at once, so a later change to the Json
// it came from does not reach an answer already made.
HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Stands in for AccountActions: records which of its invokables the page called.
class ActionsSpy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    // The contact row's subtitle is compared with this address, which shows that the page takes it
    // from its actions object. The property is CONSTANT and has no change signal, so the value has
    // to stay the same while a page is bound to it.
    QString supportEmail() const { return QStringLiteral("help@kavri.test"); }
    // Calls in the order they came. Tests compare the whole list, so an extra, repeated or swapped
    // call fails them as surely as a missing one.
    QStringList calls;
    Q_INVOKABLE void showAccountSwitcher() { calls << QStringLiteral("showAccountSwitcher"); }
    Q_INVOKABLE void confirmSignOut() { calls << QStringLiteral("confirmSignOut"); }
    Q_INVOKABLE void confirmDeleteAccount() { calls << QStringLiteral("confirmDeleteAccount"); }
    Q_INVOKABLE void shareReferral() { calls << QStringLiteral("shareReferral"); }
    Q_INVOKABLE void contactSupport() { calls << QStringLiteral("contactSupport"); }
    Q_INVOKABLE void openHelp() { calls << QStringLiteral("openHelp"); }
    // The argument is appended to the name, so one string checks both: version "2.4.1 (77)" is
    // recorded as "aboutDialog:2.4.1 (77)", and a version not yet known as "aboutDialog:".
    Q_INVOKABLE void aboutDialog(const QString &version) { calls << QStringLiteral("aboutDialog:") + version; }
};

using Device = test::LocatedDevice;

// One settings page with its own container, backend, router and window. A test constructs it,
// adjusts the public fields, and then calls open(). The request handler reads those fields when a
// request arrives, so what is set before open() shapes the first load.
struct Screen
{
    // No user means a visitor; a user together with guest set means a session that the page must
    // still treat as a visitor. A test that overrides appVersionProvider itself passes false for
    // fixedVersion, so that the provider is not overridden twice.
    explicit Screen(std::optional<QString> user = kMe, bool guest = false, std::vector<state::Override> overrides = {},
                    bool fixedVersion = true)
        : f(std::move(user), QSize(420, 2600), withVersion(std::move(overrides), fixedVersion))
    {
        // guestMode is a global that outlives the Screen, so it is written here even when false,
        // and the destructor puts it back. Because of this, two Screens must not be alive at once
        // with different modes; tests that need several close the earlier ones in their own
        // blocks.
        kavri::guestMode = guest;
        // The handler keeps a pointer to this Screen, so a Screen has to stay where it was built
        // and must not be copied or moved.
        f.backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
    }
    ~Screen() { kavri::guestMode = false; }

    // The installed version as the platform would tell it.
    static std::vector<state::Override> withVersion(std::vector<state::Override> overrides, bool fixedVersion)
    {
        // The vector was taken by value, so the entry is added to this Screen's own list and the
        // test's overrides stay in front of it.
        if (fixedVersion)
            overrides.push_back(appVersionProvider.overrideWith([](state::Ref &) -> QCoro::Task<QString> {
                co_return QStringLiteral("2.4.1 (77)");
            }));
        return overrides;
    }

    // Answers whatever the page sends, whichever user asks. Sign-ins return before the recording
    // line and so do not appear in sent; the remaining requests are recorded as method and table.
    // A table with no canned content gets an empty array and status 200.
    HttpResponse answer(const HttpRequest &r)
    {
        if (r.url.path().endsWith(QLatin1String("/auth/v1/token")))
            return json(200, test::sessionAnswerFor(nextUser, nextUser == QLatin1String("user-2") ? QString() : QStringLiteral("ana@example.com")));
        const QString path = test::sentPath(r);
        // Takes what follows the REST prefix: "/rest/v1/profiles" gives "profiles". A path without
        // the prefix gives an empty table name and falls through to the empty array.
        const QString table = path.section(QLatin1String("/rest/v1/"), 1);
        const QString select = QUrlQuery(r.url).queryItemValue(QStringLiteral("select"));
        // The administrator flag and the profile are read from the same table, so the selected
        // column is what tells the two requests apart. The flag's read is recorded as "GET
        // profiles is_admin".
        const bool adminRead = select == QLatin1String("is_admin");
        sent.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + table + (adminRead ? QStringLiteral(" is_admin") : QString()));
        if (table == QLatin1String("profiles") && adminRead)
            return json(200, Json::array({Json{{"is_admin", admin}}}));
        // The profile field is read at this moment, so a test that changes it before a sign-in
        // sees the new name in the reload that follows.
        if (table == QLatin1String("profiles"))
            return json(200, Json::array({profile}));
        return json(200, Json::array());
    }

    // Loads the page and finds its state object. It returns false when the QML did not load or
    // holds no SettingsScreenState; callers must check this, because row() and the tests
    // dereference state without a test for null.
    bool open()
    {
        // The route is set before the page is loaded, so that the router's top entry is the
        // settings page and the stack checks have a starting point.
        f.router.go(QStringLiteral("/settings"));
        root = f.view.load(QStringLiteral("features/settings/screens/SettingsScreen.qml"));
        state = root ? root->findChild<SettingsScreenState *>() : nullptr;
        if (!state)
            return false;
        // The spy takes the place of the real actions before a test clicks, so sign-out, deletion
        // and sharing are recorded and not carried out.
        state->setActions(&spy);
        f.view.settle(80);
        return true;
    }
    SettingsEntry *row(const char *key) const { return state->row(QString::fromLatin1(key)); }
    // True when the item exists and is visible, which in Qt Quick also takes hidden ancestors into
    // account. An item that was not created and one that is hidden both give false, so absence
    // checks do not depend on how the page hides something.
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    // Waits for the sheet, and for its slide-in when it is to be clicked in.
    bool sheetShown(const QString &panel, bool slideIn = true)
    {
        // Returns as soon as the panel shows and gives up after 3000 ms, so a quick sheet costs
        // little and a missing one makes the caller's check fail.
        if (!QTest::qWaitFor([&] { return shown(panel); }, 3000))
            return false;
        // A panel is visible from the start of its slide-in, while its options are still moving.
        // Without this pause a click could land beside the option it aims at.
        if (slideIn)
            f.view.settle(350);
        return true;
    }
    // Dismisses whatever sheet is open with Escape and waits for the four panels to go. With none
    // open, the wait ends at once. The result is dropped on purpose, so a test that depends on the
    // sheet being gone has to check it afterwards.
    void closeSheets()
    {
        QTest::keyClick(f.view.window(), Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return !shown(QStringLiteral("sheetPanel")) && !shown(QStringLiteral("pickerPanel"))
                                     && !shown(QStringLiteral("signInPromptPanel"))
                                     && !shown(QStringLiteral("comingSoonPanel")); }, 3000);
    }
    // Empty when no message shows, so comparing with QString() asserts that there is no bar at
    // all.
    QString bar() { return f.context.messages()->shown() ? f.context.messages()->current().text : QString(); }
    // A text of the interface language, as the page shows it.
    QString tr(const QString &key) { return f.container.read(i18n::translateProvider)(key); }
    // Reads the current message without asking whether it is showing, so callers first wait for
    // the expected text in bar().
    QColor barColour() { return f.context.messages()->current().background; }
    // Gives the requests since the last take() and empties the list. It settles first, so that
    // requests still about to be sent are counted in this batch and do not leak into the next.
    QStringList take()
    {
        f.view.settle(100);
        QStringList out = sent;
        sent.clear();
        return out;
    }

    // The first name is in lower case on purpose: the header has to show "amina Nakato" as stored,
    // while the avatar letter is the upper-case "A".
    Json profile = Json{{"id", "user-1"}, {"user_id", "user-1"}, {"first_name", "amina"}, {"last_name", "Nakato"},
                        {"profile_photo", ""}};
    // Read when the flag request is answered, so it must be set before open() for the Admin
    // section to appear.
    bool admin = false;
    // Who the next sign-in signs in.
    QString nextUser = QStringLiteral("user-2");
    QStringList sent;
    // Declared before the fixture, as are the fields the request handler uses. Members are
    // destroyed in reverse order, so the page and the backend client go first and do not outlive
    // the spy, the profile or the list they refer to.
    ActionsSpy spy;
    AppFixture f;
    // Both pointers stay null until open() has loaded the page.
    QQuickItem *root = nullptr;
    SettingsScreenState *state = nullptr;
};

// Used in both directions by the visitor test: a row named here must be locked, and a row missing
// here must not be. A new row that needs an account therefore has to be added to this list.
const QStringList kLockedForVisitors{
    QStringLiteral("editShop"),      QStringLiteral("myListings"),   QStringLiteral("savedItems"),
    QStringLiteral("myBookings"),    QStringLiteral("invite"),       QStringLiteral("myBusinesses"),
    QStringLiteral("switchAccount"), QStringLiteral("getVerified"),  QStringLiteral("orders"),
    QStringLiteral("analytics"),     QStringLiteral("push"),         QStringLiteral("messages"),
    QStringLiteral("priceDrops"),    QStringLiteral("promotions")};

} // namespace

// Each test builds its own Screen, so no stored setting, stack or message carries over from one to
// the next. A failed check returns from the slot, and the Screen's destructor still runs and
// resets guest mode.
class TestSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    // Signed in, each row's effect: a route pushed on top of the settings page, a location gone to
    // (the settings page leaves the stack), an action of AccountActions, a sheet or a message bar.
    void rowEffectsSignedIn_data()
    {
        // The meaning of "expected" depends on "kind": a location for push and go, a screen name
        // for screen, a recorded call for action, a panel's item name for sheet, the bar's text
        // for message, and empty for nothing.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("edit shop") << "editShop" << "screen" << "EditProfilePage";
        QTest::newRow("my listings") << "myListings" << "go" << "/profile";
        QTest::newRow("saved items") << "savedItems" << "go" << "/profile?tab=saved";
        QTest::newRow("my bookings") << "myBookings" << "push" << "/bookings";
        QTest::newRow("invite") << "invite" << "action" << "shareReferral";
        QTest::newRow("my businesses") << "myBusinesses" << "push" << "/my-businesses";
        QTest::newRow("switch account") << "switchAccount" << "action" << "showAccountSwitcher";
        QTest::newRow("get verified") << "getVerified" << "push" << "/verify";
        QTest::newRow("orders") << "orders" << "push" << "/orders";
        QTest::newRow("my ads") << "myAds" << "sheet" << "comingSoonPanel";
        QTest::newRow("analytics") << "analytics" << "push" << "/analytics";
        QTest::newRow("appearance") << "appearance" << "sheet" << "pickerPanel";
        QTest::newRow("language") << "language" << "sheet" << "pickerPanel";
        QTest::newRow("currency") << "currency" << "sheet" << "pickerPanel";
        QTest::newRow("privacy") << "privacy" << "push" << "/privacy";
        QTest::newRow("terms") << "terms" << "push" << "/terms";
        QTest::newRow("help") << "help" << "action" << "openHelp";
        QTest::newRow("contact") << "contact" << "action" << "contactSupport";
        QTest::newRow("rate") << "rate" << "message" << "Thanks! App store rating coming soon.";
        QTest::newRow("intelligence") << "intelligence" << "push" << "/admin/intelligence";
        QTest::newRow("about") << "aboutApp" << "action" << "aboutDialog:2.4.1 (77)";
        QTest::newRow("version") << "version" << "nothing" << "";
    }
    void rowEffectsSignedIn()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        Screen p;
        // The Intelligence row belongs to the Admin section, so the flag has to be true before the
        // page asks for it.
        p.admin = true;
        QVERIFY(p.open());
        // The flag and the version arrive after the page is up. Clicking earlier could miss the
        // Intelligence row, or send the about dialog an empty version in place of "2.4.1 (77)".
        QTRY_VERIFY(p.shown(QStringLiteral("section-admin")));
        QTRY_COMPARE(p.row("version")->subtitle(), QStringLiteral("2.4.1 (77)"));
        // The stack is noted before the click, and what follows is measured against it.
        const int depth = p.f.router.stack().size();
        const QString below = p.f.router.top().screen();
        QCOMPARE(below, QStringLiteral("SettingsScreen"));

        QVERIFY(p.f.view.click(QStringLiteral("row-") + key));
        p.f.view.settle(50);
        QVERIFY(!p.shown(QStringLiteral("signInPromptPanel")));
        if (kind == QLatin1String("push")) {
            QCOMPARE(p.f.router.stack().size(), depth + 1);
            QCOMPARE(p.f.router.top().location(), expected);
            // The settings page must still lie directly under the new one: with a depth of 1
            // before the click, the stack now holds 2 entries and index 0 is the settings page.
            QCOMPARE(p.f.router.stack().at(depth - 1).screen(), below);
        } else if (kind == QLatin1String("go")) {
            QCOMPARE(p.f.router.location(), expected);
            // Going to a location replaces the stack, so the settings page must not be found at
            // any depth, not merely be absent from the top.
            for (const auto &page : p.f.router.stack())
                QVERIFY(page.screen() != below);
        } else if (kind == QLatin1String("screen")) {
            // The profile editor is checked by its screen name and by its full-screen flag, not by
            // a location.
            QCOMPARE(p.f.router.top().screen(), expected);
            QVERIFY(p.f.router.top().fullscreenDialog());
        } else {
            // Actions, sheets, messages and the version row must leave navigation alone: same
            // depth, same page on top.
            QCOMPARE(p.f.router.stack().size(), depth);
            QCOMPARE(p.f.router.top().screen(), below);
        }
        // Checked for every kind, so a row that navigates and also calls an action fails here.
        QCOMPARE(p.spy.calls, kind == QLatin1String("action") ? QStringList{expected} : QStringList());
        if (kind == QLatin1String("sheet"))
            QVERIFY(p.sheetShown(expected));
        QCOMPARE(p.bar(), kind == QLatin1String("message") ? expected : QString());
        p.closeSheets();
    }

    // The button under the sections and "Delete account" start their actions; the header leads to
    // the profile.
    void buttonsSignedIn()
    {
        Screen p;
        QVERIFY(p.open());
        QVERIFY(p.shown(QStringLiteral("signOutButton")));
        QVERIFY(!p.shown(QStringLiteral("signInButton")));
        QCOMPARE(p.f.view.find(QStringLiteral("signOutButton"))->property("text").toString(),
                 p.tr(QStringLiteral("settings.signout")));
        // The spy carries nothing out, so the user is still signed in after this click and the
        // delete button is still there for the next one.
        QVERIFY(p.f.view.click(QStringLiteral("signOutButton")));
        QVERIFY(p.f.view.click(QStringLiteral("deleteAccountButton")));
        QCOMPARE(p.spy.calls, (QStringList{QStringLiteral("confirmSignOut"), QStringLiteral("confirmDeleteAccount")}));
        // Clicked last, because it moves the router away from the settings page.
        QVERIFY(p.f.view.click(QStringLiteral("settingsHeader")));
        QCOMPARE(p.f.router.location(), QStringLiteral("/profile"));
    }

    // A visitor: ten account rows and the four switches carry a lock and open the sign-in prompt,
    // never their action; "My ads" opens the coming-soon sheet; the prompt's button leads to the
    // splash screen. A signed-in user in guest mode is a visitor too.
    void visitorRows_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("signed out") << false;
        QTest::newRow("guest mode with a session") << true;
    }
    void visitorRows()
    {
        QFETCH(bool, session);
        // One flag drives both arguments: false gives no user and no guest mode, true gives a
        // session with guest mode on.
        Screen p(session ? std::optional<QString>(kMe) : std::nullopt, session);
        QVERIFY(p.open());
        QVERIFY(!p.state->signedIn());
        for (settings::SettingsGroup *section : p.state->sections())
            for (SettingsEntry *entry : section->rows()) {
                // Every row in every section is compared, so a lock on a row open to visitors
                // fails as well as a lock that is missing.
                QCOMPARE(entry->locked(), kLockedForVisitors.contains(entry->key()));
            }
        const int depth = p.f.router.stack().size();
        const QString location = p.f.router.location();
        for (const QString &key : kLockedForVisitors) {
            QVERIFY2(p.f.view.click(QStringLiteral("row-") + key), qPrintable(key));
            // Nothing is clicked inside the prompt in this loop, so the slide-in is not waited
            // for; over fourteen rows that saves the pause each time.
            QVERIFY2(p.sheetShown(QStringLiteral("signInPromptPanel"), false), qPrintable(key));
            QCOMPARE(p.f.view.find(QStringLiteral("rowEnd-") + key)->property("name").toString(), QStringLiteral("lock"));
            p.closeSheets();
            // Checked after each row and not once at the end, so a row that navigates behind the
            // prompt is caught at its own key.
            QCOMPARE(p.f.router.stack().size(), depth);
            QCOMPARE(p.f.router.location(), location);
        }
        QVERIFY(p.spy.calls.isEmpty());
        // The switches show off and stay as stored.
        QVERIFY(!p.row("push")->value());
        QVERIFY(p.row("push")->dimmed());
        // The stored preference is still on while the row shows off: the lock changes what is
        // displayed and not what is saved, so the user's choice is there again after signing in.
        QVERIFY(p.f.container.read(notificationPrefsProvider).push());

        QVERIFY(p.f.view.click(QStringLiteral("row-myAds")));
        QVERIFY(p.sheetShown(QStringLiteral("comingSoonPanel")));
        QVERIFY(!p.shown(QStringLiteral("signInPromptPanel")));
        p.closeSheets();

        // The router moves but the loaded page stays in the view, so its rows can still be
        // clicked. Opening the prompt must leave the location at /login, and its button alone
        // leads on to /splash.
        p.f.router.go(QStringLiteral("/login"));
        QVERIFY(p.f.view.click(QStringLiteral("row-invite")));
        QVERIFY(p.sheetShown(QStringLiteral("signInPromptPanel")));
        QCOMPARE(p.f.router.location(), QStringLiteral("/login"));
        QVERIFY(p.f.view.click(QStringLiteral("signInPromptButton")));
        QTRY_COMPARE(p.f.router.location(), QStringLiteral("/splash"));
        QVERIFY(p.spy.calls.isEmpty());
    }

    // A visitor's buttons: no sign-out and no "Delete account"; the sign-in button and the header go
    // to the splash screen.
    void visitorButtons()
    {
        Screen p(std::nullopt, false);
        QVERIFY(p.open());
        QVERIFY(!p.shown(QStringLiteral("signOutButton")));
        QVERIFY(!p.shown(QStringLiteral("deleteAccountButton")));
        QVERIFY(p.shown(QStringLiteral("signInButton")));
        QCOMPARE(p.f.view.find(QStringLiteral("signInButton"))->property("text").toString(),
                 p.tr(QStringLiteral("settings.signInCreate")));
        p.f.router.go(QStringLiteral("/login"));
        QVERIFY(p.f.view.click(QStringLiteral("signInButton")));
        QCOMPARE(p.f.router.location(), QStringLiteral("/splash"));
        // Moved away again, so that the second /splash below is the header's doing and not left
        // over from the button.
        p.f.router.go(QStringLiteral("/login"));
        QVERIFY(p.f.view.click(QStringLiteral("settingsHeader")));
        QCOMPARE(p.f.router.location(), QStringLiteral("/splash"));
        QVERIFY(p.spy.calls.isEmpty());
    }

    // The header: signed in the profile's name (or "KAVRI User" while there is none or its load
    // failed), the e-mail
    // (no line without one) and the avatar's letter; a visitor "Guest" and the hints.
    void headerTexts()
    {
        {
            Screen p(std::nullopt);
            QVERIFY(p.open());
            const QString guest = p.tr(QStringLiteral("settings.guest"));
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerName")), guest);
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerSubtitle")), p.tr(QStringLiteral("settings.guestHint")));
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerLink")), p.tr(QStringLiteral("settings.signInCreate")));
            // The letter is derived from the translated word, so the check holds in whatever
            // language the test runs.
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerLetter")), guest.left(1).toUpper());
        }
        {
            // A failed profile load: the fallback name with the e-mail.
            Screen p(kMe, false, {profile::myProfileProvider.overrideWith(
                                     [](state::Ref &) -> QCoro::Task<std::optional<data::Profile>> {
                                         throw std::runtime_error("profiles are resting");
                                         // Not reached, but needed: a co_return is what makes this
                                         // lambda a coroutine. The exception is then kept in the
                                         // Task and thrown where it is awaited. Without this line
                                         // the lambda would throw straight at its caller.
                                         co_return std::nullopt;
                                     })});
            QVERIFY(p.open());
            // A profile that is still loading gives the same two texts, so the error is awaited
            // first; otherwise the checks could pass without the failure having happened.
            QTRY_VERIFY(p.f.container.read(profile::myProfileProvider).hasError());
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerName")), QStringLiteral("KAVRI User"));
            QCOMPARE(p.f.view.textOf(QStringLiteral("headerSubtitle")), QStringLiteral("ana@example.com"));
        }
        // Declared before the Screen, because the override holds a reference to it and must not
        // outlive it. Each wait() stays pending until open() is called with its number, counted
        // from 0.
        kavri::test::Gate<std::optional<data::Profile>> profile;
        Screen p(kMe, false, {profile::myProfileProvider.overrideWith([&](state::Ref &) { return profile.wait(); })});
        QVERIFY(p.open());
        QCOMPARE(p.f.view.textOf(QStringLiteral("headerName")), QStringLiteral("KAVRI User"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("headerSubtitle")), QStringLiteral("ana@example.com"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("headerLink")), QStringLiteral("View & edit profile"));
        // Without a profile the letter comes from the fallback name "KAVRI User".
        QCOMPARE(p.f.view.textOf(QStringLiteral("headerLetter")), QStringLiteral("K"));
        // Opened before the profile has loaded, the editor gets none (it waits for it itself).
        QVERIFY(p.f.view.click(QStringLiteral("row-editShop")));
        QCOMPARE(p.f.router.top().screen(), QStringLiteral("EditProfilePage"));
        QVERIFY(!p.f.router.top().arguments().value(QStringLiteral("profile")).isValid());
        // Takes the editor off the stack, so that the second click below starts from the settings
        // page again.
        p.f.router.pop();

        // Exactly one load is pending, so opening the editor above did not start another.
        QTRY_COMPARE(profile.count(), 1);
        profile.open(0, data::Profile::fromJson(Json{{"id", "user-1"}, {"first_name", "amina"}, {"last_name", "Nakato"},
                                                     {"profile_photo", "https://img.test/a.png"}}));
        QTRY_COMPARE(p.f.view.textOf(QStringLiteral("headerName")), QStringLiteral("amina Nakato"));
        QCOMPARE(p.state->headerLetter(), QStringLiteral("A"));
        QCOMPARE(p.state->headerPhoto(), QStringLiteral("https://img.test/a.png"));
        QVERIFY(p.shown(QStringLiteral("headerPhoto")));
        QVERIFY(p.f.view.click(QStringLiteral("row-editShop")));
        // Now that the profile is loaded, the row hands it to the editor as an argument; compare
        // the invalid value given earlier.
        const auto given = p.f.router.top().arguments().value(QStringLiteral("profile")).value<data::Profile>();
        QCOMPARE(given.firstName(), std::optional<QString>(QStringLiteral("amina")));

        // A user without an e-mail has no subtitle line.
        const auto other = kavri::test::runTask(
            p.f.backend.client().auth().signInWithPassword(QStringLiteral("x@example.com"), QStringLiteral("pw")));
        // The address typed above does not matter: nextUser is still "user-2", whose session
        // carries no e-mail, so the subtitle line has to disappear.
        QVERIFY(other.session);
        QTRY_VERIFY(!p.shown(QStringLiteral("headerSubtitle")));
    }

    // Accounts switched while the page shows, the user key following the session as in the program:
    // the header follows each account without a binding loop (any QML warning fails the test).
    void headerFollowsAccountSwitches()
    {
        Screen p;
        // The user key is set for the first account by hand; the subscription below then follows
        // the session for the later ones.
        p.f.container.setUserKey(kMe);
        // Kept in a variable for the length of the test. It is declared after the Screen, so it is
        // released before the container and client it connects.
        const backend::Subscription scope = followSignedInUser(p.f.container, p.f.backend.client());
        QVERIFY(p.open());
        QTRY_COMPARE(p.f.view.textOf(QStringLiteral("headerName")), QStringLiteral("amina Nakato"));
        // Switches away, back and away again, so that returning to an account seen before is
        // covered too.
        for (const QString &user : {QStringLiteral("user-2"), QStringLiteral("user-1"), QStringLiteral("user-2")}) {
            p.nextUser = user;
            // Changed before the sign-in, because the reload it causes is answered from this
            // field. For "user-2" the header then reads "user-2 Nakato", which cannot be mistaken
            // for the previous account.
            p.profile["first_name"] = user.toStdString();
            QVERIFY(kavri::test::runTask(p.f.backend.client().auth().signInWithPassword(QStringLiteral("x@example.com"),
                                                                                      QStringLiteral("pw")))
                        .session);
            QTRY_COMPARE(p.f.view.textOf(QStringLiteral("headerName")), user + QStringLiteral(" Nakato"));
        }
        // Qt reports a binding loop as a warning and carries on, so correct texts alone would not
        // reveal one.
        QVERIFY(p.f.view.warnings().isEmpty());
    }

    // The pickers: rows in their order with the current one selected; a choice is stored and shows
    // in the row; a dismissal changes nothing.
    void pickers_data()
    {
        // "choice" is the stored value and "subtitleAfter" what the row then shows: "de" is stored
        // and "Deutsch" shown, while for a currency both are "KES".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("subtitleAfter");
        QTest::newRow("theme") << "appearance" << QStringList{"system", "light", "dark"} << "system" << "dark" << "Dark";
        QTest::newRow("language") << "language"
                                  << QStringList{"en", "fr", "es", "de", "pt", "ru", "ar", "zh", "ja", "ko", "hi"}
                                  << "en" << "de" << "Deutsch";
        QTest::newRow("currency") << "currency"
                                  << QStringList{"USD", "EUR", "GBP", "CAD", "AUD", "AED", "KES", "NGN", "ZAR", "UGX"}
                                  << "USD" << "KES" << "KES";
    }
    void pickers()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        QFETCH(QString, current);
        QFETCH(QString, choice);
        QFETCH(QString, subtitleAfter);
        Screen p;
        QVERIFY(p.open());
        // The language picker starts at the language the test runs in.
        if (key == QLatin1String("language"))
            current = p.f.container.read(i18n::translateProvider).languageCode();
        // Taken before the picker opens, to prove afterwards that a dismissal left the row as it
        // was.
        const QString before = p.row(key.toLatin1().constData())->subtitle();
        // The order is compared on the option lists themselves; the items on screen are then
        // looked up by value to check which is selected.
        const QVariantList options = key == QLatin1String("appearance") ? SettingsScreenState::themeOptions()
                                     : key == QLatin1String("language") ? SettingsScreenState::languageOptions()
                                                                        : SettingsScreenState::currencyOptions();
        QStringList order;
        for (const QVariant &o : options)
            order << o.toMap().value(QStringLiteral("value")).toString();
        QCOMPARE(order, values);

        // Dismissed: nothing changes.
        QVERIFY(p.f.view.click(QStringLiteral("row-") + key));
        QVERIFY(p.sheetShown(QStringLiteral("pickerPanel")));
        // Compares every option, so a second selected row fails as well as a missing selection.
        for (const QString &value : values)
            QCOMPARE(p.f.view.find(QStringLiteral("pickerOption-") + value)->property("checked").toBool(), value == current);
        p.closeSheets();
        QCOMPARE(p.row(key.toLatin1().constData())->subtitle(), before);

        QVERIFY(p.f.view.click(QStringLiteral("row-") + key));
        QVERIFY(p.sheetShown(QStringLiteral("pickerPanel")));
        QVERIFY(p.f.view.click(QStringLiteral("pickerOption-") + choice));
        QTRY_COMPARE(p.row(key.toLatin1().constData())->subtitle(), subtitleAfter);
        // Choosing closes the picker without a further tap.
        QTRY_VERIFY(!p.shown(QStringLiteral("pickerPanel")));
        const QVariantMap stored = p.f.platform.preferences();
        const QString storeKey = key == QLatin1String("appearance") ? QStringLiteral("theme_mode")
                                 : key == QLatin1String("language") ? QStringLiteral("app_locale")
                                                                    : QStringLiteral("pref_currency");
        // The row may change before the write has finished, so the store is read afresh on each
        // retry.
        QTRY_COMPARE(p.f.platform.preferences().value(storeKey).toString(), choice);
        // A successful write is silent; the message bar is kept for failures.
        QCOMPARE(p.bar(), QString());
    }

    // The language picker shows the English name under the native one only when they differ; after a
    // change the title and section titles follow the new language, except "Admin".
    void languageTexts()
    {
        Screen p;
        p.admin = true;
        QVERIFY(p.open());
        QVERIFY(p.f.view.click(QStringLiteral("row-language")));
        QVERIFY(p.sheetShown(QStringLiteral("pickerPanel")));
        // The native and English names of English are the same word, so there is no second line;
        // Arabic has one.
        QVERIFY(!p.shown(QStringLiteral("pickerSubtitle-en")));
        QCOMPARE(p.f.view.textOf(QStringLiteral("pickerSubtitle-ar")), QStringLiteral("Arabic"));
        QVERIFY(p.f.view.click(QStringLiteral("pickerOption-ar")));
        QTRY_COMPARE(p.state->title(), i18n::translate(QStringLiteral("ar"), QStringLiteral("settings.title")));
        // Guards the line above: were the Arabic text to fall back to English, both of its sides
        // would be equal and it would still hold.
        QVERIFY(p.state->title() != QStringLiteral("Settings"));
        QTRY_VERIFY(p.shown(QStringLiteral("section-admin")));
        // Section titles are shown in capitals, and this one stays English while the account title
        // beside it is translated.
        QCOMPARE(p.f.view.textOf(QStringLiteral("sectionTitle-admin")), QStringLiteral("ADMIN"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("sectionTitle-account")),
                 i18n::translate(QStringLiteral("ar"), QStringLiteral("settings.account")).toUpper());
        QCOMPARE(p.row("language")->subtitle(), QStringLiteral("العربية"));
        QCOMPARE(p.row("editShop")->title(), QStringLiteral("Edit shop profile"));
        // Arabic also turns the layout direction, not just the texts.
        QVERIFY(p.f.context.rightToLeft());
    }

    // Push off: the other three show off, are dimmed and do not react; their stored values come
    // back when push is on again.
    void switchesWithPushOff()
    {
        Screen p;
        QVERIFY(p.open());
        // One switch is turned off before push is, so that restoring the stored values can be told
        // from simply turning everything on.
        auto &prefs = p.f.container.read(notificationPrefsProvider.notifier);
        (void)prefs.setPriceDrops(false);
        p.f.view.settle(20);
        QCOMPARE(p.row("priceDrops")->value(), false);
        QCOMPARE(p.row("messages")->value(), true);

        QVERIFY(p.f.view.click(QStringLiteral("switch-push")));
        QTRY_VERIFY(!p.f.container.read(notificationPrefsProvider).push());
        for (const char *key : {"messages", "priceDrops", "promotions"}) {
            QVERIFY(!p.row(key)->value());
            QVERIFY(!p.row(key)->enabled());
            QVERIFY(p.row(key)->dimmed());
            // Checks the control on screen as well as the entry behind it, since the two could
            // disagree.
            QVERIFY(!p.f.view.find(QStringLiteral("switch-") + QLatin1String(key))->property("checked").toBool());
        }
        QVERIFY(p.f.view.click(QStringLiteral("row-messages")));
        // Called directly, past the disabled control, so the state object itself has to refuse the
        // change while push is off.
        p.state->toggle(QStringLiteral("promotions"), false);
        const NotificationPrefs kept = p.f.container.read(notificationPrefsProvider);
        // The first argument is push and the last price drops, the two turned off so far; the
        // other two are still true, so neither the click nor the call got through.
        QCOMPARE(kept, NotificationPrefs(false, true, true, false));

        QVERIFY(p.f.view.click(QStringLiteral("switch-push")));
        QTRY_VERIFY(p.row("messages")->value());
        QVERIFY(p.row("promotions")->value());
        QVERIFY(!p.row("priceDrops")->value());
        // Price drops is off by its own stored value now, yet usable again; while push was off it
        // could not be changed.
        QVERIFY(p.row("priceDrops")->enabled());
        QVERIFY(p.f.view.find(QStringLiteral("switch-messages"))->property("checked").toBool());
        QVERIFY(p.f.view.click(QStringLiteral("switch-messages")));
        QTRY_VERIFY(!p.f.container.read(notificationPrefsProvider).messages());
        QTRY_COMPARE(p.f.platform.preferences().value(QStringLiteral("notif_messages")).toBool(), false);
    }

    // The Admin section: absent while the flag loads and when it is false; present once true.
    void adminSection()
    {
        // Shared by both Screens below, so its count runs on: the first page's request is number 0
        // and the second page's number 1.
        kavri::test::Gate<bool> flag;
        {
            Screen p(kMe, false, {admin::isAdminProvider.overrideWith([&](state::Ref &) { return flag.wait(); })});
            QVERIFY(p.open());
            QTRY_COMPARE(flag.count(), 1);
            QVERIFY(!p.shown(QStringLiteral("section-admin")));
            flag.open(0, false);
            // An absence cannot be waited for, so the page is given time to react to the answer
            // before the section is looked for.
            p.f.view.settle(50);
            QVERIFY(!p.shown(QStringLiteral("section-admin")));
        }
        Screen p(kMe, false, {admin::isAdminProvider.overrideWith([&](state::Ref &) { return flag.wait(); })});
        QVERIFY(p.open());
        QTRY_COMPARE(flag.count(), 2);
        QVERIFY(!p.shown(QStringLiteral("section-admin")));
        flag.open(1, true);
        QTRY_VERIFY(p.shown(QStringLiteral("section-admin")));
        QCOMPARE(p.row("intelligence")->title(), QStringLiteral("Intelligence dashboard"));
    }

    // The version row shows "—" until the version is known (and when it is empty); it has no chevron
    // and a tap does nothing. The support row's subtitle is the support address.
    void versionAndSupportRows()
    {
        kavri::test::Gate<QString> version;
        // Passes false so that the gate is the one source of the version, which lets the test see
        // the page before it is known.
        Screen p(kMe, false, {appVersionProvider.overrideWith([&](state::Ref &) { return version.wait(); })}, false);
        QVERIFY(p.open());
        QCOMPARE(p.row("version")->subtitle(), QStringLiteral("—"));
        QCOMPARE(p.row("version")->title(), p.tr(QStringLiteral("settings.appVersion")));
        QVERIFY(!p.shown(QStringLiteral("rowEnd-version")));
        QCOMPARE(p.row("contact")->subtitle(), QStringLiteral("help@kavri.test"));
        QVERIFY(p.f.view.click(QStringLiteral("row-aboutApp")));
        // The dash is for display alone: the about dialog is given the empty version and not "—".
        QCOMPARE(p.spy.calls, QStringList{QStringLiteral("aboutDialog:")});
        QTRY_COMPARE(version.count(), 1);
        version.open(0, QString());
        p.f.view.settle(20);
        QCOMPARE(p.row("version")->subtitle(), QStringLiteral("—"));
        // Makes the provider ask again, which shows as a second wait on the gate and lets a real
        // version replace the empty one.
        p.f.container.invalidate(appVersionProvider);
        QTRY_COMPARE(version.count(), 2);
        version.open(1, QStringLiteral("3.0.0 (5)"));
        QTRY_COMPARE(p.row("version")->subtitle(), QStringLiteral("3.0.0 (5)"));
    }

    // The location row: the hint without a place; a detection shows the new label in the row and
    // a green bar naming it; a failure shows its text in red and keeps the row.
    void location()
    {
        // Declared before the Screen, which uses its service through the override and is therefore
        // destroyed first.
        Device device;
        Screen p(kMe, false, {home::locationServiceProvider.overrideWithValue(device.service)});
        QVERIFY(p.open());
        QCOMPARE(p.row("location")->subtitle(), p.tr(QStringLiteral("settings.locationHint")));
        QVERIFY(p.f.view.click(QStringLiteral("row-location")));
        QTRY_COMPARE(p.bar(), QStringLiteral("Location enabled — showing items near Kampala, Uganda"));
        QCOMPARE(p.barColour(), QColor::fromRgb(theme::palette::success));
        QCOMPARE(p.row("location")->subtitle(), QStringLiteral("Kampala, Uganda"));

        // Removes the success message, so that the next wait sees the second attempt's result.
        p.f.context.messages()->hide();
        device.platform.location().serviceEnabled = false;
        QVERIFY(p.f.view.click(QStringLiteral("row-location")));
        QTRY_COMPARE(p.bar(), QStringLiteral("Location services are turned off."));
        QCOMPARE(p.barColour(), QColor::fromRgb(theme::palette::error));
        // The label found by the first detection stays; a failure does not bring the hint back.
        QCOMPARE(p.row("location")->subtitle(), QStringLiteral("Kampala, Uganda"));

        // A missing label and an empty one give the same wording, so the sentence does not end in
        // a gap.
        QCOMPARE(SettingsScreenState::locationEnabledText(std::nullopt),
                 QStringLiteral("Location enabled — showing items near your area"));
        QCOMPARE(SettingsScreenState::locationEnabledText(QString()),
                 QStringLiteral("Location enabled — showing items near your area"));
    }

    // A settings write the store refuses is shown in a red bar; the page stays and the new value
    // shows for this run.
    void failingWriteShowsMessage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("choice");
        QTest::newRow("theme") << "appearance" << "dark";
        QTest::newRow("language") << "language" << "fr";
        QTest::newRow("currency") << "currency" << "EUR";
    }
    void failingWriteShowsMessage()
    {
        QFETCH(QString, key);
        QFETCH(QString, choice);
        Screen p;
        QVERIFY(p.open());
        // Set once the page is open. It refuses string writes, which is how these three settings
        // are stored, and leaves the other calls alone.
        p.f.platform.failCalls(channels::SharedPreferences, QStringLiteral("setString"), QStringLiteral("io"),
                               QStringLiteral("disk full"));
        QVERIFY(p.f.view.click(QStringLiteral("row-") + key));
        QVERIFY(p.sheetShown(QStringLiteral("pickerPanel")));
        QVERIFY(p.f.view.click(QStringLiteral("pickerOption-") + choice));
        QTRY_VERIFY(p.bar().startsWith(QStringLiteral("Could not save setting: ")));
        // The bar carries the store's own error text after the fixed beginning.
        QVERIFY(p.bar().contains(QStringLiteral("disk full")));
        QCOMPARE(p.barColour(), QColor::fromRgb(theme::palette::error));
        QVERIFY(p.shown(QStringLiteral("settingsScroller")));
    }

    // Switches are stored with setBool, not setString, so their failure has a test of its own.
    void failingSwitchWriteShowsMessage()
    {
        Screen p;
        QVERIFY(p.open());
        p.f.platform.failCalls(channels::SharedPreferences, QStringLiteral("setBool"), QStringLiteral("io"),
                               QStringLiteral("disk full"));
        QVERIFY(p.f.view.click(QStringLiteral("switch-messages")));
        QTRY_VERIFY(p.bar().startsWith(QStringLiteral("Could not save setting: ")));
        QVERIFY(p.bar().contains(QStringLiteral("disk full")));
        QCOMPARE(p.barColour(), QColor::fromRgb(theme::palette::error));
        // The new value holds in memory although it was not written, so the switch does not jump
        // back.
        QVERIFY(!p.f.container.read(notificationPrefsProvider).messages());
    }

    // A first opening reads the profile and the administrator flag; none when both already hold
    // values (as after the profile tab). A visitor sends nothing.
    void requests()
    {
        {
            Screen p;
            QVERIFY(p.open());
            QStringList sent = p.take();
            // The two requests do not depend on each other and may come in either order. Sorting
            // puts "GET profiles" first, as it is the beginning of the other string.
            sent.sort();
            QCOMPARE(sent, (QStringList{QStringLiteral("GET profiles"), QStringLiteral("GET profiles is_admin")}));
        }
        {
            Screen p;
            // Both values are loaded before the page exists, and take() then drops those requests,
            // so what is counted afterwards is the page's own.
            test::runTask(p.f.container.readFuture(profile::myProfileProvider));
            test::runTask(p.f.container.readFuture(admin::isAdminProvider));
            p.take();
            QVERIFY(p.open());
            QCOMPARE(p.take(), QStringList());
        }
        Screen p(std::nullopt);
        QVERIFY(p.open());
        QCOMPARE(p.take(), QStringList());
    }

    // The list is at most 720 wide and centred.
    void widthIsCapped()
    {
        Screen p;
        // Wider than the cap and set before the page is loaded, so the column has to be limited
        // and has room to be centred.
        p.f.view.resize(QSize(1000, 2600));
        QVERIFY(p.open());
        QQuickItem *column = p.f.view.find(QStringLiteral("settingsColumn"));
        QVERIFY(column->width() <= 720);
        // Equal margins mean that twice the left one plus the width fills the scroller: with 1000
        // available and a column of 720, x is 140 and 280 + 720 = 1000.
        QCOMPARE(column->x() * 2 + column->width(), p.f.view.find(QStringLiteral("settingsScroller"))->width());
    }
};

// Supplies main(), which creates the application object before the tests run. Both Q_OBJECT
// classes are defined in this source and not in a header, so the moc output has to be included
// after them.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
