// The saved listings: nothing sent while signed out, the session user's favourites (also in guest
// mode), and a failed read as an empty list rather than an error.

#include "features/saved/providers/saved_listings_provider.h"
#include "support/app_fixture.h"
#include "support/counting_transport.h"

#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::saved::savedListingsProvider;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// The request as one line relative to the fake's base URL, so expected texts need only the method,
// table and query.
QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

HttpResponse rows(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

} // namespace

class TestSavedListingsProvider : public QObject
{
    Q_OBJECT
private slots:
    void readsTheSessionUsersFavourites_data()
    {
        // An invalid QVariant means no session user, as a plain string column could not tell that
        // apart from an empty id.
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("requests");
        QTest::newRow("signed out: nothing sent") << QVariant() << false << false << QStringList{} << 0;
        // Two requests: the first reads the ids of the favourites, the second the products
        // themselves.
        QTest::newRow("signed in") << QVariant("user-1") << false << false << QStringList{"Sofa", "Lamp"} << 2;
        QTest::newRow("guest mode with a session") << QVariant("user-1") << true << false
                                                   << QStringList{"Sofa", "Lamp"} << 2;
        // One request only, because the failed read of the favourites leaves no ids to look
        // products up by.
        QTest::newRow("failure: empty, no error") << QVariant("user-1") << false << true << QStringList{} << 1;
    }
    void readsTheSessionUsersFavourites()
    {
        QFETCH(QVariant, user);
        QFETCH(bool, guest);
        QFETCH(bool, fails);
        QFETCH(QStringList, titles);
        QFETCH(int, requests);

        AppFixture f(user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt);
        // guestMode is a global, so it is assigned for every data row; otherwise the guest row's
        // true would carry over into the next one. It is set before the provider is first listened
        // to.
        kavri::guestMode = guest;
        // fails is captured by value, so the stored handler does not refer to a local variable.
        f.backend.fake().setHandler([fails](const HttpRequest &r) -> HttpResponse {
            if (fails)
                throw kavri::backend::TransportError("connection refused");
            // The whole line is compared, so the favourites are answered only when user and entity
            // type are both filtered as expected. Any other request gets the product rows, and the
            // check at the end of the test makes sure that the second one really asked for
            // products.
            if (line(r) == QLatin1String("GET favorites?select=entity_id&user_id=eq.user-1&entity_type=eq.product"))
                return rows(Json::array({{{"entity_id", "a2"}}, {{"entity_id", "a9"}}}));
            return rows(Json::array({{{"id", "a2"}, {"seller_id", "s"}, {"title", "Sofa"}, {"price", 10}},
                                     {{"id", "a9"}, {"seller_id", "s"}, {"title", "Lamp"}, {"price", 5}}}));
        });
        // The subscription is kept in a variable so that the provider stays listened to while it
        // loads and is read below.
        auto watch = f.container.listen(savedListingsProvider, [] {});
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the answers arrive.
        // Reading the value straight away could find it still loading.
        QTRY_VERIFY(!f.container.read(savedListingsProvider).isLoading());
        const auto value = f.container.read(savedListingsProvider);
        QVERIFY(!value.hasError());
        QStringList got;
        for (const Product &p : value.value())
            got.append(p.title());
        // The lists are compared in order, so Sofa must come before Lamp, as in both answers.
        QCOMPARE(got, titles);
        QCOMPARE(f.backend.fake().requestCount(), requests);
        // Guarded because at(1) is out of range in the rows that send fewer than two requests.
        if (requests == 2)
            QVERIFY(line(f.backend.fake().requests().at(1)).startsWith(QLatin1String("GET products?")));
    }
};

QTEST_MAIN(TestSavedListingsProvider)
#include "tst_saved_listings_provider.moc"
