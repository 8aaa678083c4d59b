// Booking record and its status: the stored texts of the states, the strict booking date (a date alone
// is local midnight), the "KAVRI User" fallback of the two names, and the required ids that are read
// only for their kind.

#include "data/models/booking.h"
#include "support/record_sources.h"
#include "support/time_zone.h"

#include <QTest>

#include <tuple>

using namespace kavri::data;
using kavri::backend::Json;
using kavri::test::readRecord;
using kavri::test::RowSource;

namespace {

// A complete, valid row from which the tests change or remove single keys, so a failure points to
// that key. The status is not the default one, and the stray spaces and the null last name
// exercise how names are joined.
Json bookingRow()
{
    return Json{{"id", "k1"},
                {"service_id", "s1"},
                {"client_id", "u1"},
                {"provider_id", "u2"},
                {"booking_date", "2025-03-04"},
                {"start_time", "15:30"},
                {"end_time", nullptr},
                {"notes", "Gate B"},
                {"status", "accepted"},
                {"created_at", "2025-03-01T08:00:00Z"},
                {"service", Json{{"title", "Plumbing"}}},
                {"client", Json{{"first_name", " Ana"}, {"last_name", "Obi "}, {"profile_photo", "https://x/a.jpg"}}},
                {"provider", Json{{"first_name", "Brian"}, {"last_name", nullptr}, {"profile_photo", nullptr}}}};
}

// Each call builds a fresh row, so cases cannot affect one another.
Json withKey(const char *key, Json value)
{
    return kavri::test::withKey(bookingRow(), key, std::move(value));
}

Json withoutKey(const char *key)
{
    return kavri::test::withoutKey(bookingRow(), key);
}

} // namespace

// Reads booking rows through readRecord, once for each row source the support code lists, and
// checks fields, defaults and failures. An odd text in an optional field falls back to a default,
// while a value of the wrong kind, or an unusable id or booking date, fails the row. The last
// tests carry this over to lists.
class TestBooking : public QObject
{
    Q_OBJECT
private slots:
    void statusTexts_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("pending") << BookingStatus::pending << "pending" << 0;
        QTest::newRow("accepted") << BookingStatus::accepted << "accepted" << 1;
        QTest::newRow("rejected") << BookingStatus::rejected << "rejected" << 2;
        QTest::newRow("rescheduled") << BookingStatus::rescheduled << "rescheduled" << 3;
        QTest::newRow("completed") << BookingStatus::completed << "completed" << 4;
        QTest::newRow("cancelled") << BookingStatus::cancelled << "cancelled" << 5;
    }
    void statusTexts()
    {
        QFETCH(BookingStatus, status);
        QFETCH(QString, stored);
        QFETCH(int, position);
        // The text is checked in both directions, since a status written under one name and read
        // under another would come back as pending.
        QCOMPARE(BookingStatusX::name(status), stored);
        QCOMPARE(BookingStatusX::fromString(stored), status);
        // Adding or moving a state in the middle of the enum shifts the numbers after it and fails
        // here.
        QCOMPARE(int(status), position); // declaration order
    }

    void otherTextsArePending_data()
    {
        QTest::addColumn<QString>("text");
        // Matching is exact: neither case nor surrounding spaces are forgiven, and an unmatched
        // text does not fail the read.
        QTest::newRow("capital first letter") << "Accepted";
        QTest::newRow("all capitals") << "CANCELLED";
        QTest::newRow("unknown word") << "weird";
        QTest::newRow("empty") << "";
        QTest::newRow("padded") << " completed";
    }
    void otherTextsArePending()
    {
        QFETCH(QString, text);
        QCOMPARE(BookingStatusX::fromString(text), BookingStatus::pending);
    }

    void readsEveryField_data()
    {
        kavri::test::addSourceRows();
    }
    void readsEveryField()
    {
        QFETCH(int, source);
        const Booking b = readRecord<Booking>(RowSource(source), bookingRow());
        QCOMPARE(b.id(), "k1");
        // A date alone is midnight of that day in local time, not UTC.
        QCOMPARE(b.bookingDate(), QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(b.bookingDate().timeSpec(), Qt::LocalTime);
        QCOMPARE(b.notes(), QStringLiteral("Gate B"));
        QCOMPARE(b.status(), BookingStatus::accepted);
        QCOMPARE(b.createdAt(), QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(b.serviceTitle(), QStringLiteral("Plumbing"));
        // The names are trimmed and joined: " Ana" and "Obi " give "Ana Obi", and a null last name
        // leaves "Brian" with no space after it.
        QCOMPARE(b.clientName(), "Ana Obi");
        QCOMPARE(b.providerName(), "Brian");
    }

    void defaultsAndFallbacks_data()
    {
        kavri::test::addSourceRows();
    }
    void defaultsAndFallbacks()
    {
        QFETCH(int, source);
        const RowSource s = RowSource(source);
        Json bare = bookingRow();
        for (const char *key : {"notes", "status", "created_at", "service", "provider"})
            bare.erase(key);
        // The client is null while the provider is erased, so one row covers both ways an embedded
        // profile can be missing.
        bare["client"] = nullptr;
        const Booking b = readRecord<Booking>(s, bare);
        QVERIFY(!b.notes());
        QCOMPARE(b.status(), BookingStatus::pending);
        // A missing creation time gives an invalid date and the row is still read, unlike
        // booking_date, without which it fails.
        QVERIFY(!b.createdAt().isValid());
        QVERIFY(!b.serviceTitle());
        QCOMPARE(b.clientName(), "KAVRI User"); // null embed
        QCOMPARE(b.providerName(), "KAVRI User"); // absent embed

        // A profile without names gives the empty text, not the fallback.
        const Booking unnamed = readRecord<Booking>(s, withKey("client", Json{{"first_name", ""}, {"last_name", nullptr}}));
        QCOMPARE(unnamed.clientName(), "");
        QCOMPARE(readRecord<Booking>(s, withKey("provider", Json::object())).providerName(), "");

        QCOMPARE(readRecord<Booking>(s, withKey("status", "Accepted")).status(), BookingStatus::pending);
        // A null status counts as absent and gives the default; a number in its place fails the
        // row, as wrongKindsFailTheRow shows.
        QCOMPARE(readRecord<Booking>(s, withKey("status", nullptr)).status(), BookingStatus::pending);
        QCOMPARE(readRecord<Booking>(s, withKey("status", "cancelled")).status(), BookingStatus::cancelled);
        QVERIFY(!readRecord<Booking>(s, withKey("service", Json::object())).serviceTitle());
        // Text that is no date is tolerated in created_at, but the same kind of text in
        // booking_date fails the row.
        QVERIFY(!readRecord<Booking>(s, withKey("created_at", "soon")).createdAt().isValid());
    }

    void wrongKindsFailTheRow_data()
    {
        // Having a default does not excuse a wrong kind: notes, status and created_at may be
        // missing, yet a number in them fails. service_id, client_id, provider_id and the two
        // times have no check of their value in this test class, so these cases are what holds
        // their kinds in place.
        kavri::test::addRowCases({
            {"id absent", withoutKey("id")},
            {"booking_date absent", withoutKey("booking_date")},
            {"booking_date null", withKey("booking_date", nullptr)},
            {"booking_date not a date", withKey("booking_date", "next week")},
            {"booking_date a number", withKey("booking_date", 20250304)},
            {"service_id absent", withoutKey("service_id")},
            {"client_id null", withKey("client_id", nullptr)},
            {"provider_id a number", withKey("provider_id", 2)},
            {"start_time a number", withKey("start_time", 1530)},
            {"end_time a flag", withKey("end_time", true)},
            {"notes a number", withKey("notes", 1)},
            {"status a number", withKey("status", 1)},
            {"created_at a number", withKey("created_at", 5)},
            {"service a text", withKey("service", "Plumbing")},
            {"service title a number", withKey("service", Json{{"title", 3}})},
            {"client a list", withKey("client", Json::array())},
            {"provider a number", withKey("provider", 5)},
            {"client first_name a number", withKey("client", Json{{"first_name", 3}})},
        });
    }
    void wrongKindsFailTheRow()
    {
        kavri::test::expectRowFails<Booking>();
    }

    // Days whose local midnight a clock change skips (00:00 -> 01:00): the day starts at 01:00.
    void dayWithoutLocalMidnight_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        const std::tuple<const char *, const char *, QDate> cases[] = {
            {"Santiago", "America/Santiago", QDate(2025, 9, 7)},
            {"Cairo", "Africa/Cairo", QDate(2025, 4, 25)},
            {"Beirut", "Asia/Beirut", QDate(2025, 3, 30)},
        };
        // Each zone is run for each source. The lambda streams the zone and the day in the order
        // of the columns declared after "source".
        for (const auto &[name, zone, day] : cases)
            kavri::test::forEachSource(name, [&](QTestData &r) { r << QByteArray(zone) << day; });
    }
    void dayWithoutLocalMidnight()
    {
        QFETCH(int, source);
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        // The zone has to be set before the row is read, because the local day is worked out
        // during reading, and it stays set until the function ends, so the comparisons use the
        // same zone.
        const kavri::test::ScopedTimeZone inZone(zone);
        const QString text = day.toString(Qt::ISODate);
        const Booking b = readRecord<Booking>(RowSource(source), withKey("booking_date", text.toStdString()));
        QVERIFY(b.bookingDate().isValid());
        QCOMPARE(b.bookingDate().date(), day);
        // On 2025-09-07 in Santiago the clock goes from 23:59 to 01:00, so 01:00 is the first
        // moment of that day. A start fixed at 00:00 would name a time that does not exist there.
        QCOMPARE(b.bookingDate().time(), QTime(1, 0));
        QCOMPARE(b.bookingDate().timeSpec(), Qt::LocalTime);

        // Such a booking no longer fails the list it is in.
        const Json list = Json::array({bookingRow(), withKey("booking_date", text.toStdString())});
        // Both rows must come back: a failure on the skipped midnight would take the ordinary
        // booking down with it.
        QCOMPARE(decodeRecordsNow<Booking>(kavri::backend::dumpJson(list)).size(), 2);
    }

    void oneUndatedBookingFailsTheList()
    {
        const Json list = Json::array({bookingRow(), withKey("booking_date", "tomorrow")});
        // One unreadable booking date throws for the list as a whole; the good row before it is
        // not returned and the bad one is not skipped.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, decodeRecordsNow<Booking>(kavri::backend::dumpJson(list)));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display; a test here that
// loads a view would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestBooking)
#include "tst_booking.moc"
