// The home feed's providers: each fall-back chain's exact requests and outcomes, the samples (built
// once), featured services, recommendations (nothing asked for a guest or with a category; following
// the signed-in user), the categories' failure and retry, and what does and does not reload a list.

#include "core/platform/preferences_store.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "features/home/providers/home_provider.h"
#include "features/home/providers/location_provider.h"
#include "support/async.h"
#include "support/fake_backend.h"
#include "support/fake_transport.h"
#include "support/in_memory_platform.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace kavri;
using namespace kavri::home;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::data::Service;
using kavri::platform::PreferencesStore;
using kavri::state::ProviderContainer;
using kavri::test::FakeBackend;
using kavri::test::FakeTransport;
using kavri::test::InMemoryPlatform;
using kavri::test::queryItems;
using kavri::test::runTask;

namespace {

// Comparisons with these lists check order and count as well as content. Their ids share no prefix
// with the rows the fake backend serves (t1, sx1), so the ids alone tell whether a list came from
// the backend or from the samples.
const QStringList kSampleProducts{"p1", "p2", "p3", "p4", "p5", "p6"};
const QStringList kSampleJustListed{"jl1", "jl2", "jl3", "jl4", "jl5", "jl6"};
const QStringList kSampleServices{"sv1", "sv2", "sv3", "sv4", "sv5"};

// Rows are numbered from 1, so productRows(2) yields ids t1 and t2. A count of zero gives an empty
// array, which is a successful answer that found nothing.
Json productRows(int count, const char *prefix = "t")
{
    // Starting from an explicit array matters for zero rows: a default-constructed value would be
    // sent as null instead of [].
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(Json{{"id", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i).toStdString()},
                            {"seller_id", "s9"},
                            {"title", "Thing"},
                            {"price", 1000},
                            {"status", "approved"}});
    return rows;
}

// Works like productRows, with its own id prefix: serviceRows(2) yields sx1 and sx2, which cannot
// be confused with the sample ids sv1 to sv5.
Json serviceRows(int count)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(Json{{"id", QStringLiteral("sx%1").arg(i).toStdString()},
                            {"provider_id", "u9"},
                            {"title", "Tiling"},
                            {"starting_price", 50},
                            {"status", "approved"}});
    return rows;
}

HttpResponse jsonAnswer(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// A failed call is a 500 status with a JSON error body, as opposed to a 200 with no rows; the
// tests need both, since some chains treat them differently.
HttpResponse serverError()
{
    return jsonAnswer(500, Json{{"code", "XX000"}, {"message", "down"}, {"details", nullptr}, {"hint", nullptr}});
}

// The table and the filters that choose rows ("products category_id=eq.3&location=ilike.%Gulu%"), "-"
// for no filter.
QString filtersOf(const HttpRequest &request)
{
    // Parts keep the order in which they stand in the URL, so expected strings must name
    // category_id, then location, then country. Other parameters are dropped, so a change to them
    // does not disturb these tests.
    QStringList parts;
    for (const auto &[key, value] : queryItems(request.url)) {
        if (key == QLatin1String("category_id") || key == QLatin1String("location") || key == QLatin1String("country"))
            parts << key + QLatin1Char('=') + value;
    }
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char('&'));
}

// Takes the text after the last slash of the path, so a path ending in /products gives "products".
// The query is not part of the path and cannot leak in.
QString tableOf(const HttpRequest &request)
{
    return request.url.path().section(QLatin1Char('/'), -1);
}

template<typename T>
QStringList idsOf(const QList<T> &items)
{
    QStringList ids;
    for (const T &item : items)
        ids << item.id();
    return ids;
}

// An invalid QVariant leaves its key out altogether, so a missing city is stored as absent and not
// as an empty string. place("Ntinda", QVariant()) would hold loc_city alone.
QVariantMap place(const QVariant &city, const QVariant &label)
{
    QVariantMap stored;
    if (city.isValid())
        stored.insert("loc_city", city);
    if (label.isValid())
        stored.insert("loc_label", label);
    return stored;
}

// A container over a fake backend (signed in or not) and a settings store holding a place. The
// backend answers each products call from `productAnswers` in turn (a row count, or -1 for a
// failure), services from `serviceAnswer`, categories from `categoriesAnswer`.
struct Fixture
{
    // Members are built from top to bottom and destroyed in reverse. The registry therefore
    // outlives the platform built on it, and the container goes before the backend whose client it
    // holds by pointer. Keep this order when adding members.
    engine::PluginRegistry registry;
    InMemoryPlatform platform{registry};
    // Shared with the location service made in the constructor, so that a test can still queue
    // geocoder replies after the fixture exists.
    std::shared_ptr<FakeTransport> geocoder = std::make_shared<FakeTransport>();
    FakeBackend backend;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<ProviderContainer> container;
    // Used up from the front, one entry per products call; once the list is empty, further calls
    // get zero rows. A call that is retried takes another entry, which is why a lasting failure
    // may need -1 twice.
    QList<int> productAnswers;
    // Unlike productAnswers this is not used up: each services call gets the same answer until a
    // test changes it.
    int serviceAnswer = 0;
    bool categoriesFail = false;

    // Without arguments the fixture has no stored place and a guest as user. Nothing is requested
    // by the tests' providers until a test reads or listens to them, so answers may still be set
    // after construction.
    explicit Fixture(const QVariantMap &stored = {}, std::optional<QString> user = std::nullopt)
        : backend(std::move(user))
    {
        // The stored values go in before the store is opened below, so the place is there from the
        // first read.
        platform.preferences() = stored;
        // Gives detection a position to work from. The city and country a test ends up with come
        // from the queued geocoder reply, not from these numbers.
        platform.location().latitude = 0.35;
        platform.location().longitude = 32.6;
        store = runTask(PreferencesStore::open(&registry));
        auto service = std::make_shared<services::LocationService>(geocoder, platform::DeviceLocation(&registry),
                                                                   QUrl("https://geocoder.test"));
        // The overrides replace the settings store, the backend client and the location service,
        // so the providers under test run their real logic against the fakes.
        container = std::make_unique<ProviderContainer>(std::vector{
            sharedPreferencesProvider.overrideWithValue(store), backendClientProvider.overrideWithValue(&backend.client()),
            locationServiceProvider.overrideWithValue(service)});
        // The handler captures this and reads the answer fields at the time of each request. That
        // lets a test change them between loads, but also means that the fixture must stay where
        // it was built.
        backend.fake().setHandler([this](const HttpRequest &request) {
            const QString table = tableOf(request);
            if (table == QLatin1String("products")) {
                // The empty check must come before takeFirst(), which requires a non-empty list.
                const int count = productAnswers.isEmpty() ? 0 : productAnswers.takeFirst();
                return count < 0 ? serverError() : jsonAnswer(200, productRows(count));
            }
            if (table == QLatin1String("services"))
                return serviceAnswer < 0 ? serverError() : jsonAnswer(200, serviceRows(serviceAnswer));
            if (table == QLatin1String("categories")) {
                if (categoriesFail)
                    return serverError();
                return jsonAnswer(200, Json::array({Json{{"id", 1}, {"name", "Electronics"}},
                                                    Json{{"id", 2}, {"name", "Vehicles"}}}));
            }
            // Other tables, such as favorites, answer successfully with no rows, so a provider
            // that reads them goes on instead of failing.
            return jsonAnswer(200, Json::array());
        });
    }

    // Runs the provider's future to its end and returns the value. A failed load comes out as an
    // exception, which the categories test relies on.
    template<typename P>
    auto settled(const P &provider)
    {
        return runTask(container->readFuture(provider));
    }

    // The requests since the last call: "table filters".
    QStringList sent()
    {
        QStringList lines;
        const auto &requests = backend.fake().requests();
        // Starting at seen and then moving it to the end makes each request appear in one result
        // only. A second call with nothing new in between returns an empty list, which is how the
        // tests show that nothing was reloaded.
        for (qsizetype i = seen; i < requests.size(); ++i)
            lines << tableOf(requests[i]) + QLatin1Char(' ') + filtersOf(requests[i]);
        seen = requests.size();
        return lines;
    }
    // Counts without moving seen, so a polling QTRY_COMPARE can evaluate it repeatedly. Polling
    // sent() instead would swallow the requests at the first try.
    int unseen() { return int(backend.fake().requests().size() - seen); }
    qsizetype seen = 0;

    // Sets the category through the notifier, so providers that depend on it react as they would
    // to a chip being chosen. An empty optional means no category.
    void choose(std::optional<qint64> category) { container->read(selectedCategoryProvider.notifier).setState(category); }
};

// The filters of the narrowest trending step, city first and country second, in the order
// filtersOf reports them.
const QString kKampalaBoth = QStringLiteral("location=ilike.%Kampala%&country=ilike.%Uganda%");

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row.
class TestHomeProvider : public QObject
{
    Q_OBJECT
private slots:
    void countryIsTheTrimmedTextAfterTheLastComma_data()
    {
        // Both columns are QVariant so that an absent value (invalid) stays distinct from an empty
        // string. "Kampala," has a country that is empty, while "Current location" has none.
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QVariant>("country");
        QTest::newRow("city and country") << QVariant("Kampala, Uganda") << QVariant("Uganda");
        QTest::newRow("several commas") << QVariant("Ntinda, Kampala,  Uganda ") << QVariant("Uganda");
        QTest::newRow("no comma") << QVariant("Current location") << QVariant();
        QTest::newRow("nothing after the comma") << QVariant("Kampala,") << QVariant("");
        QTest::newRow("no label") << QVariant() << QVariant();
    }
    void countryIsTheTrimmedTextAfterTheLastComma()
    {
        QFETCH(QVariant, label);
        QFETCH(QVariant, country);
        // Turns the table's invalid QVariant into an empty optional, the form countryOfLabel takes
        // and returns for "no value".
        const auto given = label.isValid() ? std::optional<QString>(label.toString()) : std::nullopt;
        const auto expected = country.isValid() ? std::optional<QString>(country.toString()) : std::nullopt;
        QCOMPARE(countryOfLabel(given), expected);
    }

    // Each step of the chain runs only while nothing was found and only when it widens the place;
    // a failure of any call (the repository retries a failed ordering once) ends like an empty result.
    void trendingWidensThePlaceStepByStep_data()
    {
        // In each row, answers holds one entry per expected request, and calls the filters of
        // those requests in order. A chain that stops too late would therefore show up as an extra
        // call.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("ids");
        const QVariantMap kampala = place("Kampala", "Kampala, Uganda");
        // An invalid QVariant, which the test reads as "choose no category".
        const QVariant all;

        // With no place the first step is already unfiltered, so there is nothing left to widen
        // and one empty answer leads straight to the samples.
        QTest::newRow("no place: one call") << QVariantMap() << all << QList<int>{0} << QStringList{"-"} << kSampleProducts;
        QTest::newRow("found near the user") << kampala << all << QList<int>{2} << QStringList{kKampalaBoth}
                                             << QStringList{"t1", "t2"};
        // The first answer, 0 rows for city and country, leads to the country-only step. That one
        // finds 1 row, so the unfiltered step is not reached.
        QTest::newRow("found in the country")
            << kampala << all << QList<int>{0, 1} << QStringList{kKampalaBoth, "country=ilike.%Uganda%"}
            << QStringList{"t1"};
        QTest::newRow("nothing anywhere: samples")
            << kampala << all << QList<int>{0, 0, 0} << QStringList{kKampalaBoth, "country=ilike.%Uganda%", "-"}
            << kSampleProducts;
        QTest::newRow("last comma gives the country")
            << place("Ntinda", "Ntinda, Kampala, Uganda") << all << QList<int>{0, 0, 3}
            << QStringList{"location=ilike.%Ntinda%&country=ilike.%Uganda%", "country=ilike.%Uganda%", "-"}
            << QStringList{"t1", "t2", "t3"};
        // This label yields no country, so a country step would have nothing to filter by. The
        // chain goes from the city directly to the unfiltered call.
        QTest::newRow("city, label without comma: two calls")
            << place("Kampala", "Current location") << all << QList<int>{0, 0}
            << QStringList{"location=ilike.%Kampala%", "-"} << kSampleProducts;
        // The first call already filters by country alone, so step two would only repeat it and is
        // skipped.
        QTest::newRow("country without city: step two skipped")
            << place(QVariant(), "Somewhere, Kenya") << all << QList<int>{0, 0}
            << QStringList{"country=ilike.%Kenya%", "-"} << kSampleProducts;
        // The category filter stays in place through all three steps; only the location is
        // widened. With a category chosen, an empty result stays empty, so samples from other
        // categories do not appear.
        QTest::newRow("category, nothing: empty, no samples")
            << kampala << QVariant(3) << QList<int>{0, 0, 0}
            << QStringList{"category_id=eq.3&" + kKampalaBoth, "category_id=eq.3&country=ilike.%Uganda%",
                           "category_id=eq.3"}
            << QStringList();
        QTest::newRow("failure: samples") << QVariantMap() << all << QList<int>{-1, -1} << QStringList{"-", "-"}
                                          << kSampleProducts;
        // The two country calls are one failed step and its retry. The failure ends the chain: the
        // unfiltered call is not made, although the empty first step had allowed it to go on.
        QTest::newRow("failure in step two: samples")
            << kampala << all << QList<int>{0, -1, -1}
            << QStringList{kKampalaBoth, "country=ilike.%Uganda%", "country=ilike.%Uganda%"} << kSampleProducts;
        QTest::newRow("failure with a category: empty")
            << QVariantMap() << QVariant(5) << QList<int>{-1, -1} << QStringList{"category_id=eq.5", "category_id=eq.5"}
            << QStringList();
    }
    void trendingWidensThePlaceStepByStep()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariant, category);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, ids);
        // Place, answers and category are all set before the first read, because that read starts
        // the load. Setting them later could trigger a second one and add requests.
        Fixture f(stored);
        f.productAnswers = answers;
        if (category.isValid())
            f.choose(category.toLongLong());

        QCOMPARE(idsOf(f.settled(trendingProductsProvider)), ids);
        QStringList expected;
        for (const QString &call : calls)
            expected << "products " + call;
        QCOMPARE(f.sent(), expected);
    }

    // This chain has two steps, the city and then no place at all. The country from the label is
    // not used as a filter, even where the label has one.
    void justListedTriesTheCityThenAnywhere_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("ids");
        const QVariantMap kampala = place("Kampala", "Kampala, Uganda");
        const QVariant all;
        QTest::newRow("no place: one call") << QVariantMap() << all << QList<int>{0} << QStringList{"-"}
                                            << kSampleJustListed;
        QTest::newRow("found in the city") << kampala << all << QList<int>{2}
                                           << QStringList{"location=ilike.%Kampala%"} << QStringList{"t1", "t2"};
        QTest::newRow("found anywhere") << kampala << all << QList<int>{0, 1}
                                        << QStringList{"location=ilike.%Kampala%", "-"} << QStringList{"t1"};
        QTest::newRow("nothing: samples") << kampala << all << QList<int>{0, 0}
                                          << QStringList{"location=ilike.%Kampala%", "-"} << kSampleJustListed;
        QTest::newRow("category, nothing: empty")
            << kampala << QVariant(4) << QList<int>{0, 0}
            << QStringList{"category_id=eq.4&location=ilike.%Kampala%", "category_id=eq.4"} << QStringList();
        // One -1 and one request: a failure here is not retried, unlike in the trending chain, and
        // it also ends the chain before the unfiltered call.
        QTest::newRow("failure: samples") << kampala << all << QList<int>{-1}
                                          << QStringList{"location=ilike.%Kampala%"} << kSampleJustListed;
        QTest::newRow("failure with a category: empty")
            << QVariantMap() << QVariant(4) << QList<int>{-1} << QStringList{"category_id=eq.4"} << QStringList();
    }
    void justListedTriesTheCityThenAnywhere()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariant, category);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, ids);
        // Same procedure as the trending test, with the inputs set before the provider is first
        // read.
        Fixture f(stored);
        f.productAnswers = answers;
        if (category.isValid())
            f.choose(category.toLongLong());

        QCOMPARE(idsOf(f.settled(justListedProvider)), ids);
        QStringList expected;
        for (const QString &call : calls)
            expected << "products " + call;
        QCOMPARE(f.sent(), expected);
    }

    void featuredServicesFallBackToSamples_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("found") << 2 << QStringList{"sx1", "sx2"};
        QTest::newRow("none") << 0 << kSampleServices;
        // A failure and an empty answer end alike, in samples, and each takes a single request.
        QTest::newRow("failure") << -1 << kSampleServices;
    }
    void featuredServicesFallBackToSamples()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, ids);
        Fixture f;
        f.serviceAnswer = answer;
        // A category is chosen on purpose: the request still carries no category filter, and the
        // samples still appear, so this list does not depend on the category.
        f.choose(7);
        QCOMPARE(idsOf(f.settled(featuredServicesProvider)), ids);
        QCOMPARE(f.sent(), QStringList{"services -"});
    }

    // Sample records as the cards read them: fixed fields, one keyword picture, ages counted from the
    // moment the list was built; the same values for every later fall-back of the process.
    void samplesAreBuiltOnceWithTheirAges()
    {
        // Kept outside the inner block so that the first list survives its fixture. The second
        // fixture has a new container, so equal times later on cannot come from a cached provider
        // state.
        QList<Product> first;
        {
            Fixture f;
            first = f.settled(trendingProductsProvider);
        }
        QCOMPARE(first.size(), 6);
        const Product &p4 = first.at(3);
        QCOMPARE(p4.title(), QString::fromUtf8("MacBook Pro M3 — 16\" Space Black"));
        QCOMPARE(p4.price(), 2199.0);
        QCOMPARE(p4.currency(), QStringLiteral("UGX"));
        QCOMPARE(p4.status(), QStringLiteral("approved"));
        QCOMPARE(p4.sellerId(), QStringLiteral("s5"));
        QCOMPARE(p4.sellerName(), std::optional<QString>("Bay Area Tech"));
        QCOMPARE(p4.sellerRating(), 4.3);
        QCOMPARE(p4.location(), std::optional<QString>("San Jose, CA"));
        QVERIFY(p4.isSponsored() && !p4.isFeatured());
        QCOMPARE(p4.viewCount(), 678);
        QVERIFY(!p4.negotiable() && !p4.deliveryAvailable() && !p4.categoryId() && !p4.description());
        QCOMPARE(p4.images().size(), 1);
        // Compares just the end of the address, so the host may change without touching this test.
        // The second argument prints the full address on failure.
        QVERIFY2(p4.images().first().endsWith(QLatin1String("/400/400/macbook,laptop?lock=24")),
                 qPrintable(p4.images().first()));
        // p1 is 2 hours old, p4 1 hour, p5 24 hours.
        QCOMPARE(first.at(0).createdAt().secsTo(p4.createdAt()), 3600);
        // p5 is 24 hours old and p4 is 1 hour old, so p4 is 23 hours later and secsTo() is
        // positive.
        QCOMPARE(first.at(4).createdAt().secsTo(p4.createdAt()), 23 * 3600);
        // Allows for the time since the samples were built, which may have happened in an earlier
        // test of the same process. That gap has to stay under a minute.
        QVERIFY(qAbs(p4.createdAt().secsTo(QDateTime::currentDateTimeUtc()) - 3600) < 60);

        // Waits for more than a second so that a list built afresh would get visibly different
        // times, even if they were kept in whole seconds.
        QTest::qWait(1100);
        Fixture again;
        const QList<Product> second = again.settled(trendingProductsProvider);
        QCOMPARE(second.at(3).createdAt(), p4.createdAt());

        const QList<Product> justListed = again.settled(justListedProvider);
        QCOMPARE(justListed.at(0).title(), QString::fromUtf8("iPhone 15 Pro Max — Natural"));
        QVERIFY(justListed.at(0).images().first().endsWith(QLatin1String("/400/500/iphone?lock=31")));
        // Negative because the second entry is the older one, by 25 minutes.
        QCOMPARE(justListed.at(0).createdAt().secsTo(justListed.at(1).createdAt()), -25 * 60);

        const QList<Service> services = again.settled(featuredServicesProvider);
        QCOMPARE(services.at(4).title(), QStringLiteral("Photographer"));
        QCOMPARE(services.at(4).startingPrice(), 250.0);
        QCOMPARE(services.at(4).reviewCount(), 203);
        QVERIFY(services.at(4).isSponsored());
        QVERIFY(services.at(4).images().isEmpty());
        QVERIFY(services.at(4).providerName() && !services.at(4).providerName()->isEmpty());
    }

    void bannersAreTheThreeFixedOnes()
    {
        Fixture f;
        const QList<data::HomeBanner> banners = f.container->read(bannersProvider);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(idsOf(banners), (QStringList{"b1", "b2", "b3"}));
        QCOMPARE(banners.at(0).title(), QStringLiteral("Sell Anything,\nFor Free."));
        QCOMPARE(banners.at(0).subtitle(), QString::fromUtf8("Unlimited free listings — no commission"));
        // QRgb is laid out as alpha, red, green, blue, so the leading FF means fully opaque. The u
        // suffix gives the literal the unsigned type that QCOMPARE needs on both sides.
        QCOMPARE(banners.at(0).startColor().rgba(), 0xFF7C3AEDu);
        QCOMPARE(banners.at(0).endColor().rgba(), 0xFF1E40AFu);
        QVERIFY(banners.at(0).imageUrl().endsWith(QLatin1String("/800/400/marketplace,shopping?lock=11")));
        QCOMPARE(banners.at(1).ctaLabel(), QStringLiteral("Browse Services"));
        QCOMPARE(banners.at(1).route(), QStringLiteral("/create/service"));
        QCOMPARE(banners.at(2).title(), QStringLiteral("Featured\nShops Near You"));
        QCOMPARE(banners.at(2).endColor().rgba(), 0xFF4C1D95u);
        QCOMPARE(banners.at(2).route(), QStringLiteral("/businesses"));
        // Reading the banners sends no request, so they appear even when the backend cannot be
        // reached.
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    // A guest asks nothing; a chosen category asks nothing; a failure is an empty list.
    void recommendedAsksOnlyForASignedInUserWithoutCategory_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("ids");
        // The steps depend on each other: the interest lookup returns category 2 from the handler,
        // and the products request then filters by that same 2.
        const QStringList asked{"user_interest_categories -", "favorites -", "products category_id=in.(2)"};
        QTest::newRow("guest") << false << QVariant() << false << QStringList() << QStringList();
        QTest::newRow("category chosen") << true << QVariant(2) << false << QStringList() << QStringList();
        QTest::newRow("signed in") << true << QVariant() << false << asked << QStringList{"t1", "t2"};
        // A failure of the first lookup ends the load, so neither favorites nor products are
        // asked, and the result is an empty list without samples.
        QTest::newRow("failure") << true << QVariant() << true << QStringList{"user_interest_categories -"}
                                 << QStringList();
    }
    void recommendedAsksOnlyForASignedInUserWithoutCategory()
    {
        QFETCH(bool, signedIn);
        QFETCH(QVariant, category);
        QFETCH(bool, fails);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, ids);
        Fixture f({}, signedIn ? std::optional<QString>("user-1") : std::nullopt);
        f.productAnswers = {2};
        // Replaces the fixture's own handler, because this test needs rows or a failure from
        // user_interest_categories, which the default one answers with an empty list.
        f.backend.fake().setHandler([&f, fails](const HttpRequest &request) {
            const QString table = tableOf(request);
            if (table == QLatin1String("user_interest_categories"))
                return fails ? serverError() : jsonAnswer(200, Json::array({Json{{"category_id", 2}}}));
            // Takes an entry without checking for an empty list, so this test allows one products
            // call, matching the single entry set above.
            if (table == QLatin1String("products"))
                return jsonAnswer(200, productRows(f.productAnswers.takeFirst()));
            return jsonAnswer(200, Json::array());
        });
        if (category.isValid())
            f.choose(category.toLongLong());

        QCOMPARE(idsOf(f.settled(recommendedProductsProvider)), ids);
        QStringList sent = f.sent();
        for (QString &line : sent)
            line.remove(QRegularExpression("&.*")); // the category filter is what matters here
        QCOMPARE(sent, calls);
    }

    // Another user's key rebuilds the picks at once; the same key (a token refresh) does not.
    void recommendedFollowsTheSignedInUser()
    {
        Fixture f({}, QStringLiteral("user-1"));
        // Counts the interest lookups. A load begins with one such request, so the number stands
        // for how often the picks were built.
        int rpcCalls = 0;
        f.backend.fake().setHandler([&rpcCalls](const HttpRequest &request) {
            if (tableOf(request) == QLatin1String("user_interest_categories")) {
                ++rpcCalls;
                return jsonAnswer(200, Json::array());
            }
            return jsonAnswer(200, Json::array());
        });
        // Set before listening, so the first build already belongs to user-1 and the same key
        // later is no change.
        f.container->setUserKey(QStringLiteral("user-1"));
        // The listener has to stay in scope: it keeps the provider watched, so a new key leads to
        // a rebuild without a further read.
        auto subscription = f.container->listen(recommendedProductsProvider, [] {});
        QTRY_COMPARE(rpcCalls, 1);
        QTRY_VERIFY(!f.container->read(recommendedProductsProvider).isLoading());

        f.container->setUserKey(QStringLiteral("user-1"));
        // A check that nothing happens needs a fixed wait. QTRY_COMPARE would succeed at once,
        // before a wrongly started reload had time to send its request.
        QTest::qWait(50);
        QCOMPARE(rpcCalls, 1);

        f.container->setUserKey(QStringLiteral("user-2"));
        QTRY_COMPARE(rpcCalls, 2);
    }

    // Only a change of the category or of the place reloads the place-bound lists: the same chip
    // again, or a detection ending on the same place, sends nothing.
    void onlyRealChangesReload()
    {
        Fixture f(place("Kampala", "Kampala, Uganda"), QStringLiteral("user-1"));
        // One row for each of the first two products calls lets trending and recently listed stop
        // at their first step.
        f.productAnswers = {1, 1, 0};
        auto trending = f.container->listen(trendingProductsProvider, [] {});
        auto justListed = f.container->listen(justListedProvider, [] {});
        auto services = f.container->listen(featuredServicesProvider, [] {});
        auto recommended = f.container->listen(recommendedProductsProvider, [] {});
        QTRY_VERIFY(!f.container->read(trendingProductsProvider).isLoading()
                    && !f.container->read(justListedProvider).isLoading()
                    && !f.container->read(recommendedProductsProvider).isLoading());
        // Drops the requests of the first load, so the checks below see only what later changes
        // cause.
        f.sent();

        // The same place again (detecting flips twice meanwhile).
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Kampala", "country": "Uganda"}})"));
        // Detection uses the fixture's position and the queued reply, and ends on Kampala, Uganda,
        // the place already stored. Its empty result means that no error was reported.
        QCOMPARE(runTask(f.container->read(userLocationProvider.notifier).detect()), std::nullopt);
        QTest::qWait(50);
        QCOMPARE(f.sent(), QStringList());

        // A new place reloads trending and recently listed only.
        f.productAnswers = {1, 1};
        f.geocoder->respondJson(200, Json::parse(R"({"address": {"city": "Gulu", "country": "Uganda"}})"));
        QCOMPARE(runTask(f.container->read(userLocationProvider.notifier).detect()), std::nullopt);
        // Waits for the two expected requests; the pause after it then gives an unwanted third one
        // time to show up.
        QTRY_COMPARE(f.unseen(), 2);
        QTest::qWait(50);
        QStringList sent = f.sent();
        // The two lists load independently, so their requests may arrive in either order. After
        // sorting, the line with the city alone comes first, being a prefix of the other.
        sent.sort();
        QCOMPARE(sent, (QStringList{"products location=ilike.%Gulu%", "products location=ilike.%Gulu%&country=ilike.%Uganda%"}));

        // A category reloads trending, recently listed and recommended (which asks nothing then).
        f.productAnswers = {1, 1};
        // Again two requests are expected, one from each place-bound list, as each finds a row at
        // its first step. The recommendations are rebuilt too but add no request.
        f.choose(3);
        QTRY_COMPARE(f.unseen(), 2);
        QTRY_VERIFY(!f.container->read(recommendedProductsProvider).isLoading());
        QVERIFY(f.container->read(recommendedProductsProvider).value().isEmpty());
        f.sent();
        // Choosing the category that is already set must not count as a change, so neither a
        // request nor a loading state may follow.
        f.choose(3);
        QTest::qWait(50);
        QCOMPARE(f.sent(), QStringList());
        QVERIFY(!f.container->read(trendingProductsProvider).isLoading());
    }

    // A failure reaches the watchers; a screen opening again loads the categories anew, and an
    // earlier success is not asked again.
    void failedCategoriesAreRetriedWhenAScreenOpens()
    {
        Fixture f;
        f.categoriesFail = true;
        bool failed = false;
        // The error has to reach the caller as an exception and also remain readable in the
        // provider's state, where a screen would find it.
        try {
            f.settled(categoriesProvider);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(f.container->read(categoriesProvider).hasError());
        QCOMPARE(f.sent(), QStringList{"categories -"});

        // The backend has to recover before the retry is started, because the new load may send
        // its request right away.
        f.categoriesFail = false;
        retryFailedCategories(*f.container);
        const QList<data::Category> categories = f.settled(categoriesProvider);
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories.at(1).name(), QStringLiteral("Vehicles"));
        // One request for the retry; reading the future afterwards joins that load and does not
        // start another.
        QCOMPARE(f.sent(), QStringList{"categories -"});

        // After a success this call must do nothing, so a screen can call it each time it opens
        // without loading the list again.
        retryFailedCategories(*f.container);
        QTest::qWait(50);
        QCOMPARE(f.sent(), QStringList());
    }
};

// Supplies main() with an application object and runs the test class. The moc file is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestHomeProvider)
#include "tst_home_provider.moc"
