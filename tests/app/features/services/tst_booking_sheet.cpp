// The booking sheet opened from the service page: the four steps with the package handed by the
// page, "Continue" held on the date step until a day is picked (never a day before tomorrow), the
// time chips, the notes, the summary, the request a confirmation sends and the green bar after it;
// a second opening that shows what it will send; a kept day that has passed; a guest told to sign
// in with nothing sent; a refused booking's reason in red.

#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/services/providers/booking_form_provider.h"
#include "features/services/screens/service_detail_screen_state.h"
#include "features/services/widgets/booking_sheet.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::services::BookingSheet;
using kavri::services::ServiceDetailScreenState;
using kavri::test::AppFixture;

namespace {

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

Json serviceRow(Json packages)
{
    return Json{{"id", "b1"},
                {"provider_id", "brian"},
                {"title", "Emergency Plumbing Repairs"},
                {"starting_price", 1500},
                {"currency", "KES"},
                {"service_images", Json::array()},
                {"service_packages", std::move(packages)},
                {"provider", Json{{"first_name", "Brian"}, {"last_name", "Otieno"}}}};
}

Json package(const std::string &id, const std::string &name, double price)
{
    return Json{{"id", id}, {"service_id", "b1"}, {"package_name", name}, {"price", price}};
}

struct Sheet
{
    explicit Sheet(std::optional<QString> user = QStringLiteral("client-1"),
                   Json packages = Json::array({package("k1", "Basic", 1500), package("k2", "Standard", 25000)}))
        : f(std::move(user), QSize(400, 900),
            {ui::clockProvider.overrideWithValue(
                ui::Clock::fixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC)))})
        , row(serviceRow(std::move(packages)))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            const QString path = r.url.path().section(QLatin1String("/rest/v1/"), 1);
            if (r.method == "POST" && path == QLatin1String("bookings")) {
                if (refuse)
                    return json(403, Json{{"code", "42501"}, {"message", "permission denied for bookings"},
                                          {"details", nullptr}, {"hint", nullptr}});
                return json(201, Json{{"id", "bk-1"}});
            }
            if (path == QLatin1String("services"))
                return json(200, Json::array({row}));
            return json(200, Json::array());
        });
    }
    bool openPage()
    {
        root = f.view.load(QStringLiteral("features/services/screens/ServiceDetailScreen.qml"),
                           {{QStringLiteral("itemId"), QStringLiteral("b1")}});
        page = root ? root->findChild<ServiceDetailScreenState *>() : nullptr;
        return page && QTest::qWaitFor([this] { return page->phase() == QLatin1String("loaded"); });
    }
    // Opens the sheet from "Book Now" and waits until it has slid in.
    bool openSheet()
    {
        if (!f.view.click(QStringLiteral("bookButton")))
            return false;
        if (!QTest::qWaitFor([this] { return f.view.find(QStringLiteral("bookingMainButton")) != nullptr; }))
            return false;
        f.view.settle(350);
        // The sheet's State is handed to the view as its "sheet" property.
        QObject *node = f.view.find(QStringLiteral("bookingMainButton"));
        while (node && !node->property("sheet").isValid())
            node = node->parent() ? node->parent() : qobject_cast<QQuickItem *>(node) ? qobject_cast<QQuickItem *>(node)->parentItem() : nullptr;
        sheet = node ? qobject_cast<BookingSheet *>(node->property("sheet").value<QObject *>()) : nullptr;
        return sheet != nullptr;
    }
    bool mainEnabled() { return f.view.find(QStringLiteral("bookingMainButton"))->isEnabled(); }
    bool next()
    {
        const bool clicked = f.view.click(QStringLiteral("bookingMainButton"));
        f.view.settle(50);
        return clicked;
    }
    bool pickDay(const QString &iso)
    {
        if (!f.view.click(QStringLiteral("dateBox")))
            return false;
        f.view.settle(50);
        QQuickItem *day = f.view.find(QStringLiteral("day-") + iso);
        if (!day || !f.view.clickAt(day))
            return false;
        return f.view.click(QStringLiteral("datePickerAccept"));
    }
    QStringList summary()
    {
        QStringList out;
        for (const QVariant &r : sheet->summaryRows())
            out << r.toMap().value(QStringLiteral("label")).toString() + QLatin1Char('=') +
                       r.toMap().value(QStringLiteral("value")).toString();
        return out;
    }
    int posts()
    {
        int n = 0;
        for (const HttpRequest &r : f.backend.fake().requests())
            n += r.method == "POST" ? 1 : 0;
        return n;
    }
    QString bar() { return f.context.messages()->shown() ? f.context.messages()->current().text : QString(); }

    AppFixture f;
    Json row;
    bool refuse = false;
    QPointer<QQuickItem> root;
    ServiceDetailScreenState *page = nullptr;
    QPointer<BookingSheet> sheet;
};

} // namespace

class TestBookingSheet : public QObject
{
    Q_OBJECT
private slots:
    // The four steps from the page's package to the sent request and the green bar.
    void stepsToABooking()
    {
        Sheet s;
        QVERIFY(s.openPage());
        QVERIFY(s.f.view.click(QStringLiteral("packageCard_k2")));
        QVERIFY(s.openSheet());

        // Package: the page's choice, prices in the service's currency, no "Back".
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingStepCounter")), QStringLiteral("1/4"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingTitle")), QStringLiteral("Book: Emergency Plumbing Repairs"));
        QCOMPARE(s.sheet->packageId(), QStringLiteral("k2"));
        QVERIFY(!s.f.view.find(QStringLiteral("bookingBackButton")));
        QVERIFY(s.mainEnabled());
        QVERIFY(s.f.view.click(QStringLiteral("bookingPackage_k1")));
        QCOMPARE(s.sheet->packageId(), QStringLiteral("k1"));
        QVERIFY(s.next());

        // Date and time: held until a day is picked; today cannot be.
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingStepCounter")), QStringLiteral("2/4"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("dateText")), QStringLiteral("Choose date"));
        QVERIFY(!s.mainEnabled());
        QVERIFY(s.next());
        QCOMPARE(s.sheet->step(), 1);
        // The picker opens on tomorrow and offers neither today nor a day past 90 days; leaving it
        // changes nothing.
        QVERIFY(s.f.view.click(QStringLiteral("dateBox")));
        s.f.view.settle(50);
        QVERIFY(!s.f.view.find(QStringLiteral("day-2026-03-05"))->property("allowed").toBool());
        QVERIFY(s.f.view.find(QStringLiteral("day-2026-03-06"))->property("chosen").toBool());
        QVERIFY(s.f.view.click(QStringLiteral("datePickerCancel")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("dateText")), QStringLiteral("Choose date"));
        QVERIFY(s.pickDay(QStringLiteral("2026-03-07")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("dateText")), QStringLiteral("7/3/2026"));
        QCOMPARE(s.sheet->firstDay(), QStringLiteral("2026-03-06"));
        QCOMPARE(s.sheet->lastDay(), QStringLiteral("2026-06-03"));
        QVERIFY(s.mainEnabled());
        QVERIFY(s.f.view.click(QStringLiteral("timeChip_Evening")));
        QVERIFY(s.f.view.click(QStringLiteral("timeChip_Evening")));
        QCOMPARE(s.sheet->selectedTime(), QStringLiteral("Evening"));
        QVERIFY(s.next());

        // Notes, then the summary; "Back" goes one step back.
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingStepCounter")), QStringLiteral("3/4"));
        QVERIFY(s.f.view.type(QStringLiteral("notesField"), QStringLiteral("  Gate 12  ")));
        QVERIFY(s.next());
        QVERIFY(s.f.view.click(QStringLiteral("bookingBackButton")));
        QCOMPARE(s.sheet->step(), 2);
        QVERIFY(s.next());
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingMainButton")), QStringLiteral("Confirm Booking"));
        QCOMPARE(s.summary(), (QStringList{"Service=Emergency Plumbing Repairs", "Provider=Brian Otieno",
                                           "Package=Basic", "Date=7/3/2026", "Time=Evening", "Notes=  Gate 12  "}));

        QVERIFY(s.next());
        QTRY_VERIFY(!s.f.view.find(QStringLiteral("bookingMainButton")));
        QCOMPARE(s.posts(), 1);
        const HttpRequest post = s.f.backend.fake().requests().constLast();
        const Json body = Json::parse(post.body.toStdString());
        QCOMPARE(body["booking_date"].get<std::string>(), std::string("2026-03-07"));
        QCOMPARE(body["start_time"].get<std::string>(), std::string("Evening"));
        QCOMPARE(body["notes"].get<std::string>(), std::string("Gate 12"));
        QVERIFY(!body.contains("package_id"));
        QTRY_COMPARE(s.bar(), QStringLiteral("Booking request sent!"));
        QCOMPARE(s.f.context.messages()->current().background, QColor::fromRgb(0x10B981));
        QCOMPARE(s.f.context.messages()->current().radius, 12);

        // A second opening starts on the first step with the page's package again (it replaces the
        // sheet's earlier choice) and shows the rest of what it would send.
        QVERIFY(s.openSheet());
        QCOMPARE(s.sheet->step(), 0);
        QCOMPARE(s.sheet->packageId(), QStringLiteral("k2"));
        QVERIFY(s.next());
        QCOMPARE(s.f.view.textOf(QStringLiteral("dateText")), QStringLiteral("7/3/2026"));
        QCOMPARE(s.sheet->selectedTime(), QStringLiteral("Evening"));
        QVERIFY(s.next());
        QCOMPARE(s.f.view.textOf(QStringLiteral("notesField")), QStringLiteral("  Gate 12  "));
    }

    // Without packages the first step says so and "Continue" goes on; a day kept from an earlier
    // opening that has come counts as not chosen.
    void noPackagesAndAStaleDay()
    {
        Sheet s(QStringLiteral("client-1"), Json::array());
        QVERIFY(s.openPage());
        s.f.container.read(services::bookingFormProvider({QStringLiteral("b1"), QStringLiteral("brian")}).notifier)
            .selectDate(QDate(2026, 3, 5));
        QVERIFY(s.openSheet());
        QCOMPARE(s.f.view.textOf(QStringLiteral("noPackages")), QStringLiteral("No packages defined — tap Continue."));
        QVERIFY(s.mainEnabled());
        QVERIFY(s.next());
        QCOMPARE(s.f.view.textOf(QStringLiteral("dateText")), QStringLiteral("Choose date"));
        QVERIFY(!s.mainEnabled());
        QCOMPARE(s.sheet->pickerDay(), QStringLiteral("2026-03-06"));
    }

    // A guest's confirmation sends nothing and says why; a refused one shows the reason in red and
    // the sheet stays with its button ready again.
    void failures_data()
    {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("posts");
        QTest::newRow("guest") << true << "Sign in to book." << 0;
        QTest::newRow("refused") << false << "permission denied for bookings" << 1;
    }
    void failures()
    {
        QFETCH(bool, guest);
        QFETCH(QString, text);
        QFETCH(int, posts);
        Sheet s(guest ? std::nullopt : std::optional<QString>(QStringLiteral("client-1")));
        s.refuse = true;
        QVERIFY(s.openPage());
        QVERIFY(s.openSheet());
        QVERIFY(s.next());
        QVERIFY(s.pickDay(QStringLiteral("2026-03-08")));
        QVERIFY(s.next());
        QVERIFY(s.next());
        QVERIFY(!s.f.view.find(QStringLiteral("bookingFailure")));
        QVERIFY(s.next());
        QTRY_VERIFY(s.f.view.find(QStringLiteral("bookingFailure")));
        QVERIFY2(s.f.view.textOf(QStringLiteral("bookingFailure")).contains(text),
                 qPrintable(s.f.view.textOf(QStringLiteral("bookingFailure"))));
        QCOMPARE(s.f.view.find(QStringLiteral("bookingFailure"))->property("color").value<QColor>(),
                 s.f.context.theme().error);
        QCOMPARE(s.posts(), posts);
        QCOMPARE(s.sheet->step(), 3);
        QVERIFY(s.mainEnabled());
        QCOMPARE(s.bar(), QString());
    }
};

QTEST_MAIN(TestBookingSheet)
#include "tst_booking_sheet.moc"
