// The business data: the directory's ranking for the user's place, distance texts, the feed and
// the user's pages swallowing failures, and the create form's notifier (rules, trimming, errors).

#include "features/businesses/providers/business_providers.h"
#include "support/app_fixture.h"

#include <QTest>

using namespace kavri;
using namespace kavri::businesses;
using kavri::backend::Json;
using kavri::data::Business;
using kavri::home::UserLocation;
using kavri::test::AppFixture;
using kavri::test::jsonBody;
using kavri::test::runTask;


namespace {

// Latitude and longitude are separate options, so a page can have only one of them. The id doubles
// as the name, which keeps the expected orders readable.
Business business(const QString &id, std::optional<QString> city, std::optional<double> lat = std::nullopt,
                  std::optional<double> lng = std::nullopt)
{
    Business::Fields f;
    f.id = id;
    f.ownerId = QStringLiteral("owner");
    f.businessName = id;
    f.city = std::move(city);
    f.latitude = lat;
    f.longitude = lng;
    return Business(f);
}

// Kampala centre and points north of it: 0.01 degree of latitude is about 1.11 km.
const double kLat = 0.3476;
const double kLng = 32.5825;

// The list is in neither distance nor city order, so a ranking that does nothing is noticed. Its
// entries cover other spellings of one city, a shared point, a missing city and half a position.
QList<Business> feed()
{
    return {
        business("nairobi", QStringLiteral("Nairobi"), kLat + 0.05, kLng),   // ~5.6 km
        business("upper", QStringLiteral("KAMPALA"), kLat + 0.002, kLng),    // ~0.2 km
        business("nocity", std::nullopt),                                     // no coordinates
        business("lower", QStringLiteral("kampala"), kLat + 0.002, kLng),    // same point as "upper"
        business("spaced", QStringLiteral("Kampala "), kLat + 0.2, std::nullopt), // latitude only
        business("far", QStringLiteral("Gulu"), kLat + 0.5, kLng),           // ~55.7 km
    };
}

// Reduces a ranking to its ids, so that an order can be compared as one list.
QStringList idsOf(const QList<RankedBusiness> &ranked)
{
    QStringList ids;
    for (const RankedBusiness &entry : ranked)
        ids.append(entry.id());
    return ids;
}

// Only the id, owner and name are given; the other columns are absent, and the row must still be
// readable as a page.
Json businessRow(const QString &id)
{
    return Json{{"id", id}, {"owner_id", "owner"}, {"business_name", id}};
}

} // namespace

class TestBusinessProviders : public QObject
{
    Q_OBJECT
private slots:
    void rankingForThePlace_data()
    {
        QTest::addColumn<UserLocation>("place");
        QTest::addColumn<QStringList>("order");
        // The ids that must carry a distance; all other entries must have none.
        QTest::addColumn<QStringList>("withDistance");

        const QStringList feedOrder{"nairobi", "upper", "nocity", "lower", "spaced", "far"};
        // "KAMPALA" and "kampala" both match and keep their feed order. "Kampala " with its
        // trailing space does not match and stays among the rest, which follow in feed order too.
        QTest::newRow("no position, city first (lower-cased, untrimmed)")
            << UserLocation(QStringLiteral("Kampala"), std::nullopt, std::nullopt, std::nullopt)
            << QStringList{"upper", "lower", "nairobi", "nocity", "spaced", "far"} << QStringList();
        QTest::newRow("no position, no city: feed order")
            << UserLocation() << feedOrder << QStringList();
        // An empty city counts as no city: it must not pull "nocity" to the front.
        QTest::newRow("no position, empty city: feed order")
            << UserLocation(QString(), std::nullopt, std::nullopt, std::nullopt) << feedOrder << QStringList();
        // Half a position is treated as none, so the ranking falls back to the city. "gulu"
        // matches "Gulu" and brings "far" to the front, and no entry gets a distance.
        QTest::newRow("a latitude alone is no position")
            << UserLocation(QStringLiteral("gulu"), std::nullopt, kLat, std::nullopt)
            << QStringList{"far", "nairobi", "upper", "nocity", "lower", "spaced"} << QStringList();
        // Once there is a position the city no longer counts: "far" lies in Gulu, the user's city,
        // but comes fourth at about 55.7 km. "spaced" has only a latitude, so it has no distance
        // and goes to the end with "nocity".
        QTest::newRow("position: nearest first, ties in feed order, no distance last")
            << UserLocation(QStringLiteral("Gulu"), std::nullopt, kLat, kLng)
            << QStringList{"upper", "lower", "nairobi", "far", "nocity", "spaced"}
            << QStringList{"upper", "lower", "nairobi", "far"};
    }

    void rankingForThePlace()
    {
        QFETCH(UserLocation, place);
        QFETCH(QStringList, order);
        QFETCH(QStringList, withDistance);

        const QList<RankedBusiness> ranked = rankBusinesses(feed(), place);
        QCOMPARE(idsOf(ranked), order);
        for (const RankedBusiness &entry : ranked)
            QCOMPARE(entry.distanceKm().has_value(), withDistance.contains(entry.id()));
    }

    void distanceIsTheGreatCircleInKilometres()
    {
        // Both points share a longitude, so the great circle is simply radius times angle:
        // 6378.137 km × 0.01 × π / 180, about 1.113 km. The tolerance of 1e-9 km leaves no room
        // for another radius.
        const QList<RankedBusiness> ranked =
            rankBusinesses({business("n", std::nullopt, kLat + 0.01, kLng)}, UserLocation({}, {}, kLat, kLng));
        // 0.01 degree on a sphere of radius 6,378,137 m.
        QVERIFY(qAbs(*ranked.first().distanceKm() - 6378.137 * 0.01 * M_PI / 180) < 1e-9);
    }

    void distanceText_data()
    {
        QTest::addColumn<double>("km");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0 m";
        QTest::newRow("0.35") << 0.35 << "350 m";
        // The unit is chosen before rounding: 0.9996 is below 1, so it is shown in metres, and
        // 999.6 rounds to 1000 m instead of becoming 1.0 km.
        QTest::newRow("0.9996 stays in metres") << 0.9996 << "1000 m";
        QTest::newRow("1") << 1.0 << "1.0 km";
        QTest::newRow("3.46") << 3.46 << "3.5 km";
        // The same holds at ten: 9.96 is below 10 and keeps one decimal, which rounds to 10.0,
        // while 10 itself has none.
        QTest::newRow("9.96 keeps its decimal") << 9.96 << "10.0 km";
        QTest::newRow("10") << 10.0 << "10 km";
        // 12.5 lies exactly between two whole numbers; rounding to the even one would give 12.
        QTest::newRow("12.5 rounds half up") << 12.5 << "13 km";
    }

    void distanceText()
    {
        QFETCH(double, km);
        QFETCH(QString, text);
        QCOMPARE(formatDistanceKm(km), text);
    }

    void rankingFollowsThePlaceWithoutRequests()
    {
        // The feed is overridden with fixed pages, so any request counted at the end would come
        // from the ranking.
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800),
                     {businessesFeedProvider.overrideWithValue(feed())});
        // Held for the whole test, so that the ranking stays listened to while the place changes.
        auto sub = f.container.listen(businessesNearbyProvider, [] {});
        QVERIFY(QTest::qWaitFor([&] { return f.container.read(businessesNearbyProvider).hasValue(); }));
        // No place is set yet, so the feed order stands and "nairobi" comes first.
        QCOMPARE(idsOf(f.container.read(businessesNearbyProvider).value()).first(), QStringLiteral("nairobi"));

        f.container.read(home::userLocationProvider.notifier).setState(UserLocation({}, {}, kLat, kLng));
        // The earlier ranking may still be readable while the new one is worked out, so having a
        // value is not enough: the wait also asks that loading is over and that the order has
        // changed.
        QVERIFY(QTest::qWaitFor([&] {
            const auto value = f.container.read(businessesNearbyProvider);
            return value.hasValue() && !value.isLoading() && idsOf(value.value()).first() == QLatin1String("upper");
        }));
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    void feedAndOwnListShowFailuresAsEmpty()
    {
        AppFixture f(QStringLiteral("user-1"));
        // One list gets an error answer and the other no answer at all. Both must end as an empty
        // list and not as an exception, so a caller cannot tell a failure from having no pages.
        f.backend.fake().respond({500, {}, R"({"message":"down","code":"XX000"})"});
        QVERIFY(runTask(f.container.readFuture(businessesFeedProvider)).isEmpty());
        f.backend.fake().failNext();
        QVERIFY(runTask(f.container.readFuture(myBusinessesProvider)).isEmpty());

        // One page by id passes its failure on, and a missing page is none.
        f.backend.fake().respond({500, {}, R"({"message":"down","code":"XX000"})"});
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(f.container.readFuture(businessDetailProvider("d1"))));
        f.backend.fake().respondJson(200, Json::array());
        // An empty list of rows is a valid answer and gives no value, unlike the failure before
        // it, which throws. Different ids are used so that the second read is a new request.
        QVERIFY(!runTask(f.container.readFuture(businessDetailProvider("d2"))).has_value());
    }

    void submitKeepsAnInvalidFormUnsent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Each row breaks one rule only and keeps the other field valid. " A  " has four
        // characters, but only one once trimmed.
        QTest::newRow("one letter in spaces") << " A  " << "A long enough description";
        // Thirteen characters as typed and nine once trimmed, so a length check on the raw text
        // would let it pass.
        QTest::newRow("nine characters once trimmed") << "Kato Bakery" << "  123456789  ";
    }

    void submitKeepsAnInvalidFormUnsent()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);

        AppFixture f(QStringLiteral("user-1"));
        CreateBusinessNotifier &notifier = f.container.read(createBusinessProvider.notifier);
        notifier.setName(name);
        notifier.setDescription(description);
        // An invalid form gives false without setting an error, so callers must not expect a
        // message in the state whenever submit() fails.
        QVERIFY(!runTask(notifier.submit()));
        QCOMPARE(f.container.read(createBusinessProvider).isSubmitting, false);
        QVERIFY(!f.container.read(createBusinessProvider).error.has_value());
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    void submitSendsTrimmedTextsAndLeavesOutEmptyOnes()
    {
        AppFixture f(QStringLiteral("user-1"));
        CreateBusinessNotifier &notifier = f.container.read(createBusinessProvider.notifier);
        notifier.setName(QStringLiteral("  Kato Bakery "));
        notifier.setDescription(QStringLiteral(" Fresh bread every morning "));
        // Only blanks: the phone must be missing from the body, not sent as an empty text.
        notifier.setPhone(QStringLiteral("   "));
        notifier.setCity(QStringLiteral(" Kampala"));
        notifier.setTelegram(QStringLiteral("@kato "));
        // The answer has to be queued before create() runs, because the fake replies to the
        // request as it is sent.
        f.backend.fake().respondJson(201, businessRow(QStringLiteral("new-id")));

        bool seenSubmitting = false;
        auto sub = f.container.listen(createBusinessProvider, [&] {
            // isSubmitting is true only while the request is under way and is false again when
            // create() returns. The listener therefore looks at it on every change and remembers
            // having seen it once.
            seenSubmitting = seenSubmitting || f.container.read(createBusinessProvider).isSubmitting;
        });
        // create() hands back the id from the row the backend returned, where submit() only tells
        // success from failure.
        QCOMPARE(runTask(notifier.create()), std::optional<QString>(QStringLiteral("new-id")));
        QVERIFY(seenSubmitting);
        QCOMPARE(f.container.read(createBusinessProvider).isSubmitting, false);
        QCOMPARE(f.backend.fake().requestCount(), 1);
        // The owner comes from the signed-in user and not from the form. The dumped text is
        // compared, so a blank phone sent as null or "" would fail, and so would another key
        // order.
        QCOMPARE(QString::fromStdString(jsonBody(f.backend.fake().lastRequest()).dump()),
                 QStringLiteral(R"({"owner_id":"user-1","business_name":"Kato Bakery","description":"Fresh bread every morning","city":"Kampala","telegram":"@kato"})"));
        // The untrimmed texts stay as typed.
        QCOMPARE(f.container.read(createBusinessProvider).businessName, QStringLiteral("  Kato Bakery "));
    }

    void aFailureStaysUntilReset()
    {
        AppFixture f(QStringLiteral("user-1"));
        CreateBusinessNotifier &notifier = f.container.read(createBusinessProvider.notifier);
        notifier.setName(QStringLiteral("Kato Bakery"));
        notifier.setDescription(QStringLiteral("Fresh bread every morning"));

        f.backend.fake().respond({500, {}, R"({"message":"boom","code":"XX000"})"});
        QVERIFY(!runTask(notifier.submit()));
        const std::optional<QString> first = f.container.read(createBusinessProvider).error;
        // The stored error keeps the backend's own message somewhere in its text; its exact
        // wording is left open.
        QVERIFY(first && first->contains(QStringLiteral("boom")));

        f.backend.fake().respondJson(201, businessRow(QStringLiteral("b-1")));
        QVERIFY(runTask(notifier.submit()));
        // A later success does not clear the earlier error, so the error alone does not tell how
        // the last attempt went. The result of submit() does.
        QCOMPARE(f.container.read(createBusinessProvider).error, first);

        notifier.reset();
        // Compared with a fresh state as a whole, so the typed name and description must be gone
        // as well as the error.
        QCOMPARE(f.container.read(createBusinessProvider), CreateBusinessState{});
    }

    void signedOutCreationFailsBeforeSending()
    {
        // Without a user id the fixture is signed out. The form itself is valid, so the only thing
        // that can stop it is the missing user.
        AppFixture f;
        CreateBusinessNotifier &notifier = f.container.read(createBusinessProvider.notifier);
        notifier.setName(QStringLiteral("Kato Bakery"));
        notifier.setDescription(QStringLiteral("Fresh bread every morning"));
        QVERIFY(!runTask(notifier.submit()));
        QVERIFY(f.container.read(createBusinessProvider).error->contains(QStringLiteral("Not authenticated")));
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    void aCreationReloadsTheFeedAndTheOwnList()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().respondJson(200, Json::array({businessRow("old")}));
        // The feed must be listened to during the creation, so that its reload happens by itself
        // and is not put off until the next read.
        auto feedWatch = f.container.listen(businessesFeedProvider, [] {});
        // The first load has to finish before more answers are queued, or it would take the one
        // meant for the creation.
        QVERIFY(QTest::qWaitFor([&] { return f.container.read(businessesFeedProvider).hasValue(); }));

        CreateBusinessNotifier &notifier = f.container.read(createBusinessProvider.notifier);
        notifier.setName(QStringLiteral("Kato Bakery"));
        notifier.setDescription(QStringLiteral("Fresh bread every morning"));
        // The fake gives its answers in the order they are queued: first the created row, then the
        // feed's new list. Swapping them would hand the list to the creation.
        f.backend.fake().respondJson(201, businessRow("new"));
        f.backend.fake().respondJson(200, Json::array({businessRow("new"), businessRow("old")}));
        QVERIFY(runTask(notifier.submit()));
        QVERIFY(QTest::qWaitFor([&] {
            const auto value = f.container.read(businessesFeedProvider);
            // The old list may still be readable during the reload, so the wait asks for the end
            // of loading and for two pages.
            return !value.isLoading() && value.value().size() == 2;
        }));
        // The first load, the creation and the feed's reload. The user's own list is not listened
        // to here, so it adds no fourth request.
        QCOMPARE(f.backend.fake().requestCount(), 3);
    }

    void copyWithCannotClearTheError()
    {
        CreateBusinessState failed;
        failed.error = QStringLiteral("boom");
        // In copyWith an empty option means "keep what is there", so passing nullopt for the error
        // leaves "boom" in place while the name is replaced. Clearing the error takes a fresh
        // state, as after reset().
        const CreateBusinessState copy = failed.copyWith({.businessName = QStringLiteral("x"), .error = std::nullopt});
        QCOMPARE(copy.error, std::optional<QString>(QStringLiteral("boom")));
        QCOMPARE(copy.businessName, QStringLiteral("x"));
    }
};

QTEST_MAIN(TestBusinessProviders)
#include "tst_business_providers.moc"
