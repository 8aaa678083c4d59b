// The seller page over a scripted backend: the exact reads of a first load for a visitor, another
// user and the seller, what the page shows of them, the read without the handle after any failure of
// the first, the silent failures of the other reads, "Profile not found", the name's fallback in the
// page and in the chat's extra, the "Message" outcomes, the follow button (visitors to sign in, the
// toggle's writes, failures and taps while one runs), the report and block dialog, the listing tiles,
// and the reloads: when the page is on top again, never on a resize or a theme change.

#include "core/providers/settings_providers.h"
#include "features/profile/screens/public_profile_screen_state.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::profile::PublicProfileScreenState;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::jsonResponse;
using kavri::test::runTask;
using kavri::test::sentBody;

namespace {

// These constants are whole request lines in the form `line()` gives them, so column order and
// filters must match the page's query to the character. They serve twice: as expected entries in
// `sent()` and as keys that `Backend` picks its answers by.
const QString kProfile = QStringLiteral(
    "GET profiles?select=id,first_name,last_name,profile_photo,cover_photo,bio,city,country,rating,review_count,"
    "verification_level,handle&id=eq.u2");
// Differs from `kProfile` where that one goes on with ",handle" and this one with "&id". Neither
// is the start of the other, so failing `kProfile` in `Backend::failing` leaves this read working.
const QString kProfileWithoutHandle = QStringLiteral(
    "GET profiles?select=id,first_name,last_name,profile_photo,cover_photo,bio,city,country,rating,review_count,"
    "verification_level&id=eq.u2");
// Asks for one row per follower, so the follower figure is the number of rows that come back. It
// parts from `kFollowState` right after "select=follower_id&", which keeps the prefix match in
// `answer()` from confusing the two.
const QString kFollowers = QStringLiteral("GET follows?select=follower_id&following_id=eq.u2");
const QString kListings = QStringLiteral(
    "GET products?select=id,title,price,currency,product_images(image_url)&seller_id=eq.u2"
    "&status=in.(\"approved\",\"sold\")&order=created_at.desc.nullslast&limit=30");
// Carries the viewer's id as well as the seller's, so it fits tests signed in as "user-1" on the
// page of "u2" and no other pair.
const QString kFollowState = QStringLiteral("GET follows?select=follower_id&follower_id=eq.user-1&following_id=eq.u2");
// The insert has no filter in its URL. Who follows whom is in the body, which is why the follow
// test checks `body(kFollow)` in addition to this line.
const QString kFollow = QStringLiteral("POST follows");
const QString kUnfollow = QStringLiteral("DELETE follows?follower_id=eq.user-1&following_id=eq.u2");

// Strips the fake backend's base URL, so the constants above hold the method and the relative path
// with its query.
QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// The values are chosen for what the page makes of them: the rating 4.36 must be rounded to "4.4",
// the null cover must give the gradient, and level 2 must give the "Business Verified" line.
Json aminaRow()
{
    return Json::parse(R"({"id": "u2", "first_name": "Amina", "last_name": "Nakato", "profile_photo": "https://img.test/a.jpg",)"
                       R"("cover_photo": null, "bio": "Electronics and fashion.", "city": "Kampala", "country": "Uganda",)"
                       R"("rating": 4.36, "review_count": 5, "verification_level": 2, "handle": "amina"})");
}

// One whole price and one with a fraction, to pin that 950000 is shown without decimals and
// 45000.5 keeps its half. The second product has an empty picture list, so a tile without a
// picture is laid out too.
Json productRows()
{
    return Json::parse(R"([{"id": "p1", "title": "Phone", "price": 950000, "currency": "UGX",)"
                       R"("product_images": [{"image_url": "https://img.test/p1.jpg"}]},)"
                       R"({"id": "p2", "title": "Bag", "price": 45000.5, "currency": "UGX", "product_images": []}])");
}

// The same body answers every failing request, whatever it asked for. That is why the failed chat
// in `messageOutcomes` is expected to report the missing handle column, and why its text ends in
// "details: null, hint: null".
HttpResponse refused()
{
    return jsonResponse(400, Json{{"code", "42703"}, {"message", "column profiles.handle does not exist"},
                                  {"details", nullptr}, {"hint", nullptr}});
}

// The scripted server state. `answer()` looks at these fields on each request, so a test can
// change them between two loads and see the new values on the next one.
struct Backend
{
    // An empty optional gives an empty list, which is how the page comes to "Profile not found". A
    // failed read is a different case and goes through `failing`.
    std::optional<Json> profile = aminaRow();
    Json products = productRows();
    int followers = 3;
    // Changed by the follow and unfollow writes below, so a later read of the follow state agrees
    // with the writes that were taken.
    bool following = false;
    // Request lines (or their starts) that fail.
    QSet<QString> failing;
    // Chooses how an entry of `failing` fails: false gives the 400 answer of `refused()`, true
    // throws as if no answer had come. With `failing` empty it has no effect.
    bool transportFailures = false;

    // Failures are checked before anything else, so a refused write never reaches the lines that
    // change `following`. After them come the exact request lines and then the broader prefixes,
    // with an empty list for whatever is left.
    HttpResponse answer(const HttpRequest &request)
    {
        const QString sent = line(request);
        // Entries match by their start, so "GET conversation_participants" fails both chat reads
        // at once, while a full line such as `kFollow` fails that one request. `std::as_const`
        // keeps the loop from detaching the set.
        for (const QString &start : std::as_const(failing)) {
            if (sent.startsWith(start)) {
                if (transportFailures)
                    throw backend::TransportError("connection refused");
                return refused();
            }
        }
        if (sent == kProfile || sent == kProfileWithoutHandle) {
            // A copy, so taking the handle out below does not change the scripted profile. Without
            // a profile it is a null value, which the `is_object()` checks turn into an empty
            // list.
            Json row = profile ? *profile : Json();
            // Leaves out the column the second read did not ask for, so `handleFallback` can tell
            // from the missing "@amina" that the page used this answer.
            if (row.is_object() && sent == kProfileWithoutHandle)
                row.erase("handle");
            return jsonResponse(200, row.is_object() ? Json::array({row}) : Json::array());
        }
        if (sent == kFollowers) {
            Json rows = Json::array();
            // Builds as many rows as there are followers: 3 gives f0, f1 and f2, and the page must
            // show "3".
            for (int i = 0; i < followers; ++i)
                rows.push_back(Json{{"follower_id", "f" + std::to_string(i)}});
            return jsonResponse(200, rows);
        }
        if (sent == kListings)
            return jsonResponse(200, products);
        // Matched by prefix so that it works for any viewer's id. The number of rows carries the
        // answer: one for following, none for not following.
        if (sent.startsWith(QLatin1String("GET follows?select=follower_id&follower_id=")))
            return jsonResponse(200, following ? Json::array({Json{{"follower_id", "user-1"}}}) : Json::array());
        if (sent == kFollow) {
            following = true;
            return HttpResponse{201, {}, {}};
        }
        if (sent == kUnfollow) {
            following = false;
            return HttpResponse{204, {}, {}};
        }
        // The read of the viewer's own conversations and the next one, of other participants, both
        // name c-9. The two users thus share that conversation, and it is where "/chat/c-9" in the
        // tests comes from.
        if (sent.startsWith(QLatin1String("GET conversation_participants?select=conversation_id&user_id=eq.user-1")))
            return jsonResponse(200, Json::array({Json{{"conversation_id", "c-9"}}}));
        if (sent.startsWith(QLatin1String("GET conversation_participants")))
            return jsonResponse(200, Json::array({Json{{"conversation_id", "c-9"}}}));
        if (sent.startsWith(QLatin1String("GET blocks")))
            return jsonResponse(200, Json::array());
        // An unscripted request gets an empty list and causes no failure here. Unexpected reads
        // show up only where a test compares the complete list from `sent()`.
        return jsonResponse(200, Json::array());
    }
};

// One page with its own backend and router. The request handler holds `this`, so a `Screen` must
// stay where it was built and is neither copied nor moved.
struct Screen
{
    // The default viewer is "user-1", someone other than the seller; `std::nullopt` means signed
    // out. The window's width of 400 is what the tile sizes in `firstLoad` are worked out from.
    explicit Screen(std::optional<QString> user = QStringLiteral("user-1")) : f(std::move(user), QSize(400, 1400))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
        // Sets the router's location only. `open()` loads the page's QML directly, so this gives
        // the tests that expect to stay on "/seller/u2" a place to stay on.
        f.router.go(QStringLiteral("/seller/u2"));
    }
    // Returns without waiting for any answer, so a caller can still look at the "loading" phase or
    // attach a spy to `state`. False means the QML did not load or holds no state object.
    bool open(const QString &id = QStringLiteral("u2"))
    {
        root = f.view.load(QStringLiteral("features/profile/screens/PublicProfileScreen.qml"), {{QStringLiteral("userId"), id}});
        state = root ? root->findChild<PublicProfileScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Opens the page and waits for its first load (and the follow state's read) to end.
    bool openLoaded()
    {
        if (!open())
            return false;
        const bool ended = QTest::qWaitFor([this] { return !loads().isEmpty() || state->phase() != "loading"; }, 5000);
        f.view.settle(100);
        return ended;
    }
    // The whole log from the start, without waiting and without moving `seen`. It can therefore be
    // polled inside `QTRY_COMPARE` and leaves the next `sent()` unchanged.
    QStringList loads()
    {
        QStringList out;
        for (const HttpRequest &r : f.backend.fake().requests())
            out.append(line(r));
        return out;
    }
    // What was sent since the last call, in order, once nothing has been on its way for a while.
    QStringList sent()
    {
        // The wait matters most where an empty list is expected: a request that starts a little
        // late still gets into the log before it is read.
        f.view.settle(150);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        // `seen` is an index into the complete log, so each call begins where the last one
        // stopped. Tests call `sent()` and drop the result to leave the first load out of their
        // next comparison.
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append(line(all[i]));
        seen = all.size();
        return out;
    }
    // Finds the first request with that line, not the latest, so a test should ask before the same
    // write is sent a second time. The fallback text cannot equal a JSON body.
    QString body(const QString &request)
    {
        for (const HttpRequest &r : f.backend.fake().requests()) {
            if (line(r) == request)
                return QString::fromUtf8(sentBody(r));
        }
        return QStringLiteral("(not sent)");
    }
    // `isVisible()` is false as well when a parent is hidden. A name that is not found counts as
    // not shown, so `!shown(...)` holds both for a hidden item and for one that was never created.
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    QString text(const QString &objectName) const { return f.view.textOf(objectName); }
    // The figures all name their text "statValue", so a search of the whole window could return
    // the wrong one. This looks only at the direct children of the named stat.
    QString statValue(const QString &stat) const
    {
        QQuickItem *item = f.view.find(stat);
        for (QQuickItem *child : item ? item->childItems() : QList<QQuickItem *>()) {
            if (child->objectName() == QLatin1String("statValue"))
                return child->property("text").toString();
        }
        return QStringLiteral("(none)");
    }
    QList<QQuickItem *> tiles() const
    {
        // The grid's tiles in reading order: by rows, each from the start edge (the right in a
        // mirrored layout).
        QList<QQuickItem *> out;
        QQuickItem *grid = f.view.find(QStringLiteral("sellerListings"));
        // Walks the item tree level by level because the tiles share one object name. Once a tile
        // is found its children are not searched.
        QList<QQuickItem *> todo = grid ? grid->childItems() : QList<QQuickItem *>();
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("sellerListingTile"))
                out.append(item);
            else
                todo.append(item->childItems());
        }
        // In a mirrored layout x is negated before sorting. With tiles at 0 and 189 in one row,
        // the keys become 0 and -189, so the right one comes first, as it is read.
        const qreal sign = f.context.rightToLeft() ? -1 : 1;
        std::sort(out.begin(), out.end(), [sign](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
            // The pair compares y first and x only within equal y, which gives rows from top to
            // bottom and reading order inside each.
            return std::pair(pa.y(), sign * pa.x()) < std::pair(pb.y(), sign * pb.x());
        });
        return out;
    }
    // Searches inside one tile, since every tile has texts of the same names. A missing text gives
    // "(none)", so the comparison fails with a readable value.
    QString tileText(QQuickItem *tile, const QString &name) const
    {
        QList<QQuickItem *> todo{tile};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == name)
                return item->property("text").toString();
            todo.append(item->childItems());
        }
        return QStringLiteral("(none)");
    }

    // Declared before `f` on purpose: members are destroyed in reverse, so the backend that calls
    // the handler goes away before the data the handler reads.
    Backend data;
    AppFixture f;
    // Becomes null by itself if the view destroys the page. `state` below is a plain pointer into
    // that page and is valid only as long as the page is.
    QPointer<QQuickItem> root;
    PublicProfileScreenState *state = nullptr;
    qsizetype seen = 0;
};

// Needs the window to hold a "rootNavigator" already, as the result of `find()` is used unchecked.
// It is called after `KavriApp.qml` has been loaded, never for a page opened by `open()`.
bool navigatorBusy(AppFixture &f)
{
    return f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool();
}

} // namespace

class TestPublicProfileScreen : public QObject
{
    Q_OBJECT
private slots:
    // `guestMode` outlives each `Screen`, and the visitor rows set it to true. Qt Test runs
    // `init()` before every row, so a signed-in row never starts as a guest.
    void init() { guestMode = false; }

    // The three reads one after another, then, for another signed-in user only, the follow state;
    // the page shows the profile, the figures and the listings; the follow button shows except on
    // the seller's own page, the menu always.
    void firstLoad_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("followShown");
        // The part common to all viewers. Only the row for another signed-in user adds the follow
        // state, and it must come last.
        const QStringList page{kProfile, kFollowers, kListings};
        QTest::newRow("another user") << "user-1" << (page + QStringList{kFollowState}) << true;
        // An empty viewer stands for "signed out", because the column holds a plain string. The
        // tests turn it into `std::nullopt` before building the `Screen`.
        QTest::newRow("visitor") << "" << page << true;
        QTest::newRow("own page") << "u2" << page << false;
    }
    void firstLoad()
    {
        QFETCH(QString, viewer);
        QFETCH(QStringList, requests);
        QFETCH(bool, followShown);
        Screen s(viewer.isEmpty() ? std::nullopt : std::optional<QString>(viewer));
        guestMode = viewer.isEmpty();
        // Without a delay the answers could arrive before the phase and the spinner are looked at.
        // 20 per request keeps the page in "loading" for the next checks.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 20; });
        QVERIFY(s.open());
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("publicProfileSpinner")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        // The phase turns to "page" before the follow state has to be read, so the list is taken
        // through `sent()`, which waits. For the other two viewers the same wait proves that no
        // fourth read follows.
        QCOMPARE(s.sent(), requests);
        QVERIFY(!s.shown(QStringLiteral("publicProfileSpinner")));

        QCOMPARE(s.text(QStringLiteral("appBarTitle")), QStringLiteral("Profile"));
        QCOMPARE(s.text(QStringLiteral("sellerName")), QStringLiteral("Amina Nakato"));
        QVERIFY(s.shown(QStringLiteral("sellerVerified")));
        QCOMPARE(s.text(QStringLiteral("sellerTierText")), QStringLiteral("🏢 Business Verified"));
        QCOMPARE(s.text(QStringLiteral("sellerHandle")), QStringLiteral("@amina"));
        QCOMPARE(s.text(QStringLiteral("sellerPlace")), QStringLiteral("📍 Kampala, Uganda"));
        QCOMPARE(s.text(QStringLiteral("sellerBio")), QStringLiteral("Electronics and fashion."));
        QVERIFY(s.shown(QStringLiteral("sellerAvatarPicture")));
        QVERIFY(!s.shown(QStringLiteral("sellerInitial")));
        // No cover picture: the gradient.
        QVERIFY(s.shown(QStringLiteral("sellerCoverGradient")));
        QCOMPARE(s.f.view.find(QStringLiteral("sellerCover"))->height(), 90.0);
        QCOMPARE(s.statValue(QStringLiteral("ratingStat")), QStringLiteral("★ 4.4"));
        QCOMPARE(s.statValue(QStringLiteral("reviewsStat")), QStringLiteral("5"));
        QCOMPARE(s.statValue(QStringLiteral("followersStat")), QStringLiteral("3"));
        QCOMPARE(s.text(QStringLiteral("listingsHeading")), QStringLiteral("Listings (2)"));
        {
            // The heading starts where the grid starts, in either direction.
            QQuickItem *heading = s.f.view.find(QStringLiteral("listingsHeading"));
            QQuickItem *grid = s.f.view.find(QStringLiteral("sellerListings"));
            const bool mirrored = s.f.context.rightToLeft();
            // Both rectangles are taken to scene coordinates because the heading and the grid need
            // not share a parent. Only the start edges are compared: left, or right when mirrored.
            const QRectF h = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
            const QRectF g = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()));
            QCOMPARE(mirrored ? h.right() : h.left(), mirrored ? g.right() : g.left());
            // Equal edges alone do not show where the words begin, since a text item can be wider
            // than its text. The effective alignment is the one in force after mirroring.
            QCOMPARE(heading->property("effectiveHorizontalAlignment").toInt(), int(mirrored ? Qt::AlignRight : Qt::AlignLeft));
        }
        QVERIFY(s.shown(QStringLiteral("messageButton")));
        QCOMPARE(s.shown(QStringLiteral("followButton")), followShown);
        if (followShown)
            QCOMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        QVERIFY(s.shown(QStringLiteral("profileActionsButton")));

        // Two columns 10 apart, each tile 0.78 as wide as high.
        const QList<QQuickItem *> tiles = s.tiles();
        QCOMPARE(tiles.size(), 2);
        // The grid is 368 wide in the 400 wide window. Less the gap of 10 and halved, each tile is
        // 179 wide, and 179 / 0.78 makes it about 229.5 high.
        QCOMPARE(tiles[0]->width(), (368.0 - 10) / 2);
        QCOMPARE(tiles[0]->height(), tiles[0]->width() / 0.78);
        const QPointF first = tiles[0]->mapToScene(QPointF()), second = tiles[1]->mapToScene(QPointF());
        // The second tile starts 179 + 10 = 189 after the first in reading direction, so the
        // difference is taken the other way round when mirrored.
        QCOMPARE(s.f.context.rightToLeft() ? first.x() - second.x() : second.x() - first.x(), tiles[0]->width() + 10);
        QCOMPARE(second.y(), first.y());
        QCOMPARE(s.tileText(tiles[0], QStringLiteral("tilePrice")), QStringLiteral("950000 UGX"));
        QCOMPARE(s.tileText(tiles[0], QStringLiteral("tileTitle")), QStringLiteral("Phone"));
        QCOMPARE(s.tileText(tiles[1], QStringLiteral("tilePrice")), QStringLiteral("45000.5 UGX"));

        // A tile opens its listing.
        QVERIFY(s.f.view.clickAt(tiles[1]));
        QCOMPARE(s.f.router.location(), QStringLiteral("/product/p2"));
    }

    // The profile is read again without the handle after any failure of the first read; when that
    // fails too, the spinner stays without a message and nothing else is read.
    void handleFallback_data()
    {
        QTest::addColumn<bool>("transport");
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("backend refuses the handle") << false << false;
        QTest::newRow("no answer") << true << false;
        QTest::newRow("both fail") << false << true;
    }
    void handleFallback()
    {
        QFETCH(bool, transport);
        QFETCH(bool, secondFails);
        Screen s;
        s.data.transportFailures = transport;
        s.data.failing << kProfile;
        if (secondFails)
            s.data.failing << kProfileWithoutHandle;
        QVERIFY(s.open());
        // When both reads fail the phase stays "loading", so it cannot tell that the load has
        // ended. The `loadFinished` signal does, in that case and in the successful ones.
        QSignalSpy finished(s.state, &PublicProfileScreenState::loadFinished);
        QVERIFY(finished.wait(5000));
        if (secondFails) {
            // The follower and listing reads are missing here, which shows that a load without a
            // profile stops at once.
            QCOMPARE(s.sent(), (QStringList{kProfile, kProfileWithoutHandle}));
            QCOMPARE(s.state->phase(), QStringLiteral("loading"));
            QVERIFY(s.shown(QStringLiteral("publicProfileSpinner")));
            QVERIFY(!s.f.context.messages()->shown());
            return;
        }
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        // After the fallback the load goes on just as usual, down to the follow state. The page
        // then differs from a normal one by the missing handle.
        QCOMPARE(s.sent(), (QStringList{kProfile, kProfileWithoutHandle, kFollowers, kListings, kFollowState}));
        QCOMPARE(s.text(QStringLiteral("sellerName")), QStringLiteral("Amina Nakato"));
        QVERIFY(!s.shown(QStringLiteral("sellerHandle")));
    }

    // A failed follower count reads 0 and failed listings an empty grid; no row is "Profile not
    // found" with nothing more read than the three.
    void otherReads()
    {
        // Both kinds of failure must look the same to the user. The backend still holds three
        // followers and two products, so the 0 and the empty grid can come only from the failed
        // reads.
        for (const bool transport : {false, true}) {
            Screen s;
            s.data.transportFailures = transport;
            s.data.failing << kFollowers << kListings;
            QVERIFY(s.openLoaded());
            QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
            QCOMPARE(s.statValue(QStringLiteral("followersStat")), QStringLiteral("0"));
            QCOMPARE(s.text(QStringLiteral("listingsHeading")), QStringLiteral("Listings (0)"));
            QCOMPARE(s.tiles().size(), 0);
            QVERIFY(!s.f.context.messages()->shown());
        }
        Screen s;
        s.data.profile = std::nullopt;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("notFound"));
        QVERIFY(s.shown(QStringLiteral("profileNotFound")));
        QCOMPARE(s.text(QStringLiteral("profileNotFound")), QStringLiteral("Profile not found"));
        QVERIFY(!s.shown(QStringLiteral("publicProfileScroller")));
        // "user-1" is signed in here, so with a profile the follow state would have been read as a
        // fourth request. Its absence belongs to the missing profile.
        QCOMPARE(s.sent(), (QStringList{kProfile, kFollowers, kListings}));
    }

    // Without names the page reads "KAVRI Seller" with the initial "K" (no photo) and the chat
    // gets that name; with a photo, the chat gets its address.
    void nameFallbackAndTheChatExtra_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("extra");
        // An empty first name and a null last name both count as missing. The expected extra has
        // no `otherUserPhoto` key at all, rather than an empty one.
        QTest::newRow("no names, no photo")
            << R"({"id": "u2", "first_name": "", "last_name": null, "profile_photo": null, "verification_level": 0})"
            << "KAVRI Seller"
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", "u2"}, {"otherUserName", "KAVRI Seller"}};
        // This row leaves out rating, bio, place and handle altogether, so the page also has to
        // load from a row whose keys are absent instead of null.
        QTest::newRow("names and photo")
            << R"({"id": "u2", "first_name": "Amina", "last_name": "Nakato", "profile_photo": "https://img.test/a.jpg"})"
            << "Amina Nakato"
            << QVariantMap{{"conversationId", "c-9"}, {"otherUserId", "u2"}, {"otherUserName", "Amina Nakato"},
                           {"otherUserPhoto", "https://img.test/a.jpg"}};
    }
    void nameFallbackAndTheChatExtra()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QVariantMap, extra);
        Screen s;
        s.data.profile = Json::parse(row.toStdString());
        QVERIFY(s.openLoaded());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        QCOMPARE(s.text(QStringLiteral("sellerName")), name);
        // These checks belong to the bare row: level 0 shows no badge and no tier, and a rating
        // that is not there reads as a dash, not as 0.
        if (name == QLatin1String("KAVRI Seller")) {
            QCOMPARE(s.text(QStringLiteral("sellerInitial")), QStringLiteral("K"));
            QVERIFY(!s.shown(QStringLiteral("sellerAvatarPicture")));
            QVERIFY(!s.shown(QStringLiteral("sellerVerified")));
            QVERIFY(!s.shown(QStringLiteral("sellerTier")));
            QVERIFY(!s.shown(QStringLiteral("sellerPlace")));
            QVERIFY(!s.shown(QStringLiteral("sellerBio")));
            QCOMPARE(s.statValue(QStringLiteral("ratingStat")), QStringLiteral("★ —"));
        }
        QVERIFY(s.f.view.click(QStringLiteral("messageButton")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/chat/c-9"));
        QCOMPARE(s.f.router.top().screen(), QStringLiteral("ChatScreen"));
        // The maps are compared as a whole, so an additional key fails the test just as a wrong
        // value does.
        QCOMPARE(s.f.router.top().arguments(), extra);
    }

    // "Message": a visitor is sent to sign in without a request; a signed-in user's failure (one's
    // own page among them) shows the reason in red and stays on the page.
    void messageOutcomes_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("backendFails");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("failure");
        QTest::newRow("visitor") << "" << false << "/login" << "";
        // The seller's own page offers "Message" too. The refusal is a plain text, not a backend
        // error, and is shown behind the same "Could not open chat: " as one.
        QTest::newRow("own page") << "u2" << false << "/seller/u2" << "Could not open chat: Cannot chat with yourself";
        QTest::newRow("backend fails") << "user-1" << true << "/seller/u2"
                                       << "Could not open chat: PostgrestException(message: column profiles.handle does "
                                          "not exist, code: 42703, details: null, hint: null)";
        QTest::newRow("found") << "user-1" << false << "/chat/c-9" << "";
    }
    void messageOutcomes()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, backendFails);
        QFETCH(QString, location);
        QFETCH(QString, failure);
        Screen s(viewer.isEmpty() ? std::nullopt : std::optional<QString>(viewer));
        guestMode = viewer.isEmpty();
        // The constructor set this location while `guestMode` was still false. Going there again
        // puts the visitor's row on the seller's page with the guest setting in force.
        s.f.router.go(QStringLiteral("/seller/u2"));
        QVERIFY(s.openLoaded());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        if (backendFails)
            s.data.failing << QStringLiteral("GET conversation_participants");
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("messageButton")));
        // A fixed wait, because the rows that stay on the page have no change of location to wait
        // for. It leaves time for the chat reads and for the message to appear.
        s.f.view.settle(200);
        QCOMPARE(s.f.router.location(), location);
        if (viewer.isEmpty())
            QCOMPARE(s.sent(), QStringList());
        if (failure.isEmpty()) {
            QVERIFY(!s.f.context.messages()->shown());
        } else {
            QVERIFY(s.f.context.messages()->shown());
            QCOMPARE(s.f.context.messages()->current().text, failure);
            // The text was compared above, so the bar built here with an empty string serves only
            // to give the background colour of a failure.
            QCOMPARE(s.f.context.messages()->current().background, ui::MessageBar::failure(QString()).background);
        }
    }

    // A visitor's tap opens "/login"; a signed-in user's taps follow and unfollow, each shown only
    // once the backend took it; a failure keeps the state silently; taps while one is on its way
    // are ignored.
    void follow()
    {
        {
            Screen visitor(std::nullopt);
            guestMode = true;
            QVERIFY(visitor.openLoaded());
            QTRY_VERIFY(visitor.shown(QStringLiteral("followButton")));
            visitor.sent();
            QVERIFY(visitor.f.view.click(QStringLiteral("followButton")));
            QCOMPARE(visitor.f.router.location(), QStringLiteral("/login"));
            QCOMPARE(visitor.sent(), QStringList());
            // `init()` runs once for the whole test function, so the signed-in half that follows
            // needs the setting put back by hand.
            guestMode = false;
        }
        Screen s;
        // Keeps the first write on its way while the second and third taps land. With an immediate
        // answer those taps could count as an unfollow and a new follow.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 40; });
        QVERIFY(s.openLoaded());
        QTRY_VERIFY(s.shown(QStringLiteral("followButton")));
        s.sent();
        QCOMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));

        // Three quick taps send one write; the label changes once it is taken.
        QVERIFY(s.f.view.click(QStringLiteral("followButton")));
        QVERIFY(s.f.view.click(QStringLiteral("followButton")));
        QVERIFY(s.f.view.click(QStringLiteral("followButton")));
        // The write is still unanswered, so the label must not have changed yet: the button waits
        // for the backend instead of showing the new state in advance.
        QCOMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        QTRY_COMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Following"));
        QCOMPARE(s.sent(), QStringList{kFollow});
        QCOMPARE(s.body(kFollow), QStringLiteral(R"({"follower_id":"user-1","following_id":"u2"})"));
        // The count changes only with the next load.
        QCOMPARE(s.statValue(QStringLiteral("followersStat")), QStringLiteral("3"));

        QVERIFY(s.f.view.click(QStringLiteral("followButton")));
        QTRY_COMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        QCOMPARE(s.sent(), QStringList{kUnfollow});

        // The viewer is not following at this point, so the next tap sends the POST that fails
        // here. The label is read after `sent()` has waited, when the refusal has already come
        // back.
        s.data.failing << kFollow;
        QVERIFY(s.f.view.click(QStringLiteral("followButton")));
        QCOMPARE(s.sent(), QStringList{kFollow});
        QCOMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        QVERIFY(!s.f.context.messages()->shown());
    }

    // The follow state read: "Following" when a row came back; a failed read leaves "Follow"; a
    // sign-in as someone else reads it again for that user.
    void followState()
    {
        {
            Screen s;
            s.data.following = true;
            QVERIFY(s.openLoaded());
            QTRY_COMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Following"));
        }
        {
            Screen s;
            s.data.following = true;
            // The backend would answer that the viewer follows, so "Follow" on the button can come
            // only from the failed read being taken as not following.
            s.data.failing << kFollowState;
            QVERIFY(s.openLoaded());
            s.sent();
            QCOMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        }
        Screen s(std::nullopt);
        guestMode = true;
        QVERIFY(s.openLoaded());
        QCOMPARE(s.sent(), (QStringList{kProfile, kFollowers, kListings}));
        s.data.following = true;
        // `Backend::answer` has no session to give and would meet the token request with an empty
        // list, so the sign-in gets its own answer.
        s.f.backend.fake().respondJson(200, kavri::test::sessionAnswerFor(QStringLiteral("user-1")));
        kavri::test::runTask(s.f.backend.client().auth().signInWithPassword(QStringLiteral("ana@example.com"),
                                                                            QStringLiteral("secret-1")));
        QTRY_COMPARE(s.text(QStringLiteral("followLabel")), QStringLiteral("Following"));
        // Signing in adds the follow state and nothing else. The profile, the followers and the
        // listings are not read a second time.
        QCOMPARE(s.sent(), (QStringList{QStringLiteral("POST auth/v1/token?grant_type=password"), kFollowState}));
    }

    // The menu's one entry opens the dialog holding the report and block row about the user; on
    // one's own page the menu is offered too, without Block.
    void reportOrBlockDialog_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("blockShown");
        QTest::newRow("another user") << "user-1" << true;
        QTest::newRow("own page") << "u2" << false;
    }
    void reportOrBlockDialog()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, blockShown);
        Screen s(viewer);
        QVERIFY(s.openLoaded());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("profileActionsButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reportOrBlockEntry")));
        s.f.view.settle(300);
        QCOMPARE(s.f.view.textOf(QStringLiteral("reportOrBlockEntry")), QStringLiteral("🚩 Report or ⛔ Block…"));
        QVERIFY(s.f.view.click(QStringLiteral("reportOrBlockEntry")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reportBlockDialog")));
        s.f.view.settle(350);
        QVERIFY(s.f.view.find(QStringLiteral("reportButton")));
        // Tests whether the button exists, not whether it is visible: on one's own page Block must
        // not be created at all.
        QCOMPARE(s.f.view.find(QStringLiteral("blockButton")) != nullptr, blockShown);
        QQuickItem *row = s.f.view.find(QStringLiteral("reportBlockRow"));
        QVERIFY(row);
        QCOMPARE(row->property("targetType").toString(), QStringLiteral("user"));
        QCOMPARE(row->property("targetId").toString(), QStringLiteral("u2"));
        QCOMPARE(row->property("blockedId").toString(), QStringLiteral("u2"));
        // Opening the dialog asks whether this user is blocked already. Without a Block button
        // there is nothing to ask, so the own page sends nothing.
        QCOMPARE(s.sent(), blockShown ? QStringList{QStringLiteral("GET blocks?select=blocked_id&blocker_id=eq.user-1&blocked_id=eq.u2")}
                                      : QStringList());
    }

    // In the program: the page reads again when the page above it closes (the one on screen stays
    // while it does), not on a resize, a theme change or a page pushed above it.
    void reloadsWhenOnTopAgain()
    {
        // This test loads the whole app in place of calling `open()`, so `s.state` stays null. The
        // state object is looked up in the page the navigator made.
        Screen s;
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        s.f.router.go(QStringLiteral("/seller/u2"));
        QVERIFY(s.f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("publicProfileScreen")));
        auto *state = s.f.view.find(QStringLiteral("publicProfileScreen"))->findChild<PublicProfileScreenState *>();
        QVERIFY(state);
        QTRY_COMPARE(state->phase(), QStringLiteral("page"));
        // The phase is "page" before the follow state is requested, so the test waits for the
        // fourth request as well. Otherwise that read could turn up in the later checks that
        // expect no requests.
        QTRY_COMPARE(s.loads().size(), 4);
        QCOMPARE(s.sent(), (QStringList{kProfile, kFollowers, kListings, kFollowState}));

        s.f.view.resize(QSize(900, 700));
        runTask(s.f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        s.f.view.settle(300);
        QCOMPARE(s.sent(), QStringList());

        s.f.router.push(QStringLiteral("/terms"));
        // The push must have come to an end before the requests are checked, so that a read caused
        // by the page being covered would be noticed.
        QTRY_VERIFY(!navigatorBusy(s.f));
        QCOMPARE(s.sent(), QStringList());

        // Changed while the page is covered, so the step from "3" to "4" shows exactly when the
        // reload's answers reach the page.
        s.data.followers = 4;
        s.f.router.pop();
        QTRY_COMPARE(state->property("pageShown").toBool(), true);
        // While the reads run, the page stays.
        QCOMPARE(state->phase(), QStringLiteral("page"));
        QCOMPARE(s.statValue(QStringLiteral("followersStat")), QStringLiteral("3"));
        QTRY_COMPARE(s.statValue(QStringLiteral("followersStat")), QStringLiteral("4"));
        // A reload repeats the three page reads but not the follow state, so it is one request
        // shorter than the first load of the same viewer.
        QCOMPARE(s.sent(), (QStringList{kProfile, kFollowers, kListings}));
    }

    // Only the latest load's answer is shown, and a reload that fails keeps the page shown.
    void laterLoadsWin()
    {
        Screen s;
        QVERIFY(s.openLoaded());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("page"));
        s.sent();
        // The first of two reloads is answered last.
        int profileReads = 0;
        // The counter goes up only for `kProfile`, because `&&` skips it for other lines. The
        // first such read takes 400 and everything else 10, so the older reload is overtaken by
        // the newer one.
        s.f.backend.fake().setDelay([&profileReads](const HttpRequest &r) {
            return line(r) == kProfile && ++profileReads == 1 ? 400 : 10;
        });
        (*s.data.profile)["first_name"] = "Stale";
        // A reload is triggered by the page coming on top again, so the flag has to go to false
        // before it is set to true.
        s.state->setPageShown(false);
        s.state->setPageShown(true);
        // Lets the first reload send its profile read while the name is "Stale". Its answer is
        // still held back when the name changes and the second reload starts.
        s.f.view.settle(50);
        (*s.data.profile)["first_name"] = "Fresh";
        s.state->setPageShown(false);
        s.state->setPageShown(true);
        QTRY_COMPARE(s.text(QStringLiteral("sellerName")), QStringLiteral("Fresh Nakato"));
        // 700 is longer than the 400 the first read is held, so the older answer has arrived by
        // now and must have been dropped.
        s.f.view.settle(700);
        QCOMPARE(s.text(QStringLiteral("sellerName")), QStringLiteral("Fresh Nakato"));

        s.data.failing << kProfile << kProfileWithoutHandle;
        QSignalSpy finished(s.state, &PublicProfileScreenState::loadFinished);
        s.state->setPageShown(false);
        s.state->setPageShown(true);
        QVERIFY(finished.wait(5000));
        // The same double failure leaves a first load in "loading", as `handleFallback` shows.
        // With a page already there, both the phase and the name stay.
        QCOMPARE(s.state->phase(), QStringLiteral("page"));
        QCOMPARE(s.text(QStringLiteral("sellerName")), QStringLiteral("Fresh Nakato"));
    }

    // A megabyte of the seller's text (one word, or lines of words): the page shows its first part
    // and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Screen s;
        // Fills each text field of the profile row, including those the page joins: both names
        // into one line, and city and country into another.
        for (const char *key : {"first_name", "last_name", "bio", "city", "country", "handle"})
            (*s.data.profile)[key] = value;
        s.data.products[0]["title"] = value;
        // Started after the large rows are built, so preparing them does not count towards the
        // longest pause, while loading and showing the page does.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.openLoaded());
        QTRY_COMPARE(s.tiles().size(), 2);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        QCOMPARE(s.text(QStringLiteral("sellerBio")), ui::user_text::shown(text));
        // The name and the place are each joined from two such texts, and the handle has an "@" in
        // front. The joined line must still keep to the limit, with room for one more character.
        for (const char *name : {"sellerName", "sellerHandle", "sellerPlace"})
            QVERIFY(s.text(QString::fromLatin1(name)).size() <= ui::user_text::shownLimit + 1);
    }
};

// The test class is declared in a .cpp file with `Q_OBJECT`, so the .moc include below has to
// stay, after the class and under this file's name.
QTEST_MAIN(TestPublicProfileScreen)
#include "tst_public_profile_screen.moc"
