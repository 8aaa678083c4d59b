// The booking form: what it holds and can never lose, when a confirmation may be sent, the exact row
// it inserts (the local day, the time label, trimmed notes, no package), what a failure leaves, the
// client's list loaded again after a booking, a day that has come or passed since it was chosen, and
// the fresh form another signed-in user gets.

#include "core/providers/backend_client_provider.h"
#include "core/ui/clock.h"
#include "features/services/providers/booking_form_provider.h"
#include "features/services/providers/service_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"
#include "support/time_zone.h"

#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::services::bookingFormProvider;
using kavri::services::BookingFormNotifier;
using kavri::services::BookingFormState;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// A JSON text with its keys in one order, to compare bodies whatever order they were written in.
QString sorted(const std::string &json)
{
    return QString::fromStdString(nlohmann::json::parse(json).dump());
}

const std::pair<QString, QString> kKey{QStringLiteral("b1"), QStringLiteral("brian")};

struct Setup
{
    // "Now" is 10:00 UTC on 5 March 2026.
    explicit Setup(std::optional<QString> user = QStringLiteral("client-1"),
                   QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC))
        : backend(std::move(user))
        , container({backendClientProvider.overrideWithValue(&backend.client()),
                     ui::clockProvider.overrideWithValue(ui::Clock::fixed(now)),
                     services::myBookingsProvider.overrideWith(
                         [this](state::Ref &) -> QCoro::Task<QList<data::Booking>> {
                             ++myBookingsBuilds;
                             co_return QList<data::Booking>();
                         })})
    {
        backend.fake().setHandler([this](const HttpRequest &r) {
            if (refuse)
                return HttpResponse{403, {}, R"({"code":"42501","message":"permission denied","details":null,"hint":null})"};
            return HttpResponse{201, {}, R"({"id":"bk-1"})"};
        });
    }

    BookingFormNotifier &form() { return container.read(bookingFormProvider(kKey).notifier); }
    BookingFormState state() { return container.read(bookingFormProvider(kKey)); }

    bool refuse = false;
    int myBookingsBuilds = 0;
    FakeBackend backend;
    state::ProviderContainer container;
};

} // namespace

class TestBookingForm : public QObject
{
    Q_OBJECT
private slots:
    // The form starts from its key; a choice can be changed but never taken away.
    void startsEmptyAndKeepsChoices()
    {
        Setup s;
        QCOMPARE(s.state().serviceId(), QStringLiteral("b1"));
        QCOMPARE(s.state().providerId(), QStringLiteral("brian"));
        QVERIFY(!s.state().packageId() && !s.state().selectedDate() && !s.state().selectedTime());
        QCOMPARE(s.state().notes(), QString());

        s.form().selectPackage(QStringLiteral("p1"), QStringLiteral("Basic"));
        s.form().selectDate(QDate(2026, 3, 7));
        s.form().selectTime(QStringLiteral("Evening"));
        s.form().setNotes(QStringLiteral("  Gate 12  "));
        s.form().selectPackage(QStringLiteral("p2"), QStringLiteral("Standard"));
        const BookingFormState next = s.state().copyWith({});
        QCOMPARE(next.packageId(), std::optional<QString>(QStringLiteral("p2")));
        QCOMPARE(next.packageName(), std::optional<QString>(QStringLiteral("Standard")));
        QCOMPARE(next.selectedDate(), std::optional<QDate>(QDate(2026, 3, 7)));
        QCOMPARE(next.selectedTime(), std::optional<QString>(QStringLiteral("Evening")));
        QCOMPARE(next.notes(), QStringLiteral("  Gate 12  "));
        // One form per (service, provider): another service has its own.
        QCOMPARE(s.container.read(bookingFormProvider({QStringLiteral("b2"), QStringLiteral("brian")})).packageId(),
                 std::nullopt);
    }

    // What a confirmation inserts, and that the package never travels.
    void insertsTheRow_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        const auto row = [](Json extra) {
            Json body{{"service_id", "b1"}, {"client_id", "client-1"}, {"provider_id", "brian"},
                      {"booking_date", "2026-03-07"}, {"status", "pending"}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                body[it.key()] = it.value();
            return sorted(body.dump());
        };
        QTest::newRow("time and trimmed notes") << "Evening" << "  Gate 12, Kololo \n"
                                                << row(Json{{"start_time", "Evening"}, {"notes", "Gate 12, Kololo"}});
        QTest::newRow("blank notes are not sent") << "Morning" << "   \n " << row(Json{{"start_time", "Morning"}});
        QTest::newRow("day only") << "" << "" << row(Json::object());
    }
    void insertsTheRow()
    {
        QFETCH(QString, time);
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        // Nairobi is UTC+3: the local midnight of 7 March is still 6 March in UTC.
        test::ScopedTimeZone zone("Africa/Nairobi");
        Setup s;
        s.container.read(services::myBookingsProvider);
        s.form().selectPackage(QStringLiteral("p1"), QStringLiteral("Basic"));
        s.form().selectDate(QDate(2026, 3, 7));
        if (!time.isEmpty())
            s.form().selectTime(time);
        s.form().setNotes(notes);
        QVERIFY(runTask(s.form().submit()));

        const auto &requests = s.backend.fake().requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].url.toString(QUrl::FullyEncoded),
                 FakeBackend::restTable(QStringLiteral("bookings")) + QStringLiteral("?select=*"));
        QCOMPARE(sorted(requests[0].body.toStdString()), expected);
        QVERIFY(!s.state().isSubmitting());
        QVERIFY(!s.state().error());
        // The client's list is asked again on its next use.
        QCOMPARE(s.myBookingsBuilds, 1);
        s.container.read(services::myBookingsProvider);
        QCOMPARE(s.myBookingsBuilds, 2);
    }

    // Without a day that is still tomorrow or later nothing is sent and nothing changes; a day kept
    // from an earlier opening that has come or passed counts as not chosen.
    void needsABookableDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("sent");
        QTest::newRow("none") << QDate() << false;
        QTest::newRow("yesterday") << QDate(2026, 3, 4) << false;
        QTest::newRow("today") << QDate(2026, 3, 5) << false;
        QTest::newRow("tomorrow") << QDate(2026, 3, 6) << true;
    }
    void needsABookableDay()
    {
        QFETCH(QDate, day);
        QFETCH(bool, sent);
        Setup s;
        if (day.isValid())
            s.form().selectDate(day);
        s.form().setNotes(QStringLiteral("x"));
        const BookingFormState before = s.state();
        QCOMPARE(runTask(s.form().submit()), sent);
        QCOMPARE(s.backend.fake().requestCount(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(s.state().selectedDate(), before.selectedDate());
            QVERIFY(!s.state().isSubmitting());
            QVERIFY(!s.state().error());
        }
        QCOMPARE(s.state().bookableDate(QDate(2026, 3, 5)).has_value(), sent);
    }

    // A failure keeps every choice, ends the submission and leaves its text; a guest's confirmation
    // sends nothing.
    void failures()
    {
        Setup s;
        s.refuse = true;
        s.form().selectDate(QDate(2026, 3, 7));
        s.form().setNotes(QStringLiteral("Gate 12"));
        QVERIFY(!runTask(s.form().submit()));
        QVERIFY(!s.state().isSubmitting());
        QVERIFY2(s.state().error().value_or(QString()).contains(QStringLiteral("permission denied")),
                 qPrintable(s.state().error().value_or(QString())));
        QCOMPARE(s.state().notes(), QStringLiteral("Gate 12"));
        QCOMPARE(s.myBookingsBuilds, 0);

        Setup guest(std::nullopt);
        guest.form().selectDate(QDate(2026, 3, 7));
        QVERIFY(!runTask(guest.form().submit()));
        QCOMPARE(guest.backend.fake().requestCount(), 0);
        QCOMPARE(guest.state().error(), std::optional<QString>(QStringLiteral("Not authenticated")));
    }

    // Another signed-in user gets a fresh form: never the previous user's notes and day.
    void resetsForAnotherUser()
    {
        Setup s;
        s.container.setUserKey(QStringLiteral("client-1"));
        s.form().selectDate(QDate(2026, 3, 7));
        s.form().setNotes(QStringLiteral("My home address"));
        s.container.setUserKey(QStringLiteral("client-1"));
        QCOMPARE(s.state().notes(), QStringLiteral("My home address"));
        s.container.setUserKey(QStringLiteral("client-2"));
        QCOMPARE(s.state().notes(), QString());
        QVERIFY(!s.state().selectedDate());
        QCOMPARE(s.state().serviceId(), QStringLiteral("b1"));
    }

    // The picker's range from the clock: tomorrow to 90 days ahead, in local days.
    void bookingDays()
    {
        test::ScopedTimeZone zone("Africa/Nairobi");
        // 22:30 UTC is already 01:30 the next day in Nairobi.
        const auto days = services::BookingDays::at(QDateTime(QDate(2026, 3, 5), QTime(22, 30), Qt::UTC));
        QCOMPARE(days.today, QDate(2026, 3, 6));
        QCOMPARE(days.first, QDate(2026, 3, 7));
        QCOMPARE(days.last, QDate(2026, 6, 4));
    }
};

QTEST_MAIN(TestBookingForm)
#include "tst_booking_form.moc"
