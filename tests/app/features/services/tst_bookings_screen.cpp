// The bookings screen offscreen over a scripted backend: the first requests of each tab, the
// cards' texts and chips, the buttons by status and side with the exact update each sends and the
// one list loaded again, a status change acting on the tapped card's booking after its list
// changed, the empty texts (signed out too), and a refused update that changes nothing.

#include "core/ui/clock.h"
#include "features/services/screens/bookings_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::data::Booking;
using kavri::data::BookingStatus;
using kavri::services::BookingCard;
using kavri::services::BookingsScreenState;
using kavri::test::AppFixture;

namespace {

const QString kScreen = QStringLiteral("features/services/screens/BookingsScreen.qml");
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// A bookings row as the booking select returns it; `title` empty: no service object.
std::string row(const QString &id, const QString &status, const QString &title = QStringLiteral("Plumbing"),
                const QString &notes = QString())
{
    kavri::backend::Json r = {{"id", id.toStdString()},          {"service_id", "s1"},
                              {"client_id", "u1"},               {"provider_id", "u2"},
                              {"booking_date", "2026-03-07"},    {"status", status.toStdString()},
                              {"created_at", "2026-03-10T09:00:00Z"}};
    if (!notes.isEmpty())
        r["notes"] = notes.toStdString();
    if (!title.isEmpty())
        r["service"] = {{"title", title.toStdString()}};
    r["client"] = {{"first_name", "Ana"}, {"last_name", "Client"}, {"profile_photo", nullptr}};
    r["provider"] = {{"first_name", "Brian"}, {"last_name", "Provider"}, {"profile_photo", nullptr}};
    return r.dump();
}

QByteArray list(const QList<std::string> &rows)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < rows.size(); ++i)
        out += (i ? "," : "") + QByteArray::fromStdString(rows.at(i));
    return out + "]";
}

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item == nullptr)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

struct Screen
{
    explicit Screen(std::optional<QString> user = QStringLiteral("u1"))
        : f(std::move(user), QSize(500, 900), {kavri::ui::clockProvider.overrideWithValue(kavri::ui::Clock::fixed(kNow))})
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        f.router.go(QStringLiteral("/bookings"));
    }

    HttpResponse answer(const HttpRequest &request)
    {
        const QString query = request.url.query(QUrl::FullyDecoded);
        if (request.method == "PATCH")
            return refuseUpdate ? HttpResponse{403, {}, R"({"code":"42501","message":"denied","details":null,"hint":null})"}
                                : HttpResponse{204, {}, {}};
        if (query.contains(QLatin1String("client_id=eq.")))
            return HttpResponse{200, {}, mine};
        if (query.contains(QLatin1String("provider_id=eq.")))
            return HttpResponse{200, {}, incoming};
        return HttpResponse{200, {}, "[]"};
    }

    bool open()
    {
        root = f.view.load(kScreen);
        if (!root)
            return false;
        state = root->findChild<BookingsScreenState *>();
        return state != nullptr;
    }

    // "GET client_id", "GET provider_id", "PATCH id=eq.b1 {"status":"accepted"}".
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : f.backend.fake().requests()) {
            const QString query = r.url.query(QUrl::FullyDecoded);
            if (r.method == "GET")
                out.append(query.contains(QLatin1String("client_id=eq.")) ? QStringLiteral("GET client_id")
                                                                       : QStringLiteral("GET provider_id"));
            else
                out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + query + QLatin1Char(' ')
                           + QString::fromUtf8(r.body));
        }
        return out;
    }

    QQuickItem *card(const QString &id) const { return f.view.find(QStringLiteral("bookingCard_") + id); }
    QQuickItem *inCard(const QString &id, const QString &name) const { return findIn(card(id), name); }
    QString textInCard(const QString &id, const QString &name) const
    {
        QQuickItem *item = inCard(id, name);
        return item ? item->property("text").toString() : QString();
    }
    // Button labels of a card, left to right.
    QStringList buttons(const QString &id) const
    {
        QStringList labels;
        for (const QString kind : {"decline", "accept", "cancel", "complete"}) {
            QQuickItem *button = inCard(id, QStringLiteral("bookingAction_") + kind);
            if (button && button->isVisible())
                labels.append(button->property("text").toString());
        }
        return labels;
    }
    bool showTab(int index)
    {
        // The page has slid in once it covers the pages' view, from whichever side it came, and
        // never went past its place on the way.
        QQuickItem *page = f.view.find(index == 0 ? QStringLiteral("myBookingsTab") : QStringLiteral("incomingTab"));
        QQuickItem *pages = f.view.find(QStringLiteral("bookingPages"));
        const auto offset = [&] { return page->mapToScene(QPointF()).x() - pages->mapToScene(QPointF()).x(); };
        const qreal from = offset();
        bool passed = false;
        const bool arrived = f.view.click(QStringLiteral("bookingTab") + QString::number(index))
                             && QTest::qWaitFor([&] {
                                    passed = passed || from * offset() < -0.25;
                                    return state->tab() == index && offset() == 0;
                                },
                                2000);
        return arrived && !passed;
    }
    bool idle()
    {
        f.view.settle(60);
        return true;
    }

    AppFixture f;
    QPointer<QQuickItem> root;
    BookingsScreenState *state = nullptr;
    QByteArray mine = "[]";
    QByteArray incoming = "[]";
    bool refuseUpdate = false;
};

} // namespace

class TestBookingsScreen : public QObject
{
    Q_OBJECT
private slots:
    // "My Bookings" is read on opening; "Incoming" once, when first shown; going back and forth
    // reads nothing more. The chosen tab's label is in the accent colour.
    void firstLoadOfEachTab()
    {
        Screen s;
        s.mine = list({row("b1", "pending")});
        QVERIFY(s.open());
        QTRY_VERIFY(s.card("b1"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingTabLabel0")), QStringLiteral("My Bookings"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bookingTabLabel1")), QStringLiteral("Incoming"));
        QCOMPARE(s.f.view.find(QStringLiteral("bookingTabLabel0"))->property("color").value<QColor>(), QColor(0xFF7C3AED));
        QCOMPARE(s.f.view.find(QStringLiteral("bookingTabLabel1"))->property("color").value<QColor>(), QColor(0xFF9CA3AF));
        s.idle();
        QCOMPARE(s.sent(), QStringList{"GET client_id"});
        QCOMPARE(s.f.backend.fake().requests().at(0).url.query(QUrl::FullyDecoded),
                 QStringLiteral("select=*,service:services(title),client:profiles!bookings_client_id_fkey(first_name,"
                                "last_name,profile_photo),provider:profiles!bookings_provider_id_fkey(first_name,"
                                "last_name,profile_photo)&client_id=eq.u1&order=booking_date.desc.nullslast"));

        QVERIFY(s.showTab(1));
        QTRY_COMPARE(s.sent(), (QStringList{"GET client_id", "GET provider_id"}));
        QCOMPARE(s.f.view.find(QStringLiteral("bookingTabLabel1"))->property("color").value<QColor>(), QColor(0xFF7C3AED));
        QVERIFY(s.showTab(0));
        QVERIFY(s.showTab(1));
        s.idle();
        QCOMPARE(s.sent().size(), 2);
    }

    // Every text of a card from the booking: the title or "Service", the other side's name, the
    // day without leading zeros, the age only with a creation time, the notes only when there.
    void cardTexts()
    {
        const auto booking = [](const std::string &json) { return Booking::fromJson(kavri::backend::Json::parse(json)); };
        const BookingCard full = BookingCard::of(booking(row("b1", "pending", "Plumbing", "Gate 12")), false, kNow);
        QCOMPARE(full.title, QStringLiteral("Plumbing"));
        QCOMPARE(full.otherParty, QStringLiteral("Brian Provider"));
        QCOMPARE(full.dateText, QStringLiteral("7/3/2026"));
        QCOMPARE(full.ageText, QStringLiteral("3 hours ago"));
        QCOMPARE(full.notes, QStringLiteral("Gate 12"));
        QCOMPARE(BookingCard::of(booking(row("b1", "pending")), true, kNow).otherParty, QStringLiteral("Ana Client"));

        kavri::backend::Json bare = kavri::backend::Json::parse(row("b2", "pending", QString()));
        bare.erase("created_at");
        bare.erase("client");
        bare["notes"] = "";
        const BookingCard plain = BookingCard::of(Booking::fromJson(bare), true, kNow);
        QCOMPARE(plain.title, QStringLiteral("Service"));
        QCOMPARE(plain.otherParty, QStringLiteral("KAVRI User"));
        QCOMPARE(plain.ageText, QString());
        QCOMPARE(plain.notes, QString());
    }

    void statusChips_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::newRow("pending") << "pending" << "Pending" << QColor(0xFF92400E) << QColor(0xFFFEF3C7);
        QTest::newRow("accepted") << "accepted" << "Accepted" << QColor(0xFF065F46) << QColor(0xFFD1FAE5);
        QTest::newRow("rejected") << "rejected" << "Rejected" << QColor(0xFF991B1B) << QColor(0xFFFEE2E2);
        QTest::newRow("rescheduled") << "rescheduled" << "Rescheduled" << QColor(0xFF5B21B6) << QColor(0xFFEDE9FE);
        QTest::newRow("completed") << "completed" << "Completed" << QColor(0xFF1E40AF) << QColor(0xFFDBEAFE);
        QTest::newRow("cancelled") << "cancelled" << "Cancelled" << QColor(0xFF991B1B) << QColor(0xFFFEE2E2);
        QTest::newRow("unknown reads as pending") << "declined" << "Pending" << QColor(0xFF92400E) << QColor(0xFFFEF3C7);
    }
    void statusChips()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        Screen s;
        s.mine = list({row("b1", stored)});
        QVERIFY(s.open());
        QTRY_VERIFY(s.card("b1"));
        QCOMPARE(s.textInCard("b1", QStringLiteral("statusChipText")), label);
        QCOMPARE(s.inCard("b1", QStringLiteral("statusChipText"))->property("color").value<QColor>(), fg);
        QCOMPARE(s.inCard("b1", QStringLiteral("statusChip"))->property("color").value<QColor>(), bg);
        QCOMPARE(s.textInCard("b1", QStringLiteral("bookingDate")), QStringLiteral("7/3/2026"));
        QCOMPARE(s.textInCard("b1", QStringLiteral("bookingParty")), QStringLiteral("Brian Provider"));
        QCOMPARE(s.textInCard("b1", QStringLiteral("bookingAge")), QStringLiteral("3 hours ago"));
        QVERIFY(!s.inCard("b1", QStringLiteral("bookingNotes"))->isVisible());
        // The party and the day at the start edge, the age at the end edge (the other way round
        // in a mirrored layout), 16 in from the card's sides.
        const bool mirrored = s.f.context.rightToLeft();
        const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF card = box(s.card("b1"));
        const QRectF info = box(s.inCard("b1", QStringLiteral("bookingInfo")));
        const QRectF age = box(s.inCard("b1", QStringLiteral("bookingAge")));
        QCOMPARE(mirrored ? card.right() - info.right() : info.left() - card.left(), 16.0);
        QCOMPARE(mirrored ? age.left() - card.left() : card.right() - age.right(), 16.0);
    }

    // The buttons by status and side; each writes its status to that booking, then only that
    // tab's list is read again.
    void actionTable_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("press"); // the kind of the button pressed
        QTest::addColumn<QString>("written");
        QTest::newRow("incoming pending: decline") << true << "pending" << QStringList{"Decline", "Accept"} << "decline" << "rejected";
        QTest::newRow("incoming pending: accept") << true << "pending" << QStringList{"Decline", "Accept"} << "accept" << "accepted";
        QTest::newRow("incoming unknown status") << true << "weird" << QStringList{"Decline", "Accept"} << "accept" << "accepted";
        QTest::newRow("mine pending: cancel") << false << "pending" << QStringList{"Cancel Request"} << "cancel" << "cancelled";
        QTest::newRow("mine accepted: complete") << false << "accepted" << QStringList{"Mark as Completed"} << "complete" << "completed";
        for (const char *status : {"accepted", "rejected", "rescheduled", "completed", "cancelled"})
            QTest::addRow("incoming %s: nothing", status) << true << status << QStringList{} << "" << "";
        for (const char *status : {"rejected", "rescheduled", "completed", "cancelled"})
            QTest::addRow("mine %s: nothing", status) << false << status << QStringList{} << "" << "";
    }
    void actionTable()
    {
        QFETCH(bool, incoming);
        QFETCH(QString, stored);
        QFETCH(QStringList, labels);
        QFETCH(QString, press);
        QFETCH(QString, written);
        Screen s;
        (incoming ? s.incoming : s.mine) = list({row("b7", stored)});
        QVERIFY(s.open());
        if (incoming)
            QVERIFY(s.showTab(1));
        QTRY_VERIFY(s.card("b7"));
        s.idle();
        QCOMPARE(s.buttons("b7"), labels);
        if (press.isEmpty())
            return;
        if (labels.size() == 2) {
            // Side by side, equal widths, "Decline" first (on the right in a mirrored layout).
            QQuickItem *decline = s.inCard("b7", QStringLiteral("bookingAction_decline"));
            QQuickItem *accept = s.inCard("b7", QStringLiteral("bookingAction_accept"));
            QCOMPARE(decline->width(), accept->width());
            QVERIFY(s.f.context.rightToLeft() ? decline->x() > accept->x() : decline->x() < accept->x());
        }
        const int before = int(s.sent().size());
        // After the change the row comes back in its new state.
        (incoming ? s.incoming : s.mine) = list({row("b7", written)});
        QVERIFY(s.f.view.clickAt(s.inCard("b7", QStringLiteral("bookingAction_") + press)));
        const QString reload = incoming ? QStringLiteral("GET provider_id") : QStringLiteral("GET client_id");
        QTRY_COMPARE(s.sent().mid(before),
                     (QStringList{QStringLiteral("PATCH id=eq.b7 {\"status\":\"") + written + "\"}", reload}));
        QTRY_COMPARE(s.textInCard("b7", QStringLiteral("statusChipText")), written.left(1).toUpper() + written.mid(1));
        s.idle();
        QCOMPARE(s.sent().size(), before + 2);
    }

    // The list changed between showing the card and tapping it (a new booking came first): the
    // change goes to the tapped card's booking, by its id, also while a reload is on its way.
    void tappedCardActsOnItsOwnBooking()
    {
        Screen s;
        s.incoming = list({row("a", "pending", "Alpha"), row("b", "pending", "Beta")});
        QVERIFY(s.open());
        QVERIFY(s.showTab(1));
        QTRY_VERIFY(s.card("b"));
        s.incoming = list({row("c", "pending", "Gamma"), row("a", "pending", "Alpha"), row("b", "pending", "Beta")});
        s.state->refresh(true);
        QTRY_VERIFY(s.card("c"));
        s.idle();
        QCOMPARE(s.textInCard("b", QStringLiteral("bookingTitle")), QStringLiteral("Beta"));
        const int before = int(s.sent().size());
        QVERIFY(s.f.view.clickAt(s.inCard("b", QStringLiteral("bookingAction_accept"))));
        QTRY_VERIFY(s.sent().size() > before);
        QCOMPARE(s.sent().at(before), QStringLiteral("PATCH id=eq.b {\"status\":\"accepted\"}"));

        // A tap while the list loads again acts on the card shown.
        s.idle();
        s.f.backend.fake().setDelay([](const HttpRequest &r) { return r.method == "GET" ? 200 : 0; });
        s.incoming = list({row("a", "pending", "Alpha")});
        s.state->refresh(true);
        const int during = int(s.sent().size());
        QVERIFY(s.f.view.clickAt(s.inCard("c", QStringLiteral("bookingAction_decline"))));
        QTRY_VERIFY(s.sent().mid(during).contains(QStringLiteral("PATCH id=eq.c {\"status\":\"rejected\"}")));
    }

    // A refused update shows nothing and reads nothing again; the card keeps its status.
    void refusedUpdateChangesNothing()
    {
        Screen s;
        s.mine = list({row("b1", "accepted")});
        s.refuseUpdate = true;
        QVERIFY(s.open());
        QTRY_VERIFY(s.card("b1"));
        QVERIFY(s.f.view.clickAt(s.inCard("b1", QStringLiteral("bookingAction_complete"))));
        QTRY_COMPARE(s.sent().size(), 2);
        s.idle();
        QCOMPARE(s.sent(), (QStringList{"GET client_id", "PATCH id=eq.b1 {\"status\":\"completed\"}"}));
        QVERIFY(s.f.context.messages()->current().text.isEmpty());
        QCOMPARE(s.textInCard("b1", QStringLiteral("statusChipText")), QStringLiteral("Accepted"));
        QCOMPARE(s.buttons("b1"), QStringList{"Mark as Completed"});
    }

    // Empty lists show their texts (signed out too, with nothing sent); a pull reads that tab again.
    void emptyTexts_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void emptyTexts()
    {
        QFETCH(bool, signedIn);
        Screen s(signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt);
        QVERIFY(s.open());
        QQuickItem *mineTab = s.f.view.find(QStringLiteral("myBookingsTab"));
        QTRY_VERIFY(findIn(mineTab, QStringLiteral("bookingsEmpty"))->isVisible());
        QCOMPARE(findIn(mineTab, QStringLiteral("bookingsEmptyText"))->property("text").toString(),
                 QStringLiteral("No bookings yet.\nBook a service to get started."));
        QVERIFY(s.showTab(1));
        QQuickItem *incomingTab = s.f.view.find(QStringLiteral("incomingTab"));
        QTRY_VERIFY(findIn(incomingTab, QStringLiteral("bookingsEmpty"))->isVisible());
        QCOMPARE(findIn(incomingTab, QStringLiteral("bookingsEmptyText"))->property("text").toString(),
                 QStringLiteral("No incoming requests yet."));
        QVERIFY(!findIn(incomingTab, QStringLiteral("bookingsError"))->isVisible());
        s.idle();
        QCOMPARE(s.sent().size(), signedIn ? 2 : 0);
        if (signedIn) {
            // A pull (F5 on the desktop) reads the tab on show again, and only that one.
            QTest::keyClick(s.f.view.window(), Qt::Key_F5);
            QTRY_COMPARE(s.sent(), (QStringList{"GET client_id", "GET provider_id", "GET provider_id"}));
            QVERIFY(s.showTab(0));
            QTest::keyClick(s.f.view.window(), Qt::Key_F5);
            QTRY_COMPARE(s.sent().size(), 4);
            s.idle();
            QCOMPARE(s.sent().last(), QStringLiteral("GET client_id"));
            QCOMPARE(s.sent().size(), 4);
        }
    }
};

QTEST_MAIN(TestBookingsScreen)
#include "tst_bookings_screen.moc"
