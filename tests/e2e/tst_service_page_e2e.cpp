// The service page and the booking sheet against the local backend: Esther opens Brian's plumbing
// service (b1) with exactly the page's two first-load requests, books its "Standard repair" package
// through the four steps (one row: tomorrow's local day, the time label, the trimmed notes, pending;
// removed again afterwards); Chloe opens a service she has just offered and sees the owner's layout,
// then lowers its starting price with one update; a guest's booking sends nothing and says why.
// Esther and Chloe, not the demo buyer David: bookings count as interests and the home test reads his.

#include "features/auth/providers/auth_providers.h"
#include "core/state/state.h"
#include "data/repositories/services_repository.h"
#include "features/services/screens/service_detail_screen_state.h"
#include "features/services/widgets/booking_sheet.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::services::ServiceDetailScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Ids of demo rows that must already exist in the backend. The client test compares the stored
// booking with them, so they have to match the seeded data exactly.
const QString kPlumbing = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString kBrian = QStringLiteral("00000000-0000-4000-8000-000000000003");
const QString kEsther = QStringLiteral("00000000-0000-4000-8000-000000000006");

// One running app with its own container, client and router, acting as one user. The client test
// has two alive at once, so the administrator can clean up without signing the client out.
struct Session
{
    LocalAppFixture f{QSize(400, 1400)};
    // Null until the first open() loads the view. state() uses it without a check, so call open()
    // first.
    QQuickItem *app = nullptr;
    // Rows this session made, removed again so the demo data stays as it was.
    QStringList services;

    // An empty e-mail means a guest: no sign-in is tried and guestMode is turned on. That flag
    // lives outside the session, so the session built last decides it for all.
    explicit Session(const QString &email = QString(), const QString &password = QString())
    {
        guestMode = email.isEmpty();
        if (!email.isEmpty() && !runTask(f.container.read(authProvider.notifier).signInWithPassword(email, password)))
            qFatal("a demo user could not sign in");
        f.container.setUserKey(f.currentUserId());
        // Lets the requests caused by signing in finish, then throws them away. Without this they
        // could turn up in the first list a test compares.
        f.counter->waitIdle();
        f.counter->take();
    }
    // Also runs when a QVERIFY fails, because that returns from the test function. The fixture is
    // still alive here, since members are destroyed after this body, so its client can send the
    // deletes.
    ~Session()
    {
        for (const QString &id : services) {
            backend::QueryBuilder remove = f.client->from(QStringLiteral("services"));
            remove.deleteRows().eq(QStringLiteral("id"), Json(id));
            runTask(remove.execute());
        }
    }

    // Sets the route before the view is first loaded, so the app starts on the service page; later
    // calls reuse the same view. Reviews need only have left "loading", so this does not prove
    // that they arrived.
    bool open(const QString &id)
    {
        f.router.go(QStringLiteral("/service/") + id);
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        return app != nullptr && QTest::qWaitFor([this] {
                   ServiceDetailScreenState *s = state();
                   return s && s->phase() == QLatin1String("loaded") && s->reviewsState() != QLatin1String("loading");
               }, 10000);
    }
    // Looks the object up afresh on each call, because navigation may replace it. When several are
    // found, the last one is taken.
    ServiceDetailScreenState *state() const
    {
        const auto all = app->findChildren<ServiceDetailScreenState *>();
        return all.isEmpty() ? nullptr : all.constLast();
    }
    // False both for a missing item and for one that exists but is hidden, itself or through a
    // parent.
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    // The requests since the last call about services, reviews and bookings (the shell's own
    // counters and lists are left out).
    QStringList pageRequests()
    {
        f.counter->waitIdle();
        QStringList out;
        // The leading space ties the match to the table name after the method: "GET services?..."
        // counts, while "service_images" inside a select list does not. take() empties the log, so
        // the lines skipped here are gone as well.
        for (const QString &line : f.counter->take())
            if (line.contains(QLatin1String(" services")) || line.contains(QLatin1String(" reviews"))
                || line.contains(QLatin1String(" bookings")))
                out << line;
        return out;
    }
    // True says the click was delivered, not that it had an effect; callers check the outcome
    // themselves.
    bool click(const QString &objectName)
    {
        const bool clicked = f.view.click(objectName);
        f.view.settle(60);
        return clicked;
    }
    // From "Book Now" to the summary, with tomorrow picked.
    bool fillSheet(const QString &package, const QString &time, const QString &notes)
    {
        // Each step runs only if the one before succeeded, so the first failed click ends the walk
        // with false. An empty package, time or notes skips that choice and keeps what the sheet
        // already has.
        if (!click(QStringLiteral("bookButton"))
            || !QTest::qWaitFor([this] { return f.view.find(QStringLiteral("bookingMainButton")) != nullptr; }, 5000))
            return false;
        // Finding the button shows that the sheet exists; this gives it time to come to rest
        // before its items are clicked.
        f.view.settle(350);
        if (!package.isEmpty() && !click(QStringLiteral("bookingPackage_") + package))
            return false;
        // The three main-button clicks leave the package, date and time, and notes steps. The date
        // picker is accepted without touching a day, so its suggested date is used. The click that
        // sends the booking is left to the caller.
        return click(QStringLiteral("bookingMainButton")) && click(QStringLiteral("dateBox"))
               && click(QStringLiteral("datePickerAccept")) && (time.isEmpty() || click(QStringLiteral("timeChip_") + time))
               && click(QStringLiteral("bookingMainButton"))
               && (notes.isEmpty() || f.view.type(QStringLiteral("notesField"), notes))
               && click(QStringLiteral("bookingMainButton"));
    }
    // Gives an empty string if nothing appears within ten seconds, so a comparison fails instead
    // of hanging.
    QString message()
    {
        const bool shown = QTest::qWaitFor([&] { return f.context.messages()->shown(); }, 10000);
        return shown ? f.context.messages()->current().text : QString();
    }
    // Reads with this session's client, so the backend answers as it would for that user. No match
    // gives an empty array.
    Json rows(const QString &table, const QString &select, const QString &column, const QString &value)
    {
        return runTask(f.client->from(table).select(select).eq(column, value).execute());
    }
};

// Compared as a whole string with the logged request, so a changed column, or merely a different
// column order, in the page's query fails the tests.
QString serviceQuery(const QString &id)
{
    return QStringLiteral("GET services?select=*,service_images(image_url,sort_order),service_packages(*),"
                          "provider:profiles(first_name,last_name,profile_photo,verification_level,rating)&id=eq.") + id;
}

QString reviewsQuery(const QString &id)
{
    return QStringLiteral("GET reviews?select=*,reviewer:profiles(first_name,last_name,profile_photo)"
                          "&entity_type=eq.service&entity_id=eq.") + id +
           QStringLiteral("&order=created_at.desc.nullslast&limit=5");
}

} // namespace

class TestServicePageE2e : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, passed or failed, so the guest test does not leave guestMode on.
    void cleanup() { guestMode = false; }

    void clientBooksAPackage()
    {
        Session esther(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
        QVERIFY(esther.open(kPlumbing));
        // List equality covers order and count too: the service first, then its reviews, and no
        // third request on these tables.
        QCOMPARE(esther.pageRequests(), (QStringList{serviceQuery(kPlumbing), reviewsQuery(kPlumbing)}));
        QCOMPARE(esther.f.view.textOf(QStringLiteral("providerName")), QStringLiteral("Brian Otieno"));
        QCOMPARE(esther.f.view.textOf(QStringLiteral("startingPrice")), QStringLiteral("From KES 1500"));
        QVERIFY(esther.shown(QStringLiteral("actionBar")));
        QVERIFY(!esther.shown(QStringLiteral("ownerEditBanner")));
        QCOMPARE(esther.state()->packageRows().size(), 3);
        // The middle of the three packages. Its id is read from the page, so the test depends on
        // the position and the price below but not on a fixed id.
        const QString standard = esther.state()->packageRows().at(1).toMap().value(QStringLiteral("id")).toString();
        QCOMPARE(esther.state()->packageRows().at(1).toMap().value(QStringLiteral("price")).toString(),
                 QStringLiteral("KES 4K"));
        // The package is chosen on the page itself, which is why fillSheet gets an empty package
        // next.
        QVERIFY(esther.click(QStringLiteral("packageCard_") + standard));

        // Two spaces at each end of the notes. The query further down looks for the text without
        // them, so untrimmed notes would give zero rows and fail the size check.
        QVERIFY(esther.fillSheet(QString(), QStringLiteral("Evening"), QStringLiteral("  Gate 12, blue door  ")));
        QVERIFY(esther.click(QStringLiteral("bookingMainButton")));
        QCOMPARE(esther.message(), QStringLiteral("Booking request sent!"));
        // Covers everything since the first load was checked: walking through the sheet and
        // sending it may cause one request on these tables, the insert.
        const QStringList sent = esther.pageRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent[0].startsWith(QLatin1String("POST bookings")), qPrintable(sent[0]));

        // Filters on two columns, which rows() cannot do. A booking left over with the same client
        // and notes would make the count two.
        const Json made = runTask(esther.f.client->from(QStringLiteral("bookings"))
                                      .select(QStringLiteral("id,service_id,client_id,provider_id,booking_date,start_time,notes,status"))
                                      .eq(QStringLiteral("client_id"), Json(kEsther))
                                      .eq(QStringLiteral("notes"), Json("Gate 12, blue door"))
                                      .execute());
        QCOMPARE(made.size(), size_t(1));
        // Copied before the delete, so the checks below can still fail without leaving the booking
        // behind.
        const Json row = made[0];
        // Removed by the administrator (clients cannot delete bookings) before anything can fail.
        Session admin(QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
        const QString bookingId = row["id"].get<QString>();
        // Clears notifications that refer to the booking before the booking itself goes.
        backend::QueryBuilder removeNotes = admin.f.client->from(QStringLiteral("notifications"));
        removeNotes.deleteRows().eq(QStringLiteral("entity_id"), Json(bookingId));
        runTask(removeNotes.execute());
        backend::QueryBuilder remove = admin.f.client->from(QStringLiteral("bookings"));
        remove.deleteRows().eq(QStringLiteral("id"), Json(bookingId));
        runTask(remove.execute());
        // The results of the deletes are not looked at, so reading the row back is what proves it
        // has gone.
        QVERIFY(admin.rows(QStringLiteral("bookings"), QStringLiteral("id"), QStringLiteral("id"), bookingId).empty());

        QCOMPARE(row["service_id"].get<QString>(), kPlumbing);
        QCOMPARE(row["provider_id"].get<QString>(), kBrian);
        QCOMPARE(row["booking_date"].get<QString>(), QDate::currentDate().addDays(1).toString(Qt::ISODate));
        QCOMPARE(row["start_time"].get<QString>(), QStringLiteral("Evening"));
        QCOMPARE(row["status"].get<QString>(), QStringLiteral("pending"));

        // A second opening of the page sends nothing.
        QVERIFY(esther.open(QStringLiteral("b0000000-0000-4000-8000-000000000002")));
        esther.pageRequests();
        QVERIFY(esther.open(kPlumbing));
        QCOMPARE(esther.pageRequests(), QStringList());
    }

    void ownerEditsTheStartingPrice()
    {
        Session chloe(QStringLiteral("chloe@kavri.local"), QStringLiteral("chloe-demo-2026"));
        const Json category = chloe.rows(QStringLiteral("categories"), QStringLiteral("id"), QStringLiteral("name"),
                                         QStringLiteral("Services"));
        QVERIFY(!category.empty());
        data::ServicesRepository repository(*chloe.f.client);
        // Eight characters of a fresh UUID keep the title distinct between runs.
        const QString id = runTask(repository.createService(
            QStringLiteral("Staging ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8),
            QStringLiteral("Furniture for viewings."), QStringLiteral("AED"), 900, category[0]["id"].get<qint64>(),
            std::nullopt));
        // Registered before the next check, so the destructor removes the service even if the test
        // stops early.
        chloe.services << id;
        chloe.pageRequests();

        QVERIFY(chloe.open(id));
        QCOMPARE(chloe.pageRequests(), (QStringList{serviceQuery(id), reviewsQuery(id)}));
        QVERIFY(chloe.shown(QStringLiteral("ownerEditBanner")));
        QVERIFY(!chloe.shown(QStringLiteral("actionBar")));
        // A service just created has no packages, pictures or reviews: the packages heading is
        // hidden, and the other two show their empty states.
        QVERIFY(!chloe.shown(QStringLiteral("packagesHeading")));
        QVERIFY(chloe.shown(QStringLiteral("galleryEmpty")));
        QVERIFY(chloe.shown(QStringLiteral("noReviews")));

        QVERIFY(chloe.click(QStringLiteral("ownerBannerEdit")));
        QVERIFY(QTest::qWaitFor([&] { return chloe.f.view.find(QStringLiteral("saveListingButton")) != nullptr; }, 5000));
        chloe.f.view.settle(350);
        // Setting the property replaces the old 900 outright, where typed digits might be added to
        // it.
        chloe.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("750"));
        QVERIFY(chloe.click(QStringLiteral("saveListingButton")));
        // The new price on the page marks the end of the save; reading the log earlier could miss
        // requests.
        QVERIFY(QTest::qWaitFor([&] {
            return chloe.f.view.textOf(QStringLiteral("startingPrice")) == QLatin1String("From AED 750");
        }, 10000));
        const QStringList sent = chloe.pageRequests();
        // Exactly one update is allowed, but other requests may be in the list, such as the reload
        // checked next.
        QCOMPARE(sent.filter(QStringLiteral("PATCH")), QStringList{QStringLiteral("PATCH services?id=eq.") + id});
        QVERIFY(sent.contains(serviceQuery(id)));
        QCOMPARE(chloe.rows(QStringLiteral("services"), QStringLiteral("starting_price"), QStringLiteral("id"), id)[0]
                     ["starting_price"].get<double>(),
                 750.0);
    }

    void guestIsToldToSignIn()
    {
        Session guest;
        QVERIFY(guest.open(kPlumbing));
        guest.pageRequests();
        QVERIFY(guest.shown(QStringLiteral("actionBar")));
        QVERIFY(!guest.shown(QStringLiteral("writeReviewButton")));
        QVERIFY(guest.click(QStringLiteral("messageButton")));
        // No time is picked, so this also shows that the summary can be reached without one.
        QVERIFY(guest.fillSheet(QString(), QString(), QStringLiteral("Please call first")));
        QVERIFY(guest.click(QStringLiteral("bookingMainButton")));
        QVERIFY(QTest::qWaitFor([&] { return guest.f.view.find(QStringLiteral("bookingFailure")) != nullptr; }, 5000));
        QCOMPARE(guest.f.view.textOf(QStringLiteral("bookingFailure")), QStringLiteral("Sign in to book."));
        // Reads the whole log, because pageRequests() would drop a conversation request and hide a
        // message started by the guest.
        guest.f.counter->waitIdle();
        const QStringList sent = guest.f.counter->take();
        QVERIFY2(sent.filter(QStringLiteral("POST")).isEmpty() && sent.filter(QStringLiteral("conversation")).isEmpty(),
                 qPrintable(sent.join(QLatin1Char('\n'))));
        // Neither the message button nor the refused booking may take the guest away from the
        // service page.
        QVERIFY(guest.f.router.location().startsWith(QLatin1String("/service/")));
    }
};

QTEST_MAIN(TestServicePageE2e)
#include "tst_service_page_e2e.moc"
