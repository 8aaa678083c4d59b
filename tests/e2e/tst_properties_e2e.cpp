// The property screens against the local backend: Esther filters the feed by type and searches it,
// one request each; Chloe lists a property through the form (the row with the counts given,
// approved), finds it in the feed, opens it as its broker and lowers its price from the page;
// David opens the demo villa (counter, figures, broker) and contacts Chloe in their existing
// conversation; Esther writes a review of the villa's broker. Each first load's requests are
// asserted. What the tests post is deleted at the end. David only reads: the reviews count as
// interests, and the home test reads his.

#include "features/properties/providers/property_providers.h"
#include "features/properties/screens/create_property_screen_state.h"
#include "features/properties/screens/properties_screen_state.h"
#include "features/properties/screens/property_detail_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

using namespace kavri;
using namespace kavri::properties;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Demo rows that must exist before the tests run. By the checks below, c1 is the villa, c2 and c6
// have "apart" in their titles, and c7 just has to appear in the unfiltered feed.
const QString c1 = QStringLiteral("c0000000-0000-4000-8000-000000000001");
const QString c2 = QStringLiteral("c0000000-0000-4000-8000-000000000002");
const QString c6 = QStringLiteral("c0000000-0000-4000-8000-000000000006");
const QString c7 = QStringLiteral("c0000000-0000-4000-8000-000000000007");
const QString chloe = QStringLiteral("00000000-0000-4000-8000-000000000004");
// The conversation David and Chloe already have. Contacting her must lead to this id and not to a
// new one.
const QString davidChloe = QStringLiteral("e0000000-0000-4000-8000-000000000004");

// The column list that the feed and the detail page both request. It is compared as text, so a
// change to the columns or their order in the app's query has to be repeated here.
const QString kSelect = QStringLiteral(
    "select=*,property_images(image_url,sort_order),broker:profiles(first_name,last_name,profile_photo,"
    "verification_level,rating)");

// Builds the request line exactly as the counter records it, so the order of the parameters
// counts. "ap" gives title=ilike.%ap%, an empty query gives ilike.%% and so matches any title, and
// a type adds its filter just before the limit.
QString feedRequest(const QString &query, const QString &type = QString())
{
    return QStringLiteral("GET properties?") + kSelect + QStringLiteral("&status=eq.approved&title=ilike.%") + query
        + QStringLiteral("%") + (type.isEmpty() ? QString() : QStringLiteral("&property_type=eq.") + type)
        + QStringLiteral("&limit=30");
}

// Leaves the fixture signed in, keyed to the user and with an empty request counter, so the next
// take() shows what the test itself caused.
void signIn(LocalAppFixture &f, const QString &name)
{
    runTask(f.client->auth().signInWithPassword(name + QStringLiteral("@kavri.local"), name + QStringLiteral("-demo-2026")));
    // The result of the task is not looked at; having a session is the proof. The exception ends
    // the test before it can run as nobody.
    if (!f.client->currentSession())
        throw std::runtime_error("sign-in failed");
    f.container.setUserKey(f.currentUserId());
    // Waiting comes before emptying the counter: a request still under way would otherwise be
    // counted against the first screen.
    f.counter->waitIdle();
    f.counter->take();
}

// One screen at a time: the one shown before goes.
QQuickItem *load(LocalAppFixture &f, const QString &file, const QVariantMap &properties = {})
{
    // Removes the old screen first, so that a search by name cannot find one of its items. This
    // also destroys the state object inside it, so pointers from an earlier openFeed() or
    // openPage() on this fixture must not be used afterwards. Deleting null on the first call does
    // nothing.
    delete f.view.root();
    return f.view.load(file, properties);
}

bool shown(LocalAppFixture &f, const QString &name)
{
    QQuickItem *item = f.view.find(name);
    return item && item->isVisible();
}

// Null stands for a screen that did not load, has no state object or did not reach "loaded" within
// ten seconds, so a single check by the caller covers these cases.
PropertiesScreenState *openFeed(LocalAppFixture &f)
{
    QQuickItem *root = load(f, QStringLiteral("features/properties/screens/PropertiesScreen.qml"));
    auto *state = root ? root->findChild<PropertiesScreenState *>() : nullptr;
    if (state && !QTest::qWaitFor([&] { return state->phase() == QLatin1String("loaded"); }, 10000))
        return nullptr;
    return state;
}

PropertyDetailScreenState *openPage(LocalAppFixture &f, const QString &id)
{
    QQuickItem *root = load(f, QStringLiteral("features/properties/screens/PropertyDetailScreen.qml"),
                                   {{QStringLiteral("itemId"), id}});
    auto *state = root ? root->findChild<PropertyDetailScreenState *>() : nullptr;
    if (state
        && !QTest::qWaitFor([&] {
               // The reviews load separately from the property. Any state other than "loading"
               // will do, so failed reviews also end the wait. Without this part, the reviews
               // request could be missing when the caller counts.
               return state->phase() == QLatin1String("loaded") && state->reviewsState() != QLatin1String("loading");
           }, 10000))
        return nullptr;
    return state;
}

// The ids of the feed's cards, in their order.
QStringList cardIds(PropertiesScreenState *state)
{
    QStringList ids;
    // Reads the model rather than the drawn cards, so rows scrolled out of view are included.
    for (int row = 0; row < state->cards()->rowCount(); ++row)
        ids << state->cards()->data(state->cards()->index(row), ui::KeyedListModel::RecordRole).value<PropertyCardEntry>().id();
    return ids;
}

QStringList typesOf(PropertiesScreenState *state)
{
    // One entry per card in feed order, with "-" for a property that has no type, so the demo room
    // can be found in the list.
    QStringList types;
    for (int row = 0; row < state->cards()->rowCount(); ++row)
        types << state->cards()
                     ->data(state->cards()->index(row), ui::KeyedListModel::RecordRole)
                     .value<PropertyCardEntry>()
                     .property()
                     .propertyType()
                     .value_or(QStringLiteral("-"));
    return types;
}

// Returns at once if the phase is already "loaded", so it tells something only after a change has
// reached the state.
bool waitLoaded(PropertiesScreenState *state)
{
    return QTest::qWaitFor([&] { return state->phase() == QLatin1String("loaded"); }, 10000);
}

} // namespace

class TestPropertiesE2e : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function. The flag lives outside the class, so a value
    // set elsewhere would carry over.
    void init() { guestMode = false; }

    // Esther: "All" lists every type; "Villa" only villas; typing with "All" chosen again narrows by
    // title, case aside; one request per tap and per keystroke.
    void filterAndSearch()
    {
        // Wide enough for every chip.
        LocalAppFixture f(QSize(800, 1400));
        signIn(f, QStringLiteral("esther"));
        PropertiesScreenState *state = openFeed(f);
        QVERIFY(state);
        QVERIFY(f.counter->waitIdle());
        // Opening the feed costs exactly one request, with an empty title pattern and no type
        // filter.
        QCOMPARE(f.counter->take(), QStringList{feedRequest(QString())});
        QVERIFY(f.view.find(QStringLiteral("typeChip_All"))->property("selected").toBool());
        // Checks that the demo rows are present, not that they are alone, since the database may
        // hold other listings.
        for (const QString &id : {c1, c2, c6, c7})
            QVERIFY2(cardIds(state).contains(id), qPrintable(id));
        // The demo room has no picture and no type: the placeholder and no badge.
        QVERIFY(typesOf(state).contains(QStringLiteral("-")));

        QVERIFY(f.view.click(QStringLiteral("typeChip_Villa")));
        QVERIFY(waitLoaded(state));
        QVERIFY(cardIds(state).contains(c1));
        const QStringList villas = typesOf(state);
        // As a set, the types must be just "villa": any number of villas passes, a single card of
        // another type fails.
        QCOMPARE(QSet<QString>(villas.begin(), villas.end()), QSet<QString>{QStringLiteral("villa")});
        QVERIFY(f.view.find(QStringLiteral("typeChip_Villa"))->property("selected").toBool());
        QVERIFY(f.counter->waitIdle());
        // The chip is labelled "Villa", but the filter is sent in lower case.
        QCOMPARE(f.counter->take(), QStringList{feedRequest(QString(), QStringLiteral("villa"))});

        QVERIFY(f.view.click(QStringLiteral("typeChip_All")));
        QVERIFY(waitLoaded(state));
        // One key at a time, as a user types.
        for (const QChar key : QStringLiteral("apart"))
            QVERIFY(f.view.type(QStringLiteral("propertySearch"), QString(key)));
        QVERIFY(waitLoaded(state));
        QVERIFY(f.counter->waitIdle());
        // Six requests in this order: one for tapping "All" again, then one each for "a", "ap",
        // "apa", "apar" and "apart". Delaying or merging keystrokes in the screen would break this
        // comparison.
        QCOMPARE(f.counter->take(), (QStringList{feedRequest(QString()), feedRequest(QStringLiteral("a")),
                                                 feedRequest(QStringLiteral("ap")), feedRequest(QStringLiteral("apa")),
                                                 feedRequest(QStringLiteral("apar")),
                                                 feedRequest(QStringLiteral("apart"))}));
        // The villa was in the unfiltered feed, so its absence shows that the title filter works.
        QVERIFY(cardIds(state).contains(c2));
        QVERIFY(cardIds(state).contains(c6));
        QVERIFY(!cardIds(state).contains(c1));

        // Opened again: the kept query and list, no request.
        state = openFeed(f);
        QVERIFY(state);
        // The earlier screen and its state object were deleted by load(), so the search text and
        // list must have been kept outside them.
        QCOMPARE(f.view.find(QStringLiteral("propertySearch"))->property("text").toString(), QStringLiteral("apart"));
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList());
    }

    // Chloe lists a property with the form, finds it in the feed, and lowers its price from its page.
    void brokerListsAndEdits()
    {
        LocalAppFixture f(QSize(420, 1800));
        signIn(f, QStringLiteral("chloe"));
        // A random word in the title lets the test find its own row, both in the table and through
        // the feed's search.
        const QString word = QStringLiteral("Loft") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // Puts home beneath the form, so that leaving the form after publishing ends at /home,
        // which is checked below.
        f.router.go(QStringLiteral("/home"));
        f.router.push(QStringLiteral("/create/property"));
        QQuickItem *form = load(f, QStringLiteral("features/properties/screens/CreatePropertyScreen.qml"));
        QVERIFY(form);
        QVERIFY(f.view.click(QStringLiteral("typeChip_apartment")));
        QVERIFY(f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("2-Bed ") + word));
        QVERIFY(f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("250000")));
        QVERIFY(f.view.type(QStringLiteral("cityFieldInput"), QStringLiteral("Dubai")));
        // One tap takes the bedrooms from unset to 1. The bathrooms are left alone, to show that
        // an untouched count is stored as null.
        QVERIFY(f.view.click(QStringLiteral("bedroomsPlus")));
        QVERIFY(f.counter->waitIdle());
        // Filling in the form must not send anything; the first request comes with the publish
        // button.
        QCOMPARE(f.counter->take(), QStringList());
        QVERIFY(f.view.click(QStringLiteral("publishPropertyButton")));
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/home"), 10000);
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Property listed!"));
        QVERIFY(f.counter->waitIdle());
        const QStringList publish = f.counter->take();
        // Publishing is a single insert that asks for the stored row back.
        QCOMPARE(publish.size(), 1);
        QVERIFY2(publish.first().startsWith(QLatin1String("POST properties?select=*")), qPrintable(publish.first()));

        // The pattern has no closing percent sign, so the title must end with the word, as "2-Bed
        // " plus the word does.
        const Json rows = runTask(f.client->from(QStringLiteral("properties")).select(QStringLiteral("*")).eq(
            QStringLiteral("broker_id"), chloe).ilike(QStringLiteral("title"), QStringLiteral("%") + word).execute());
        QCOMPARE(int(rows.size()), 1);
        const Json row = rows[0];
        const QString id = QString::fromStdString(row["id"].get<std::string>());
        // What the test posted goes, whatever happens below.
        auto removeRow = qScopeGuard([&f, id] {
            runTask(f.client->from(QStringLiteral("properties")).deleteRows().eq(QStringLiteral("id"), id).execute());
        });
        QCOMPARE(row["bedrooms"].get<int>(), 1);
        // Fields left blank differ: bathrooms and address are stored as null, the country as an
        // empty string and the currency as USD.
        QVERIFY(row["bathrooms"].is_null());
        QVERIFY(row["address"].is_null());
        QCOMPARE(row["country"].get<std::string>(), std::string(""));
        QCOMPARE(row["currency"].get<std::string>(), std::string("USD"));
        // The feed filters on this status, so the search below could not find the listing
        // otherwise.
        QCOMPARE(row["status"].get<std::string>(), std::string("approved"));
        QCOMPARE(row["property_type"].get<std::string>(), std::string("apartment"));
        QCOMPARE(row["price"].get<double>(), 250000.0);

        // In the feed: search the unique word.
        PropertiesScreenState *feed = openFeed(f);
        QVERIFY(feed);
        // The title has a capital L and the search is in lower case, so a match also shows that
        // case is ignored.
        feed->setSearchText(word.toLower());
        // Lets the event loop run, so that the search can start before waitLoaded() looks;
        // otherwise the phase might still be "loaded" from the list before.
        QTest::qWait(1);
        QVERIFY(waitLoaded(feed));
        QCOMPARE(cardIds(feed), QStringList{id});
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        // Its page, as its broker: the banner, no contact bar; the edit lowers the price.
        PropertyDetailScreenState *page = openPage(f, id);
        QVERIFY(page);
        QVERIFY(f.counter->waitIdle());
        // The two requests are the property and its reviews; openPage() has waited for both.
        QCOMPARE(f.counter->take().size(), 2);
        QVERIFY(page->isOwner());
        QVERIFY(shown(f, QStringLiteral("ownerEditBanner")));
        QVERIFY(!shown(f, QStringLiteral("contactBrokerButton")));
        // No picture was added, so there is nothing to count. The placeholder picture has the
        // listing's id in its path, so it stays the same for one listing.
        QCOMPARE(page->counterText(), QString());
        QVERIFY(page->images().first().endsWith(QStringLiteral("/seed/") + id + QStringLiteral("/800/500")));
        QVERIFY(f.view.click(QStringLiteral("ownerBannerEdit")));
        QTRY_VERIFY(f.view.find(QStringLiteral("saveListingButton")));
        f.view.settle(350);
        // Replaces the whole old price; typing into the field could add digits to the 250000
        // already there.
        f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("240000"));
        QVERIFY(f.view.click(QStringLiteral("saveListingButton")));
        // "Property listed!" may still be the current message at first, so the comparison is
        // repeated until the new text appears.
        QTRY_COMPARE_WITH_TIMEOUT(f.context.messages()->current().text,
                                  QStringLiteral("Updated — buyers who saved it will be notified of the price drop."), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.textOf(QStringLiteral("propertyPrice")), QStringLiteral("USD 240K"), 10000);
        // The update and the page again; the feed, no longer shown, loads when next opened.
        QVERIFY(f.counter->waitIdle());
        QStringList edit = f.counter->take();
        // After sorting, the GET comes before the PATCH, so the checks do not depend on the order
        // in which the counter noted them.
        edit.sort();
        QCOMPARE(edit.size(), 2);
        QVERIFY2(edit[0].startsWith(QLatin1String("GET properties?")) && edit[0].endsWith("&id=eq." + id),
                 qPrintable(edit.join(QLatin1Char('\n'))));
        QVERIFY(edit[1].startsWith(QLatin1String("PATCH properties?id=eq.") + id));
        // Reads the stored price as well, since the text on the page alone would not prove that
        // the update was saved.
        QCOMPARE(runTask(f.client->from(QStringLiteral("properties")).select(QStringLiteral("price")).eq(
                     QStringLiteral("id"), id).execute())[0]["price"].get<double>(),
                 240000.0);

    }

    // David opens the demo villa and contacts Chloe in their conversation; Esther writes a review.
    void buyerOpensContactsAndReviews()
    {
        LocalAppFixture f(QSize(400, 2400));
        signIn(f, QStringLiteral("david"));
        f.router.go(QStringLiteral("/properties"));
        f.router.push(QStringLiteral("/property/") + c1);
        PropertyDetailScreenState *page = openPage(f, c1);
        QVERIFY(page);
        QVERIFY(f.counter->waitIdle());
        QStringList first = f.counter->take();
        // Page and reviews may be requested in either order; sorted, "GET properties" comes before
        // "GET reviews".
        first.sort();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0], QStringLiteral("GET properties?") + kSelect + QStringLiteral("&id=eq.") + c1);
        // Pins the start and end of the request and leaves its column list open. The reviews of
        // the broker are stored under the property's id, and at most five are fetched.
        QVERIFY2(first[1].startsWith(QLatin1String("GET reviews?"))
                     && first[1].endsWith("&entity_type=eq.property_broker&entity_id=eq." + c1
                                          + "&order=created_at.desc.nullslast&limit=5"),
                 qPrintable(first[1]));
        QCOMPARE(page->counterText(), QStringLiteral("1/2"));
        // Moves the gallery through its own method instead of a swipe; the state's counter must
        // follow the new index.
        QMetaObject::invokeMethod(f.view.find(QStringLiteral("gallery")), "incrementCurrentIndex");
        QTRY_COMPARE(page->counterText(), QStringLiteral("2/2"));
        QStringList stats;
        for (const QVariant &stat : page->stats())
            stats << stat.toMap().value(QStringLiteral("text")).toString();
        QCOMPARE(stats, (QStringList{"5 bed", "6 bath", "7200 sqft", "3 parking"}));
        QCOMPARE(page->brokerName(), QStringLiteral("Chloe Haddad"));
        QVERIFY(page->brokerVerified());
        QCOMPARE(page->brokerStars(), 4.5);
        QVERIFY(shown(f, QStringLiteral("writeReviewButton")));

        QVERIFY(f.view.click(QStringLiteral("contactBrokerButton")));
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/chat/") + davidChloe, 10000);
        // The chat route also carries the other person's id and name, read here from the topmost
        // entry of the router's stack.
        const QVariantMap extra = f.router.stack().constLast().arguments();
        QCOMPARE(extra.value(QStringLiteral("otherUserId")).toString(), chloe);
        QCOMPARE(extra.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Chloe Haddad"));

        // Esther writes a review of the villa's broker; it is listed first.
        LocalAppFixture e(QSize(400, 2400));
        signIn(e, QStringLiteral("esther"));
        // Set up before the review is written, so a failure in between still cleans up. It deletes
        // by reviewer and property, which covers any review by Esther on this villa.
        auto removeReview = qScopeGuard([&e] {
            runTask(e.client->from(QStringLiteral("reviews"))
                        .deleteRows()
                        .eq(QStringLiteral("reviewer_id"), e.currentUserId())
                        .eq(QStringLiteral("entity_id"), c1)
                        .execute());
        });
        page = openPage(e, c1);
        QVERIFY(page);
        const int before = int(page->reviewRows().size());
        e.counter->waitIdle();
        e.counter->take();
        QVERIFY(e.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(e.view.find(QStringLiteral("reviewSubmitButton")));
        e.view.settle(350);
        // The stars are numbered from 0, so inputStar3 is the fourth one and the stored rating
        // must be 4.
        QVERIFY(e.view.click(QStringLiteral("inputStar3")));
        QVERIFY(e.view.type(QStringLiteral("reviewCommentField"), QStringLiteral("Quick replies from the broker.")));
        QVERIFY(e.view.click(QStringLiteral("reviewSubmitButton")));
        QTRY_COMPARE_WITH_TIMEOUT(e.context.messages()->current().text, QStringLiteral("Thanks for your review!"), 10000);
        // The page shows at most five reviews: 2 before gives 3, while 5 before stays at 5. The
        // new one must be first in either case.
        QTRY_COMPARE_WITH_TIMEOUT(int(page->reviewRows().size()), std::min(before + 1, 5), 10000);
        QCOMPARE(page->reviewRows().first().toMap().value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Quick replies from the broker."));
        QCOMPARE(page->reviewRows().first().toMap().value(QStringLiteral("rating")).toDouble(), 4.0);
        QVERIFY(e.counter->waitIdle());
        QStringList review = e.counter->take();
        review.sort();
        // One insert, then the property and its reviews are both read again. Sorting puts the two
        // GETs ahead of the POST.
        QCOMPARE(review.size(), 3);
        QVERIFY(review[0].startsWith(QLatin1String("GET properties?")));
        QVERIFY(review[1].startsWith(QLatin1String("GET reviews?")));
        QVERIFY(review[2].startsWith(QLatin1String("POST reviews")));

    }
};

QTEST_MAIN(TestPropertiesE2e)
#include "tst_properties_e2e.moc"
