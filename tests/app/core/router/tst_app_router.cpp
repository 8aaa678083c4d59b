// The router as data: route table, redirect rules, extras, page keys, the shell, and the stack
// operations, without any window; then the two pages the router draws itself.

#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/router/screen_views.h"
#include "data/models/profile.h"
#include "support/app_fixture.h"
#include "support/async.h"
#include "support/fake_backend.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kavri::router;
using kavri::backend::EventStream;
using kavri::backend::Subscription;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// A router over a switchable sign-in state and a stream of events that replays its latest one.
struct Fixture
{
    // The two flags give the state at start-up; tests change the members later. The parameters
    // hide the members of the same name, which is why the callbacks below write this->signedIn and
    // this->guest.
    explicit Fixture(bool signedIn = false, bool guest = false, QString platformRoute = QStringLiteral("/"))
        : signedIn(signedIn), guest(guest)
    {
        // The stream hands its latest event to a new listener, so the router meets one event as
        // soon as it subscribes, as it would with a session restored at start-up.
        events.publish(0); // the initial-session event is out before the router exists
        // The callbacks capture this, so a Fixture has to stay where it was built. They read the
        // flags at each call rather than copying them, and the listener drops the event's number:
        // the router learns that something happened, not what.
        router = std::make_unique<AppRouter>(AppRouter::Options{
            [this] { return this->signedIn; }, [this] { return this->guest; },
            [this](std::function<void()> onEvent) { return events.listen([onEvent](const int &) { onEvent(); }); },
            platformRoute});
    }

    // Gives one entry per page, lowest first. A shell page is written with the tab it holds, as in
    // "MainScaffold>HomeScreen"; tab() is dereferenced for shell pages alone, since other pages
    // have none to show.
    QStringList screens() const
    {
        QStringList out;
        for (const Page &page : router->stack())
            out.append(page.isShell() ? page.screen() + QLatin1Char('>') + page.tab()->screen() : page.screen());
        return out;
    }

    // Changing this flag tells the router nothing by itself. The new value counts from the next
    // navigation or the next published event, so a test sets the flag first and publishes
    // afterwards.
    bool signedIn;
    bool guest;
    // Declared before the router so that it is destroyed after it: the router's subscription must
    // not outlive the stream it listens to.
    EventStream<int> events{true};
    // Held by pointer because the router has to be built after the first event is published, which
    // is too late for the member initialisers.
    std::unique_ptr<AppRouter> router;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once per row. The tests build their own Fixture or router, so no
// page stack carries over from one to the next; the global guest flag is the exception, and the
// test that sets it also puts it back.
class TestAppRouter : public QObject
{
    Q_OBJECT
private slots:
    void redirect_data()
    {
        // Column names and types must match the QFETCH lines of the test. A plain character
        // literal may fill a QString column, because Qt Test stores it as a QString.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("opened");

        // Signed out, not a guest: only the sign-in pages, the splash and the legal pages open.
        for (const char *path : {"/home", "/profile?tab=saved", "/product/42", "/settings", "/create/product",
                                 "/chat/c1", "/admin", "/nowhere"})
            QTest::addRow("signed out %s", path) << false << false << path << "/splash";
        for (const char *path : {"/terms", "/privacy", "/login", "/otp", "/splash"})
            QTest::addRow("signed out open %s", path) << false << false << path << path;
        // A guest is never redirected.
        for (const char *path : {"/home", "/profile", "/product/42", "/settings", "/login"})
            QTest::addRow("guest %s", path) << false << true << path << path;
        // The guest rule is checked before the session rule: with both flags set, /login stays
        // open instead of leading to /home.
        QTest::addRow("guest with a session on login") << true << true << "/login" << "/login";
        // Signed in: the sign-in page leads home, unless an account is being added.
        QTest::addRow("signed in login") << true << false << "/login" << "/home";
        // Any query other than the one below still counts as plain sign-in, and the query is
        // dropped on the way: /login?from=x ends at /home.
        QTest::addRow("signed in login with a query") << true << false << "/login?from=x" << "/home";
        QTest::addRow("signed in adding an account") << true << false << "/login?addAccount=1" << "/login?addAccount=1";
        // Having a session redirects away from /login but not from /splash or /otp, and a query
        // such as ?tab=saved survives in the location.
        for (const char *path : {"/splash", "/otp", "/home", "/profile?tab=saved", "/product/42", "/terms"})
            QTest::addRow("signed in %s", path) << true << false << path << path;
    }

    // Each row runs twice, once with go and once with push, because both have to pass through the
    // same redirect rules.
    void redirect()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, guest);
        QFETCH(QString, asked);
        QFETCH(QString, opened);
        Fixture f(signedIn, guest);
        f.router->go(asked);
        QCOMPARE(f.router->location(), opened);
        // Pushing is redirected the same way.
        Fixture p(signedIn, guest);
        // A second fixture makes the push start from the initial page rather than from the page
        // that go has just opened.
        p.router->push(asked);
        QCOMPARE(p.router->location(), opened);
    }

    // "/" and an empty route both mean that the platform asked for nothing in particular, and the
    // router then starts on the splash screen. Any other route is taken as a request and goes
    // through the redirect.
    void initialLocation_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("platformRoute");
        QTest::addColumn<QString>("opened");
        QTest::newRow("default route") << false << "/" << "/splash";
        // Signed in on purpose: the splash screen is the start even with a session, not /home.
        QTest::newRow("empty route") << true << "" << "/splash";
        QTest::newRow("another route, signed in") << true << "/product/7" << "/product/7";
        // The requested page is subject to the redirect from the start, so /product/7 without a
        // session becomes /splash.
        QTest::newRow("another route, signed out") << false << "/product/7" << "/splash";
        QTest::newRow("legal page, signed out") << false << "/terms" << "/terms";
    }

    void initialLocation()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, platformRoute);
        QFETCH(QString, opened);
        Fixture f(signedIn, false, platformRoute);
        QCOMPARE(f.router->location(), opened);
        QCOMPARE(f.router->stack().size(), 1);
        // Listening has to begin in the constructor; otherwise a sign-out before the first
        // navigation would go unnoticed.
        QVERIFY(f.router->refreshStream().isListening());
    }

    // The screens column uses the form of Fixture::screens(). The arguments must match exactly,
    // with no extra keys, and for a shell route they belong to the tab page. The profile, chat and
    // code routes have tests of their own further down.
    void routeTableBuildsEachScreen_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<bool>("animated");

        QTest::newRow("splash") << "/splash" << "SplashScreen" << QVariantMap{} << true;
        QTest::newRow("login") << "/login" << "SimpleLoginScreen" << QVariantMap{} << true;
        // Tab pages inside the shell switch without animation; the pages outside it in this table
        // are animated.
        QTest::newRow("home") << "/home" << "MainScaffold>HomeScreen" << QVariantMap{} << false;
        QTest::newRow("search") << "/search" << "MainScaffold>SearchScreen" << QVariantMap{} << false;
        QTest::newRow("create hub") << "/create" << "MainScaffold>CreateHubScreen" << QVariantMap{} << false;
        QTest::newRow("messages") << "/messages" << "MainScaffold>MessagesScreen" << QVariantMap{} << false;
        QTest::newRow("product") << "/product/p-1" << "ListingDetailScreen" << QVariantMap{{"id", "p-1"}} << true;
        // Parameters are matched encoded, then decoded: an encoded "/" stays inside the id.
        QTest::newRow("product, encoded slash") << "/product/a%2Fb" << "ListingDetailScreen"
                                                << QVariantMap{{"id", "a/b"}} << true;
        // The bytes %C3%A9 are "é" in UTF-8, %20 is a space, %3F is "?" and %25 is "%". The
        // encoded "?" does not start a query, so the id becomes "café ?%".
        QTest::newRow("product, encoded text") << "/product/caf%C3%A9%20%3F%25" << "ListingDetailScreen"
                                               << QVariantMap{{"id", QString::fromUtf8("café ?%")}} << true;
        QTest::newRow("post listing") << "/create/product" << "PostListingScreen" << QVariantMap{} << true;
        // A raw space is accepted as well as an encoded one, and the id is "s 1".
        QTest::newRow("service") << "/service/s 1" << "ServiceDetailScreen" << QVariantMap{{"id", "s 1"}} << true;
        QTest::newRow("create service") << "/create/service" << "CreateServiceScreen" << QVariantMap{} << true;
        QTest::newRow("properties") << "/properties" << "PropertiesScreen" << QVariantMap{} << true;
        QTest::newRow("property") << "/property/9" << "PropertyDetailScreen" << QVariantMap{{"id", "9"}} << true;
        QTest::newRow("create property") << "/create/property" << "CreatePropertyScreen" << QVariantMap{} << true;
        QTest::newRow("businesses") << "/businesses" << "BusinessesScreen" << QVariantMap{} << true;
        QTest::newRow("business") << "/business/b1" << "BusinessDetailScreen" << QVariantMap{{"id", "b1"}} << true;
        // Two locations share one screen, and the isShop argument is what tells them apart.
        QTest::newRow("create business") << "/create/business" << "CreateBusinessScreen" << QVariantMap{{"isShop", false}} << true;
        QTest::newRow("create shop") << "/create/shop" << "CreateBusinessScreen" << QVariantMap{{"isShop", true}} << true;
        QTest::newRow("intelligence") << "/admin/intelligence" << "IntelligenceDashboardScreen" << QVariantMap{} << true;
        QTest::newRow("terms") << "/terms" << "TermsScreen" << QVariantMap{} << true;
        QTest::newRow("privacy") << "/privacy" << "PrivacyPolicyScreen" << QVariantMap{} << true;
        QTest::newRow("my businesses") << "/my-businesses" << "MyBusinessesScreen" << QVariantMap{} << true;
        // The path parameter reaches this screen as userId, not as id like the detail pages above.
        QTest::newRow("seller") << "/seller/u-2" << "PublicProfileScreen" << QVariantMap{{"userId", "u-2"}} << true;
        QTest::newRow("verify") << "/verify" << "GetVerifiedScreen" << QVariantMap{} << true;
        QTest::newRow("orders") << "/orders" << "OrdersScreen" << QVariantMap{} << true;
        QTest::newRow("bookings") << "/bookings" << "BookingsScreen" << QVariantMap{} << true;
        QTest::newRow("ads") << "/ads" << "AdsDashboardScreen" << QVariantMap{} << true;
        QTest::newRow("create ad") << "/create/ad" << "CreateAdScreen" << QVariantMap{} << true;
        QTest::newRow("notifications") << "/notifications" << "NotificationsScreen" << QVariantMap{} << true;
        QTest::newRow("settings") << "/settings" << "SettingsScreen" << QVariantMap{} << true;
        QTest::newRow("analytics") << "/analytics" << "SellerAnalyticsScreen" << QVariantMap{} << true;
        QTest::newRow("admin") << "/admin" << "AdminDashboardScreen" << QVariantMap{} << true;
    }

    void routeTableBuildsEachScreen()
    {
        QFETCH(QString, location);
        QFETCH(QString, screens);
        QFETCH(QVariantMap, arguments);
        QFETCH(bool, animated);
        Fixture f(false, true); // a guest: nothing is redirected
        f.router->go(location);
        QCOMPARE(f.screens().join(','), screens);
        const Page &top = f.router->top();
        // For a shell route the top page is the shell itself, so the checks below look at the tab
        // page inside it.
        const Page &page = top.isShell() ? *top.tab() : top;
        QCOMPARE(page.arguments(), arguments);
        QCOMPARE(page.animated(), animated);
        QCOMPARE(page.onShell(), top.isShell());
        // The location stays as it was asked for, still encoded: /product/a%2Fb is reported
        // unchanged although the id argument is "a/b".
        QCOMPARE(f.router->location(), location);
        QCOMPARE(page.error(), QString());
    }

    // Guards against a route being added to the table without a view for its screen. The check
    // ends at the first such route and prints its screen name.
    void everyRouteOpensItsOwnView()
    {
        for (const RouteDefinition &route : routeTable())
            QVERIFY2(hasOwnView(route.screen), qPrintable(route.screen));
    }

    // Back on the one page a go left: every route of the table. Outside the shell the page's back
    // controls lead home (a lone page would leave them dead); the shell alone stays.
    void backOnALonePageGoesHome_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("onShell");
        // The rows come from the route table itself, so a new route is covered without a change
        // here.
        for (const RouteDefinition &route : routeTable()) {
            QString location = route.pattern;
            // Fills each path parameter with a sample value, so ":id" becomes "x1". The expression
            // takes letters only: a parameter name with a digit or an underscore would be replaced
            // just in part.
            location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("x1"));
            // Signed in, the sign-in page opens only to add an account.
            if (location == QLatin1String("/login"))
                location += QStringLiteral("?addAccount=1");
            QTest::newRow(qPrintable(route.pattern)) << location << route.onShell;
        }
    }

    void backOnALonePageGoesHome()
    {
        QFETCH(QString, location);
        QFETCH(bool, onShell);
        // Signed in, so that the way back to /home is not itself redirected to the splash screen.
        Fixture f(true);
        f.router->go(location);
        QCOMPARE(f.router->location(), location);
        QCOMPARE(f.router->stack().size(), 1);
        f.router->pop();
        // A pop from /settings gives /home, while a pop from /search leaves /search where it is.
        QCOMPARE(f.router->location(), onShell ? location : QStringLiteral("/home"));
        QCOMPARE(f.screens().size(), 1);
        // Holds in both cases: either the shell was there already, or /home has just opened it.
        QVERIFY(f.router->top().isShell());
    }

    void aScreenWithoutItsViewOpensThePlaceholder()
    {
        QCOMPARE(viewForScreen(QStringLiteral("NoSuchScreen")), placeholderView());
        QVERIFY(!hasOwnView(QStringLiteral("NoSuchScreen")));
        Fixture f(true);
        // No route matches, so this opens the router's error page. That page has a view of its own
        // and must not fall back to the placeholder.
        f.router->go(QStringLiteral("/nowhere"));
        QVERIFY(f.router->top().view() != placeholderView());
    }

    // The exact value "saved" selects tab 1; a missing, empty, differently cased or unknown value
    // falls back to tab 0. The page key has the same two outcomes, so the key and the tab shown
    // always agree.
    void profileTabAndPageKey_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("initialTab");
        QTest::addColumn<QString>("pageKey");
        QTest::newRow("saved") << "/profile?tab=saved" << 1 << "profile-saved";
        QTest::newRow("no tab") << "/profile" << 0 << "profile-listings";
        QTest::newRow("other tab") << "/profile?tab=listings" << 0 << "profile-listings";
        QTest::newRow("capitalised") << "/profile?tab=Saved" << 0 << "profile-listings";
        QTest::newRow("empty") << "/profile?tab=" << 0 << "profile-listings";
    }

    void profileTabAndPageKey()
    {
        QFETCH(QString, location);
        QFETCH(int, initialTab);
        QFETCH(QString, pageKey);
        Fixture f(true);
        f.router->go(location);
        const Page *tab = f.router->top().tab();
        // The pointer is checked first because the lines below dereference it; a page outside the
        // shell would have no tab.
        QVERIFY(tab);
        QCOMPARE(tab->screen(), "ProfileScreen");
        QCOMPARE(tab->arguments().value("initialTab").toInt(), initialTab);
        QCOMPARE(tab->pageKey(), pageKey);
    }

    // The key decides whether a rebuilt stack keeps the profile page or opens a new one. The other
    // tabs and the detail pages checked here leave it empty.
    void onlyTheProfilePageHasAKey()
    {
        Fixture f(true);
        for (const char *location : {"/home", "/search", "/create", "/messages", "/product/1", "/settings"}) {
            f.router->go(QString::fromLatin1(location));
            const Page &top = f.router->top();
            QCOMPARE((top.isShell() ? *top.tab() : top).pageKey(), QString());
        }
    }

    // The extra is a value handed over beside the location, not inside it. An empty expected map
    // can stand for failure because each row that succeeds has at least one argument:
    // conversationId or phone.
    void chatAndCodeExtras_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QVariantMap>("arguments"); // empty: the page cannot be built

        // Defaults fill the gaps: an empty user id and the name "User". The photo has no default,
        // so its key is missing altogether.
        QTest::newRow("chat without extra")
            << "/chat/c-9" << QVariant()
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", ""}, {"otherUserName", "User"}};
        QTest::newRow("chat with every value")
            << "/chat/c-9"
            << QVariant(QVariantMap{{"otherUserId", "u-2"}, {"otherUserName", "Brian"}, {"otherUserPhoto", "https://x/p.jpg"}})
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", "u-2"}, {"otherUserName", "Brian"},
                           {"otherUserPhoto", "https://x/p.jpg"}};
        // A null photo is left out of the arguments instead of being passed on as null, giving the
        // same result as no photo.
        QTest::newRow("chat with a null photo")
            << "/chat/c-9" << QVariant(QVariantMap{{"otherUserId", "u-2"}, {"otherUserPhoto", QVariant()}})
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", "u-2"}, {"otherUserName", "User"}};
        QTest::newRow("chat with an empty map")
            << "/chat/c-9" << QVariant(QVariantMap{})
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", ""}, {"otherUserName", "User"}};
        QTest::newRow("chat extra is text") << "/chat/c-9" << QVariant(QStringLiteral("u-2")) << QVariantMap{};
        // Types are not converted: the number 7 is refused rather than turned into the text "7".
        QTest::newRow("chat id is a number") << "/chat/c-9" << QVariant(QVariantMap{{"otherUserId", 7}}) << QVariantMap{};
        // The code page takes the bare phone text as its extra, not a map, and an absent extra
        // becomes an empty phone.
        QTest::newRow("code without extra") << "/otp" << QVariant() << QVariantMap{{"phone", ""}};
        QTest::newRow("code with a phone") << "/otp" << QVariant(QStringLiteral("+256700000001"))
                                           << QVariantMap{{"phone", "+256700000001"}};
        QTest::newRow("code with a map") << "/otp" << QVariant(QVariantMap{{"phone", "+1"}}) << QVariantMap{};
        QTest::newRow("code with a number") << "/otp" << QVariant(256) << QVariantMap{};
    }

    void chatAndCodeExtras()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QVariantMap, arguments);
        Fixture f(true);
        f.router->push(location, extra);
        const Page &page = f.router->top();
        if (arguments.isEmpty()) {
            QCOMPARE(page.screen(), "RouterErrorPage");
            // The route matched but its page could not be built, so the message differs from the
            // "no routes for location" text of an unknown location.
            QVERIFY(page.error().startsWith("Cannot open " + location));
        } else {
            QCOMPARE(page.error(), QString());
            QCOMPARE(page.arguments(), arguments);
        }
    }

    void goPushPop()
    {
        Fixture f(true);
        f.router->go(QStringLiteral("/home"));
        // One page is not enough to pop; canPop needs something underneath.
        QVERIFY(!f.router->canPop());
        f.router->push(QStringLiteral("/product/1"));
        f.router->push(QStringLiteral("/seller/u-1"));
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>HomeScreen", "ListingDetailScreen", "PublicProfileScreen"}));
        QVERIFY(f.router->canPop());
        f.router->pop();
        QCOMPARE(f.router->location(), "/product/1");
        f.router->pop();
        QCOMPARE(f.router->location(), "/home");
        f.router->pop(); // the last page stays
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>HomeScreen"}));

        // Going drops every page above.
        f.router->push(QStringLiteral("/settings"));
        // The stack is the home shell with settings above it; go leaves a single shell page, now
        // holding the search tab.
        f.router->go(QStringLiteral("/search"));
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>SearchScreen"}));
        QCOMPARE(f.router->path(), "/search");
        // A route outside the shell replaces it on go.
        f.router->go(QStringLiteral("/settings"));
        QCOMPARE(f.screens(), (QStringList{"SettingsScreen"}));
        QVERIFY(!f.router->canPop());
    }

    // A page's serial shows whether its screen was kept: an equal serial means the same screen
    // with its state, a new serial means a fresh one.
    void rebuiltStacksKeepWhatStays()
    {
        Fixture f(true);
        QSignalSpy changes(f.router.get(), &AppRouter::pagesChanged);
        f.router->go(QStringLiteral("/home"));
        // Copied, not referenced, because the next go rebuilds the stack and could leave a
        // reference dangling.
        const Page home = f.router->top();
        // Another tab: the shell stays, the tab page is new.
        f.router->go(QStringLiteral("/search"));
        QCOMPARE(f.router->top().serial(), home.serial());
        QVERIFY(f.router->top().tab()->serial() != home.tab()->serial());
        // The same profile tab twice keeps its screen; the other profile tab opens a new one.
        f.router->go(QStringLiteral("/profile"));
        const int listings = f.router->top().tab()->serial();
        // The unknown tab value gives the key profile-listings, the same as plain /profile, so the
        // page is kept although the location changed.
        f.router->go(QStringLiteral("/profile?tab=other"));
        QCOMPARE(f.router->top().tab()->serial(), listings);
        f.router->go(QStringLiteral("/profile?tab=saved"));
        QVERIFY(f.router->top().tab()->serial() != listings);
        // Pages below a push are untouched.
        f.router->push(QStringLiteral("/product/1"));
        const int product = f.router->top().serial();
        // Pushing the same location again adds a second page rather than reusing the first.
        f.router->push(QStringLiteral("/product/1"));
        QVERIFY(f.router->top().serial() != product);
        // The stack is now shell, product, product; index 1 is the first product page, still with
        // its old serial.
        QCOMPARE(f.router->stack()[1].serial(), product);
        // Five calls to go and two pushes give seven signals. The go that kept the profile page is
        // counted too, since the signal follows the navigation and not the creation of a screen.
        QCOMPARE(changes.size(), 7);
    }

    // A screen pushed by name with arguments: it keeps the location below, carries its arguments (a
    // value that is none left out) and, as a full-screen dialog page, says so; a rebuilt stack keeps
    // it while its arguments stay equal. Pushing by name alone still gives an ordinary page.
    void pushScreenWithArguments()
    {
        Fixture f(true);
        f.router->go(QStringLiteral("/profile"));
        kavri::data::Profile::Fields fields;
        fields.id = fields.userId = QStringLiteral("u-1");
        fields.firstName = QStringLiteral("Amina");
        fields.instagram = QStringLiteral("@amina");
        const kavri::data::Profile profile(fields);
        // The profile travels inside a QVariant, the entry with an invalid QVariant is there to be
        // dropped, and the last argument asks for a full-screen dialog.
        f.router->pushScreen(QStringLiteral("EditProfilePage"),
                             {{QStringLiteral("profile"), QVariant::fromValue(profile)}, {QStringLiteral("none"), QVariant()}},
                             true);
        // A copy again, as the pushes and pops below change the stack while its serial is still
        // needed.
        const Page editor = f.router->top();
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>ProfileScreen", "EditProfilePage"}));
        QCOMPARE(f.router->location(), QStringLiteral("/profile"));
        QVERIFY(editor.fullscreenDialog());
        QVERIFY(editor.animated());
        QCOMPARE(editor.arguments().keys(), QStringList{"profile"});
        QCOMPARE(editor.arguments().value("profile").value<kavri::data::Profile>(), profile);
        // The properties meant for the view must carry the whole profile, including an optional
        // field such as instagram.
        QCOMPARE(editor.viewProperties().value("profile").value<kavri::data::Profile>().instagram(),
                 std::optional<QString>(QStringLiteral("@amina")));

        // A page pushed above and popped again leaves the editor's screen in place.
        f.router->push(QStringLiteral("/product/1"));
        f.router->pop();
        QCOMPARE(f.router->top().serial(), editor.serial());
        f.router->pop();
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>ProfileScreen"}));

        f.router->pushScreen(QStringLiteral("TermsScreen"));
        QVERIFY(!f.router->top().fullscreenDialog());
        QVERIFY(f.router->top().arguments().isEmpty());
        QCOMPARE(f.router->location(), QStringLiteral("/profile"));
    }

    void unknownLocationShowsTheErrorPage()
    {
        Fixture f(true);
        // The product route needs an id, so the path without one matches nothing.
        f.router->push(QStringLiteral("/product"));
        QCOMPARE(f.router->top().screen(), "RouterErrorPage");
        QCOMPARE(f.router->top().error(), "no routes for location: /product");
        // Matching is strict: letter case counts, extra segments and trailing slashes do not
        // match, and a parameter may not be empty. "/" is no route either, though as a platform
        // route it means the splash screen.
        for (const char *location : {"/", "/Home", "/product/1/extra", "/product//", "/home/"}) {
            f.router->go(QString::fromLatin1(location));
            QCOMPARE(f.router->top().screen(), "RouterErrorPage");
        }
        f.router->leaveErrorPage();
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>HomeScreen"}));

        // Signed out, the way home ends at the splash screen.
        Fixture out(false);
        out.router->leaveErrorPage();
        QCOMPARE(out.router->location(), "/splash");
    }

    void everyAuthEventRerunsTheRedirect()
    {
        Fixture f(true);
        f.router->go(QStringLiteral("/home"));
        f.router->push(QStringLiteral("/product/1"));
        // A refresh that changes nothing keeps the stack.
        f.events.publish(1);
        // The redirect ran and found nothing to change, so the pushed page survives as well as the
        // one below it.
        QCOMPARE(f.screens(), (QStringList{"MainScaffold>HomeScreen", "ListingDetailScreen"}));
        // Signed out: off to the splash screen at once.
        f.signedIn = false;
        f.events.publish(2);
        // The whole stack is replaced, not just its top page, so there is no way back to a page
        // that needs a session.
        QCOMPARE(f.screens(), (QStringList{"SplashScreen"}));
        // A guest stays where they are.
        f.guest = true;
        f.router->go(QStringLiteral("/product/1"));
        f.events.publish(3);
        QCOMPARE(f.router->location(), "/product/1");
        // Signing in on the sign-in page leads home.
        f.guest = false;
        // Both flags are off at this point, so /login opens; the session appears afterwards and
        // the event moves the router on.
        f.router->go(QStringLiteral("/login"));
        f.signedIn = true;
        f.events.publish(4);
        QCOMPARE(f.router->location(), "/home");
        // Disposed: nothing more.
        f.router->refreshStream().dispose();
        f.signedIn = false;
        f.events.publish(5);
        // Without the dispose, this event would have found no session and led to the splash
        // screen.
        QCOMPARE(f.router->location(), "/home");
    }

    // Uses the router's other constructor, which takes the backend client, so the session and the
    // events come from the client instead of from a Fixture.
    void signOutOfTheBackendClientWhileADetailPageIsOpen()
    {
        // The guest flag is a global and outlives the test. It is cleared first because a guest is
        // not redirected, which would hide the effect of signing out.
        kavri::guestMode = false;
        FakeBackend backend(QStringLiteral("user-1"));
        AppRouter router(backend.client());
        QCOMPARE(router.location(), "/splash");
        router.go(QStringLiteral("/home"));
        router.push(QStringLiteral("/product/42"));
        QCOMPARE(router.location(), "/product/42");
        // The answer to the sign-out request has to be in place before the request is made; 204 is
        // success without a body.
        backend.fake().respond({204, {}, {}});
        runTask(backend.client().auth().signOut());
        // No navigation was asked for here: the sign-out alone has to clear the detail page and
        // the shell beneath it.
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.location(), "/splash");

        // The guest flag lets a signed-out visitor browse.
        kavri::guestMode = true;
        router.go(QStringLiteral("/profile"));
        QCOMPARE(router.location(), "/profile");
        // Put back so that later tests do not run as a guest.
        kavri::guestMode = false;
    }

    void placeholderAndErrorViews()
    {
        // The pages draw in the theme, so they need the program's context.
        kavri::test::AppFixture f;
        kavri::test::ViewHarness &view = f.view;
        QVERIFY(view.load(QStringLiteral("core/router/PlaceholderPage.qml"), {{"route", "/seller/u-2"}}));
        QCOMPARE(view.textOf("placeholderTitle"), "/seller/u-2");

        kavri::test::ViewHarness &error = view;
        QQuickItem *page = error.load(QStringLiteral("core/router/RouterErrorPage.qml"),
                                      {{"errorText", "no routes for location: /x"}});
        QVERIFY(page);
        QCOMPARE(error.textOf("routerErrorTitle"), "Page Not Found");
        QCOMPARE(error.textOf("routerErrorText"), "no routes for location: /x");
        // homeClicked is declared in QML, so there is no C++ member to point to and the text form
        // of SIGNAL is needed.
        QSignalSpy home(page, SIGNAL(homeClicked()));
        QVERIFY(error.click("routerErrorHome"));
        QCOMPARE(home.size(), 1);
        // An empty error text falls back to a general message, and the page follows the property
        // after it has been loaded.
        page->setProperty("errorText", QString());
        QCOMPARE(error.textOf("routerErrorText"), "page not found");
    }
};

// Supplies main() with the application object the views need. The .moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
