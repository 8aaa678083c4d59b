// The product listing page over a scripted backend: its four states and what each load sends, a
// failure asked again on the next opening, who sees what, the texts chosen from a listing, the heart,
// sharing, the chat with the seller, the reviews with writing one, and the similar listings.

#include "features/listings/providers/listing_detail_provider.h"
#include "features/notifications/providers/notification_providers.h"
#include "features/listings/screens/listing_detail_screen_state.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "core/ui/clock.h"
#include "support/app_fixture.h"
#include "support/scroll_bar_room.h"
#include "support/counting_transport.h"
#include "support/disc_legibility.h"
#include "support/pause_meter.h"
#include "core/ui/user_text.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::data::Review;
using kavri::listings::ListingDetailScreenState;
using kavri::listings::ListingTexts;
using kavri::notifications::NotificationModel;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
namespace ui = kavri::ui;

namespace {

// Used both as the seller_id of the product rows and as the signed-in user in the owner row of
// visibility_data. The page shows the owner's view when the two match, so both places must share
// this one value.
const QString kSeller = QStringLiteral("seller-1");

// "GET products p1", "POST rpc/increment_product_views", "GET favorites", "GET reviews", "GET products in 2".
QString brief(const HttpRequest &request)
{
    // Takes what follows the first "/rest/v1/", so "/rest/v1/rpc/increment_product_views" gives
    // "rpc/increment_product_views". A path without that prefix gives an empty string.
    const QString path = request.url.path().section(QLatin1String("/rest/v1/"), 1);
    const QUrlQuery query(request.url);
    QString out = request.method + QLatin1Char(' ') + path;
    if (path == QLatin1String("products")) {
        // A product request is told apart by its filter: by id for a single listing, by category
        // for the similar row. Dropping three characters removes the operator, so "eq.p1" becomes
        // "p1". Other tables get no such detail, which is why all heart look-ups read as the same
        // "GET favorites".
        if (query.hasQueryItem(QStringLiteral("id")))
            out += QLatin1Char(' ') + query.queryItemValue(QStringLiteral("id")).mid(3);
        else
            out += QStringLiteral(" in ") + query.queryItemValue(QStringLiteral("category_id")).mid(3);
    }
    return out;
}

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

HttpResponse refusal(const char *message)
{
    // The message is the part the tests look for: the page's error text and the failed review
    // message must both contain it. The 400 status makes the answer a failure rather than an empty
    // result.
    return json(400, Json{{"code", "P0001"}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}

Json productRow(const QString &id, Json changes = Json::object())
{
    // Many tests assert texts made from these defaults: 3200000 is shown as "UGX 3.2M", 128 as
    // "128 views", and the creation time, two hours before the fixed clock, as "2 hours ago".
    // Changing a value here means changing those expectations too.
    Json row{{"id", id.toStdString()},
             {"seller_id", kSeller.toStdString()},
             {"shop_id", nullptr},
             {"category_id", 2},
             {"title", "iPhone 13"},
             {"description", "Graphite, with box."},
             {"price", 3200000},
             {"currency", "UGX"},
             {"condition", "Used"},
             {"negotiable", true},
             {"delivery_available", false},
             {"stock_quantity", 2},
             {"location", "Kampala, Uganda"},
             {"status", "approved"},
             {"product_images", Json::array({Json{{"image_url", "https://img.test/1.jpg"}, {"sort_order", 0}},
                                             Json{{"image_url", "https://img.test/2.jpg"}, {"sort_order", 1}}})},
             {"is_sponsored", true},
             {"is_featured", true},
             {"view_count", 128},
             {"created_at", "2026-12-17T08:00:00Z"},
             {"seller", Json{{"first_name", "Amina"}, {"last_name", "Nakato"}, {"profile_photo", nullptr},
                             {"verification_level", 2}, {"rating", 4.6}, {"trust_badge", "Top Provider"}}}};
    // Each change replaces a whole top-level value and nothing is merged below it. Passing a
    // "seller" with one field would drop the other seller fields, and a key the row lacks is
    // added.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

Json reviewRow(int n, Json changes = Json::object())
{
    // The number runs through the id, the comment and both reviewer fields, so a row can be
    // recognised on the page: reviewRow(3) is shown under the name "Buyer 3".
    Json row{{"id", "r" + std::to_string(n)},
             {"rating", 4},
             {"comment", "Review " + std::to_string(n)},
             {"created_at", "2026-12-16T08:00:00Z"},
             {"reviewer_id", "u" + std::to_string(n)},
             {"entity_type", "product"},
             {"entity_id", "p1"},
             {"reviewer", Json{{"first_name", "Buyer"}, {"last_name", std::to_string(n)}}}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// A backend holding a few products, their reviews and the signed-in user's favourites.
struct Backend
{
    // Holds only p1 at first. An id missing here is answered with an empty list, which the page
    // shows as not found, so a test that opens another listing must insert its row first.
    QMap<QString, Json> products{{QStringLiteral("p1"), productRow(QStringLiteral("p1"))}};
    // Answers every category request, whatever the category. It holds p1 on purpose for the page's
    // own filter: of these three rows, a page showing p1 keeps two.
    Json similar = Json::array({productRow(QStringLiteral("p1")), productRow(QStringLiteral("p2")),
                                productRow(QStringLiteral("p3"))});
    Json reviews = Json::array({reviewRow(1), reviewRow(2)});
    // One flag for all listings: the page's heart and the hearts of the similar cards read the
    // same answer.
    bool favourite = false;
    QSet<QString> failing; // briefs answered with a refusal
    // The chat page's route ends with this id, as in "/chat/c-9".
    QString conversation = QStringLiteral("c-9");

    // Plays the server for every request of the page. Writes change the fields above, so a later
    // read sees them, and a test can change the same fields between two loads.
    HttpResponse answer(const HttpRequest &request)
    {
        // The refusal is decided before anything else, so a refused write leaves the stored data
        // as it was. The heart test relies on this when its DELETE fails and the favourite must
        // still be set.
        const QString b = brief(request);
        if (failing.contains(b))
            return refusal("the backend refused");
        const QString path = request.url.path().section(QLatin1String("/rest/v1/"), 1);
        // Must come before the next check, whose shorter prefix "GET products " also matches "GET
        // products in 2" and would look up a listing named "in 2".
        if (b.startsWith(QLatin1String("GET products in")))
            return json(200, similar);
        if (b.startsWith(QLatin1String("GET products "))) {
            const QString id = b.section(QLatin1Char(' '), 2);
            // An unknown id is a successful answer with no rows, not an error. That is what
            // separates the "notFound" phase from the "error" phase.
            return products.contains(id) ? json(200, Json::array({products.value(id)})) : json(200, Json::array());
        }
        if (path == QLatin1String("rpc/increment_product_views"))
            return HttpResponse{204, {}, {}};
        if (path == QLatin1String("favorites")) {
            if (request.method == QLatin1String("GET"))
                return json(200, favourite ? Json::array({Json{{"id", 1}}}) : Json::array());
            // POST sets the flag; the other method that reaches this line, DELETE, clears it.
            favourite = request.method == QLatin1String("POST");
            return HttpResponse{request.method == QLatin1String("POST") ? 201 : 204, {}, {}};
        }
        if (path == QLatin1String("reviews")) {
            if (request.method == QLatin1String("GET"))
                return json(200, reviews);
            const Json body = Json::parse(request.body.toStdString());
            // Only the rating and the comment come from the request; the rest is the default row.
            // The number is taken before the insertion, so with two reviews stored the new one
            // becomes r3 by "Buyer 3".
            Json stored = reviewRow(int(reviews.size()) + 1,
                                    Json{{"rating", body["rating"]}, {"comment", body["comment"]}});
            // The new review goes to the front, and the next GET returns it with the others, which
            // is how the heading moves from "Reviews (2)" to "Reviews (3)".
            reviews.insert(reviews.begin(), stored);
            return json(201, stored);
        }
        if (path == QLatin1String("conversation_participants") && request.method == QLatin1String("GET")) {
            if (QUrlQuery(request.url).hasQueryItem(QStringLiteral("conversation_id")))
                return json(200, Json::array({Json{{"conversation_id", conversation.toStdString()}}}));
            return json(200, Json::array({Json{{"conversation_id", conversation.toStdString()}}}));
        }
        // Requests without a script of their own, such as those for product_specs and blocks,
        // succeed with no rows, so they never push the page into an error.
        return json(200, Json::array());
    }
};

using LatestNote = std::optional<NotificationModel>;

// One page with its own backend, clock and signed-in user. The callbacks set up in the constructor
// capture this object's address, so a Screen must stay where it was built and not be copied or
// moved.
struct Screen
{
    // Without an argument the user is a signed-in buyer who is not the seller; std::nullopt makes
    // a guest. The clock stands still at 10:00 UTC on the day the default product was created at
    // 08:00, so ages such as "2 hours ago" do not depend on when the test runs.
    explicit Screen(std::optional<QString> user = QStringLiteral("buyer-1"))
        : f(std::move(user), QSize(400, 2000),
            {ui::clockProvider.overrideWithValue(ui::Clock::fixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))),
             // The user's newest notification, fed by hand.
             kavri::notifications::latestNotificationProvider.overrideWith(
                 [this](kavri::state::Ref &, kavri::state::StreamSink<LatestNote> sink) { latest = sink; })})
    {
        // The handler reads the data member at each call instead of keeping a copy, so a test can
        // add a failure or a product after construction and the next request meets it.
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
    }

    // Opens the page, closing the one opened before. The fixture around it stays, so whatever the
    // providers kept from the earlier opening is still there; the tests of kept listings and
    // repeated loads depend on that.
    bool open(const QString &id = QStringLiteral("p1"))
    {
        // The earlier page goes first, so its requests and items do not mix with those of the new
        // one. On the first opening the pointer is null and the delete does nothing.
        delete page;
        root = f.view.load(QStringLiteral("features/listings/screens/ListingDetailScreen.qml"),
                           {{QStringLiteral("itemId"), id}});
        page = root;
        if (!root)
            return false;
        // A page without its state object counts as a failed opening, so QVERIFY(s.open()) stops
        // the test before it reads through a null pointer.
        state = root->findChild<ListingDetailScreenState *>();
        return state != nullptr;
    }
    // Waits until nothing is on its way, then lists what was sent since the last call.
    QStringList sent()
    {
        // The wait comes first so that requests started late, such as those of rows that appear
        // only after the listing is loaded, still fall into this call's list and not into the next
        // one's.
        f.view.settle(50);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        for (qsizetype i = m_seen; i < all.size(); ++i)
            out.append(brief(all[i]));
        // Moves the mark to the end of the log. After a first load of nine requests the next call
        // starts at index 9. Tests also call sent() and ignore the result, just to move this mark.
        m_seen = all.size();
        return out;
    }
    // Counts over the whole run, whatever sent() has already handed out.
    int count(const QString &b)
    {
        int n = 0;
        for (const HttpRequest &r : f.backend.fake().requests())
            n += brief(r) == b;
        return n;
    }
    // Searches from the newest request backwards, so with several equal briefs the latest one is
    // returned. The result is null when none was sent, so check it or establish beforehand that
    // the request exists.
    const HttpRequest *last(const QString &b)
    {
        const auto &all = f.backend.fake().requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (brief(*it) == b)
                return &*it;
        return nullptr;
    }
    // An item that does not exist and one that is hidden both give false, so a negated check
    // accepts either. Visibility follows the item's parents too, but does not tell whether the
    // item lies inside the window.
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }

    // Declared before the fixture, as is the next member: the fixture's callbacks use both, and
    // since members are destroyed in reverse order they outlive it.
    Backend data;
    // Stays empty until something listens to the notification provider, because only then does the
    // override run and hand over its sink. Tests therefore use it both to feed notifications and
    // to see whether anyone listens.
    std::optional<kavri::state::StreamSink<LatestNote>> latest;
    AppFixture f;
    QQuickItem *root = nullptr;
    // Becomes null by itself if the page is destroyed elsewhere, so open() cannot delete it twice.
    QPointer<QQuickItem> page;
    ListingDetailScreenState *state = nullptr;
    qsizetype m_seen = 0;
};

} // namespace

// Each private slot is run as a test, and a slot with a partner ending in _data runs once for each
// row of it. Tests build their own Screen, so kept listings, messages and favourites do not pass
// from one test to the next. Conditions that load over time are awaited with the QTRY macros,
// while a plain QCOMPARE states that something holds at once.
class TestListingDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // Loading, failed, not found and loaded, with what each first load sends.
    void states_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("productFails");
        QTest::addColumn<bool>("viewFails");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("requests");
        // Nine requests in all. The last two come from the similar row: the backend answers with
        // three products, the page drops p1, and each of the two remaining cards asks for its own
        // heart.
        QTest::newRow("loaded") << "p1" << false << false << "loaded" << ""
                                << QStringList{"GET products p1", "GET favorites", "POST rpc/increment_product_views",
                                               "GET reviews", "GET products in 2", "GET product_specs",
                                               "GET blocks",
                                               // the hearts of the two similar cards
                                               "GET favorites", "GET favorites"};
        // No view is counted and no section is loaded for a listing that does not exist. The
        // heart's look-up is sent all the same, as it does not wait for the product.
        QTest::newRow("not found") << "nope" << false << false << "notFound" << "Listing not found."
                                   << QStringList{"GET products nope", "GET favorites"};
        // The expected message is only the beginning of the text; the test separately checks that
        // the backend's own words follow it.
        QTest::newRow("query fails") << "p1" << true << false << "error" << "Failed to load listing: "
                                     << QStringList{"GET products p1", "GET favorites"};
        // Counting the view is part of the load: when it is refused the page shows an error
        // although the product row arrived, and the reviews, similar listings and specifications
        // are not asked for.
        QTest::newRow("view count fails") << "p1" << false << true << "error" << "Failed to load listing: "
                                          << QStringList{"GET products p1", "GET favorites",
                                                         "POST rpc/increment_product_views"};
    }
    void states()
    {
        QFETCH(QString, id);
        QFETCH(bool, productFails);
        QFETCH(bool, viewFails);
        QFETCH(QString, phase);
        QFETCH(QString, message);
        QFETCH(QStringList, requests);
        Screen s;
        if (productFails)
            s.data.failing << QStringLiteral("GET products p1");
        if (viewFails)
            s.data.failing << QStringLiteral("POST rpc/increment_product_views");
        // The 30 ms delay keeps the load unfinished right after opening, so the loading phase and
        // its skeleton can be checked without a race.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open(id));
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("listingSkeleton")));
        QVERIFY(s.shown(QStringLiteral("skeletonBackButton")));
        QTRY_COMPARE(s.state->phase(), phase);
        QStringList sent = s.sent();
        // Requests that run side by side have no fixed order, so both lists are sorted. Their
        // number still counts: three "GET favorites" are not the same as two.
        std::sort(sent.begin(), sent.end());
        std::sort(requests.begin(), requests.end());
        QCOMPARE(sent, requests);
        if (phase == QLatin1String("loaded")) {
            QVERIFY(s.shown(QStringLiteral("gallery")));
            QVERIFY(!s.shown(QStringLiteral("listingSkeleton")));
            // The scroll bar has a strip of its own beside the page.
            QVERIFY(kavri::test::clearOfScrollBar(s.f.view, QStringLiteral("listingContent")));
        } else {
            QVERIFY2(s.f.view.textOf(QStringLiteral("listingMessage")).startsWith(message),
                     qPrintable(s.f.view.textOf(QStringLiteral("listingMessage"))));
            // Limited to the error phase, because a missing listing has no backend message to pass
            // on.
            if (phase == QLatin1String("error"))
                QVERIFY(s.f.view.textOf(QStringLiteral("listingMessage")).contains(QStringLiteral("the backend refused")));
        }
    }

    // The listing is kept for the run: a second opening sends only the heart's look-up; a failure is
    // not kept, so the next opening asks again.
    void keptListingAndForgottenFailure()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Throws away the requests of the first load, so the next list holds those of the second
        // opening alone.
        s.sent();
        QVERIFY(s.open());
        // Compared without waiting: a kept listing is there as soon as the page opens, while a
        // fresh load would show "loading" first.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        // The specifications and the blocked state are read with every showing of their rows.
        QStringList again = s.sent();
        again.sort();
        QCOMPARE(again, QStringList({"GET blocks", "GET favorites", "GET product_specs"}));

        s.data.failing << QStringLiteral("GET products p2");
        QVERIFY(s.open(QStringLiteral("p2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
        s.data.failing.clear();
        // The backend starts without p2, so clearing the failure alone would bring the page to
        // "notFound" instead of "loaded".
        s.data.products.insert(QStringLiteral("p2"), productRow(QStringLiteral("p2")));
        QVERIFY(s.open(QStringLiteral("p2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // One request was refused and one answered. A kept failure would leave the count at 1.
        QCOMPARE(s.count(QStringLiteral("GET products p2")), 2);
    }

    // A price drop of the shown listing among the user's notifications (which the tab shell
    // follows) makes the open page read the listing's price again and show it; other news reads
    // nothing.
    void priceDropShowsTheCurrentPrice_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("entityType");
        QTest::addColumn<QString>("entityId");
        QTest::addColumn<bool>("read");
        // The page opens with n1 as the newest notification, so n2 is news. It counts when it is a
        // price drop about p1 and about a product.
        QTest::newRow("price drop of this listing") << "n2" << "price_drop" << QVariant("product") << "p1" << true;
        // An invalid QVariant leaves the entity type unset, and such a notification is taken to be
        // about a product.
        QTest::newRow("without an entity type") << "n2" << "price_drop" << QVariant() << "p1" << true;
        QTest::newRow("another listing") << "n2" << "price_drop" << QVariant("product") << "p2" << false;
        QTest::newRow("another kind") << "n2" << "order" << QVariant("product") << "p1" << false;
        QTest::newRow("about a service") << "n2" << "price_drop" << QVariant("service") << "p1" << false;
        // Same id as the notification present before the page opened: it must not cause a read,
        // even though its type and listing match.
        QTest::newRow("the same notification again") << "n1" << "price_drop" << QVariant("product") << "p1" << false;
    }
    void priceDropShowsTheCurrentPrice()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QVariant, entityType);
        QFETCH(QString, entityId);
        QFETCH(bool, read);
        const auto note = [](const QString &noteId, const QString &noteType, const QVariant &about,
                             const QString &aboutId) {
            NotificationModel::Fields fields;
            fields.id = noteId;
            fields.title = QStringLiteral("Price drop");
            fields.type = noteType;
            if (about.isValid())
                fields.entityType = about.toString();
            fields.entityId = aboutId;
            return NotificationModel(fields);
        };
        Screen s;
        // Listening stands in for the tab shell: it makes the overridden provider run, which fills
        // s.latest. Without it there would be no sink to feed.
        const auto shell = s.f.container.listen(kavri::notifications::latestNotificationProvider, [] {});
        QTRY_VERIFY(s.latest);
        // Delivered before the page opens, so the page starts with a matching price drop already
        // in place. The later rows are judged against this one.
        s.latest->add(note(QStringLiteral("n1"), QStringLiteral("price_drop"), QStringLiteral("product"),
                           QStringLiteral("p1")));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 3.2M"));
        s.sent();

        // Changes only the backend. The page keeps showing 3.2M until it reads again, so the
        // displayed price tells whether a read took place.
        s.data.products[QStringLiteral("p1")]["price"] = 2900000;
        s.latest->add(note(id, type, entityType, entityId));
        const QStringList sent = s.sent();
        if (!read) {
            // sent() has already waited for things to settle, so the empty list means that the
            // notification caused no request, not that one is still to come.
            QCOMPARE(sent, QStringList());
            QCOMPARE(s.f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 3.2M"));
            return;
        }
        // Only the price: the listing is not loaded again, so no view is counted.
        QCOMPARE(sent, QStringList{"GET products p1"});
        // The comparison just above has shown that this request exists, so the pointer can be
        // followed. Full decoding turns an encoded comma back into a plain one before the
        // comparison.
        QCOMPARE(QUrlQuery(s.last(QStringLiteral("GET products p1"))->url).queryItemValue(QStringLiteral("select"),
                                                                                    QUrl::FullyDecoded),
                 QStringLiteral("price,currency"));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 2.9M"));
        // The state's product must carry the new price as well, not just the label, since other
        // texts are made from the product.
        QCOMPARE(s.state->product()->price(), 2900000.0);
    }

    // A page opened alone (no tab shell beneath it) starts no notification stream of its own.
    void aPageAloneFollowsNoNotifications()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // The sink is handed over when the provider first runs, so an empty member proves that
        // opening the page did not start it.
        QVERIFY(!s.latest);
    }

    // The round buttons over the gallery keep the page scrolling beneath them out of sight.
    void roundButtonsHideThePageBeneath()
    {
        Screen s;
        // The usual 2000 high window leaves little to scroll. At 700 the page is longer than the
        // window and can move beneath the buttons.
        s.f.view.resize(QSize(400, 700));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // The similar row loads after the listing and adds to the page's height, so wait for it
        // before scrolling.
        QTRY_COMPARE(s.state->similarState(), QStringLiteral("shown"));
        const QString shown = kavri::test::discsHideThePageBeneath(
            s.f.view, QStringLiteral("listingScroller"),
            {QStringLiteral("backButton"), QStringLiteral("shareButton"), QStringLiteral("heartButton")},
            QStringLiteral("gallery"));
        // The helper returns a description of what went wrong, and an empty string when nothing
        // did, so its text doubles as the failure message.
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    // The round buttons stand over the pictures, never over the scroll bar's strip beside them.
    void roundButtonsStandOverThePictures()
    {
        Screen s;
        s.f.view.resize(QSize(400, 700));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QQuickItem *gallery = s.f.view.find(QStringLiteral("gallery"));
        QVERIFY(gallery);
        // The gallery and the buttons have different parents, so both rectangles are brought to
        // scene coordinates before they are compared.
        const QRectF pictures = gallery->mapRectToScene(QRectF(0, 0, gallery->width(), gallery->height()));
        for (const char *name : {"backButton", "shareButton", "heartButton"}) {
            QQuickItem *button = s.f.view.find(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QRectF disc = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            // The whole disc has to lie inside the gallery. Overlapping it is not enough, as a
            // button could then still reach into the strip beside it.
            QVERIFY2(pictures.contains(disc), name);
        }
    }

    // Owner, visitor and guest, on a listing for sale and on a paused one.
    void visibility_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("order");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("writeReview");
        // The owner gets no action bar at all: ordering, reporting and writing a review are all
        // off.
        QTest::newRow("owner") << kSeller << "approved" << "owner" << false << false << false;
        QTest::newRow("visitor") << "buyer-1" << "approved" << "visitor" << true << true << true;
        // Pausing takes away ordering alone; the visitor can still report the listing and write a
        // review.
        QTest::newRow("visitor, paused listing") << "buyer-1" << "paused" << "visitor" << false << true << true;
        QTest::newRow("guest") << "" << "approved" << "guest" << true << true << false;
        QTest::newRow("guest, sold listing") << "" << "sold" << "guest" << false << true << false;
    }
    void visibility()
    {
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(QString, viewer);
        QFETCH(bool, order);
        QFETCH(bool, report);
        QFETCH(bool, writeReview);
        // The table cannot hold a missing user, so an empty string stands for the guest and is
        // turned into std::nullopt here.
        Screen s(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
        s.data.products[QStringLiteral("p1")]["status"] = status.toStdString();
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.state->viewer(), viewer);
        QCOMPARE(s.state->ordersShown(), order);
        QCOMPARE(s.state->reportShown(), report);
        // The bar goes with reporting, not with ordering: on a paused or sold listing it stays for
        // everyone but the owner.
        QCOMPARE(s.shown(QStringLiteral("actionBar")), report);
        // The reviews arrive after the listing, so the heading is awaited. Checking the button
        // earlier could find it absent simply because the section is not there yet.
        QTRY_VERIFY(s.shown(QStringLiteral("reviewsHeading")));
        QCOMPARE(s.shown(QStringLiteral("writeReviewButton")), writeReview);
        // Everyone sees the listing itself.
        QVERIFY(s.shown(QStringLiteral("detailsCard")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("listingTitle")), QStringLiteral("iPhone 13"));
    }

    // The texts and colours chosen from a listing.
    void texts()
    {
        // Only the id, title, price and currency are set, so the checks that follow show the
        // fall-back for each missing field. The title holds an ampersand and quotes to test the
        // link further down.
        Product::Fields fields;
        fields.id = QStringLiteral("p7");
        fields.title = QStringLiteral("Desk & \"Chair\"");
        fields.price = 1500;
        fields.currency = QStringLiteral("KES");
        Product bare(fields);
        // A listing without pictures gets one placeholder address with its id in it, so the list
        // of images is never empty here and the same listing keeps the same picture.
        QVERIFY(ListingTexts::images(bare).constFirst().endsWith(QStringLiteral("/seed/p7/400/400")));
        QCOMPARE(ListingTexts::images(bare).size(), 1);
        QCOMPARE(ListingTexts::badge(bare), QString());
        QCOMPARE(ListingTexts::sellerName(bare), QStringLiteral("Seller"));
        QCOMPARE(ListingTexts::avatarLetter(ListingTexts::sellerName(bare)), QStringLiteral("S"));
        // The letter comes from the name, in upper case: "amina" gives "A". An empty name gives
        // "U", while a missing seller is named "Seller" beforehand and so gives "S".
        QCOMPARE(ListingTexts::avatarLetter(QString()), QStringLiteral("U"));
        QCOMPARE(ListingTexts::avatarLetter(QStringLiteral("amina")), QStringLiteral("A"));
        QCOMPARE(ListingTexts::description(bare), fields.title);
        // A description that is set but empty falls back to the title just as an unset one does.
        fields.description = QString();
        QCOMPARE(ListingTexts::description(Product(fields)), fields.title);

        fields.isSponsored = true;
        fields.isFeatured = true;
        // With both flags set "Sponsored" wins; "Featured" appears once the sponsored flag is off.
        QCOMPARE(ListingTexts::badge(Product(fields)), QStringLiteral("Sponsored"));
        fields.isSponsored = false;
        QCOMPARE(ListingTexts::badge(Product(fields)), QStringLiteral("Featured"));

        QCOMPARE(ListingTexts::conditionColor(QStringLiteral("New")), QColor(0xFF10B981));
        QCOMPARE(ListingTexts::conditionColor(QStringLiteral("Refurbished")), QColor(0xFFF59E0B));
        QCOMPARE(ListingTexts::conditionColor(QStringLiteral("Used")), QColor(0xFF9CA3AF));
        QCOMPARE(ListingTexts::trustColor(QStringLiteral("Top Provider")), QColor(0xFF8B5CF6));
        QCOMPARE(ListingTexts::trustColor(QStringLiteral("Verified Professional")), QColor(0xFF7C3AED));
        QCOMPARE(ListingTexts::trustColor(QStringLiteral("Trusted")), QColor(0xFF10B981));

        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
        QVariantList expected;
        // The order of the rows is compared too. Unset condition and location read as a dash, and
        // an unset creation time as "a moment ago". The dash is not ASCII, so the literals are
        // read as UTF-8.
        for (const auto &[label, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"Condition", "—"}, {"Location", "—"}, {"Currency", "KES"}, {"Negotiable", "No"},
                 {"Delivery", "Not available"}, {"Listed", "a moment ago"}})
            expected.append(QVariantMap{{"label", QString::fromUtf8(label)}, {"value", QString::fromUtf8(value)}});
        QCOMPARE(ListingTexts::details(bare, now), expected);

        // A small price is written in full, 1500, where 3200000 is shortened to 3.2M.
        QCOMPARE(ListingTexts::shareText(bare), QStringLiteral("Desk & \"Chair\" — KES 1500\nFind it on KAVRI"));
        const QUrl link = ListingTexts::whatsAppLink(bare);
        QCOMPARE(link.host(), QStringLiteral("wa.me"));
        // An ampersand left unencoded in the title would end the text there and start a second
        // query item. Exactly one item shows that it was encoded.
        QCOMPARE(QUrlQuery(link).queryItems().size(), 1);
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                 QStringLiteral("Check out \"Desk & \"Chair\"\" on KAVRI — KES 1500"));
    }

    // The similar row drops the shown listing and keeps five; the reviews show five of all counted.
    void similarAndReviewRows()
    {
        QList<Product> six;
        for (int i = 1; i <= 6; ++i) {
            Product::Fields fields;
            fields.id = QStringLiteral("p%1").arg(i);
            six.append(Product(fields));
        }
        auto ids = [](const QList<Product> &list) {
            QStringList out;
            for (const Product &p : list)
                out << p.id();
            return out;
        };
        // Six listings without p3 leave exactly five. With p9, which is not among them, the first
        // five are kept and p6 falls off the end. A list holding just the shown listing becomes
        // empty.
        QCOMPARE(ids(ListingTexts::similar(six, QStringLiteral("p3"))), QStringList({"p1", "p2", "p4", "p5", "p6"}));
        QCOMPARE(ids(ListingTexts::similar(six, QStringLiteral("p9"))), QStringList({"p1", "p2", "p3", "p4", "p5"}));
        QCOMPARE(ids(ListingTexts::similar(six.mid(0, 1), QStringLiteral("p1"))), QStringList());

        Screen s;
        s.data.reviews = Json::array();
        for (int i = 1; i <= 12; ++i)
            s.data.reviews.push_back(reviewRow(i));
        // The first review gets no comment and the second no reviewer: the first must read as an
        // empty text and the second as written by "User".
        s.data.reviews[0]["comment"] = nullptr;
        s.data.reviews[1]["reviewer"] = nullptr;
        QVERIFY(s.open());
        // The heading counts all twelve reviews although only five rows are made from them.
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("reviewsHeading")), QStringLiteral("Reviews (12)"));
        const QVariantList rows = s.state->reviewRows();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].toMap()["comment"].toString(), QString());
        QCOMPARE(rows[1].toMap()["name"].toString(), QStringLiteral("User"));
        QCOMPARE(rows[2].toMap()["name"].toString(), QStringLiteral("Buyer 3"));
        QVERIFY(!s.shown(QStringLiteral("noReviews")));
        // p1 is among the similar answer: two remain.
        QTRY_COMPARE(s.state->similarState(), QStringLiteral("shown"));
        QCOMPARE(s.state->similar()->rowCount(), 2);
    }

    // Failing reviews read as none; a failing similar load shows nothing and is asked again next time.
    void failingSections()
    {
        Screen s;
        // Both sections are refused while the listing itself loads, so their failures must stay
        // within their own parts of the page.
        s.data.failing << QStringLiteral("GET reviews") << QStringLiteral("GET products in 2");
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->similarState(), QStringLiteral("none"));
        // Remembers the number of loads so far, so the later check asks for exactly one more,
        // whatever the first opening needed.
        const int similarLoads = s.count(QStringLiteral("GET products in 2"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("reviewsHeading")), QStringLiteral("Reviews (0)"));
        QVERIFY(s.shown(QStringLiteral("noReviews")));
        // Hiding the row would not be enough: the area must take no height, or a gap would remain
        // in the page.
        QCOMPARE(s.f.view.find(QStringLiteral("similarArea"))->height(), 0.0);

        s.data.failing.clear();
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->similarState(), QStringLiteral("shown"));
        QCOMPARE(s.count(QStringLiteral("GET products in 2")), similarLoads + 1);
        // The reviews of a listing are kept as loaded (empty) until a review is written.
        QCOMPARE(s.count(QStringLiteral("GET reviews")), 1);
    }

    // The heart: asked on entry, flipped at once, stored, put back when the store fails, taps
    // ignored while a request runs; a guest is told to sign in and nothing is sent.
    void heart()
    {
        Screen s;
        // Gives each request 30 ms, so there is time for a second tap while the first store is
        // still running.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->similarState(), QStringLiteral("shown"));
        // The page's heart and the similar cards' hearts are still being looked up at this point.
        // They must finish before the log is marked, or their requests would show up among those
        // of the tap.
        s.f.view.settle(150);
        s.sent();
        QVERIFY(!s.state->saved());
        s.state->toggleSaved();
        // Checked without waiting: the heart turns before the backend has answered.
        QVERIFY(s.state->saved());
        s.state->toggleSaved(); // ignored: the store runs
        QTRY_COMPARE(s.data.favourite, true);
        const QStringList stored = s.sent();
        // Storing looks the favourite up first and then inserts it. A second tap that was not
        // ignored would add further requests to this list.
        QVERIFY2(stored == QStringList({"GET favorites", "POST favorites"}), qPrintable(stored.join(", ")));
        QVERIFY(s.state->saved());

        // The refusal leaves the backend's flag set, so the heart goes off at once and must come
        // back on when the answer arrives.
        s.data.failing << QStringLiteral("DELETE favorites");
        s.state->toggleSaved();
        QVERIFY(!s.state->saved());
        QTRY_VERIFY(s.state->saved());
        QVERIFY(s.data.favourite);

        Screen guest(std::nullopt);
        QVERIFY(guest.open());
        QTRY_COMPARE(guest.state->phase(), QStringLiteral("loaded"));
        guest.sent();
        guest.state->toggleSaved();
        QVERIFY(!guest.state->saved());
        QCOMPARE(guest.f.context.messages()->current().text, QStringLiteral("Sign in to save listings."));
        QCOMPARE(guest.sent(), QStringList());
    }

    // Shares through the platform and through WhatsApp; the fixture records both instead of
    // performing them, so the tests read the text and the link from its lists.
    void sharing()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.click(QStringLiteral("shareButton")));
        QTRY_COMPARE(s.f.platform.sharedTexts().size(), 1);
        QCOMPARE(s.f.platform.sharedTexts().first().text,
                 QStringLiteral("iPhone 13 — UGX 3.2M\nFind it on KAVRI"));
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Link copied — paste it anywhere."));

        // The bottom bar's buttons carry their icons.
        QQuickItem *shareIcon = s.f.view.find(QStringLiteral("whatsAppShareButton"))
                                    ->findChild<QQuickItem *>(QStringLiteral("outlinedButtonIcon"));
        QVERIFY(shareIcon && shareIcon->isVisible());
        QCOMPARE(shareIcon->property("name").toString(), QStringLiteral("share"));
        QQuickItem *chatIcon = s.f.view.find(QStringLiteral("messageSellerButton"))
                                   ->findChild<QQuickItem *>(QStringLiteral("primaryButtonIcon"));
        QVERIFY(chatIcon && chatIcon->isVisible());
        QCOMPARE(chatIcon->property("name").toString(), QStringLiteral("chat_bubble"));

        QVERIFY(s.f.view.click(QStringLiteral("whatsAppShareButton")));
        QTRY_COMPARE(s.f.platform.urls().launched.size(), 1);
        // Spaces and quotes must be percent-encoded in the launched address: Check out "iPhone 13"
        // begins as Check%20out%20%22iPhone%2013%22.
        QVERIFY(s.f.platform.urls().launched.first().startsWith(QStringLiteral("https://wa.me/?text=Check%20out%20%22iPhone%2013%22")));
        // Nothing is opened where the link cannot be.
        s.f.platform.urls().openableSchemes.clear();
        // With no openable scheme left the tap must launch nothing, so the list still holds the
        // one link of the tap before.
        QVERIFY(s.f.view.click(QStringLiteral("whatsAppShareButton")));
        s.f.view.settle(50);
        QCOMPARE(s.f.platform.urls().launched.size(), 1);
    }

    // "Message Seller" opens the conversation with the seller's name and picture; a guest gets
    // nothing, and a failure is asked again on the next tap.
    void messageSeller()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        s.data.failing << QStringLiteral("GET conversation_participants");
        // Remembered so that a failed look-up can be shown to leave the user on the same page; no
        // message is shown either.
        const QString before = s.f.router.location();
        QVERIFY(s.f.view.click(QStringLiteral("messageSellerButton")));
        s.f.view.settle(80);
        QCOMPARE(s.f.router.location(), before);
        QVERIFY(s.f.context.messages()->current().text.isEmpty());

        s.data.failing.clear();
        QVERIFY(s.f.view.click(QStringLiteral("messageSellerButton")));
        // Reached on the second tap, once the failure is cleared, so the earlier failure was not
        // kept.
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/chat/c-9"));
        const QVariantMap arguments = s.f.router.stack().constLast().arguments();
        QCOMPARE(arguments.value(QStringLiteral("otherUserId")).toString(), kSeller);
        QCOMPARE(arguments.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Amina Nakato"));
        // The default seller has a null photo. The argument is left out altogether instead of
        // being passed empty.
        QVERIFY(!arguments.contains(QStringLiteral("otherUserPhoto")));

        Screen guest(std::nullopt);
        QVERIFY(guest.open());
        QTRY_COMPARE(guest.state->phase(), QStringLiteral("loaded"));
        guest.sent();
        QVERIFY(guest.f.view.click(QStringLiteral("messageSellerButton")));
        guest.f.view.settle(50);
        // The guest's tap is stopped before any request, and unlike the heart it shows no message.
        QCOMPARE(guest.sent(), QStringList());
        QVERIFY(guest.f.context.messages()->current().text.isEmpty());
    }

    // Writing a review stores it, then loads the reviews and the listing again (another view counted);
    // a refusal says why and reloads nothing; "Cancel" stores nothing.
    void writeReview()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("reviewsHeading")), QStringLiteral("Reviews (2)"));
        s.sent();

        QVERIFY(s.f.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reviewCancelButton")));
        // Gives the form time to come to rest after it appears, so the click lands on the button;
        // the same wait follows each opening and the cancelling.
        s.f.view.settle(300);
        QVERIFY(s.f.view.click(QStringLiteral("reviewCancelButton")));
        s.f.view.settle(300);
        QCOMPARE(s.sent(), QStringList());

        QVERIFY(s.f.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reviewSubmitButton")));
        s.f.view.settle(300);
        // The stars are numbered from zero, so "inputStar3" is the fourth star and the stored
        // rating is 4.0.
        QVERIFY(s.f.view.click(QStringLiteral("inputStar3")));
        // The spaces at both ends must be gone from the stored comment, which is compared with
        // "Great".
        QVERIFY(s.f.view.type(QStringLiteral("reviewCommentField"), QStringLiteral("  Great  ")));
        QVERIFY(s.f.view.click(QStringLiteral("reviewSubmitButton")));
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Thanks for your review!"));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("reviewsHeading")), QStringLiteral("Reviews (3)"));
        const HttpRequest *insert = s.last(QStringLiteral("POST reviews"));
        QVERIFY(insert);
        const Json body = Json::parse(insert->body.toStdString());
        QCOMPARE(body["rating"].get<double>(), 4.0);
        QCOMPARE(body["comment"].get<std::string>(), std::string("Great"));
        QCOMPARE(body["entity_type"].get<std::string>(), std::string("product"));
        QStringList sent = s.sent();
        std::sort(sent.begin(), sent.end());
        // The reload reads the product, counts a view and reads the reviews and specifications.
        // The heart, the blocked state and the similar listings are not asked again.
        QCOMPARE(sent, QStringList({"GET product_specs", "GET products p1", "GET reviews", "POST reviews",
                                  "POST rpc/increment_product_views"}));
        // The body stayed on show through the reload.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));

        s.data.failing << QStringLiteral("POST reviews");
        QVERIFY(s.f.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reviewSubmitButton")));
        s.f.view.settle(300);
        // Submitted without touching the stars or the comment, and the request is still sent, so
        // the refusal comes from the backend and not from the form.
        QVERIFY(s.f.view.click(QStringLiteral("reviewSubmitButton")));
        QTRY_VERIFY(s.f.context.messages()->current().text.startsWith(QStringLiteral("Could not submit review: ")));
        QVERIFY(s.f.context.messages()->current().text.contains(QStringLiteral("the backend refused")));
        // A refused review is followed by no reload, so the single POST is the whole list.
        QCOMPARE(s.sent(), QStringList{QStringLiteral("POST reviews")});
    }

    // The seller card's fall-backs, the shop button and the seller's page.
    void sellerCard()
    {
        Screen s;
        s.data.products[QStringLiteral("p1")]["shop_id"] = "d1";
        // A listing with everything optional missing: no seller record, no condition, no pictures
        // and no stock. The default row has no shop either, which is what disables the shop button
        // below.
        s.data.products.insert(QStringLiteral("p2"),
                               productRow(QStringLiteral("p2"), Json{{"seller", nullptr}, {"condition", nullptr},
                                                                     {"stock_quantity", 0}, {"product_images", Json::array()}}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sellerName")), QStringLiteral("Amina Nakato"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sellerAvatarLetter")), QStringLiteral("A"));
        QVERIFY(s.shown(QStringLiteral("sellerVerified")));
        QVERIFY(s.shown(QStringLiteral("trustBadge")));
        QVERIFY(s.shown(QStringLiteral("galleryDots")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sellerRating")), QStringLiteral("4.6"));
        QVERIFY(s.f.view.click(QStringLiteral("viewShopButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/business/d1"));

        QVERIFY(s.open(QStringLiteral("p2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sellerName")), QStringLiteral("Seller"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sellerAvatarLetter")), QStringLiteral("S"));
        // A single placeholder picture takes the place of the missing ones, and with one picture
        // there is nothing for dots to choose.
        QVERIFY(!s.shown(QStringLiteral("galleryDots")));
        QVERIFY(!s.shown(QStringLiteral("conditionChip")));
        QVERIFY(!s.f.view.find(QStringLiteral("viewShopButton"))->isEnabled());
        QVERIFY(s.shown(QStringLiteral("stockPill")));
        QVERIFY(s.f.view.click(QStringLiteral("sellerCardButton")));
        // The route is built from the listing's seller_id, so the seller's page opens even though
        // the seller record is null.
        QCOMPARE(s.f.router.location(), QStringLiteral("/seller/seller-1"));
    }

    // The description's toggle, the facts row, and the gallery turned by its dots and the keyboard.
    void descriptionAndGallery()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.state->currentImage(), 0);
        // The picture in view is the current one, the first on opening, mirrored or not.
        QQuickItem *gallery = s.f.view.find(QStringLiteral("gallery"));
        const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        // Asks the gallery for the item at the current index and compares its rectangle with the
        // gallery's own. They agree only when that picture fills the view exactly, so a
        // half-finished turn or an item not yet created gives false. It is therefore awaited.
        const auto currentInView = [&] {
            QQuickItem *picture = nullptr;
            QMetaObject::invokeMethod(gallery, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, picture),
                                      Q_ARG(int, s.state->currentImage()));
            return picture && box(picture) == box(gallery);
        };
        QTRY_VERIFY(currentInView());
        QCOMPARE(s.state->currentImage(), 0);
        // Dots are numbered from zero like the pictures, so this is the second of the two.
        QVERIFY(s.f.view.click(QStringLiteral("galleryDot1")));
        QTRY_COMPARE(s.state->currentImage(), 1);
        QTRY_VERIFY(currentInView());
        // The arrow keys are sent to the window, which passes them to the item with the focus, so
        // the gallery must hold it first.
        gallery->forceActiveFocus();
        // The arrow toward the start edge goes back (Right in a mirrored layout).
        const bool mirrored = s.f.context.rightToLeft();
        const Qt::Key back = mirrored ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key on = mirrored ? Qt::Key_Left : Qt::Key_Right;
        QTest::keyClick(static_cast<QWindow *>(gallery->window()), back);
        QTRY_COMPARE(s.state->currentImage(), 0);
        QTest::keyClick(static_cast<QWindow *>(gallery->window()), on);
        QTRY_COMPARE(s.state->currentImage(), 1);

        QCOMPARE(s.f.view.textOf(QStringLiteral("descriptionToggle")), QStringLiteral("Read more"));
        QVERIFY(s.f.view.click(QStringLiteral("descriptionToggle")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("descriptionToggle")), QStringLiteral("Show less"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("factsViews")), QStringLiteral("128 views"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("factsAge")), QStringLiteral("2 hours ago"));
    }

    // The cards' headings, texts and links start at the start edge (the right in Arabic), 16 in
    // from their card; "Write a review" and the detail values keep to the end edge.
    void cardsStartAtTheStartEdge()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QTRY_VERIFY(s.shown(QStringLiteral("writeReviewButton")));
        s.f.view.settle(50);
        const bool mirrored = s.f.context.rightToLeft();
        const auto box = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // How far `item` starts from the start edge of `frame`, and ends from its end edge.
        const auto fromStart = [&](QQuickItem *item, QQuickItem *frame) {
            // In a mirrored layout both distances are measured from the right. With a frame from 0
            // to 400, an item starting at 16 gives 16, and a mirrored one whose right side is at
            // 384 gives 400 - 384 = 16, so one expected number serves both directions.
            return mirrored ? box(frame).right() - box(item).right() : box(item).left() - box(frame).left();
        };
        const auto fromEnd = [&](QQuickItem *item, QQuickItem *frame) {
            return mirrored ? box(item).left() - box(frame).left() : box(frame).right() - box(item).right();
        };
        QQuickItem *description = s.f.view.find(QStringLiteral("descriptionCard"));
        QVERIFY(description);
        QQuickItem *heading = description->findChild<QQuickItem *>(QStringLiteral("sectionHeading"));
        QVERIFY(heading);
        QCOMPARE(fromStart(heading, description), 16.0);
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("descriptionToggle")), description), 16.0);
        // The effective alignment is read because it takes mirroring into account, unlike the
        // alignment set on the text.
        QCOMPARE(s.f.view.find(QStringLiteral("descriptionText"))->property("effectiveHorizontalAlignment").toInt(),
                 int(mirrored ? Qt::AlignRight : Qt::AlignLeft));

        QQuickItem *reviews = s.f.view.find(QStringLiteral("reviewsSection"));
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("reviewsHeading")), reviews), 16.0);
        QCOMPARE(fromEnd(s.f.view.find(QStringLiteral("writeReviewButton")), reviews), 16.0);

        QQuickItem *details = s.f.view.find(QStringLiteral("detailsCard"));
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("detailLabel_Currency")), details), 16.0);
        QCOMPARE(fromEnd(s.f.view.find(QStringLiteral("detail_Currency")), details), 16.0);

        QQuickItem *content = s.f.view.find(QStringLiteral("listingContent"));
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("stockPill")), content), 16.0);
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("galleryBadge")), content), 16.0);
        QCOMPARE(fromStart(s.f.view.find(QStringLiteral("trustBadge")), s.f.view.find(QStringLiteral("sellerCardButton"))),
                 16.0 + 48 + 12);
    }

    // A long location stays inside the facts row and the details card, beside its label: spaced
    // words wrap, one unbroken word breaks anywhere.
    void longLocation_data()
    {
        QTest::addColumn<QString>("location");
        // The first text is 22 characters repeated 12 times, 264 in all, with spaces to wrap at.
        // The second is 7 times 40, 280 characters without one place to break.
        QTest::newRow("words") << QStringLiteral("Plot 14 Kampala Road, ").repeated(12);
        QTest::newRow("one word") << QStringLiteral("Kampala").repeated(40);
    }
    void longLocation()
    {
        QFETCH(QString, location);
        Screen s;
        s.data.products[QStringLiteral("p1")]["location"] = location.toStdString();
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        s.f.view.settle();
        // An item that is not found gives an empty rectangle, so the isEmpty checks below must
        // come before a comparison is taken to mean anything.
        const auto rect = [&s](const QString &name) {
            QQuickItem *item = s.f.view.find(name);
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        // Distances from the start edge (the right in a mirrored layout): a rectangle's start and end.
        const bool mirrored = s.f.context.rightToLeft();
        const qreal edge = s.f.view.window()->width();
        // Turns a rectangle into distances from the start edge. In a mirrored window 400 wide, one
        // from 300 to 384 starts at 16 and ends at 100, so "before" and "after" read the same in
        // both directions.
        const auto start = [&](const QRectF &r) { return mirrored ? edge - r.right() : r.left(); };
        const auto end = [&](const QRectF &r) { return mirrored ? edge - r.left() : r.right(); };
        const QRectF row = rect(QStringLiteral("factsRow"));
        const QRectF facts = rect(QStringLiteral("factsLocation"));
        const QRectF age = rect(QStringLiteral("factsAge"));
        QVERIFY(!facts.isEmpty());
        QVERIFY2(end(facts) <= start(age), qPrintable(QStringLiteral("location ends at %1, age starts at %2")
                                                          .arg(end(facts)).arg(start(age))));
        // The location must not push the later facts out of the row either. Half a pixel is
        // allowed for rounding in the layout.
        QVERIFY2(end(rect(QStringLiteral("factsViews"))) <= end(row) + 0.5,
                 qPrintable(QStringLiteral("views end at %1, row at %2").arg(end(rect(QStringLiteral("factsViews")))).arg(end(row))));

        const QRectF card = rect(QStringLiteral("detailsCard"));
        const QRectF label = rect(QStringLiteral("detailLabel_Location"));
        const QRectF value = rect(QStringLiteral("detail_Location"));
        QVERIFY(!value.isEmpty());
        QVERIFY2(start(label) >= start(card) && start(value) >= end(label) && end(value) <= end(card),
                 qPrintable(QStringLiteral("card %1..%2, label %3..%4, value %5..%6")
                                .arg(start(card)).arg(end(card)).arg(start(label)).arg(end(label))
                                .arg(start(value)).arg(end(value))));
        // The label takes one line, so a taller value shows that the location wrapped instead of
        // being cut to a single line.
        QVERIFY(value.height() > label.height());
        auto *text = s.f.view.find(QStringLiteral("detail_Location"));
        // The item's own width is not enough: text can be wider than its item. The width of the
        // laid-out content is compared as well, again with half a pixel to spare.
        QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
    }

    // A megabyte of another user's text in every field the page shows (one word, or lines of
    // words): the page shows their first part and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Screen s;
        for (const char *key : {"title", "description", "location", "condition"})
            s.data.products[QStringLiteral("p1")][key] = value;
        // Set inside the existing seller so the rest of it stays; passing a new "seller" to
        // productRow would replace the whole record.
        s.data.products[QStringLiteral("p1")]["seller"]["first_name"] = value;
        // The first review carries the long text as its comment and the second as both parts of
        // its reviewer's name, so each field is tried on its own row.
        s.data.reviews = Json::array({reviewRow(1, Json{{"comment", value}}),
                                      reviewRow(2, Json{{"reviewer", Json{{"first_name", value}, {"last_name", value}}}})});
        // Started before the page opens, so building the page, reading the answers and laying out
        // the texts all fall within its measurement.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QTRY_VERIFY(s.shown(QStringLiteral("reviewRow")));
        s.f.view.settle(50);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // The expected text comes from the helper for showing user text, so the check follows its
        // limit if that changes.
        const QString shown = ui::user_text::shown(text);
        for (const char *name : {"listingTitle", "descriptionText", "factsLocation", "detail_Location", "detail_Condition"})
            QCOMPARE(s.f.view.textOf(QString::fromLatin1(name)), shown);
        // Two long name parts are joined here, so only the length is checked, with one character
        // allowed beyond the limit.
        QVERIFY(s.f.view.textOf(QStringLiteral("reviewerName")).size() <= ui::user_text::shownLimit + 1);
        // The condition chip elides beside the price instead of running off the page.
        QQuickItem *chip = s.f.view.find(QStringLiteral("conditionChip"));
        QVERIFY(chip);
        // At the window's width of 400 the chip may be at most 400 / 2 + 16 = 216 wide.
        QVERIFY(chip->width() <= s.f.view.window()->width() / 2 + 16);
    }
};

// Supplies main() and runs the slots. The class is declared in a .cpp file, so its generated moc
// code has to be included after it for Q_OBJECT to link.
QTEST_MAIN(TestListingDetailScreen)
#include "tst_listing_detail_screen.moc"
