// The service form and the bookings screen against the local backend. A new user offers a service
// through the form (the row holds exactly what was entered; the app goes to the profile). Esther
// books one of Brian's services; Brian accepts it on "Incoming", then Esther marks it completed on
// "My Bookings"; the row's status is checked after each step. The requests of each screen's first
// load are asserted. Everything made here is removed again.

#include "core/backend/backend_client.h"
#include "data/repositories/bookings_repository.h"
#include "features/services/screens/bookings_screen_state.h"
#include "features/services/screens/create_service_screen_state.h"
#include "features/services/screens/service_detail_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Plays both sides of a service: one slot creates and edits a listing through its form and page,
// the other takes a booking from Pending to Completed through two users' screens. Each slot works
// on the same cycle: act on the view, wait until the request counter is idle, take() what was
// sent, then read the row. take() also empties the record, so each comparison covers just the
// requests since the previous take. The booking passes between users by its id alone, each user
// having a fixture with its own session. Rows made here are removed by a scope guard or a
// destructor, so a failed check, which returns early, still cleans up.
const QString kBrian = QStringLiteral("00000000-0000-4000-8000-000000000003");
const QString kBrianService = QStringLiteral("b0000000-0000-4000-8000-000000000001");
// Compared as text with the recorded request, so the order of columns and embeds matters. bookings
// refers to profiles twice, and the foreign key names after "!" tell the client's profile from the
// provider's.
const QString kBookingSelect = QStringLiteral(
    "select=*,service:services(title),client:profiles!bookings_client_id_fkey(first_name,last_name,profile_photo),"
    "provider:profiles!bookings_provider_id_fkey(first_name,last_name,profile_photo)");

// Throws instead of using QVERIFY, which would merely return from this helper and let the caller
// carry on signed out.
void signIn(LocalAppFixture &f, const QString &email, const QString &password)
{
    runTask(f.client->auth().signInWithPassword(email, password));
    if (!f.client->currentSession())
        throw std::runtime_error("sign-in failed");
    // Set after the sign-in, because the user id comes from the new session. The screens are
    // loaded only once this is done.
    f.container.setUserKey(f.currentUserId());
}

// Appends 8 hex digits, as in "Logo design 1a2b3c4d", so that a later lookup by title meets this
// run's row and not one from an earlier run.
QString unique(const QString &stem)
{
    return stem + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// Reads one row with the session of f, so the row rules of that user apply. The result is null
// when nothing matches. select() and eq() change the named builder in place, which is why their
// return value can be dropped.
Json rowOf(LocalAppFixture &f, const QString &table, const QString &columns, const QString &column,
           const QString &value)
{
    backend::QueryBuilder query = f.client->from(table);
    query.select(columns).eq(column, Json(value));
    return runTask(query.maybeSingle());
}

// Depth-first search that returns the first match, the starting item included. It walks
// childItems(), the visual tree, because items made by a view's delegate need not be QObject
// children of what shows them.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    // Lets callers pass on a card that is not there yet: the search then finds nothing instead of
    // failing.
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

// Removes a booking as the administrator (nobody else may delete one).
void removeBooking(const QString &id)
{
    // An empty id means that no booking was made, so the administrator need not sign in at all.
    if (id.isEmpty())
        return;
    // A fixture of its own, so the administrator's session never mixes with those of the two
    // users.
    LocalAppFixture admin;
    signIn(admin, QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
    backend::QueryBuilder remove = admin.client->from(QStringLiteral("bookings"));
    remove.deleteRows().eq(QStringLiteral("id"), Json(id));
    runTask(remove.execute());
}

// Owns a booking for the length of a slot: the destructor removes it however the slot ends, a
// failed check included. The id stays empty until createBooking has returned.
struct BookingRow
{
    ~BookingRow() { removeBooking(id); }
    QString id;
};

// One side's bookings screen: the first load's request, then the card of `bookingId` pressed.
struct BookingsView
{
    // The order counts: sign in, go to the route, let the requests settle and drop them, and only
    // then load the screen. What the test takes next is therefore the screen's own first load. A
    // failed load leaves root null, which the tests check first.
    BookingsView(const QString &email, const QString &password) : f(QSize(420, 1600))
    {
        signIn(f, email, password);
        f.router.go(QStringLiteral("/bookings"));
        f.counter->waitIdle();
        f.counter->take();
        root = f.view.load(QStringLiteral("features/services/screens/BookingsScreen.qml"));
    }

    // Builds the exact text the counter records. The column picks the side: "client_id" for
    // bookings the user made, "provider_id" for bookings made with them. Both are filtered by the
    // id of the signed-in user.
    QString listRequest(const QString &column) const
    {
        return QStringLiteral("GET bookings?") + kBookingSelect + QLatin1Char('&') + column + QStringLiteral("=eq.")
               + f.currentUserId() + QStringLiteral("&order=booking_date.desc.nullslast");
    }
    // Looked up again on each call, since the list is requested anew after an action and a kept
    // pointer might outlive its card.
    QQuickItem *card(const QString &id) { return f.view.find(QStringLiteral("bookingCard_") + id); }
    // Gives an empty text while the card or its chip is missing, so a waiting comparison simply
    // tries again.
    QString chip(const QString &id)
    {
        QQuickItem *text = findIn(card(id), QStringLiteral("statusChipText"));
        return text ? text->property("text").toString() : QString();
    }
    // False when the button is absent, hidden or cannot be clicked, so one QVERIFY covers the
    // three cases.
    bool press(const QString &id, const QString &kind)
    {
        QQuickItem *button = findIn(card(id), QStringLiteral("bookingAction_") + kind);
        return button && button->isVisible() && f.view.clickAt(button);
    }

    // Owns the view that root points into, so root is of use only as long as this lives.
    LocalAppFixture f;
    QQuickItem *root = nullptr;
};

} // namespace

class TestBookingsE2e : public QObject
{
    Q_OBJECT
private slots:
    // Follows one service from the form to its owner's page. Blanks are typed on purpose around
    // the title and into the service area, and the stored row shows what the form made of them.
    void aNewUserOffersAService()
    {
        LocalAppFixture f(QSize(700, 1400));
        const QString email = QStringLiteral("svc-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-7")));
        QVERIFY(f.client->currentSession());
        const QString me = f.currentUserId();
        f.container.setUserKey(me);
        f.router.go(QStringLiteral("/home"));
        // The form is pushed on top of the home page, so arriving at the profile later is a real
        // change of location.
        f.router.push(QStringLiteral("/create/service"));
        // Waits before taking, so a late request from the sign-up cannot slip into the list
        // compared below.
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QQuickItem *root = f.view.load(QStringLiteral("features/services/screens/CreateServiceScreen.qml"));
        QVERIFY(root);
        auto *state = root->findChild<services::CreateServiceScreenState *>();
        // The categories come from the backend, and the chip clicked below exists only after they
        // have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!state->categories().isEmpty(), 10000);
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList{"GET categories?select=*&is_active=eq.true&order=sort_order.desc.nullslast"});

        const QVariantMap category = state->categories().first().toMap();
        const QString chipName = QStringLiteral("categoryChip_") + category.value(QStringLiteral("name")).toString();
        QTRY_VERIFY(f.view.find(chipName) && f.view.find(chipName)->x() >= 0);
        f.view.settle(100);
        QVERIFY(f.view.click(chipName));
        const QString title = unique(QStringLiteral("Logo design"));
        // The row is later looked up by the bare title, so it is found only if the form trimmed
        // these blanks.
        QVERIFY(f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("  ") + title + QStringLiteral(" ")));
        QVERIFY(f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("5000")));
        // Sends the box's own signal with index 3 instead of opening its list. The row must then
        // hold "KES".
        QVERIFY(QMetaObject::invokeMethod(f.view.find(QStringLiteral("currencyBox")), "activated", Q_ARG(int, 3)));
        // Nothing but blanks: the row must hold null here, not three spaces.
        QVERIFY(f.view.type(QStringLiteral("serviceAreaFieldInput"), QStringLiteral("   ")));
        QVERIFY(f.view.click(QStringLiteral("publishServiceButton")));

        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/profile"), 10000);
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Service listed!"));
        QVERIFY(f.counter->waitIdle());
        // Publishing costs one insert; moving to the profile adds no request in this view.
        QCOMPARE(f.counter->take(), QStringList{"POST services?select=*"});

        const Json row = rowOf(f, QStringLiteral("services"),
                               QStringLiteral("id,provider_id,title,description,starting_price,currency,category_id,"
                                              "service_area,status"),
                               QStringLiteral("title"), title);
        QVERIFY(row.is_object());
        const QString id = row["id"].get<QString>();
        backend::QueryBuilder remove = f.client->from(QStringLiteral("services"));
        remove.deleteRows().eq(QStringLiteral("id"), Json(id));
        // Placed before the checks of the row, so a failing one still removes the service. It uses
        // f and remove by reference; both are declared earlier and so are still alive when it
        // runs.
        const auto cleanup = qScopeGuard([&] { runTask(remove.execute()); });
        QCOMPARE(row["provider_id"].get<QString>(), me);
        // The description was never filled in and is stored as an empty text, unlike the blank
        // service area, which becomes null.
        QCOMPARE(row["description"].get<std::string>(), std::string());
        QCOMPARE(row["starting_price"].get<double>(), 5000.0);
        QCOMPARE(row["currency"].get<std::string>(), std::string("KES"));
        QCOMPARE(row["category_id"].get<qint64>(), category.value(QStringLiteral("id")).toLongLong());
        QVERIFY(row["service_area"].is_null());
        QCOMPARE(row["status"].get<std::string>(), std::string("approved"));

        // The new provider opens the service's page: the owner's banner and no action bar. The
        // starting price is then edited with one update.
        f.counter->take();
        // Loaded with the session that created the service, which is what makes this user the
        // owner on the page.
        QQuickItem *page = f.view.load(QStringLiteral("features/services/screens/ServiceDetailScreen.qml"),
                                       {{QStringLiteral("itemId"), id}});
        QVERIFY(page);
        auto *detail = page->findChild<services::ServiceDetailScreenState *>();
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->phase(), QStringLiteral("loaded"), 10000);
        f.view.settle(200);
        QVERIFY(f.view.find(QStringLiteral("ownerEditBanner")) && f.view.find(QStringLiteral("ownerEditBanner"))->isVisible());
        // The bar may be missing or merely hidden; either counts as not shown.
        QVERIFY(!f.view.find(QStringLiteral("actionBar")) || !f.view.find(QStringLiteral("actionBar"))->isVisible());
        QVERIFY(f.view.click(QStringLiteral("ownerBannerEdit")));
        QTRY_VERIFY_WITH_TIMEOUT(f.view.find(QStringLiteral("saveListingButton")), 5000);
        f.view.settle(350);
        // Sets the whole text at once, so 4500 replaces the old price instead of being added to
        // it.
        f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("4500"));
        QVERIFY(f.view.click(QStringLiteral("saveListingButton")));
        QTRY_COMPARE_WITH_TIMEOUT(f.view.textOf(QStringLiteral("startingPrice")), QStringLiteral("From KES 4500"), 10000);
        QVERIFY(f.counter->waitIdle());
        // Only the writes are counted: the page may read again after saving, but it must save
        // once.
        QCOMPARE(f.counter->take().filter(QStringLiteral("PATCH")).size(), 1);
        const Json edited = rowOf(f, QStringLiteral("services"), QStringLiteral("starting_price"), QStringLiteral("id"), id);
        QCOMPARE(edited["starting_price"].get<double>(), 4500.0);
    }

    // Three fixtures follow one another in inner blocks, so each is gone before the next user
    // signs in. Only the booking's id outlives them.
    void aBookingIsAcceptedThenCompleted()
    {
        // Declared outside the blocks, so it is destroyed last, after the screens that show the
        // booking.
        BookingRow booking;
        {
            LocalAppFixture esther;
            signIn(esther, QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
            data::BookingsRepository repository(*esther.client);
            // Midnight 85 days from today, counted from the current date so that the day is in the
            // future whenever the test runs.
            const QDateTime day(QDate::currentDate().addDays(85), QTime(0, 0));
            booking.id = runTask(repository.createBooking(kBrianService, kBrian, day, QStringLiteral("Evening"),
                                                          unique(QStringLiteral("Bookings screen test"))));
        }
        QVERIFY(!booking.id.isEmpty());

        {
            BookingsView brian(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"));
            QVERIFY(brian.root);
            QVERIFY(brian.f.counter->waitIdle());
            // The screen opens on the user's own bookings, even for a provider; the incoming ones
            // are requested only when their tab is pressed.
            QCOMPARE(brian.f.counter->take(), QStringList{brian.listRequest(QStringLiteral("client_id"))});
            QVERIFY(brian.f.view.click(QStringLiteral("bookingTab1")));
            QTRY_VERIFY_WITH_TIMEOUT(brian.card(booking.id), 10000);
            QVERIFY(brian.f.counter->waitIdle());
            QCOMPARE(brian.f.counter->take(), QStringList{brian.listRequest(QStringLiteral("provider_id"))});
            brian.f.view.settle(300);
            QCOMPARE(brian.chip(booking.id), QStringLiteral("Pending"));

            QVERIFY(brian.press(booking.id, QStringLiteral("accept")));
            QTRY_COMPARE_WITH_TIMEOUT(brian.chip(booking.id), QStringLiteral("Accepted"), 10000);
            QVERIFY(brian.f.counter->waitIdle());
            // The order is part of the check: first the update of this one booking, then a single
            // new read of the list, which must already hold the new status.
            QCOMPARE(brian.f.counter->take(), (QStringList{QStringLiteral("PATCH bookings?id=eq.") + booking.id,
                                                          brian.listRequest(QStringLiteral("provider_id"))}));
            // Once accepted, the booking leaves the provider nothing to press.
            QVERIFY(!findIn(brian.card(booking.id), QStringLiteral("bookingButtons"))->isVisible());
            // The chip shows what the screen believes; this reads what the database stored.
            QCOMPARE(rowOf(brian.f, QStringLiteral("bookings"), QStringLiteral("status"), QStringLiteral("id"),
                           booking.id)["status"].get<std::string>(),
                     std::string("accepted"));
        }

        {
            BookingsView esther(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
            QVERIFY(esther.root);
            // No tab is pressed: Esther made the booking, so its card is in the list the screen
            // opens with.
            QTRY_VERIFY_WITH_TIMEOUT(esther.card(booking.id), 10000);
            QVERIFY(esther.f.counter->waitIdle());
            QCOMPARE(esther.f.counter->take(), QStringList{esther.listRequest(QStringLiteral("client_id"))});
            esther.f.view.settle(300);
            // This button exists on the client's card only because Brian's acceptance was stored;
            // the two screens share nothing but the row.
            QVERIFY(esther.press(booking.id, QStringLiteral("complete")));
            QTRY_COMPARE_WITH_TIMEOUT(esther.chip(booking.id), QStringLiteral("Completed"), 10000);
            QVERIFY(esther.f.counter->waitIdle());
            QCOMPARE(esther.f.counter->take(), (QStringList{QStringLiteral("PATCH bookings?id=eq.") + booking.id,
                                                           esther.listRequest(QStringLiteral("client_id"))}));
            QCOMPARE(rowOf(esther.f, QStringLiteral("bookings"), QStringLiteral("status"), QStringLiteral("id"),
                           booking.id)["status"].get<std::string>(),
                     std::string("completed"));
        }
    }
};

QTEST_MAIN(TestBookingsE2e)
#include "tst_bookings_e2e.moc"
