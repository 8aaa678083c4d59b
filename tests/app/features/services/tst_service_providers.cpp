// The signed-in user's services and bookings lists: what each asks for, nothing sent while signed
// out, a failure read as an empty list, and another user's list read again.

#include "core/providers/backend_client_provider.h"
#include "features/services/providers/service_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// The two embedded profiles come from the same table, so each names its foreign key after the "!"
// to tell PostgREST which link to follow. The text is the decoded form of the query, since query()
// decodes the sent URL before the comparison.
const char *const kBookingSelect =
    "select=*,service:services(title),client:profiles!bookings_client_id_fkey(first_name,last_name,profile_photo),"
    "provider:profiles!bookings_provider_id_fkey(first_name,last_name,profile_photo)";

const char *const kServiceRow =
    R"([{"id":"s1","provider_id":"u1","title":"Tutoring","starting_price":100,"currency":"USD"}])";
// The two raw strings join into one JSON array: the first ends with the comma that "status" needs.
// Only the service is embedded, so the row also shows that a booking is read without its client
// and provider profiles.
const char *const kBookingRow =
    R"([{"id":"b1","service_id":"s1","client_id":"u1","provider_id":"u2","booking_date":"2026-03-07",)"
    R"("status":"accepted","service":{"title":"Tutoring"}}])";

// Which list: 0 the user's services, 1 bookings as client, 2 as provider.
int listSize(state::ProviderContainer &container, int which)
{
    // Each provider is read through its future, so the count is that of the finished list and not
    // of a loading state. The sizes become int because QCOMPARE wants both sides of one type.
    switch (which) {
    case 0:
        return int(runTask(container.readFuture(services::myServicesProvider)).size());
    case 1:
        return int(runTask(container.readFuture(services::myBookingsProvider)).size());
    default:
        return int(runTask(container.readFuture(services::incomingBookingsProvider)).size());
    }
}

QString query(const HttpRequest &request)
{
    // Only path and query are compared, without the host. Full decoding keeps commas, colons and
    // parentheses readable in the expected text.
    return request.url.path() + QLatin1Char('?') + request.url.query(QUrl::FullyDecoded);
}

} // namespace

class TestServiceProviders : public QObject
{
    Q_OBJECT
private slots:
    void lists_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("own services")
            << 0
            << "/rest/v1/services?select=*,service_images(image_url,sort_order),service_packages(*),"
               "provider:profiles(first_name,last_name,profile_photo,verification_level,rating)"
               "&provider_id=eq.u1&order=created_at.desc.nullslast"
            << QByteArray(kServiceRow);
        // Both booking rows share the select part and differ in the column matched against the
        // user: client_id for one list, provider_id for the other.
        QTest::newRow("bookings as client")
            << 1 << QStringLiteral("/rest/v1/bookings?") + kBookingSelect + "&client_id=eq.u1&order=booking_date.desc.nullslast"
            << QByteArray(kBookingRow);
        QTest::newRow("bookings as provider")
            << 2 << QStringLiteral("/rest/v1/bookings?") + kBookingSelect + "&provider_id=eq.u1&order=booking_date.desc.nullslast"
            << QByteArray(kBookingRow);
    }

    // One request for the signed-in user's rows; another user's key reads again.
    void lists()
    {
        QFETCH(int, which);
        QFETCH(QString, request);
        QFETCH(QByteArray, answer);
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler([&](const HttpRequest &) { return HttpResponse{200, {}, answer}; });
        // Only the backend client is replaced, so the list providers themselves run. The container
        // is declared after the backend and so goes first, while the client it points to still
        // exists.
        state::ProviderContainer container({backendClientProvider.overrideWithValue(&backend.client())});
        container.setUserKey(QStringLiteral("u1"));

        QCOMPARE(listSize(container, which), 1);
        QCOMPARE(backend.fake().requestCount(), 1);
        QCOMPARE(query(backend.fake().requests().at(0)), request);
        // Kept: a second read sends nothing.
        QCOMPARE(listSize(container, which), 1);
        QCOMPARE(backend.fake().requestCount(), 1);

        // Only the container's key changes; the fake stays signed in as u1 and answers with the
        // same row. The size therefore stays 1, and the count going from 1 to 2 is what shows the
        // second read.
        container.setUserKey(QStringLiteral("u2"));
        QCOMPARE(listSize(container, which), 1);
        QCOMPARE(backend.fake().requestCount(), 2);
    }

    // Signed out: empty, nothing sent. A failed request, and a row that cannot be read, give an
    // empty list rather than an error.
    void emptyCases_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("own services") << 0;
        QTest::newRow("bookings as client") << 1;
        QTest::newRow("bookings as provider") << 2;
    }
    void emptyCases()
    {
        QFETCH(int, which);
        {
            // Built without a user id, the fake is signed out. No handler is set because no
            // request may reach it, which the count of 0 checks.
            FakeBackend backend;
            state::ProviderContainer container({backendClientProvider.overrideWithValue(&backend.client())});
            QCOMPARE(listSize(container, which), 0);
            QCOMPARE(backend.fake().requestCount(), 0);
        }
        for (const QByteArray &failure : {QByteArray("refused"), QByteArray("bad row")}) {
            FakeBackend backend(QStringLiteral("u1"));
            backend.fake().setHandler([&](const HttpRequest &) {
                // The first answer fails as a request. The second succeeds with status 200 but
                // holds a numeric id and none of the other fields, so the failure arises while the
                // row is read.
                return failure == "refused"
                           ? HttpResponse{500, {}, R"({"code":"XX000","message":"down","details":null,"hint":null})"}
                           : HttpResponse{200, {}, R"([{"id":5}])"};
            });
            state::ProviderContainer container({backendClientProvider.overrideWithValue(&backend.client())});
            // Holds true when the list came back empty and the provider's state carries no error.
            // Both are checked because an empty result alone would not show what a page watching
            // the state sees.
            const bool failed = [&] {
                switch (which) {
                case 0:
                    return runTask(container.readFuture(services::myServicesProvider)).isEmpty()
                           && !container.read(services::myServicesProvider).hasError();
                case 1:
                    return runTask(container.readFuture(services::myBookingsProvider)).isEmpty()
                           && !container.read(services::myBookingsProvider).hasError();
                default:
                    return runTask(container.readFuture(services::incomingBookingsProvider)).isEmpty()
                           && !container.read(services::incomingBookingsProvider).hasError();
                }
            }();
            QVERIFY2(failed, failure.constData());
            // One request per failure: the second look at the provider, through read(), does not
            // send the call again.
            QCOMPARE(backend.fake().requestCount(), 1);
        }
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestServiceProviders)
#include "tst_service_providers.moc"
