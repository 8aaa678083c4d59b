// The property data: the feed's filters (one search per change, the query untrimmed, the older
// answer dropped, a failure read as empty), and the listing form (its rules, its counters, the exact
// row a publish inserts, a failure kept with every value, and another user's empty form).

#include "features/properties/providers/property_providers.h"
#include "support/app_fixture.h"
#include "support/async.h"

#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using namespace kavri::properties;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::sentBody;
using kavri::test::sentQuery;

// Tests the property providers without a page: a container from AppFixture is read and listened to
// directly, and a fake backend records what they send. Filter changes go through the filters'
// notifier and come out as feed requests, which are compared as decoded query texts. The listing
// form is filled through its setters and published with submit(), whose result, request body and
// remaining state are then checked. A listener keeps a provider watched, and the reload tests need
// it to stay alive to the end of the test.
Q_DECLARE_METATYPE(kavri::backend::Json)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(kavri::properties::CreatePropertyState)

namespace {

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Holds the columns a feed row needs to be mapped; id and title vary so that a test can recognise
// the row.
Json propertyRow(const QString &id, const QString &title)
{
    return Json{{"id", id.toStdString()}, {"broker_id", "broker-1"}, {"title", title.toStdString()},
                {"price", 100000}, {"currency", "USD"}, {"status", "approved"}};
}

// The titles of the feed's current list; empty while it has none.
QStringList feedTitles(AppFixture &f)
{
    QStringList titles;
    // While there is no value, valueOr gives an empty list, so a loading feed and an empty one
    // look alike here. Tests that care check isLoading as well.
    for (const data::Property &property : f.container.read(propertiesFeedProvider).valueOr({}))
        titles << property.title();
    return titles;
}

// The feed's requests so far as their decoded query texts.
QStringList searches(AppFixture &f)
{
    QStringList out;
    // Keeps the order of sending and every repeat, so a search sent twice appears twice.
    for (const HttpRequest &request : f.backend.fake().requests())
        if (request.method == "GET" && request.url.path().endsWith(QLatin1String("/rest/v1/properties")))
            out << sentQuery(request);
    return out;
}

// The part each feed query begins with: pictures and broker come along in the same request, and
// only approved listings are asked for.
const QString kSelect = QStringLiteral(
    "select=*,property_images(image_url,sort_order),broker:profiles(first_name,last_name,profile_photo,"
    "verification_level,rating)&status=eq.approved");

// The smallest form that may be published: type, title, price and city. The validity rows spoil
// one of these at a time.
CreatePropertyState validForm()
{
    CreatePropertyState s;
    s.propertyType = QStringLiteral("apartment");
    s.title = QStringLiteral("2-Bed Loft");
    s.price = QStringLiteral("250000");
    s.city = QStringLiteral("Dubai");
    return s;
}

// Enters a form through the notifier's setters. A missing type is skipped and not cleared, so
// filling a form a second time keeps the type it had.
void fill(CreatePropertyNotifier &n, const CreatePropertyState &s)
{
    if (s.propertyType)
        n.setType(*s.propertyType);
    n.setTitle(s.title);
    n.setDescription(s.description);
    n.setPrice(s.price);
    n.setCurrency(s.currency);
    n.setCity(s.city);
    n.setCountry(s.country);
    n.setAddress(s.address);
    n.setBedrooms(s.bedrooms);
    n.setBathrooms(s.bathrooms);
}

} // namespace

class TestPropertyProviders : public QObject
{
    Q_OBJECT
private slots:
    // Each keystroke and each chip tap searches once, the chosen chip again too; the query goes as
    // typed, the type only when one is chosen, and each keeps the other.
    void oneSearchPerChange()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const HttpRequest &) { return json(200, Json::array()); });
        // Without a listener a filter change would have nobody to search for; the first search,
        // with no query, is sent because of this line.
        auto sub = f.container.listen(propertiesFeedProvider, [] {}, true);
        QTRY_VERIFY(!f.container.read(propertiesFeedProvider).isLoading());
        auto &filters = f.container.read(propertyFiltersProvider.notifier);
        // Makes one change and waits for its answer, so that no step overtakes the one before and
        // each change has its own request.
        const auto step = [&](PropertyFilters::Changes changes) {
            filters.setState(filters.state().copyWith(changes));
            // Lets the event loop start the new search first; the check below could otherwise
            // still see the previous answer and pass at once.
            QTest::qWait(1);
            QTRY_VERIFY(!f.container.read(propertiesFeedProvider).isLoading());
        };
        step({.query = QStringLiteral(" a")});
        step({.propertyType = QStringLiteral("villa")});
        step({.propertyType = QStringLiteral("villa")});
        step({.query = QStringLiteral(" a%")});
        step({.clearType = true});
        step({.query = QString()});
        // Seven requests: the first load and six steps. The query is set between two percent signs
        // as typed, so " a" gives "% a%" and " a%" gives "% a%%", with the space kept and the
        // typed sign not escaped. The villa line appears twice because the chip was tapped twice.
        QCOMPARE(searches(f), (QStringList{
                                  kSelect + "&title=ilike.%%&limit=30",
                                  kSelect + "&title=ilike.% a%&limit=30",
                                  kSelect + "&title=ilike.% a%&property_type=eq.villa&limit=30",
                                  kSelect + "&title=ilike.% a%&property_type=eq.villa&limit=30",
                                  kSelect + "&title=ilike.% a%%&property_type=eq.villa&limit=30",
                                  kSelect + "&title=ilike.% a%%&limit=30",
                                  kSelect + "&title=ilike.%%&limit=30",
                              }));
    }

    // An older search that answers last never replaces the newer one's list.
    void olderAnswerDropped()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const HttpRequest &request) {
            // Puts the searched pattern into the title, so the list itself tells which search it
            // came from.
            const QString title = QUrlQuery(request.url).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded);
            return json(200, Json::array({propertyRow(QStringLiteral("p"), QStringLiteral("for ") + title)}));
        });
        // "v" answers slowly, "vi" at once.
        f.backend.fake().setDelay([](const HttpRequest &request) {
            return QUrlQuery(request.url).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded)
                           == QLatin1String("ilike.%v%")
                       ? 200
                       : 5;
        });
        auto sub = f.container.listen(propertiesFeedProvider, [] {}, true);
        QTRY_VERIFY(!f.container.read(propertiesFeedProvider).isLoading());
        auto &filters = f.container.read(propertyFiltersProvider.notifier);
        filters.setState(filters.state().copyWith({.query = QStringLiteral("v")}));
        // Gives the search for "v" time to be sent; changed at once, the two queries might go out
        // as a single search and nothing would be left to drop.
        QTest::qWait(20);
        filters.setState(filters.state().copyWith({.query = QStringLiteral("vi")}));
        QTRY_COMPARE(feedTitles(f), QStringList{"for ilike.%vi%"});
        // Longer than the 200 ms of the slow answer, so that it has arrived by the time the list
        // is compared again.
        QTest::qWait(300);
        QCOMPARE(feedTitles(f), QStringList{"for ilike.%vi%"});
    }

    // A failed search, or a row that does not map, is an empty list, not an error.
    void failureReadsEmpty_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::newRow("backend error") << 500 << Json{{"message", "boom"}};
        // The request succeeds and the mapping fails, so this row covers an error that arises
        // after the answer.
        QTest::newRow("row without id") << 200 << Json::array({Json{{"broker_id", "b"}, {"title", "x"}}});
    }
    void failureReadsEmpty()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([&](const HttpRequest &) { return json(status, body); });
        const auto list = test::runTask(f.container.readFuture(propertiesFeedProvider));
        QVERIFY(list.isEmpty());
        // An empty list alone would not show that the failure was swallowed, so the error state is
        // checked too.
        QVERIFY(!f.container.read(propertiesFeedProvider).hasError());
    }

    void validity_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        // Names no field, so none of the branches in the test applies and the form stays complete.
        QTest::newRow("complete") << "" << "" << true;
        QTest::newRow("three letters") << "title" << "Loft" << true;
        QTest::newRow("title of three") << "title" << "abc" << true;
        QTest::newRow("title of two") << "title" << "ab" << false;
        // The length is counted after trimming: six characters with the spaces, two without, and
        // three are needed.
        QTest::newRow("two inside spaces") << "title" << "  ab  " << false;
        // Zero is a price like others; only a price left out makes the form invalid.
        QTest::newRow("price 0") << "price" << "0" << true;
        QTest::newRow("no price") << "price" << "" << false;
        QTest::newRow("blank city") << "city" << "   " << false;
        QTest::newRow("no type") << "type" << "" << false;
    }
    void validity()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        CreatePropertyState s = validForm();
        if (field == QLatin1String("title"))
            s.title = value;
        else if (field == QLatin1String("price"))
            s.price = value;
        else if (field == QLatin1String("city"))
            s.city = value;
        else if (field == QLatin1String("type"))
            s.propertyType.reset();
        QCOMPARE(s.isValid(), valid);
    }

    // none -> 1 -> ... -> 10 (stays); minus from 1 gives 0, from 0 and from none gives none.
    void counters_data()
    {
        QTest::addColumn<std::optional<int>>("from");
        QTest::addColumn<std::optional<int>>("up");
        QTest::addColumn<std::optional<int>>("down");
        QTest::newRow("none") << std::optional<int>() << std::optional<int>(1) << std::optional<int>();
        // None and 0 both count up to 1, so 0 can be reached only from above. The difference
        // matters when publishing: 0 is sent as a figure and none is left out of the row.
        QTest::newRow("0") << std::optional<int>(0) << std::optional<int>(1) << std::optional<int>();
        QTest::newRow("1") << std::optional<int>(1) << std::optional<int>(2) << std::optional<int>(0);
        QTest::newRow("9") << std::optional<int>(9) << std::optional<int>(10) << std::optional<int>(8);
        QTest::newRow("10") << std::optional<int>(10) << std::optional<int>(10) << std::optional<int>(9);
    }
    void counters()
    {
        QFETCH(std::optional<int>, from);
        QFETCH(std::optional<int>, up);
        QFETCH(std::optional<int>, down);
        QCOMPARE(CreatePropertyState::countUp(from), up);
        QCOMPARE(CreatePropertyState::countDown(from), down);
    }

    // copyWith keeps what it is not given; the counts and the error clear only on request.
    void copyWithKeeps()
    {
        CreatePropertyState s = validForm();
        s.bedrooms = 3;
        s.error = QStringLiteral("old");
        // Only the title is named; the counter, the error and the type must come through
        // unchanged, so an old error stays until it is cleared.
        const CreatePropertyState same = s.copyWith({.title = QStringLiteral("New title")});
        QCOMPARE(same.bedrooms, std::optional<int>(3));
        QCOMPARE(same.error, std::optional<QString>(QStringLiteral("old")));
        QCOMPARE(same.propertyType, s.propertyType);
        // An optional that is not given means "keep", so emptying one needs its own flag.
        const CreatePropertyState cleared = s.copyWith({.clearBedrooms = true, .clearError = true});
        QVERIFY(!cleared.bedrooms);
        QVERIFY(!cleared.error);
    }

    // The exact row a publish inserts.
    void insertBody_data()
    {
        QTest::addColumn<CreatePropertyState>("form");
        QTest::addColumn<Json>("row");
        // Untouched counters and a blank address have no key at all, while an empty description
        // and country are sent as empty texts. The price typed as "250000" goes as the number
        // 250000.0.
        const Json base{{"broker_id", "user-1"}, {"title", "2-Bed Loft"}, {"description", ""},
                        {"price", 250000.0},     {"currency", "USD"},     {"property_type", "apartment"},
                        {"city", "Dubai"},       {"country", ""},         {"status", "approved"}};
        QTest::newRow("counters untouched, blank address") << [] {
            CreatePropertyState s = validForm();
            s.address = QStringLiteral("   ");
            return s;
        }() << base;
        // With everything filled in, address and counters gain their keys; the bathrooms stay in
        // the row although they are 0.
        const Json full{{"broker_id", "user-1"}, {"title", "Villa Palm"},     {"description", "Sea view"},
                        {"price", 0.0},          {"currency", "AED"},         {"property_type", "villa"},
                        {"city", "Dubai"},       {"country", "UAE"},          {"address", "Palm Jumeirah"},
                        {"bedrooms", 1},         {"bathrooms", 0},            {"status", "approved"}};
        QTest::newRow("everything, trimmed") << [] {
            CreatePropertyState s = validForm();
            s.propertyType = QStringLiteral("villa");
            s.title = QStringLiteral("  Villa Palm ");
            s.description = QStringLiteral(" Sea view\n");
            s.price = QStringLiteral("0");
            s.currency = QStringLiteral("AED");
            s.city = QStringLiteral(" Dubai ");
            s.country = QStringLiteral(" UAE");
            s.address = QStringLiteral(" Palm Jumeirah ");
            s.bedrooms = 1;
            s.bathrooms = 0;
            return s;
        }() << full;
    }
    void insertBody()
    {
        QFETCH(CreatePropertyState, form);
        QFETCH(Json, row);
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const HttpRequest &request) {
            if (request.method == "POST")
                return json(201, Json{{"id", "new-1"}});
            return json(200, Json::array());
        });
        auto &notifier = f.container.read(createPropertyProvider.notifier);
        fill(notifier, form);
        // Submit has finished by the next line, so the request list is complete when it is read.
        QVERIFY(test::runTask(notifier.submit()));
        const HttpRequest &post = f.backend.fake().requests().constFirst();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(sentQuery(post), QStringLiteral("select=*"));
        const Json sent = Json::parse(sentBody(post).toStdString());
        // Comparing the dumped texts also fixes the order of the keys and tells 250000.0 from
        // 250000.
        QCOMPARE(QString::fromStdString(sent.dump()), QString::fromStdString(row.dump()));
        // The insert is the only request: nobody listens to the feed or the user's list here, so a
        // publish does not load them.
        QCOMPARE(f.backend.fake().requestCount(), 1);
        QVERIFY(!f.container.read(createPropertyProvider).isSubmitting);
    }

    // An invalid form sends nothing; a failure keeps every value with its text; a second publish
    // while one runs sends nothing.
    void publishFailures()
    {
        AppFixture f(QStringLiteral("user-1"));
        auto &notifier = f.container.read(createPropertyProvider.notifier);
        CreatePropertyState invalid = validForm();
        invalid.title = QStringLiteral("ab");
        fill(notifier, invalid);
        QVERIFY(!test::runTask(notifier.submit()));
        QCOMPARE(f.backend.fake().requestCount(), 0);
        // An invalid form is turned away quietly, with no request and no error text.
        QVERIFY(!f.container.read(createPropertyProvider).error);

        f.backend.fake().setHandler([](const HttpRequest &) {
            return json(403, Json{{"code", "42501"}, {"message", "row-level security"}});
        });
        // Keeps the first publish waiting for 40 ms, long enough for the second attempt to meet
        // it.
        f.backend.fake().setDelay([](const HttpRequest &) { return 40; });
        notifier.setTitle(QStringLiteral("Loft"));
        auto first = notifier.submit();
        // True before the event loop has run again, so submit() marks the form in the call itself;
        // this mark is what stops a second tap.
        QVERIFY(f.container.read(createPropertyProvider).isSubmitting);
        // Returns false while the first publish is still open, and the request count below stays
        // at 1.
        QVERIFY(!test::runTask(notifier.submit()));
        QVERIFY(!test::runTask(std::move(first)));
        QCOMPARE(f.backend.fake().requestCount(), 1);
        const CreatePropertyState after = f.container.read(createPropertyProvider);
        QVERIFY(after.error && after.error->contains(QStringLiteral("row-level security")));
        // The mark is taken back after a failure too, so the user can try again with the values
        // still in the form.
        QVERIFY(!after.isSubmitting);
        QCOMPARE(after.title, QStringLiteral("Loft"));
        QCOMPARE(after.city, QStringLiteral("Dubai"));

        // No user is signed in. The form is valid, so the refusal comes from the missing user,
        // before a request is sent, and it leaves an error text, unlike an invalid form.
        AppFixture guest;
        auto &guestForm = guest.container.read(createPropertyProvider.notifier);
        fill(guestForm, validForm());
        QVERIFY(!test::runTask(guestForm.submit()));
        QCOMPARE(guest.backend.fake().requestCount(), 0);
        QCOMPARE(guest.container.read(createPropertyProvider).error, std::optional<QString>(QStringLiteral("Not authenticated")));
    }

    // A publish loads the user's list and a watched feed again.
    void publishReloadsLists()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const HttpRequest &request) {
            if (request.method == "POST")
                return json(201, Json{{"id", "new-1"}});
            return json(200, Json::array());
        });
        auto feed = f.container.listen(propertiesFeedProvider, [] {}, true);
        auto mine = f.container.listen(myPropertiesProvider, [] {}, true);
        // Both first loads have to be over, or their requests would be counted as part of the
        // publish.
        QTRY_VERIFY(!f.container.read(propertiesFeedProvider).isLoading()
                    && !f.container.read(myPropertiesProvider).isLoading());
        const int before = f.backend.fake().requestCount();
        auto &notifier = f.container.read(createPropertyProvider.notifier);
        fill(notifier, validForm());
        QVERIFY(test::runTask(notifier.submit()));
        // Three more requests: the insert, the feed and the user's own list.
        QTRY_COMPARE(f.backend.fake().requestCount(), before + 3);
        // Waits on and counts again, so that a list loaded twice would be noticed.
        QTest::qWait(30);
        QCOMPARE(f.backend.fake().requestCount(), before + 3);
    }

    // Another signed-in user starts from an empty form; the user's own list follows the user.
    void followsTheUser()
    {
        AppFixture f(QStringLiteral("user-1"));
        auto &notifier = f.container.read(createPropertyProvider.notifier);
        fill(notifier, validForm());
        notifier.setBedrooms(2);
        // Changes the signed-in user within the same container, with the first user's form still
        // filled in.
        f.container.setUserKey(QStringLiteral("user-2"));
        // Compared with a default form as a whole, so the counter set above has to be gone along
        // with the texts.
        QCOMPARE(f.container.read(createPropertyProvider), CreatePropertyState{});
    }
};

// Supplies main() for this class; the moc include comes after the class since it is declared in
// this source file.
QTEST_MAIN(TestPropertyProviders)
#include "tst_property_providers.moc"
