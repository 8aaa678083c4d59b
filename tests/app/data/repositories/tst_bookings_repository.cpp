// BookingsRepository over a fake backend: the two lists on the wire and their reading, the create row
// (the day alone as booking_date, start time and notes only when given), status changes, and
// signed-out behaviour.

#include "data/repositories/bookings_repository.h"

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "support/async.h"
#include "support/fake_backend.h"
#include "support/time_zone.h"

#include <QTest>

#include <tuple>

using namespace kavri::data;
using kavri::AppException;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::test::failureOf;
using kavri::test::FakeBackend;
using kavri::test::runTask;
using kavri::test::sentBody;
using kavri::test::sentQuery;

namespace {

// Bookings refer to profiles twice, as client and as provider, so each embed names its foreign
// key; without that PostgREST could not tell which relation is meant. The aliases service, client
// and provider become the keys of the nested objects in the answer.
const QString kSelect = QStringLiteral(
    "select=*,service:services(title),client:profiles!bookings_client_id_fkey(first_name,last_name,profile_photo),"
    "provider:profiles!bookings_provider_id_fkey(first_name,last_name,profile_photo)");

// The row has a null client and a complete provider on purpose, so one reading covers both the
// fallback name and the joined name.
Json bookingRow(const char *id, const char *date)
{
    return Json{{"id", id},           {"service_id", "s-1"},  {"client_id", "u-1"},
                {"provider_id", "u-2"}, {"booking_date", date}, {"status", "completed"},
                {"service", Json{{"title", "Plumbing"}}},     {"client", nullptr},
                {"provider", Json{{"first_name", "Brian"}, {"last_name", "Okello"}, {"profile_photo", nullptr}}}};
}

} // namespace

// The signed-in tests all run as u-1, so that id is expected as client_id or provider_id in the
// filters and as client_id in created rows.
class TestBookingsRepository : public QObject
{
    Q_OBJECT
private slots:
    void lists_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("query");
        // In descending order Postgres puts nulls first, so nullslast is needed to keep bookings
        // without a date at the end. The two lists differ in the filter column alone.
        QTest::newRow("as client") << false << kSelect + "&client_id=eq.u-1&order=booking_date.desc.nullslast";
        QTest::newRow("as provider") << true << kSelect + "&provider_id=eq.u-1&order=booking_date.desc.nullslast";
    }
    void lists()
    {
        QFETCH(bool, incoming);
        QFETCH(QString, query);
        FakeBackend backend(QStringLiteral("u-1"));
        const BookingsRepository repo(backend.client());
        backend.fake().respondJson(200, Json::array({bookingRow("k2", "2025-03-05"), bookingRow("k1", "2025-03-04")}));
        const QList<Booking> bookings = runTask(incoming ? repo.getIncomingBookings() : repo.getMyBookings());
        // One request is enough because the title and the names arrive as embedded objects, not
        // through lookups per booking.
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.url.path(), "/rest/v1/bookings");
        QCOMPARE(sentQuery(sent), query);

        QCOMPARE(bookings.size(), 2);
        QCOMPARE(bookings[0].id(), "k2"); // answer order kept
        const Booking &b = bookings[1];
        // A bare day is read as midnight in local time: "2025-03-04" becomes 4 March 2025, 00:00
        // here. Read as UTC, it could show as 3 March in zones west of Greenwich.
        QCOMPARE(b.bookingDate(), QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(b.status(), BookingStatus::completed);
        QCOMPARE(b.serviceTitle(), QStringLiteral("Plumbing"));
        // The null client falls back to a fixed name, while the provider's "Brian" and "Okello"
        // are joined with a space.
        QCOMPARE(b.clientName(), "KAVRI User");
        QCOMPARE(b.providerName(), "Brian Okello");
    }

    void answersThatFail()
    {
        FakeBackend backend(QStringLiteral("u-1"));
        const BookingsRepository repo(backend.client());
        // The first row is good and the second has an unreadable date. The whole list fails; the
        // bad row is not skipped.
        backend.fake().respondJson(200, Json::array({bookingRow("k1", "2025-03-04"), bookingRow("k2", "next week")}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getMyBookings()));

        // An error answer keeps its HTTP status in the exception, so 403 is not mistaken for an
        // empty list.
        backend.fake().respondJson(403, Json{{"message", "permission denied"}});
        QCOMPARE(failureOf<BackendError>(repo.getIncomingBookings()).status(), 403);
    }

    void signedOut()
    {
        FakeBackend backend;
        const BookingsRepository repo(backend.client());
        // Reading while signed out gives an empty list, whereas creating below throws: a list can
        // be empty, but a booking cannot be made without a client id.
        QVERIFY(runTask(repo.getMyBookings()).isEmpty());
        QVERIFY(runTask(repo.getIncomingBookings()).isEmpty());
        const QDateTime when(QDate(2025, 3, 4), QTime(15, 30));
        const AppException error =
            failureOf<AppException>(repo.createBooking("s-1", "u-2", when, QStringLiteral("15:30"), std::nullopt));
        QCOMPARE(error.message(), "Not authenticated");
        // Counted after all three calls, so none of them went to the network before noticing that
        // nobody is signed in.
        QCOMPARE(backend.fake().requestCount(), 0);
    }

    void createBooking_data()
    {
        QTest::addColumn<QDateTime>("date");
        // An invalid QVariant means the argument was not given, and a valid one holding "" means
        // it was given empty. A plain QString column would blur the two.
        QTest::addColumn<QVariant>("startTime");
        QTest::addColumn<QVariant>("notes");
        QTest::addColumn<QByteArray>("body");
        // The clock time inside this value must not reach booking_date. The start time is sent
        // only from its own argument, as the second row shows.
        const QDateTime afternoon(QDate(2025, 3, 4), QTime(15, 30), Qt::LocalTime);
        QTest::newRow("afternoon: the day alone, the time apart")
            << afternoon << QVariant("15:30") << QVariant("Gate B")
            << QByteArray(R"({"service_id":"s-1","client_id":"u-1","provider_id":"u-2","booking_date":"2025-03-04",)"
                          R"("start_time":"15:30","notes":"Gate B","status":"pending"})");
        // Missing values leave their keys out of the body altogether; they are not sent as null.
        QTest::newRow("no time, no notes")
            << afternoon << QVariant() << QVariant()
            << QByteArray(R"({"service_id":"s-1","client_id":"u-1","provider_id":"u-2","booking_date":"2025-03-04",)"
                          R"("status":"pending"})");
        // What counts is whether the optional is set and not whether its text is empty, so
        // "notes":"" is written.
        QTest::newRow("empty notes are given notes")
            << afternoon << QVariant() << QVariant("")
            << QByteArray(R"({"service_id":"s-1","client_id":"u-1","provider_id":"u-2","booking_date":"2025-03-04",)"
                          R"("notes":"","status":"pending"})");
        // The day as the value stands: 01:00 at +03:00 is 4 March in UTC (and in many local zones).
        QTest::newRow("an offset time keeps its own day")
            << QDateTime(QDate(2025, 3, 5), QTime(1, 0), Qt::OffsetFromUTC, 3 * 3600) << QVariant() << QVariant()
            << QByteArray(R"({"service_id":"s-1","client_id":"u-1","provider_id":"u-2","booking_date":"2025-03-05",)"
                          R"("status":"pending"})");
    }
    void createBooking()
    {
        QFETCH(QDateTime, date);
        QFETCH(QVariant, startTime);
        QFETCH(QVariant, notes);
        QFETCH(QByteArray, body);
        // Turns the column back into the optional the repository takes. QVariant("") is valid, so
        // it becomes a set optional with empty text and not nullopt.
        const auto optional = [](const QVariant &v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        FakeBackend backend(QStringLiteral("u-1"));
        const BookingsRepository repo(backend.client());
        // The answer holds nothing but the id, which shows that createBooking does not read the
        // new row as a full Booking.
        backend.fake().respondJson(201, Json{{"id", "k-9"}});
        QCOMPARE(runTask(repo.createBooking("s-1", "u-2", date, optional(startTime), optional(notes))), "k-9");
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.url.path(), "/rest/v1/bookings");
        QCOMPARE(sentQuery(sent), "select=*");
        // Asks for the created row back, since the new id is known only from the answer.
        QCOMPARE(sent.header("Prefer"), "return=representation");
        // Makes PostgREST answer with a single object in place of an array, which is the shape
        // queued above.
        QCOMPARE(sent.header("Accept"), "application/vnd.pgrst.object+json");
        QCOMPARE(sentBody(sent), body);
    }

    // Local midnight does not exist on these days (clocks go from 00:00 to 01:00); the day is still sent.
    void createBookingOnDayWithoutLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("startOfDay");
        const std::tuple<const char *, QDate> zones[] = {
            {"America/Santiago", QDate(2025, 9, 7)},
            {"Africa/Cairo", QDate(2025, 4, 25)},
            {"Asia/Beirut", QDate(2025, 3, 30)},
        };
        // Each zone gives two rows, six in all: one names the missing 00:00 directly, the other
        // uses the first moment of the day that exists.
        for (const auto &[zone, day] : zones) {
            QTest::addRow("%s, midnight", zone) << QByteArray(zone) << day << false;
            QTest::addRow("%s, start of day", zone) << QByteArray(zone) << day << true;
        }
    }
    void createBookingOnDayWithoutLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(bool, startOfDay);
        // The zone has to be in force before the date below is built, because both of its forms
        // are worked out in local time.
        const kavri::test::ScopedTimeZone inZone(zone);
        // For 7 September 2025 in Santiago, startOfDay() gives 01:00 while the other form asks for
        // a 00:00 the clock skips. Both must be sent as "2025-09-07".
        const QDateTime date = startOfDay ? day.startOfDay() : QDateTime(day, QTime(0, 0), Qt::LocalTime);
        FakeBackend backend(QStringLiteral("u-1"));
        const BookingsRepository repo(backend.client());
        backend.fake().respondJson(201, Json{{"id", "k-9"}});
        QCOMPARE(runTask(repo.createBooking("s-1", "u-2", date, std::nullopt, std::nullopt)), "k-9");
        // The expected day comes from the QDate itself, which has no time or zone and so cannot be
        // shifted by the missing hour.
        const QByteArray expected = "{\"service_id\":\"s-1\",\"client_id\":\"u-1\",\"provider_id\":\"u-2\","
                                    "\"booking_date\":\"" + day.toString(Qt::ISODate).toLatin1()
                                    + "\",\"status\":\"pending\"}";
        QCOMPARE(sentBody(backend.fake().lastRequest()), expected);
    }

    // Pending is not among the rows: it is the status createBooking writes, and the ones here are
    // set afterwards.
    void updateStatus_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("accepted") << BookingStatus::accepted << QByteArray(R"({"status":"accepted"})");
        QTest::newRow("rejected") << BookingStatus::rejected << QByteArray(R"({"status":"rejected"})");
        QTest::newRow("completed") << BookingStatus::completed << QByteArray(R"({"status":"completed"})");
        QTest::newRow("cancelled") << BookingStatus::cancelled << QByteArray(R"({"status":"cancelled"})");
    }
    void updateStatus()
    {
        QFETCH(BookingStatus, status);
        QFETCH(QByteArray, body);
        FakeBackend backend(QStringLiteral("u-1"));
        const BookingsRepository repo(backend.client());
        backend.fake().respond({204, {}, {}});
        runTask(repo.updateStatus("k-1", status));
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, "PATCH");
        QCOMPARE(sent.url.path(), "/rest/v1/bookings");
        // The booking's id picks the row, and the body holds the status alone, so its other
        // columns stay as they are.
        QCOMPARE(sentQuery(sent), "id=eq.k-1");
        QCOMPARE(sentBody(sent), body);

        // The same call again, now refused: the conflict reaches the caller with its status and is
        // not taken for a finished change.
        backend.fake().respondJson(409, Json{{"message", "conflict"}});
        QCOMPARE(failureOf<BackendError>(repo.updateStatus("k-1", status)).status(), 409);
    }
};

// A core application is enough here, as nothing is drawn.
QTEST_GUILESS_MAIN(TestBookingsRepository)
#include "tst_bookings_repository.moc"
