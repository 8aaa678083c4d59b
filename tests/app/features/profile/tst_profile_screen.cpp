// The profile tab over a scripted backend: the header's texts for each kind of profile, the visitor's
// page (signed out, or a guest with a session), the administrator button, the opening tab, the two
// grids (paused listings dimmed, no deleting from Saved), deleting a listing (asked first; what is
// sent and which lists load again; cancel and failure), a new avatar and its failure, the editor
// pushed with the shown profile, and the loading and error states of the profile.

#include "features/admin/providers/admin_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/my_profile_provider.h"
#include "features/profile/screens/profile_screen_state.h"
#include "app/core/state/gate.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/fake_transport.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <functional>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::profile::ProfileScreenState;
using kavri::test::AppFixture;
namespace state = kavri::state;

namespace {

// The same id is written out as text in product(), in the default profile and in the expected
// request lines, so a change here has to be made there as well.
const QString kMe = QStringLiteral("user-1");

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// An error body with the four fields code, message, details and hint. They reappear in the texts
// the tests expect, for example "PostgrestException(message: not allowed, code: 42501, details:
// null, hint: null)".
HttpResponse refusal(const char *message)
{
    return json(400, Json{{"code", "42501"}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}

// Without a third argument the listing is approved, so a test has to pass "paused" to get a dimmed
// card. The seller is the same for all, also for the listing shown under Saved.
Json product(const char *id, const char *title, const char *status = "approved")
{
    return Json{{"id", id}, {"seller_id", "user-1"}, {"title", title}, {"price", 10}, {"status", status},
                {"created_at", "2026-12-17T08:00:00Z"}};
}

// "DELETE products?id=eq.p1", "PATCH profiles?user_id=eq.user-1 {...}", "GET products?seller_id=eq.user-1"
// (select lists and orderings left out).
QString brief(const HttpRequest &request)
{
    // Keeps what follows "/rest/v1/" for a table, giving "products", and what follows the first
    // "/v1/" for other services, so a storage path ending in
    // "/storage/v1/object/list/product-images" becomes "object/list/product-images".
    const QString path = kavri::test::sentPath(request);
    QString out = QString::fromLatin1(request.method) + QLatin1Char(' ')
                  + (path.contains(QLatin1String("/rest/v1/")) ? path.section(QLatin1String("/rest/v1/"), 1)
                                                               : path.section(QLatin1String("/v1/"), 1));
    QUrlQuery query(request.url);
    query.removeAllQueryItems(QStringLiteral("select"));
    query.removeAllQueryItems(QStringLiteral("order"));
    if (!query.isEmpty())
        out += QLatin1Char('?') + query.toString(QUrl::FullyDecoded);
    // The body is added for changes to a row alone, so that newAvatar can check which columns were
    // written.
    if (request.method == "PATCH")
        out += QLatin1Char(' ') + QString::fromUtf8(request.body);
    return out;
}

// The profile tab's backend: the user's profile row, own listings, saved listings and the admin flag.
struct Shop
{
    // Both home feeds are listened to here, before any page is open, so each has been built once
    // when a test begins. A count of 1 therefore means "not loaded again" and 2 means one reload.
    // The guest flag is set before open() loads the page that depends on it.
    explicit Shop(std::optional<QString> user = kMe, bool guest = false, std::vector<state::Override> overrides = {})
        : f(std::move(user), QSize(400, 1400), withCountedFeeds(std::move(overrides)))
    {
        kavri::guestMode = guest;
        f.backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        watches.push_back(f.container.listen(kavri::home::trendingProductsProvider, [] {}));
        watches.push_back(f.container.listen(kavri::home::justListedProvider, [] {}));
    }
    // Runs on early returns too, so a failed QVERIFY in a test does not leave guest mode switched
    // on for the next one.
    ~Shop() { kavri::guestMode = false; }

    std::vector<state::Override> withCountedFeeds(std::vector<state::Override> overrides)
    {
        using Products = QList<kavri::data::Product>;
        // Makes a replacement for a feed that counts each build under the given name and finishes
        // at once with no products. Just the pointer to the name is kept, which works because both
        // callers pass string literals.
        const auto counted = [this](const char *name) {
            return [this, name](state::Ref &) -> QCoro::Task<Products> {
                ++builds[QString::fromLatin1(name)];
                co_return Products();
            };
        };
        overrides.push_back(kavri::home::trendingProductsProvider.overrideWith(counted("trending")));
        overrides.push_back(kavri::home::justListedProvider.overrideWith(counted("justListed")));
        return overrides;
    }

    // The order of the branches matters where one test covers another: the storage list path also
    // contains "/object/", and the admin read is a read of profiles too, so the narrower case
    // comes first. The answers come from the fields at the time of the request, so a test can
    // change them after construction. Anything unmatched gets an empty array.
    HttpResponse answer(const HttpRequest &r)
    {
        // The sign-in and sign-out requests are answered before the recording below, so they do
        // not appear in sent. A sign-in always yields user-2, a different account from kMe.
        if (r.url.path().endsWith(QLatin1String("/auth/v1/token")))
            return json(200, kavri::test::sessionAnswerFor(QStringLiteral("user-2")));
        if (r.url.path().endsWith(QLatin1String("/auth/v1/logout")))
            return HttpResponse{204, {}, {}};
        const QString b = brief(r);
        // Recorded before the answer is chosen, so refused requests are in the list as well; the
        // "refused" row of deleteListing expects its DELETE there.
        sent.append(b);
        const QString path = kavri::test::sentPath(r);
        if (path.contains(QLatin1String("/storage/v1/object/list/")))
            return json(200, Json::array());
        if (path.contains(QLatin1String("/storage/v1/object/")))
            return uploadFails ? HttpResponse{400, {}, R"({"statusCode":"400","error":"Bad","message":"too big"})"}
                               : HttpResponse{200, {}, R"({"Key":"avatars/x"})"};
        // Looks at the raw query, because brief() has removed the select list and a column named
        // there would be missing from b.
        if (b.startsWith(QLatin1String("GET profiles")) && r.url.query().contains(QLatin1String("is_admin")))
            return json(200, Json::array({Json{{"is_admin", admin}}}));
        if (b.startsWith(QLatin1String("GET profiles")))
            return profileFails ? refusal("profiles are resting") : json(200, Json::array({profile}));
        if (b.startsWith(QLatin1String("PATCH profiles"))) {
            if (patchFails)
                return refusal("not allowed");
            // Merges the changed columns into the stored row, so the read that follows returns
            // them. This is how a new avatar address reaches the page in newAvatar.
            const Json changes = Json::parse(r.body.toStdString());
            for (auto it = changes.begin(); it != changes.end(); ++it)
                profile[it.key()] = it.value();
            return HttpResponse{204, {}, {}};
        }
        if (b.startsWith(QLatin1String("GET products?seller_id")))
            return json(200, mine);
        // Saved listings take two reads: the favourites give the id s1, then the products with
        // that id are fetched. The product is paused on purpose, so that grids() can tell the
        // effect of the tab from that of the status.
        if (b.startsWith(QLatin1String("GET favorites")))
            return json(200, Json::array({Json{{"entity_id", "s1"}}}));
        if (b.startsWith(QLatin1String("GET products?id=in")))
            return json(200, Json::array({product("s1", "Saved lamp", "paused")}));
        if (b.startsWith(QLatin1String("DELETE products"))) {
            if (deleteFails)
                return refusal("still referenced");
            // Keeps the rows whose id differs from the one in the filter: with "id=eq.p1" the row
            // p1 is dropped and p2 stays. The next read of the own listings then shows the
            // deletion; when deleteFails is set, mine is left untouched.
            Json left = Json::array();
            for (const Json &row : mine)
                if (QStringLiteral("eq.") + QString::fromStdString(row["id"].get<std::string>())
                    != QUrlQuery(r.url).queryItemValue(QStringLiteral("id")))
                    left.push_back(row);
            mine = left;
            return HttpResponse{204, {}, {}};
        }
        return json(200, Json::array());
    }

    // Returns false when the page does not load or holds no ProfileScreenState. The root and state
    // pointers are null until this has succeeded, so tests verify the result before using them.
    bool open(int initialTab = 0)
    {
        root = f.view.load(QStringLiteral("features/profile/screens/ProfileScreen.qml"),
                           {{QStringLiteral("initialTab"), initialTab}});
        state = root ? root->findChild<ProfileScreenState *>() : nullptr;
        if (!state)
            return false;
        f.view.settle(80);
        return true;
    }
    // What was sent since the last call, after the backend went quiet.
    QStringList take()
    {
        // Waits first so that requests still on their way are included, then empties the record.
        // Calling it once before an action drops the requests made by opening the page.
        f.view.settle(80);
        QStringList out = sent;
        sent.clear();
        return out;
    }
    // False for an item that does not exist as well as for a hidden one, and for an item inside a
    // hidden parent. Where an item must be gone altogether, the tests check find() instead.
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    // Every visible item of that name (grid cells are found through the visual tree).
    QList<QQuickItem *> all(const QString &name) const
    {
        // Walks down from the window's content item and skips the whole subtree of a hidden item.
        // Visible here does not mean inside the window: a card built beyond the edge is counted
        // too, and longListingsBuildWhatIsShown depends on that. Items come out in tree order,
        // which the title lists are compared against.
        QList<QQuickItem *> out;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == name)
                out.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.window()->contentItem());
        return out;
    }
    QStringList cardTitles() const
    {
        QStringList out;
        for (QQuickItem *title : all(QStringLiteral("gridCardTitle")))
            out.append(title->property("text").toString());
        return out;
    }
    // Opens the delete dialog of the first own listing and answers it.
    void deleteFirst(const QString &button)
    {
        QVERIFY(f.view.clickAt(all(QStringLiteral("deleteListingButton")).value(0)));
        QTRY_VERIFY(shown(QStringLiteral("deleteListingDialog")) || f.view.find(QStringLiteral("deleteListingConfirm")));
        // The dialog's items can be found before it has come to rest, so the click on its button
        // waits a little.
        f.view.settle(350);
        QVERIFY(f.view.click(button));
        // Waits until the button no longer exists, not just until it is hidden, so that the checks
        // that follow do not run with the dialog still there.
        QTRY_VERIFY(!f.view.find(QStringLiteral("deleteListingConfirm")));
        f.view.settle(100);
    }
    // Empty when no message is showing, which is what a cancelled deletion and a stored avatar
    // expect.
    QString bar() { return f.context.messages()->shown() ? f.context.messages()->current().text : QString(); }

    Json profile = Json{{"id", "user-1"},  {"user_id", "user-1"}, {"first_name", "Amina"}, {"last_name", "Nakato"},
                        {"city", "Kampala"}, {"country", "Uganda"}, {"bio", "Fresh fruit daily"},
                        {"rating", 4},       {"review_count", 12},  {"verification_level", 1}};
    // The paused listing comes first. grids() expects the opacities in this order, and
    // deleteFirst() removes the first card, p1.
    Json mine = Json::array({product("p1", "Sofa", "paused"), product("p2", "Lamp")});
    bool admin = false;
    bool profileFails = false;
    bool patchFails = false;
    bool deleteFails = false;
    bool uploadFails = false;
    QStringList sent;
    QMap<QString, int> builds;
    // Declared after the data that its handler and overrides reach through this, and before the
    // subscriptions. Members are destroyed in reverse order, so the subscriptions go first, then
    // the fixture, and the data last.
    AppFixture f;
    std::vector<state::ProviderSubscription> watches;
    QQuickItem *root = nullptr;
    ProfileScreenState *state = nullptr;
};

} // namespace

// Each test builds a Shop, sets the fields it needs, then calls open() and works the page by the
// object names of its items. Requests are judged through take(), and reloads of the home lists
// through the build counts.
class TestProfileScreen : public QObject
{
    Q_OBJECT
private slots:
    // The header's texts from the profile, and from no profile at all.
    void header_data()
    {
        QTest::addColumn<QVariant>("profileRow"); // none: signed out
        QTest::addColumn<QStringList>("texts");   // name, letter, place, reviews, rating
        QTest::addColumn<bool>("tick");
        QTest::newRow("signed out: no profile") << QVariant() << QStringList{"KAVRI User", "U", "", "0", "—"} << false;
        // The letter is upper case although the name stays as stored: "amina" gives "A". The
        // rating always has one decimal, so 4 becomes "4.0".
        QTest::newRow("verified seller, rating 4")
            << QVariant(R"({"first_name":"amina","last_name":"Nakato","city":"Kampala","country":"Uganda","rating":4,"review_count":12,"verification_level":2})")
            << QStringList{"amina Nakato", "A", "Kampala, Uganda", "12", "4.0"} << true;
        // A rating of 0 counts as unrated and shows the dash, the same as having no profile, while
        // zero reviews are still shown as "0".
        QTest::newRow("unrated, unverified, no place")
            << QVariant(R"({"first_name":"zed","rating":0,"review_count":0,"verification_level":0})")
            << QStringList{"zed", "Z", "", "0", "—"} << false;
        // 4.25 is exact in binary and so a true tie: it has to round up to 4.3, where rounding
        // half to even would give 4.2. The row also leaves out the verification level, which must
        // mean no tick.
        QTest::newRow("rating rounded to one decimal")
            << QVariant(R"({"first_name":"Bo","rating":4.25,"review_count":3})")
            << QStringList{"Bo", "B", "", "3", "4.3"} << false;
    }
    void header()
    {
        QFETCH(QVariant, profileRow);
        QFETCH(QStringList, texts);
        QFETCH(bool, tick);
        // The default profile can still be replaced after this line, because the backend reads the
        // field when the request comes, and that is not before open().
        Shop shop(profileRow.isValid() ? std::optional<QString>(kMe) : std::nullopt);
        if (profileRow.isValid()) {
            shop.profile = Json::parse(profileRow.toString().toStdString());
            shop.profile["id"] = shop.profile["user_id"] = "user-1";
        }
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.state->phase(), QStringLiteral("page"));
        QCOMPARE(shop.f.view.textOf("profileName"), texts[0]);
        QCOMPARE(shop.f.view.textOf("avatarLetter"), texts[1]);
        // The place is hidden when empty, so its text is compared through the state object instead
        // of the item.
        QCOMPARE(shop.shown("profileLocation"), !texts[2].isEmpty());
        QCOMPARE(shop.state->locationText(), texts[2]);
        QCOMPARE(shop.f.view.find("reviewsBubble")->property("value").toString(), texts[3]);
        QCOMPARE(shop.f.view.find("ratingBubble")->property("value").toString(), texts[4]);
        QCOMPARE(shop.shown("profileVerified"), tick);
    }

    // Signed out, or a guest with a session: prompts in both tabs, locked buttons, no cover chip and
    // no administrator button; the avatar and the prompts lead to the sign-in flow. The header still
    // shows the profile the provider holds.
    void visitor_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("signed out") << false;
        QTest::newRow("guest with a session") << true;
    }
    void visitor()
    {
        QFETCH(bool, session);
        // Guest mode is on in both rows; what differs is whether a session exists beneath it. With
        // one, the profile is still read, hence the real name in the header.
        Shop shop(session ? std::optional<QString>(kMe) : std::nullopt, true);
        // The backend would answer that the user is an administrator, so a missing button cannot
        // be due to the flag. The check that isAdminProvider does not exist goes further: for a
        // visitor the flag is not even asked for.
        shop.admin = true;
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.state->phase(), QStringLiteral("page"));
        QCOMPARE(shop.f.view.textOf("profileName"), session ? QStringLiteral("Amina Nakato") : QStringLiteral("KAVRI User"));
        QTRY_VERIFY(shop.shown("listingsPrompt"));
        QCOMPARE(shop.cardTitles(), QStringList());
        QCOMPARE(shop.f.view.find("editShopButton")->property("text").toString(), QStringLiteral("Sign Up"));
        QCOMPARE(shop.f.view.find("analyticsButtonIcon")->property("name").toString(), QStringLiteral("lock"));
        QCOMPARE(shop.f.view.find("editShopButtonIcon")->property("name").toString(), QStringLiteral("lock"));
        QVERIFY(!shop.shown("editCoverChip"));
        QVERIFY(!shop.shown("adminAction"));
        QVERIFY(!shop.f.container.exists(kavri::admin::isAdminProvider));

        QVERIFY(shop.f.view.click("savedTab"));
        QTRY_VERIFY(shop.shown("savedPrompt"));

        // Sets a known location before each click, so that "/splash" afterwards can have come from
        // that click alone. Without the second reset, the prompt's check would pass on the
        // location left by the avatar.
        shop.f.router.go(QStringLiteral("/profile"));
        QVERIFY(shop.f.view.click("profileAvatar"));
        QCOMPARE(shop.f.router.location(), QStringLiteral("/splash"));
        shop.f.router.go(QStringLiteral("/profile"));
        QVERIFY(shop.f.view.click("promptSignUp"));
        QCOMPARE(shop.f.router.location(), QStringLiteral("/splash"));
    }

    // Switching accounts and signing out while the tab shows: the buttons follow, with no binding loop.
    void accountChangesWhileShown()
    {
        Shop shop;
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.f.view.find("editShopButton")->property("text").toString(), QStringLiteral("Edit Shop"));
        QCOMPARE(shop.f.view.find("analyticsButtonIcon")->property("name").toString(), QStringLiteral("analytics"));
        const auto other = kavri::test::runTask(
            shop.f.backend.client().auth().signInWithPassword(QStringLiteral("bo@example.com"), QStringLiteral("pw")));
        QVERIFY(other.session);
        // The icon is the same before and after the switch, so a polling check would pass at once
        // on the old state. The fixed wait lets the change to user-2 reach the page first.
        shop.f.view.settle(200);
        QCOMPARE(shop.f.view.find("analyticsButtonIcon")->property("name").toString(), QStringLiteral("analytics"));
        kavri::test::runTask(shop.f.backend.client().auth().signOut());
        QTRY_COMPARE(shop.f.view.find("editShopButton")->property("text").toString(), QStringLiteral("Sign Up"));
        QCOMPARE(shop.f.view.find("analyticsButtonIcon")->property("name").toString(), QStringLiteral("lock"));
        QCOMPARE(shop.f.view.find("editShopButtonIcon")->property("name").toString(), QStringLiteral("lock"));
        shop.f.view.settle(100);
    }

    // The administrator button shows only once the flag has loaded true; while it loads it is absent.
    void adminButtonAfterTheFlag()
    {
        // Holds the answer back until the test opens it. It is declared before the Shop because
        // the override refers to it, and so it is destroyed after the Shop.
        kavri::test::Gate<bool> flag;
        Shop shop(kMe, false, {kavri::admin::isAdminProvider.overrideWith([&](state::Ref &) { return flag.wait(); })});
        QVERIFY(shop.open());
        QTRY_COMPARE(flag.count(), 1);
        QVERIFY(!shop.shown("adminAction"));
        // Shows that the header's actions are already there, so the missing administrator button
        // is due to the pending flag and not to an unfinished page.
        QVERIFY(shop.shown("settingsAction"));
        flag.open(0, true);
        QTRY_VERIFY(shop.shown("adminAction"));
        shop.f.view.settle(50);
        QVERIFY(shop.f.view.click("adminAction"));
        QCOMPARE(shop.f.router.location(), QStringLiteral("/admin/intelligence"));
    }

    // The tab it opens on: 1 is Saved, everything else clamps into 0..1.
    void openingTab_data()
    {
        // Out-of-range values go to the nearer end: 7 opens Saved (1) and -3 opens the listings
        // (0).
        QTest::addColumn<int>("initialTab");
        QTest::addColumn<int>("shown");
        QTest::newRow("listings") << 0 << 0;
        QTest::newRow("saved") << 1 << 1;
        QTest::newRow("above") << 7 << 1;
        QTest::newRow("below") << -3 << 0;
    }
    void openingTab()
    {
        QFETCH(int, initialTab);
        QFETCH(int, shown);
        Shop shop;
        QVERIFY(shop.open(initialTab));
        QCOMPARE(shop.state->currentTab(), shown);
        QCOMPARE(shop.f.view.find("profileTabs")->property("currentIndex").toInt(), shown);
        // The cards must match as well, so that a tab bar that moved without its grid would be
        // noticed.
        QTRY_COMPARE(shop.cardTitles(), shown == 0 ? QStringList({"Sofa", "Lamp"}) : QStringList({"Saved lamp"}));
    }

    // My Listings dims and badges paused listings and offers deleting; Saved never does, even for a
    // paused product.
    void grids()
    {
        Shop shop;
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.cardTitles(), QStringList({"Sofa", "Lamp"}));
        QCOMPARE(shop.all("pausedBadge").size(), 1);
        QList<qreal> opacities;
        for (QQuickItem *card : shop.all("productGridCard"))
            opacities.append(card->opacity());
        // The first value belongs to the paused Sofa, the second to the approved Lamp. Both cards
        // still carry a delete button, so being paused does not prevent deleting.
        QCOMPARE(opacities, QList<qreal>({0.55, 1.0}));
        QCOMPARE(shop.all("deleteListingButton").size(), 2);

        QVERIFY(shop.f.view.click("savedTab"));
        QTRY_COMPARE(shop.cardTitles(), QStringList({"Saved lamp"}));
        // The saved lamp is paused, so no badge, no delete button and full opacity come from the
        // tab and not from the status of the listing.
        QCOMPARE(shop.all("pausedBadge").size(), 0);
        QCOMPARE(shop.all("deleteListingButton").size(), 0);
        QCOMPARE(shop.all("productGridCard").value(0)->opacity(), 1.0);
    }

    // 10,000 own listings build the cards of a screenful, at the top and at the end of the page.
    void longListingsBuildWhatIsShown()
    {
        Shop shop;
        shop.mine = Json::array();
        for (int i = 0; i < 10000; ++i) {
            const std::string id = "p" + std::to_string(i);
            // The temporary title string lives until the end of the whole statement, and by then
            // product() has copied its characters into the Json.
            shop.mine.push_back(product(id.c_str(), ("Item " + std::to_string(i)).c_str()));
        }
        QVERIFY(shop.open());
        QTRY_VERIFY(!shop.cardTitles().isEmpty());
        // Counts the cards that exist, not those in view, since all() ignores the position. If
        // every listing got a card, the number would be 10,000.
        QVERIFY2(shop.all("productGridCard").size() <= 24, qPrintable(QString::number(shop.all("productGridCard").size())));
        QVERIFY(shop.cardTitles().contains(QStringLiteral("Item 0")));

        QQuickItem *scroller = shop.f.view.find(QStringLiteral("profileScroller"));
        // Content height minus visible height is the furthest scroll position, which brings the
        // last row to the lower edge. The limit of 24 must hold there too, so cards must not pile
        // up on the way.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        shop.f.view.settle();
        QVERIFY2(shop.all("productGridCard").size() <= 24, qPrintable(QString::number(shop.all("productGridCard").size())));
        QVERIFY(shop.cardTitles().contains(QStringLiteral("Item 9999")));
    }

    // Deleting asks first. "Delete" sends the delete and loads the own listings and both home lists
    // again; "Cancel" sends and shows nothing; a refused delete tells why and loads nothing again.
    void deleteListing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("feedBuilds");
        QTest::addColumn<QStringList>("left");
        // The pictures are looked up before the row is deleted. The scripted storage lists no
        // files, so no request to remove any appears between the two.
        const QStringList deleted{"POST object/list/product-images", "DELETE products?id=eq.p1"};
        // The reload of the own listings is the third request, and the two home lists go from one
        // build to two. A refused deletion stops after the DELETE: no third request, the build
        // count stays at 1 and both cards remain.
        QTest::newRow("confirmed") << "deleteListingConfirm" << false
                                   << (deleted + QStringList{"GET products?seller_id=eq.user-1"}) << "Listing deleted" << 2
                                   << QStringList{"Lamp"};
        QTest::newRow("cancelled") << "deleteListingCancel" << false << QStringList{} << "" << 1
                                   << QStringList{"Sofa", "Lamp"};
        QTest::newRow("refused") << "deleteListingConfirm" << true << deleted
                                 << "Could not delete: PostgrestException(message: still referenced, code: 42501, details: null, hint: null)" << 1 << QStringList{"Sofa", "Lamp"};
    }
    void deleteListing()
    {
        QFETCH(QString, button);
        QFETCH(bool, fails);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QFETCH(int, feedBuilds);
        QFETCH(QStringList, left);
        Shop shop;
        shop.deleteFails = fails;
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.cardTitles(), QStringList({"Sofa", "Lamp"}));
        // Throws away the requests made by opening the page, so the comparison below sees just
        // those of the deletion.
        shop.take();
        shop.deleteFirst(button);
        QCOMPARE(shop.take(), sent);
        QCOMPARE(shop.bar(), message);
        // A cancelled deletion shows no message, so there is no background to compare. The first
        // colour is the red of a failure, the second the green of a success.
        if (!message.isEmpty())
            QCOMPARE(shop.f.context.messages()->current().background,
                     fails ? QColor::fromRgb(0xFFEF4444) : QColor::fromRgb(0xFF10B981));
        QTRY_COMPARE(shop.cardTitles(), left);
        QCOMPARE(shop.builds.value("trending"), feedBuilds);
        QCOMPARE(shop.builds.value("justListed"), feedBuilds);
    }

    // The dialog names the listing in double quotes; deleting the last listing ends on the empty tab.
    void deletingTheLastListing()
    {
        Shop shop;
        // The title has quotes of its own, to show that the question puts its pair around the
        // title and leaves the inner ones unescaped.
        shop.mine = Json::array({product("p1", "Old \"red\" bike")});
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.cardTitles(), QStringList({"Old \"red\" bike"}));
        // Opens the dialog by hand instead of through deleteFirst(), because the question has to
        // be read before the dialog is answered.
        QVERIFY(shop.f.view.clickAt(shop.all(QStringLiteral("deleteListingButton")).value(0)));
        QTRY_VERIFY(shop.f.view.find("deleteListingQuestion"));
        QCOMPARE(shop.f.view.textOf("deleteListingQuestion"),
                 QStringLiteral("\"Old \"red\" bike\" will be permanently removed. This cannot be undone."));
        f_settleAndClick(shop, "deleteListingConfirm");
        // Deleting p1 leaves the scripted list empty, and the reload that follows brings the page
        // to its empty state.
        QTRY_VERIFY(shop.shown("listingsEmpty"));
        QVERIFY(shop.shown("emptyTabButton"));
        QVERIFY(shop.f.view.click("emptyTabButton"));
        QCOMPARE(shop.f.router.location(), QStringLiteral("/create/product"));
    }

    // A new avatar: the picture is uploaded, its address stored in the profile alone, and the profile
    // read again; a refused upload tells why and stores nothing.
    void newAvatar_data()
    {
        // The two failures share the opening "Could not update photo" but carry different
        // exceptions, one from the storage and one from the table. Success is silent, so its
        // message is empty.
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<bool>("patchFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << false << false << "";
        QTest::newRow("upload refused") << true << false
                                        << "Could not update photo: StorageException(message: too big, statusCode: 400, error: Bad)";
        QTest::newRow("profile refused")
            << false << true
            << "Could not update photo: PostgrestException(message: not allowed, code: 42501, details: null, hint: null)";
    }
    void newAvatar()
    {
        QFETCH(bool, uploadFails);
        QFETCH(bool, patchFails);
        QFETCH(QString, message);
        Shop shop;
        shop.uploadFails = uploadFails;
        shop.patchFails = patchFails;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG not much of a picture");
        file.close();
        // Sets what the file panel will hand back when the avatar is clicked: the path, the name
        // and the first bytes. The file is written to a temporary folder beforehand, so the path
        // really exists.
        shop.f.platform.filePanels().files = {{path, QStringLiteral("me.png"), QByteArray("\x89PNG")}};
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.state->phase(), QStringLiteral("page"));
        shop.take();

        QVERIFY(shop.f.view.click("profileAvatar"));
        QTest::qWait(300);
        const QStringList sent = shop.take();
        QVERIFY2(sent.value(0).startsWith(QLatin1String("POST object/avatars/user-1/avatar.png")), qPrintable(sent.join('|')));
        QCOMPARE(shop.bar(), message);
        if (uploadFails) {
            // The upload comes first and its refusal ends the matter: with no PATCH sent, the
            // profile keeps the address it had.
            QCOMPARE(sent.size(), 1);
            return;
        }
        // The record has the form "PATCH profiles?user_id=eq.user-1 {...}". Taking everything from
        // the third space-separated part gives the body, and its size of 1 proves that no other
        // column is written along with the photo.
        QVERIFY2(sent.value(1).startsWith(QLatin1String("PATCH profiles?user_id=eq.user-1 {\"profile_photo\":\"")), qPrintable(sent.value(1)));
        // The version part lets a picture stored again under the name avatar.png have a new
        // address.
        QVERIFY(sent.value(1).contains(QLatin1String("?v=")));
        QCOMPARE(Json::parse(sent.value(1).section(' ', 2).toStdString()).size(), 1u);
        if (!patchFails) {
            // The read after the change returns the row that answer() has merged the new address
            // into, and that is where the state's avatarUrl gets it from. After a refused change
            // there are two requests and no such read.
            QCOMPARE(sent.mid(2), QStringList({"GET profiles?id=eq.user-1"}));
            QTRY_VERIFY(shop.state->avatarUrl().contains(QLatin1String("avatars/user-1/avatar.png?v=")));
        } else {
            QCOMPARE(sent.size(), 2);
        }
    }

    // "Edit Shop" pushes the editor over the tab with the shown profile, as a full-screen dialog page.
    void editShopPushesTheEditor()
    {
        Shop shop;
        shop.f.router.go(QStringLiteral("/profile"));
        QVERIFY(shop.open());
        QTRY_COMPARE(shop.state->phase(), QStringLiteral("page"));
        QVERIFY(shop.f.view.click("editShopButton"));
        const auto &top = shop.f.router.top();
        QCOMPARE(top.screen(), QStringLiteral("EditProfilePage"));
        QVERIFY(top.fullscreenDialog());
        // Pushing puts the editor on top without changing the location, which is still that of the
        // tab beneath.
        QCOMPARE(shop.f.router.location(), QStringLiteral("/profile"));
        // A missing argument or one of another type would give a default Profile here, so the
        // comparison of name and bio also proves that the shown profile was handed over.
        const auto given = top.arguments().value(QStringLiteral("profile")).value<kavri::data::Profile>();
        QCOMPARE(given.firstName(), std::optional<QString>(QStringLiteral("Amina")));
        QCOMPARE(given.bio(), std::optional<QString>(QStringLiteral("Fresh fruit daily")));
    }

    // While the profile loads a spinner; a failed profile replaces the page with its reason.
    void profileStates()
    {
        // Replaces the provider itself, so neither the backend nor the retries of the real one
        // take part: the test decides when the profile fails. It comes before the Shop so that it
        // outlives the override that refers to it.
        kavri::test::Gate<std::optional<kavri::data::Profile>> profile;
        Shop shop(kMe, false,
                  {kavri::profile::myProfileProvider.overrideWith([&](state::Ref &) { return profile.wait(); })});
        // Opening succeeds while the profile is still pending, because the state object is there
        // from the start and does not wait for the page phase.
        QVERIFY(shop.open());
        QVERIFY(shop.shown("profileSpinner"));
        QVERIFY(!shop.shown("profileScroller"));
        profile.fail(0, std::make_exception_ptr(std::runtime_error("profiles are resting")));
        QTRY_VERIFY(shop.shown("profileError"));
        QCOMPARE(shop.f.view.textOf("profileError"), QStringLiteral("Error loading profile: profiles are resting"));
        QVERIFY(!shop.shown("profileScroller"));
    }

private:
    // The second half of deleteFirst(), for a dialog that the test has already opened. As there, a
    // failed check returns from this helper alone.
    static void f_settleAndClick(Shop &shop, const char *button)
    {
        shop.f.view.settle(350);
        QVERIFY(shop.f.view.click(button));
        QTRY_VERIFY(!shop.f.view.find(QStringLiteral("deleteListingConfirm")));
        shop.f.view.settle(100);
    }
};

QTEST_MAIN(TestProfileScreen)
#include "tst_profile_screen.moc"
