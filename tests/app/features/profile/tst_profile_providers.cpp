// The signed-in user's own listings and profile: nothing sent while signed out, the session user's
// data also in guest mode, a failed list read as an empty list, a failed profile read as an error, a
// missing profile row made on first read, and both loaded again for another user.

#include "features/profile/providers/my_listings_provider.h"
#include "features/profile/providers/my_profile_provider.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "support/app_fixture.h"
#include "support/async.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::profile::myListingsProvider;
using kavri::profile::myProfileProvider;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;

namespace {

// Gives the method and the address relative to the fake backend's base, in the form the
// expectations spell out literally, such as "GET profiles" or "POST auth/v1/token". A table read
// carries its query along, which is why myListings can look for the seller filter in it.
QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// Always status 200. The body may be a table's array of rows or, in the sign-in and renewal tests,
// the auth service's answer.
HttpResponse rows(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Keeps the order of sending and cuts each line at its first question mark, so "GET
// products?seller_id=eq.user-1" becomes "GET products". A line without a query comes through
// whole. Requests to the auth service are in the list too.
QStringList lines(AppFixture &f)
{
    QStringList out;
    for (const HttpRequest &r : f.backend.fake().requests())
        out.append(line(r).section(QLatin1Char('?'), 0, 0));
    return out;
}

} // namespace

// Each test installs its scripted handler before it listens to a provider, so even the first read
// meets the scripted answer. Results arrive asynchronously, hence the polling QTRY checks before a
// value is compared.
class TestProfileProviders : public QObject
{
    Q_OBJECT
private slots:
    // An invalid QVariant as the user means no session at all. The request count separates two
    // kinds of empty list: 0 when signed out, because nothing was asked, and 1 on failure, because
    // the read was tried once and not repeated.
    void myListings_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("requests");
        QTest::newRow("signed out: nothing sent") << QVariant() << false << false << QStringList{} << 0;
        QTest::newRow("signed in") << QVariant("user-1") << false << false << QStringList{"Sofa", "Lamp"} << 1;
        QTest::newRow("guest mode with a session") << QVariant("user-1") << true << false
                                                   << QStringList{"Sofa", "Lamp"} << 1;
        QTest::newRow("failure: empty, no error") << QVariant("user-1") << false << true << QStringList{} << 1;
    }
    void myListings()
    {
        QFETCH(QVariant, user);
        QFETCH(bool, guest);
        QFETCH(bool, fails);
        QFETCH(QStringList, titles);
        QFETCH(int, requests);

        AppFixture f(user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt);
        // A global that outlives this row. The last line of the test sets it back, since the later
        // tests in this class rely on it being false and do not set it themselves.
        kavri::guestMode = guest;
        // The first product is paused and the second has no status at all; both must come out. The
        // thrown TransportError stands for a connection that gave no HTTP answer.
        f.backend.fake().setHandler([fails](const HttpRequest &) -> HttpResponse {
            if (fails)
                throw kavri::backend::TransportError("connection refused");
            return rows(Json::array({{{"id", "a2"}, {"seller_id", "user-1"}, {"title", "Sofa"}, {"price", 10},
                                      {"status", "paused"}},
                                     {{"id", "a9"}, {"seller_id", "user-1"}, {"title", "Lamp"}, {"price", 5}}}));
        });
        auto watch = f.container.listen(myListingsProvider, [] {});
        QTRY_VERIFY(!f.container.read(myListingsProvider).isLoading());
        const auto value = f.container.read(myListingsProvider);
        QVERIFY(!value.hasError());
        QStringList got;
        for (const Product &p : value.value())
            got.append(p.title());
        QCOMPARE(got, titles);
        QCOMPARE(f.backend.fake().requestCount(), requests);
        // Checked where a request went out and was answered. With 0 requests, at(0) would be out
        // of range. No "status=" in the query means the backend is not asked to leave out paused
        // listings.
        if (requests && !fails) {
            const QString sent = line(f.backend.fake().requests().at(0));
            QVERIFY2(sent.startsWith(QLatin1String("GET products?")) && sent.contains(QLatin1String("seller_id=eq.user-1"))
                         && !sent.contains(QLatin1String("status=")),
                     qPrintable(sent));
        }
        kavri::guestMode = false;
    }

    // The name column has four meanings: invalid for no profile, "!" for an error, "" for a
    // profile without a first name, and otherwise the name itself. The sent lists show the
    // differing paths: a failing read is tried three times, while a missing row takes a read, an
    // insert and a second read.
    void myProfile_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QVariant>("name"); // none: no profile; "!": an error
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("signed out: none, nothing sent") << QVariant() << "row" << QVariant() << QStringList{};
        QTest::newRow("stored row") << QVariant("user-1") << "row" << QVariant("Amina")
                                    << QStringList{"GET profiles"};
        QTest::newRow("missing row is made")
            << QVariant("user-1") << "missing" << QVariant("") << QStringList{"GET profiles", "POST profiles", "GET profiles"};
        QTest::newRow("failure reaches the watcher")
            << QVariant("user-1") << "fails" << QVariant("!") << QStringList{"GET profiles", "GET profiles", "GET profiles"};
        QTest::newRow("table without the contact columns: read without them")
            << QVariant("user-1") << "old table" << QVariant("Amina") << QStringList{"GET profiles", "GET profiles"};
    }
    void myProfile()
    {
        QFETCH(QVariant, user);
        QFETCH(QString, scenario);
        QFETCH(QVariant, name);
        QFETCH(QStringList, sent);

        AppFixture f(user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt);
        // Captured by reference and set by the POST, so in the "missing" scenario the first GET
        // finds no row and the GET after the insert finds one.
        bool inserted = false;
        f.backend.fake().setHandler([&](const HttpRequest &r) -> HttpResponse {
            if (scenario == QLatin1String("fails"))
                throw kavri::backend::TransportError("connection refused");
            // The answer depends on the query: a read naming whatsapp is refused with code 42703,
            // and one without it gets the row. That gives the two GETs expected for "old table".
            if (scenario == QLatin1String("old table") && r.url.query().contains(QLatin1String("whatsapp")))
                return HttpResponse{400, {{"Content-Type", "application/json"}},
                                    R"({"code":"42703","message":"column profiles.contact_phone does not exist"})"};
            if (r.method == "POST") {
                inserted = true;
                return HttpResponse{201, {}, {}};
            }
            if (scenario == QLatin1String("missing") && !inserted)
                return rows(Json::array());
            // The first name is added for just two scenarios, so the row found after the insert
            // has none and compares as "". The offerings are in every row, which lets the last
            // check run for any profile.
            Json row = {{"id", "user-1"}, {"user_id", "user-1"}, {"seller_offerings", Json::array({"services"})}};
            if (scenario == QLatin1String("row") || scenario == QLatin1String("old table"))
                row["first_name"] = "Amina";
            return rows(Json::array({row}));
        });
        auto watch = f.container.listen(myProfileProvider, [] {});
        QTRY_VERIFY(!f.container.read(myProfileProvider).isLoading());
        const auto value = f.container.read(myProfileProvider);
        QCOMPARE(lines(f), sent);
        // Comes before the checks on value.value(), because a failed read has no profile to look
        // into.
        if (name.toString() == QLatin1String("!")) {
            QVERIFY(value.hasError());
            return;
        }
        QVERIFY(!value.hasError());
        // QVariant("") is valid, so the "missing" scenario demands a profile here even though its
        // name is empty; the invalid QVariant of the signed-out row demands none.
        QCOMPARE(value.value().has_value(), name.isValid());
        if (name.isValid()) {
            QCOMPARE(value.value()->firstName().value_or(QString()), name.toString());
            QCOMPARE(value.value()->sellerOfferings(), QStringList{"services"});
        }
    }

    // A token renewal keeps the same user: none of the three reads again.
    void tokenRenewalReadsNothingAgain()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const HttpRequest &r) -> HttpResponse {
            // The renewed session belongs to user-1 again, so the token changes while the user
            // does not.
            if (r.url.path().contains(QLatin1String("/auth/v1/token")))
                return rows(kavri::test::sessionAnswerFor(QStringLiteral("user-1")));
            if (r.url.path().endsWith(QLatin1String("profiles")))
                return rows(Json::array({{{"id", "user-1"}, {"user_id", "user-1"}}}));
            return rows(Json::array());
        });
        auto w1 = f.container.listen(myListingsProvider, [] {});
        auto w2 = f.container.listen(myProfileProvider, [] {});
        auto w3 = f.container.listen(kavri::saved::savedListingsProvider, [] {});
        QTRY_VERIFY(f.container.read(myProfileProvider).hasValue());
        QTRY_VERIFY(f.container.read(myListingsProvider).hasValue());
        QTRY_VERIFY(f.container.read(kavri::saved::savedListingsProvider).hasValue());
        // Lets late requests of the first loading arrive before they are counted; otherwise they
        // would land after the mark and look like a second read.
        QTest::qWait(50);
        const qsizetype before = f.backend.fake().requests().size();
        kavri::test::runTask(f.backend.client().auth().refreshSession());
        // An unwanted read would start after the renewal has finished, so the test gives it time
        // to show up. Cutting the list at the mark must then leave the token request alone.
        QTest::qWait(100);
        QCOMPARE(lines(f).mid(before), QStringList{"POST auth/v1/token"});
    }

    // Signing out empties both without a request; another user's sign-in loads both again.
    void followTheSignedInUser()
    {
        AppFixture f(QStringLiteral("user-1"));
        QString who = QStringLiteral("one");
        // Captures who by reference, so the same handler answers "one" at first and "two" once the
        // variable is changed. That tells a fresh read from a value kept from the first user.
        f.backend.fake().setHandler([&](const HttpRequest &r) -> HttpResponse {
            const QString path = r.url.path();
            if (path.contains(QLatin1String("/auth/v1/logout")))
                return HttpResponse{204, {}, {}};
            if (path.contains(QLatin1String("/auth/v1/token")))
                return rows(kavri::test::sessionAnswerFor(QStringLiteral("user-2")));
            if (path.endsWith(QLatin1String("profiles")) && r.method == "GET")
                return rows(Json::array({{{"id", "x"}, {"user_id", "x"}, {"first_name", who.toStdString()}}}));
            if (path.endsWith(QLatin1String("products")))
                return rows(Json::array({{{"id", "a"}, {"seller_id", "x"}, {"title", who.toStdString()}, {"price", 1}}}));
            return HttpResponse{201, {}, {}};
        });
        auto w1 = f.container.listen(myListingsProvider, [] {});
        auto w2 = f.container.listen(myProfileProvider, [] {});
        // Without listings, value(0) gives a default Product instead of failing, and its title
        // compares as empty. For the profile, an empty string means none, while "?" would reveal a
        // profile that lacks a first name.
        const auto listed = [&] { return f.container.read(myListingsProvider).valueOr({}).value(0).title(); };
        const auto named = [&] {
            const auto profile = f.container.read(myProfileProvider).valueOr(std::nullopt);
            return profile ? profile->firstName().value_or(QStringLiteral("?")) : QString();
        };
        QTRY_COMPARE(listed(), QStringLiteral("one"));
        QTRY_COMPARE(named(), QStringLiteral("one"));

        kavri::test::runTask(f.backend.client().auth().signOut());
        // Taken after the sign-out task has finished, so what signing out itself sent is already
        // counted. The number must stay the same while both providers become empty.
        const int afterSignOut = f.backend.fake().requestCount();
        QTRY_COMPARE(listed(), QString());
        QTRY_COMPARE(named(), QString());
        QCOMPARE(f.backend.fake().requestCount(), afterSignOut);

        // Changed before the sign-in, because the providers may read again as soon as the new
        // session arrives.
        who = QStringLiteral("two");
        kavri::test::runTask(f.backend.client().auth().signInWithPassword(QStringLiteral("b@example.com"),
                                                                          QStringLiteral("secret1")));
        QTRY_COMPARE(listed(), QStringLiteral("two"));
        QTRY_COMPARE(named(), QStringLiteral("two"));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; it has to
// follow the class, whose full definition the generated code uses.
QTEST_MAIN(TestProfileProviders)
#include "tst_profile_providers.moc"
