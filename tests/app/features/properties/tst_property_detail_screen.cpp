// The property page over a scripted backend: its states with what each first load sends, a second
// opening that asks nothing, a failed reload that shows the error, what broker, visitor and guest
// see, the picture counter, the figures, broker, description and details a property gives, the
// reviews (entity and limit), contacting the broker, sharing, the broker's edit and a new review,
// each with what it loads again.

#include "features/properties/providers/property_providers.h"
#include "features/properties/screens/property_detail_screen_state.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/disc_legibility.h"
#include "support/pause_meter.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using namespace kavri::properties;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

// Drives the property page end to end: a page loaded from QML talks to an in-memory backend, and
// the tests click items, read their texts by object name and compare the requests that went out.
// Screen joins the two sides: its fixture hands each request to Backend::answer, open() builds the
// page and finds its state object, and sent() reports the requests since its last call. Tests
// change the backend's data before the load that should see it, because answers are built when a
// request arrives. Because providers live in the fixture and not in the page, a second open()
// within one Screen sees what the first one loaded.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// Walks the item tree depth first and stops at an invisible item, so a visible-looking child of a
// hidden parent is not counted. Opacity and position are not looked at: a transparent item or one
// scrolled out of view still counts as shown.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // A null item ends the walk too, so asking about a page that did not load gives an empty list.
    if (!item || !item->isVisible())
        return;
    // A match does not end the walk, so matching items inside a matching item are also collected.
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectShown(child, name, out);
}
// Gives the matches with a parent before its children and siblings in child order; shownText
// relies on this when it takes the first one.
QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collectShown(root, name, out);
    return out;
}

const QString kBroker = QStringLiteral("chloe");

// "GET property c1", "GET reviews", "PATCH properties", "GET feed", ...
QString brief(const HttpRequest &request)
{
    // Takes what follows the REST prefix, so "/rest/v1/reviews" becomes "reviews". The short form
    // is what Backend::failing and the expected request lists are written in, so a change here
    // changes both.
    const QString path = request.url.path().section(QLatin1String("/rest/v1/"), 1);
    const QUrlQuery query(request.url);
    if (path == QLatin1String("properties") && request.method == QLatin1String("GET")) {
        // One path serves the single property and the feed, and only the id filter tells them
        // apart. Its value has the form "eq.c1", and mid(3) drops the operator to leave "c1".
        if (query.hasQueryItem(QStringLiteral("id")))
            return QStringLiteral("GET property ") + query.queryItemValue(QStringLiteral("id")).mid(3);
        return QStringLiteral("GET feed");
    }
    return request.method + QLatin1Char(' ') + path;
}

// Wraps a body the way the real backend answers, with the JSON content type; a null body is sent
// as the text "null".
HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Gives a complete row for c1 with single columns replaced. A replaced column is swapped whole:
// passing "broker" drops the default broker's names and rating instead of merging into them.
Json propertyRow(Json changes = Json::object())
{
    // Several values are picked to tell outcomes apart: 7200.9 square feet separates cutting from
    // rounding, and a rating of 1.0 beside verification level 2 separates the stored rating from
    // the stars shown.
    Json row{{"id", "c1"},
             {"broker_id", kBroker.toStdString()},
             {"property_type", "villa"},
             {"title", "Palm Villa"},
             {"description", "Sea view."},
             {"price", 2500000},
             {"currency", "USD"},
             {"city", "Dubai"},
             {"country", "UAE"},
             {"address", "Palm Jumeirah"},
             {"bedrooms", 5},
             {"bathrooms", 6},
             {"parking_spaces", 3},
             {"square_feet", 7200.9},
             {"is_sponsored", true},
             {"property_images", Json::array({Json{{"image_url", "https://img.test/1.jpg"}, {"sort_order", 0}},
                                              Json{{"image_url", "https://img.test/2.jpg"}, {"sort_order", 1}},
                                              Json{{"image_url", "https://img.test/3.jpg"}, {"sort_order", 2}}})},
             {"broker", Json{{"first_name", "Chloe"}, {"last_name", "Haddad"}, {"profile_photo", nullptr},
                             {"verification_level", 2}, {"rating", 1.0}}}};
    // A null change stays in the row as a key with a null value; it does not remove the key.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// The number runs through id, comment and names, so reviewRow(1) is written by "buyer 1" and a
// test can tell from a tile which row it shows.
Json reviewRow(int n)
{
    return Json{{"id", "r" + std::to_string(n)},
                {"rating", 3.5},
                {"comment", "Review " + std::to_string(n)},
                {"created_at", "2026-12-16T08:00:00Z"},
                {"reviewer_id", "u" + std::to_string(n)},
                {"entity_type", "property_broker"},
                {"entity_id", "c1"},
                {"reviewer", Json{{"first_name", "buyer"}, {"last_name", std::to_string(n)}}}};
}

// Goes through the same JSON mapping as a loaded row, so the text tests also cover how null and
// absent-looking columns are read, without a page or a request.
data::Property propertyOf(Json changes)
{
    return data::Property::fromJson(propertyRow(std::move(changes)));
}

// The scripted server's state and its rules. Fields may be changed between requests: the next
// answer reads them as they are then, and a PATCH changes them itself.
struct Backend
{
    // Keyed by the id without "eq."; an id that is not in the map is answered with an empty list
    // and status 200, which the page reads as not found.
    QMap<QString, Json> properties{{QStringLiteral("c1"), propertyRow()}};
    Json reviews = Json::array({reviewRow(1)});
    // Holds brief() texts such as "GET reviews", matched exactly, so one request can fail while
    // the others of the same page still succeed.
    QSet<QString> failing;
    QList<HttpRequest> patches;

    HttpResponse answer(const HttpRequest &request)
    {
        const QString b = brief(request);
        // Checked before anything else, so a refused PATCH is neither recorded nor applied.
        if (failing.contains(b))
            return json(400, Json{{"code", "P0001"}, {"message", "the backend refused"}, {"details", nullptr},
                                  {"hint", nullptr}});
        if (b.startsWith(QLatin1String("GET property "))) {
            // The id is the third field between spaces: "GET property c1" gives "c1".
            const QString id = b.section(QLatin1Char(' '), 2);
            return json(200, properties.contains(id) ? Json::array({properties.value(id)}) : Json::array());
        }
        // Records the request for the test and then applies it, so the reload that follows an edit
        // brings the new values back to the page.
        if (b == QLatin1String("PATCH properties")) {
            patches.append(request);
            const Json body = Json::parse(request.body.toStdString());
            // The columns are written to c1 whatever filter the request carries, and columns the
            // body leaves out keep their value.
            for (auto it = body.begin(); it != body.end(); ++it)
                properties[QStringLiteral("c1")][it.key()] = it.value();
            return json(204, Json());
        }
        if (b == QLatin1String("GET reviews"))
            return json(200, reviews);
        // Answers with a row but does not add it to reviews; a test that expects the new review in
        // the list has to put it there itself.
        if (b == QLatin1String("POST reviews"))
            return json(201, Json::array({reviewRow(9)}));
        // One shared conversation already exists, so contacting the broker ends at the chat
        // conv-4.
        if (b == QLatin1String("GET conversation_participants"))
            return json(200, Json::array({Json{{"conversation_id", "conv-4"}}}));
        // Whatever is not listed above succeeds with no rows, the feed included, so an unexpected
        // request shows up in sent() and not as an error.
        return json(200, Json::array());
    }
};

// One page with its fixture and backend. The default user is a visitor, a broker's id gives the
// owner's view, and nullopt gives a guest.
struct Screen
{
    explicit Screen(std::optional<QString> user = QStringLiteral("buyer-1")) : f(std::move(user), QSize(400, 2400))
    {
        // The handler keeps a pointer to this Screen, so a Screen must stay where it was built and
        // not be copied or moved.
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
    }
    bool open(const QString &id = QStringLiteral("c1"))
    {
        // The old page goes first, while the fixture and its provider container stay; this is what
        // lets a second opening find the property already loaded.
        delete root;
        root = f.view.load(QStringLiteral("features/properties/screens/PropertyDetailScreen.qml"),
                           {{QStringLiteral("itemId"), id}});
        // The state object sits somewhere below the page's root, and findChild searches all
        // levels. If the QML fails to load or holds no such object, open() returns false and the
        // test stops there.
        state = root ? root->findChild<PropertyDetailScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Waits until nothing is on its way, then lists what was sent since the last call, sorted.
    QStringList sent()
    {
        // Requests can follow one another, as the reviews follow the property, so the view has to
        // settle before the list is read.
        f.view.settle(60);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        // Starts at the first request not yet reported. After a first load of two requests seen is
        // 2, and the next call lists from the third on.
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append(brief(all[i]));
        seen = all.size();
        // Sorting takes the order of arrival out of the comparison, so expected lists have to be
        // written in alphabetical order.
        out.sort();
        return out;
    }
    bool shown(const QString &objectName) const { return !shownItems(root, objectName).isEmpty(); }
    QString shownText(const QString &objectName) const
    {
        // A hidden item and an item without text both give an empty string; tests that must tell
        // them apart use shown() as well.
        const auto items = shownItems(root, objectName);
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }

    // Declared before the fixture so that it is destroyed after it: the request handler reads this
    // member for as long as the fixture lives.
    Backend data;
    AppFixture f;
    // Turns null by itself if the page is deleted elsewhere, so the delete in open() cannot hit a
    // page that is already gone.
    QPointer<QQuickItem> root;
    // Belongs to the page's object tree, so a pointer taken from here is valid only until the next
    // open().
    PropertyDetailScreenState *state = nullptr;
    // The count of requests already reported by sent(), as an index into the fake's full list,
    // which is not cleared between loads.
    qsizetype seen = 0;
};

} // namespace

// Qt Test runs each private slot, once per row where a slot with the same name and the ending
// _data gives rows. Each test builds its own Screen, so no kept property or request count passes
// from one to the next.
class TestPropertyDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // Loading (the skeleton with a way back), failed, not found and loaded, with each first load's
    // requests.
    void states_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("message");
        // The lists are sorted as sent() gives them. Only the loaded row has "GET reviews": the
        // reviews are asked for once the property is there, and a missing or failed property sends
        // nothing more.
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("loaded") << "c1" << false << "loaded" << "" << QStringList{"GET property c1", "GET reviews"};
        QTest::newRow("not found") << "nope" << false << "notFound" << "Property not found."
                                   << QStringList{"GET property nope"};
        // Only the start of the message is given, since the cause of the failure follows it.
        QTest::newRow("failed") << "c1" << true << "error" << "Failed to load property: "
                                << QStringList{"GET property c1"};
    }
    void states()
    {
        QFETCH(QString, id);
        QFETCH(bool, fails);
        QFETCH(QString, phase);
        QFETCH(QString, message);
        QFETCH(QStringList, requests);
        Screen s;
        if (fails)
            s.data.failing << QStringLiteral("GET property c1");
        // Holds each answer back for 30 ms, so the loading phase and its skeleton are still there
        // for the checks that follow.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open(id));
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("propertySkeleton")));
        // The page was loaded straight into the view, so the router gets its own history: with
        // /home beneath the property, going back has somewhere to land.
        s.f.router.go(QStringLiteral("/home"));
        s.f.router.push(QStringLiteral("/property/") + id);
        QVERIFY(s.f.view.click(QStringLiteral("skeletonBackButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));
        // The view still holds the page after the router went back, so its load runs on to the
        // end.
        QTRY_COMPARE(s.state->phase(), phase);
        QCOMPARE(s.sent(), requests);
        if (phase == QLatin1String("loaded")) {
            QVERIFY(!s.shown(QStringLiteral("propertySkeleton")));
            // The row's 2500000 is shortened to millions with one decimal, and the type "villa"
            // gets a capital for the chip.
            QCOMPARE(s.shownText(QStringLiteral("propertyPrice")), QStringLiteral("USD 2.5M"));
            QCOMPARE(s.shownText(QStringLiteral("propertyTypeChipText")), QStringLiteral("Villa"));
            QCOMPARE(s.shownText(QStringLiteral("propertyTitle")), QStringLiteral("Palm Villa"));
            QCOMPARE(s.shownText(QStringLiteral("propertyLocation")), QStringLiteral("Dubai, UAE"));
            QVERIFY(s.shown(QStringLiteral("gallerySponsored")));
            // The reviews request depends on the property's answer, so it is the last one
            // recorded.
            const HttpRequest &reviews = s.f.backend.fake().requests().last();
            const QUrlQuery query(reviews.url);
            QCOMPARE(query.queryItemValue(QStringLiteral("entity_type")), QStringLiteral("eq.property_broker"));
            QCOMPARE(query.queryItemValue(QStringLiteral("entity_id")), QStringLiteral("eq.c1"));
            // Newest reviews first and at most five, so the backend does the ordering and the
            // cutting.
            QCOMPARE(query.queryItemValue(QStringLiteral("order")), QStringLiteral("created_at.desc.nullslast"));
            QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
        } else {
            // Prints the text actually shown when the start does not match.
            QVERIFY2(s.f.view.textOf(QStringLiteral("propertyMessage")).startsWith(message),
                     qPrintable(s.f.view.textOf(QStringLiteral("propertyMessage"))));
        }
    }

    // Kept for the run: a second opening asks nothing; a reload that fails replaces the page with
    // the error.
    // The round buttons over the pictures keep the page scrolling beneath them out of sight.
    void roundButtonsHideThePageBeneath()
    {
        Screen s;
        // The usual view is 2400 high; at 700 there is page left to scroll beneath the buttons.
        s.f.view.resize(QSize(400, 700));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // The helper returns a description of what shows through, and an empty text means that
        // nothing did; the description becomes the failure message.
        const QString shown = kavri::test::discsHideThePageBeneath(
            s.f.view, QStringLiteral("propertyScroller"), {QStringLiteral("backButton"), QStringLiteral("shareButton")},
            QStringLiteral("gallery"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    void keptThenFailedReload()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Moves the mark past the first load, so that the next sent() covers the second opening
        // alone.
        s.sent();
        QVERIFY(s.open());
        // Compared at once, without waiting: a new page over a kept property has to be loaded from
        // its first moment, with no skeleton in between.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.sent(), QStringList());

        s.data.failing << QStringLiteral("GET property c1");
        // The 30 ms delay and the 5 ms settle below leave a moment in which the reload is under
        // way but not answered. In it the page must still show the old property; only the refusal
        // turns the phase to error.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        s.f.container.invalidate(propertyDetailProvider(QStringLiteral("c1")));
        s.f.view.settle(5);
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
        QVERIFY(s.f.view.textOf(QStringLiteral("propertyMessage")).startsWith(QStringLiteral("Failed to load property: ")));
    }

    // Who looks: the broker gets the banner and no bar nor review button; a signed-in visitor the
    // bar and the button; a guest the bar only, and contacting does nothing visible.
    void viewers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("review");
        // The user equals the row's broker_id, and this match makes the page the owner's.
        QTest::newRow("broker") << kBroker << true << false << false;
        QTest::newRow("visitor") << "buyer-1" << false << true << true;
        QTest::newRow("guest") << "" << false << true << false;
    }
    void viewers()
    {
        QFETCH(QString, user);
        QFETCH(bool, banner);
        QFETCH(bool, bar);
        QFETCH(bool, review);
        // The data rows cannot hold a missing user as plain text, so an empty name stands for it
        // and becomes nullopt here.
        Screen s(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.shown(QStringLiteral("ownerEditBanner")), banner);
        if (banner)
            QCOMPARE(s.shownText(QStringLiteral("ownerBannerMessage")), QStringLiteral("This is your property listing."));
        QCOMPARE(s.shown(QStringLiteral("contactBrokerButton")), bar);
        QCOMPARE(s.shown(QStringLiteral("writeReviewButton")), review);
        if (user.isEmpty()) {
            // Drops the page's own loading requests from the count, so the empty list at the end
            // speaks only of the click.
            s.sent();
            const QString before = s.f.router.location();
            QVERIFY(s.f.view.click(QStringLiteral("contactBrokerButton")));
            // A request or a move to another page could come a little later, so the checks wait
            // before they conclude that nothing happened.
            s.f.view.settle(60);
            QCOMPARE(s.f.router.location(), before);
            QVERIFY(!s.f.context.messages()->shown());
            QCOMPARE(s.sent(), QStringList());
        }
    }

    // The counter shows with two pictures or more and follows a swipe; without pictures one
    // placeholder of the page's size shows.
    void gallery_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("three") << 3 << "1/3" << "2/3";
        QTest::newRow("one") << 1 << "" << "";
        QTest::newRow("none") << 0 << "" << "";
    }
    void gallery()
    {
        QFETCH(int, pictures);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Screen s;
        Json images = Json::array();
        for (int i = 0; i < pictures; ++i)
            images.push_back(Json{{"image_url", "https://img.test/" + std::to_string(i) + ".jpg"}, {"sort_order", i}});
        // Set before open(), since the row is read when the page asks for it.
        s.data.properties[QStringLiteral("c1")]["property_images"] = images;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // The expected counter text doubles as the answer to whether the counter shows at all.
        QCOMPARE(s.shown(QStringLiteral("galleryCounter")), !first.isEmpty());
        QCOMPARE(s.shownText(QStringLiteral("galleryCounterText")), first);
        // The list is never empty here: no pictures give one entry, the placeholder.
        QCOMPARE(s.state->images().size(), qsizetype(std::max(pictures, 1)));
        // The placeholder's address carries the property's id, so one property keeps the same
        // picture, and the size 800 by 500.
        if (pictures == 0)
            QVERIFY(s.state->images().first().endsWith(QStringLiteral("/seed/c1/800/500")));
        if (pictures > 1) {
            QQuickItem *pager = s.f.view.find(QStringLiteral("gallery"));
            // Moves the pager the way a finished swipe would, from index 0 to 1, which the counter
            // gives as "2/3". The text is waited for since the pager may take time to get there.
            QMetaObject::invokeMethod(pager, "incrementCurrentIndex");
            QTRY_COMPARE(s.shownText(QStringLiteral("galleryCounterText")), second);
        }
    }

    // Figures, broker and details as a property gives them.
    void texts()
    {
        const data::Property full = propertyOf(Json::object());
        QStringList stats;
        for (const QVariant &stat : PropertyPageTexts::stats(full))
            stats << stat.toMap().value(QStringLiteral("text")).toString();
        // 7200.9 is cut to 7200; rounding would give 7201.
        QCOMPARE(stats, (QStringList{"5 bed", "6 bath", "7200 sqft", "3 parking"}));
        QVERIFY(PropertyPageTexts::stats(propertyOf(Json{{"bedrooms", nullptr}, {"bathrooms", nullptr},
                                                        {"parking_spaces", nullptr}, {"square_feet", nullptr}}))
                    .isEmpty());
        stats.clear();
        // Null and zero differ: the null bedrooms drop their entry, while zero parking spaces are
        // a known figure and stay as "0 parking".
        for (const QVariant &stat : PropertyPageTexts::stats(propertyOf(Json{{"bedrooms", nullptr}, {"parking_spaces", 0}})))
            stats << stat.toMap().value(QStringLiteral("text")).toString();
        QCOMPARE(stats, (QStringList{"6 bath", "7200 sqft", "0 parking"}));

        // Joins label and value to one text per row, so a single comparison covers the wording,
        // the order and which rows are left out.
        const auto details = [](const data::Property &p) {
            QStringList rows;
            for (const QVariant &row : PropertyPageTexts::details(p))
                rows << row.toMap().value(QStringLiteral("label")).toString() + QLatin1Char('=')
                            + row.toMap().value(QStringLiteral("value")).toString();
            return rows;
        };
        // The type goes here as stored, "villa", unlike the chip on the page, which reads "Villa".
        QCOMPARE(details(full), (QStringList{"Type=villa", "City=Dubai", "Country=UAE", "Address=Palm Jumeirah",
                                             "Currency=USD"}));
        // Type, country and address leave the list when they have nothing to show. City keeps its
        // row without a value, and a null currency falls back to USD.
        QCOMPARE(details(propertyOf(Json{{"property_type", nullptr}, {"city", ""}, {"country", nullptr},
                                       {"address", ""}, {"currency", nullptr}})),
                 (QStringList{"City=", "Currency=USD"}));
        QCOMPARE(PropertyPageTexts::shareText(full), QStringLiteral("Palm Villa — USD 2.5M on KAVRI"));
    }

    // The broker card: a missing broker and one with empty names both read "Broker"; stars follow
    // verification only, never the stored rating.
    void brokerCard_data()
    {
        QTest::addColumn<Json>("broker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<double>("stars");
        // The name keeps the stored small letter while the avatar letter is a capital. The stored
        // rating of 2.0 has no part in the 4.5 stars.
        QTest::newRow("verified") << Json{{"first_name", "chloe"}, {"last_name", "Haddad"}, {"verification_level", 1},
                                          {"rating", 2.0}}
                                  << "chloe Haddad" << "C" << true << 4.5;
        // The counterpart: a stored 5.0 with level 0 still gives 0 stars, and a null last name
        // leaves no trailing space after the first.
        QTest::newRow("unverified, rated") << Json{{"first_name", "Chloe"}, {"last_name", nullptr},
                                                   {"verification_level", 0}, {"rating", 5.0}}
                                           << "Chloe" << "C" << false << 0.0;
        QTest::newRow("no broker") << Json(nullptr) << "Broker" << "B" << false << 0.0;
        QTest::newRow("empty names") << Json{{"first_name", ""}, {"last_name", " "}, {"verification_level", 0}}
                                     << "Broker" << "B" << false << 0.0;
    }
    void brokerCard()
    {
        QFETCH(Json, broker);
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(bool, verified);
        QFETCH(double, stars);
        Screen s;
        s.data.properties[QStringLiteral("c1")]["broker"] = broker;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.shownText(QStringLiteral("brokerName")), name);
        QCOMPARE(s.shownText(QStringLiteral("brokerLetter")), letter);
        QCOMPARE(s.shown(QStringLiteral("brokerVerified")), verified);
        // Read through the view's own search and not through shownItems, so this check says
        // nothing about whether the stars are visible.
        QCOMPARE(s.f.view.find(QStringLiteral("brokerStars"))->property("rating").toDouble(), stars);

        // The chat gets the same name.
        QVERIFY(s.f.view.click(QStringLiteral("contactBrokerButton")));
        // The conversation id comes from the backend's answer, so arriving here shows that the
        // existing conversation was looked up.
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/chat/conv-4"));
        const QVariantMap extra = s.f.router.stack().constLast().arguments();
        // The id is the property's own broker_id, so it is right even in the row where the
        // broker's profile is null.
        QCOMPARE(extra.value(QStringLiteral("otherUserId")).toString(), kBroker);
        QCOMPARE(extra.value(QStringLiteral("otherUserName")).toString(), name);
        QCOMPARE(extra.value(QStringLiteral("otherUserPhoto")).toString(), QString());
    }

    // The description card: absent without a description; "Read more" even for one short line,
    // flipping to "Show less".
    void description()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.shown(QStringLiteral("descCard")));
        QCOMPARE(s.shownText(QStringLiteral("descToggle")), QStringLiteral("Read more"));
        QVERIFY(s.f.view.click(QStringLiteral("descToggle")));
        // Compared without waiting, so the toggle has to change within the click itself.
        QCOMPARE(s.shownText(QStringLiteral("descToggle")), QStringLiteral("Show less"));
        QVERIFY(s.state->descExpanded());

        // A new id is needed: c1 is already kept by the container, and changing its row would not
        // reach a page opened again.
        s.data.properties.insert(QStringLiteral("c2"), propertyRow(Json{{"id", "c2"}, {"description", nullptr}}));
        QVERIFY(s.open(QStringLiteral("c2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(!s.shown(QStringLiteral("descCard")));
    }

    // The reviews section: tiles, "No reviews yet." or nothing on failure, the heading always.
    void reviews_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("state");
        QTest::newRow("one") << false << 1 << "shown";
        QTest::newRow("none") << false << 0 << "empty";
        QTest::newRow("failed") << true << 0 << "failed";
    }
    void reviews()
    {
        QFETCH(bool, fails);
        QFETCH(int, count);
        QFETCH(QString, state);
        Screen s;
        if (count == 0)
            s.data.reviews = Json::array();
        // Only the reviews fail; the property loads, so the rest of the page stays usable.
        if (fails)
            s.data.failing << QStringLiteral("GET reviews");
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->reviewsState(), state);
        s.f.view.settle(30);
        QVERIFY(s.shown(QStringLiteral("reviewsTitle")));
        QVERIFY(s.shown(QStringLiteral("writeReviewButton")));
        QVERIFY(!s.shown(QStringLiteral("reviewsSpinner")));
        // Empty and failed both show zero tiles, and only this line of text separates them for the
        // user.
        QCOMPARE(s.shown(QStringLiteral("noReviews")), state == QLatin1String("empty"));
        QCOMPARE(shownItems(s.root, QStringLiteral("reviewTile")).size(), qsizetype(count));
        if (count)
            QCOMPARE(s.shownText(QStringLiteral("reviewerName")), QStringLiteral("buyer 1"));
    }

    void reviewRows()
    {
        // Builds a review without the backend; the name is optional so that an absent name and an
        // empty one can both be tried.
        const auto review = [](std::optional<QString> name) {
            data::Review::Fields fields;
            fields.id = QStringLiteral("r");
            fields.rating = 2.5;
            fields.reviewerName = std::move(name);
            return data::Review(fields);
        };
        const QVariantList rows = PropertyPageTexts::reviewRows({review(QStringLiteral("olga")), review(std::nullopt),
                                                                 review(QString())});
        const auto field = [&](int row, const char *key) { return rows.at(row).toMap().value(QLatin1String(key)); };
        QCOMPARE(field(0, "letter").toString(), QStringLiteral("O"));
        QCOMPARE(field(0, "rating").toDouble(), 2.5);
        QCOMPARE(field(1, "name").toString(), QStringLiteral("Anonymous"));
        // The letter does not follow the shown name: "Anonymous" goes with "U", the same letter an
        // empty name gets.
        QCOMPARE(field(1, "letter").toString(), QStringLiteral("U"));
        QCOMPARE(field(2, "letter").toString(), QStringLiteral("U"));
    }

    void share()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.click(QStringLiteral("shareButton")));
        // The fixture's platform records the shared text in place of opening a share sheet.
        QTRY_COMPARE(s.f.platform.sharedTexts().size(), 1);
        QCOMPARE(s.f.platform.sharedTexts().first().text, QStringLiteral("Palm Villa — USD 2.5M on KAVRI"));
    }

    // The broker lowers the price: exactly title, description and price go, then the page and a
    // watched feed load again; the sheet says it was a price drop.
    void brokerEdits()
    {
        Screen s(kBroker);
        // The listener has to live through the whole test: it makes the feed a watched one, and
        // that is why the save sends "GET feed" again.
        auto feed = s.f.container.listen(propertiesFeedProvider, [] {}, true);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Leaves the first loads of page and feed out of the list compared at the end.
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("ownerBannerEdit")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("saveListingButton")));
        // Gives the opening sheet time to come to rest before its fields are read and its button
        // is clicked.
        s.f.view.settle(350);
        QCOMPARE(s.f.view.find(QStringLiteral("editPriceField"))->property("label").toString(), QStringLiteral("Price (USD)"));
        // The spaces around the title are there to be trimmed: the patch below carries "Palm Villa
        // II".
        s.f.view.find(QStringLiteral("editTitleField"))->setProperty("text", QStringLiteral(" Palm Villa II "));
        // 2000000 is below the stored 2500000, and this makes the message speak of a price drop.
        s.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("2000000"));
        QVERIFY(s.f.view.click(QStringLiteral("saveListingButton")));
        QTRY_COMPARE(s.f.context.messages()->current().text,
                     QStringLiteral("Updated — buyers who saved it will be notified of the price drop."));
        // The new price reaches the page by the reload, from the row that the PATCH changed.
        QTRY_COMPARE(s.shownText(QStringLiteral("propertyPrice")), QStringLiteral("USD 2.0M"));
        QCOMPARE(s.shownText(QStringLiteral("propertyTitle")), QStringLiteral("Palm Villa II"));
        QCOMPARE(s.sent(), (QStringList{"GET feed", "GET property c1", "PATCH properties"}));
        QCOMPARE(s.data.patches.size(), 1);
        const Json body = Json::parse(s.data.patches.first().body.toStdString());
        // Compared as text, so the order of the keys counts as well as their number. The untouched
        // description is sent along, and the price goes as a decimal number.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"title":"Palm Villa II","description":"Sea view.","price":2000000.0})"));
    }

    // A stored review loads the reviews and the property again; the body stays meanwhile.
    void writesReview()
    {
        Screen s;
        QVERIFY(s.open());
        // Waits for the reviews and not for the phase, since they arrive after the property and
        // would otherwise fall into the later request list.
        QTRY_COMPARE(s.state->reviewsState(), QStringLiteral("shown"));
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("reviewSubmitButton")));
        s.f.view.settle(300);
        // Set before the click, because the reload that follows the insert has to find the new
        // review already in place.
        s.data.reviews = Json::array({reviewRow(2), reviewRow(1)});
        QVERIFY(s.f.view.click(QStringLiteral("reviewSubmitButton")));
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Thanks for your review!"));
        QTRY_COMPARE(shownItems(s.root, QStringLiteral("reviewTile")).size(), qsizetype(2));
        // The property is loading again or has just loaded; in either case the page must not fall
        // back to its skeleton.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        const QStringList sent = s.sent();
        QCOMPARE(sent, (QStringList{"GET property c1", "GET reviews", "POST reviews"}));
        const HttpRequest *insert = nullptr;
        for (const HttpRequest &r : s.f.backend.fake().requests())
            if (brief(r) == QLatin1String("POST reviews"))
                insert = &r;
        QVERIFY(insert);
        const Json body = Json::parse(insert->body.toStdString());
        // The same type and id that the page's reviews query filters on, so a stored review is
        // found by the next load.
        QCOMPARE(body["entity_type"].get<std::string>(), std::string("property_broker"));
        QCOMPARE(body["entity_id"].get<std::string>(), std::string("c1"));
    }

    // A megabyte of the broker's and reviewers' text (one word, or lines of words): the page shows
    // its first part and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Screen s;
        Json &row = s.data.properties[QStringLiteral("c1")];
        // Puts the long text in each place where the page prints the broker's words; the
        // reviewer's name and comment follow below.
        for (const char *key : {"title", "description", "address", "city"})
            row[key] = value;
        row["broker"]["first_name"] = value;
        Json review = reviewRow(1);
        review["comment"] = value;
        review["reviewer"]["first_name"] = value;
        s.data.reviews = Json::array({review});
        // Starts before open(), so building the page and mapping the row count toward the longest
        // pause.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        s.f.view.settle(50);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // Expects the shared cut for user text, so the title follows the limit if that is changed.
        QCOMPARE(s.shownText(QStringLiteral("propertyTitle")), ui::user_text::shown(text));
        // City and country are joined into one line and still have to respect the limit; one
        // character more is allowed for.
        QVERIFY(s.shownText(QStringLiteral("propertyLocation")).size() <= ui::user_text::shownLimit + 1);
    }
};

// Supplies main() for this one class. The moc include has to follow it, since the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestPropertyDetailScreen)
#include "tst_property_detail_screen.moc"
