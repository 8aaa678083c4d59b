// The administrators' pages against the local backend: the demo administrator's admin dashboard and
// intelligence page with the backend's own figures, resolving an alert; a demo user who is not an
// administrator sees "Admins only." and reads no alert even when asking the backend directly.

#include "core/backend/backend_error.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/signed_in_user_scope.h"
#include "features/admin/screens/intelligence_dashboard_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

#include <cmath>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Ids of the demo accounts, fixed so that they can be written into the expected request lines.
const QString AdminId = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString DavidId = QStringLiteral("00000000-0000-4000-8000-000000000005");

// QVERIFY returns only from this helper: a failed sign-in is recorded, but the caller carries on.
// That is why the tests wait for the expected currentUserId() straight afterwards.
void signIn(state::ProviderContainer &container, const char *email, const char *password)
{
    QVERIFY(runTask(container.read(authProvider.notifier)
                        .signInWithPassword(QString::fromLatin1(email), QString::fromLatin1(password))));
}

// For requests a page sends side by side, whose order isn't fixed. Duplicates are kept, so a read
// sent twice still fails the comparison.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Goes through the fixture's client and so appears in the request log. Tests take their counts
// before emptying the log, never between opening a page and checking its requests.
qint64 countOf(backend::BackendClient &client, const QString &table)
{
    backend::QueryBuilder query = client.from(table);
    return runTask(query.count());
}

// Gives an array of at most one row, not the row itself; an empty table gives an empty array,
// hence the size checks. The column decides what comes first: total_revenue gives the seller
// expected at the top of the dashboard.
Json newest(backend::BackendClient &client, const QString &table, const QString &order)
{
    backend::QueryBuilder query = client.from(table);
    query.select().order(order).limit(1);
    return runTask(query.execute());
}

} // namespace

// The expected figures are not written down but read from the backend first. Then the request log
// is emptied, the page opened, and both its requests and its texts compared. Only figures fixed by
// the demo data appear as literals.
class TestAdminE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void administratorSeesBothDashboardsAndResolvesAnAlert()
    {
        LocalAppFixture f(QSize(440, 2400));
        // Set up before signing in, so that the sign-in itself is followed. Being declared after
        // f, the subscription is released before the fixture it refers to.
        backend::Subscription scope = followSignedInUser(f.container, *f.client);
        signIn(f.container, "admin@kavri.local", "kavri-admin-2026");
        QTRY_COMPARE(f.currentUserId(), AdminId);

        // What the backend itself says.
        const Json platform = newest(*f.client, QStringLiteral("analytics_metrics"), QStringLiteral("last_updated"));
        QCOMPARE(platform.size(), size_t(1));
        const Json top = newest(*f.client, QStringLiteral("seller_metrics"), QStringLiteral("total_revenue"));
        QCOMPARE(top.size(), size_t(1));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        f.router.go(QStringLiteral("/admin"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("sellerRow0")));
        QVERIFY(f.counter->waitIdle());
        // Two independent reads, so the log is sorted; the expected list is already in that order.
        QCOMPARE(sorted(f.counter->take()),
                 QStringList({"GET analytics_metrics?select=*&order=last_updated.desc.nullslast&limit=1",
                              "GET seller_metrics?select=*&order=total_revenue.desc.nullslast&limit=10"}));
        const Json &m = platform.front();
        QCOMPARE(f.view.textOf(QStringLiteral("metricCard0Value")), QString::number(m.at("total_users").get<qint64>()));
        // Whole dollars, halves rounded away from zero: 1234.5 is expected as $1235.
        QCOMPARE(f.view.textOf(QStringLiteral("metricCard1Value")),
                 QStringLiteral("$") + QString::number(std::llround(m.at("total_revenue").get<double>())));
        QCOMPARE(f.view.textOf(QStringLiteral("statBlock0Value")), QString::number(m.at("total_bookings").get<qint64>()));
        // Expected as a fixed text, unlike its neighbours, which are taken from the metrics row.
        QCOMPARE(f.view.textOf(QStringLiteral("statBlock3Value")), QStringLiteral("98.5%"));
        QCOMPARE(f.view.textOf(QStringLiteral("sellerRow0Name")), top.front().at("seller_name").get<QString>());
        QCOMPARE(f.view.textOf(QStringLiteral("sellerRow0Sales")),
                 QString::number(top.front().at("total_sales").get<qint64>()) + QStringLiteral(" sales"));

        // A new alert of its own to resolve, so the demo's alerts stay as they are.
        const QString title = QStringLiteral("Check ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        backend::QueryBuilder insert = f.client->from(QStringLiteral("admin_alerts"));
        insert.insert(Json{{"title", title}, {"body", "Raised by the end-to-end test."}, {"severity", "high"}})
            .select(QStringLiteral("id"));
        // The insert asks for the new row's id back; the PATCH line and the final check of the
        // stored row need it.
        const QString alertId = runTask(insert.execute()).front().at("id").get<QString>();
        backend::QueryBuilder openQuery = f.client->from(QStringLiteral("admin_alerts"));
        openQuery.eq(QStringLiteral("is_resolved"), false);
        // The page reads at most 50 alerts and its title counts the ones it read, so 63 open
        // alerts would be shown as 50.
        const qint64 open = std::min<qint64>(runTask(openQuery.count()), 50);
        // One alert gets resolved below, and another must be left to move up into the first tile.
        QVERIFY(open >= 2);
        const qint64 products = countOf(*f.client, QStringLiteral("products"));
        const qint64 users = countOf(*f.client, QStringLiteral("profiles"));
        // The user counter leaves out accounts whose deletion was asked for (other programs delete some).
        backend::QueryBuilder activeQuery = f.client->from(QStringLiteral("profiles"));
        activeQuery.is(QStringLiteral("deleted_at"), nullptr);
        const qint64 activeUsers = runTask(activeQuery.count());
        const qint64 calls = countOf(*f.client, QStringLiteral("ai_usage"));
        const Json report = newest(*f.client, QStringLiteral("market_reports"), QStringLiteral("created_at"));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        f.router.go(QStringLiteral("/admin/intelligence"));
        QTRY_COMPARE(f.view.textOf(QStringLiteral("alertsTitle")), QStringLiteral("Open Alerts (%1)").arg(open));
        // The user counters come from a call of their own, so the alerts title alone doesn't prove
        // that they have arrived.
        QTRY_VERIFY(f.view.find(QStringLiteral("userCounterCard")));
        QVERIFY(f.counter->waitIdle());
        // The administrator check and the page's reads, one request each. Both sides are sorted
        // because the expected lines are written in reading order.
        QCOMPARE(sorted(f.counter->take()),
                 sorted({"GET profiles?select=is_admin&id=eq." + AdminId, "HEAD products?select=*",
                         "HEAD services?select=*", "HEAD profiles?select=*",
                         "GET ai_usage?select=cost_estimate,total_tokens&limit=2000",
                         "GET ai_insights?select=*&kind=eq.ceo_daily&order=insight_date.desc.nullslast&limit=1",
                         "GET market_reports?select=*&order=created_at.desc.nullslast&limit=1",
                         "GET admin_alerts?select=*&is_resolved=eq.false&order=created_at.desc.nullslast&limit=50",
                         "POST rpc/kavri_admin_user_stats"}));
        QCOMPARE(f.view.textOf(QStringLiteral("productsStatValue")), QString::number(products));
        // This figure counts all profiles, while the counter below leaves out those with a
        // deleted_at; the two differ as soon as one account has been deleted.
        QCOMPARE(f.view.textOf(QStringLiteral("usersStatValue")), QString::number(users));
        QCOMPARE(f.view.textOf(QStringLiteral("counterValue0")), QString::number(activeUsers));
        // The demo's ten usage rows: 10,015 tokens at two millionths of a dollar each.
        QCOMPARE(calls, 10);
        QCOMPARE(f.view.textOf(QStringLiteral("callsStatValue")), QStringLiteral("10"));
        QCOMPARE(f.view.textOf(QStringLiteral("tokensStatValue")), QStringLiteral("10.0K"));
        QCOMPARE(f.view.textOf(QStringLiteral("costStatValue")), QStringLiteral("$0.0200"));
        QVERIFY(f.view.textOf(QStringLiteral("insightSummary")).startsWith(QStringLiteral("Good day")));
        // Holds only while the demo insight carries today's local date.
        QCOMPARE(f.view.textOf(QStringLiteral("insightDate")), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(f.view.textOf(QStringLiteral("reportSummary")), report.front().at("summary").get<QString>());
        // The list is ordered by created_at, newest first, so the alert just inserted is the first
        // tile.
        QCOMPARE(f.view.textOf(QStringLiteral("alertTile0Title")), title);

        QVERIFY(f.view.click(QStringLiteral("alertTile0Resolve")));
        QTRY_COMPARE(f.view.textOf(QStringLiteral("alertsTitle")), QStringLiteral("Open Alerts (%1)").arg(open - 1));
        QVERIFY(f.view.textOf(QStringLiteral("alertTile0Title")) != title);
        QVERIFY(f.counter->waitIdle());
        // Not sorted this time: the change has to be sent before the list is read again, or the
        // list would still hold the alert.
        QCOMPARE(f.counter->take(),
                 QStringList({"PATCH admin_alerts?id=eq." + alertId,
                              "GET admin_alerts?select=*&is_resolved=eq.false&order=created_at.desc.nullslast&limit=50"}));
        // Reads the row itself, because leaving the list alone doesn't show what was stored.
        backend::QueryBuilder stored = f.client->from(QStringLiteral("admin_alerts"));
        stored.select(QStringLiteral("is_resolved")).eq(QStringLiteral("id"), alertId);
        QVERIFY(runTask(stored.single()).at("is_resolved") == Json(true));
    }

    // Checks the restriction twice: the page stops after learning that David is no administrator,
    // and the backend holds back the data even without the page.
    void otherUsersSeeAdminsOnlyAndReadNoAlerts()
    {
        LocalAppFixture f;
        backend::Subscription scope = followSignedInUser(f.container, *f.client);
        signIn(f.container, "david@kavri.local", "david-demo-2026");
        QTRY_COMPARE(f.currentUserId(), DavidId);
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        f.router.go(QStringLiteral("/admin/intelligence"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("intelligenceDashboardScreen")));
        QVERIFY(f.counter->waitIdle());
        // The administrator check is the only request, so nothing was loaded and then merely
        // hidden.
        QCOMPARE(f.counter->take(), QStringList({"GET profiles?select=is_admin&id=eq." + DavidId}));
        QCOMPARE(f.view.textOf(QStringLiteral("adminsOnly")), QStringLiteral("Admins only."));
        QCOMPARE(f.view.find(QStringLiteral("intelligenceAppBar"))->property("title").toString(),
                 QStringLiteral("Intelligence"));
        QVERIFY(!f.view.find(QStringLiteral("alertsTitle")));

        // Asked directly, the backend gives him no alert and no counters.
        backend::QueryBuilder alerts = f.client->from(QStringLiteral("admin_alerts"));
        alerts.select();
        // A table he may not read answers with an empty list and no error, while the function
        // below refuses with an exception. The two need different checks.
        QCOMPARE(backend::dumpJson(runTask(alerts.execute())), QByteArray("[]"));
        QVERIFY_THROWS_EXCEPTION(backend::BackendError, runTask(f.client->rpc(QStringLiteral("kavri_admin_user_stats"))));
    }
};

QTEST_MAIN(TestAdminE2e)
#include "tst_admin_e2e.moc"
