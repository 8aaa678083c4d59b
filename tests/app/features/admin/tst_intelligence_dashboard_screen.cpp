// The intelligence page: "Admins only." (and nothing read but the flag) for everyone who is not an
// administrator, the administrator's figures, alerts and their resolving, what a refresh reads again,
// and the texts the page writes.

#include "features/admin/providers/admin_providers.h"
#include "features/admin/screens/alert_list_model.h"
#include "features/admin/screens/intelligence_dashboard_screen_state.h"
#include "app/core/state/gate.h"
#include "support/app_fixture.h"
#include "support/scroll_bar_room.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::test::jsonResponse;
using kavri::admin::AlertTile;
using kavri::admin::IntelligenceDashboardScreenState;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

const QString kView = QStringLiteral("features/admin/screens/IntelligenceDashboardScreen.qml");

const Json kRefused{{"code", "42501"}, {"message", "Admins only"}, {"details", nullptr}, {"hint", nullptr}};

// The id is part of the text, so this matches only in tests that sign in as user-1.
const QString kFlagRead = QStringLiteral("GET profiles?select=is_admin&id=eq.user-1");
// Seven requests from five providers, as the three HEAD lines belong to the live counts. The
// alerts read has to stay last: resolvingAnAlert() takes it with last().
const QStringList kProviderReads{
    "HEAD products?select=*",
    "HEAD services?select=*",
    "HEAD profiles?select=*",
    "GET ai_usage?select=cost_estimate,total_tokens&limit=2000",
    "GET ai_insights?select=*&kind=eq.ceo_daily&order=insight_date.desc.nullslast&limit=1",
    "GET market_reports?select=*&order=created_at.desc.nullslast&limit=1",
    "GET admin_alerts?select=*&is_resolved=eq.false&order=created_at.desc.nullslast&limit=50",
};
// The question mark at the end is no slip: the recorder writes one after the name even when the
// query is empty.
const QString kCountersCall = QStringLiteral("POST kavri_admin_user_stats?");

// The texts are Json so that a test can pass null for them, as a database column without a value
// would arrive.
Json alert(const char *id, Json title, Json body, Json severity)
{
    return Json{{"id", id}, {"title", std::move(title)}, {"body", std::move(body)}, {"severity", std::move(severity)},
                {"is_resolved", false}};
}

// The administrators' tables as the backend would answer them, recording every request as
// "<METHOD> <table>?<query>".
struct IntelligenceBackend
{
    bool admin = true;
    // The sums the page has to show are 0.0125 + 0.0075 = 0.02, written "$0.0200", and 6200 + 3800
    // = 10000 tokens, written "10.0K". The cost must not be zero, because openAsAdministrator()
    // waits for it to change.
    Json usage = Json::array({Json{{"cost_estimate", 0.0125}, {"total_tokens", 6200}},
                              Json{{"cost_estimate", 0.0075}, {"total_tokens", 3800}}});
    Json insight = Json::array({Json{{"insight_date", "2026-12-17"}, {"summary", "Good day: 6 new listings."}}});
    Json report = Json::array({Json{{"summary", "Phones lead demand."}}});
    // The second alert has a null title, an empty body and an unlisted severity, so it exercises
    // the tile's fallbacks next to a complete one.
    Json alerts = Json::array({alert("a-1", "Spike in failed sign-ins", "312 failures", "critical"),
                               alert("a-2", nullptr, "", "other")});
    // A single object and not a list of rows. The month is a floating-point number, to show that
    // its ".0" stays in the text.
    Json counters = Json{{"total", 6}, {"today", 0}, {"week", 2}, {"month", 12500.0}, {"sellers", 4}};
    bool countersFail = false;
    bool resolveFails = false;
    QStringList sent;

    void install(AppFixture &f)
    {
        // The order of the tests matters, since one table can serve several kinds of request. As
        // the handler reads the members at each call, a test can change them between two actions.
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            const QString table = r.url.path().section(QLatin1Char('/'), -1);
            sent.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + table + QLatin1Char('?') + test::sentQuery(r));
            if (table == QLatin1String("kavri_admin_user_stats"))
                return countersFail ? jsonResponse(403, kRefused) : jsonResponse(200, counters);
            // Has to come before the test for profiles: the user count is a HEAD on that table and
            // the administrator flag a GET on the same one.
            if (r.method == "HEAD") {
                // Any table but products and services counts 1500; among the page's requests that
                // is profiles.
                const QByteArray total = table == QLatin1String("products") ? "14"
                                         : table == QLatin1String("services") ? "6" : "1500";
                return HttpResponse{200, {{"Content-Range", "*/" + total}}, {}};
            }
            if (table == QLatin1String("profiles"))
                return jsonResponse(200, Json::array({Json{{"is_admin", admin}}}));
            if (table == QLatin1String("ai_usage"))
                return jsonResponse(200, usage);
            if (table == QLatin1String("ai_insights"))
                return jsonResponse(200, insight);
            if (table == QLatin1String("market_reports"))
                return jsonResponse(200, report);
            if (r.method == "PATCH") {
                if (resolveFails)
                    return jsonResponse(500, Json{{"code", "XX000"}, {"message", "boom"}});
                // Takes what follows "eq." in the query: "id=eq.a-1" gives "a-1".
                const QString id = test::sentQuery(r).section(QStringLiteral("eq."), 1);
                // Rebuilds the list without the resolved alert and keeps the order of the rest, so
                // the next alerts read no longer returns it. A refused update has returned above
                // and leaves the list alone.
                Json open = Json::array();
                for (const Json &a : alerts)
                    if (a.at("id").get<QString>() != id)
                        open.push_back(a);
                alerts = open;
                return HttpResponse{204, {}, {}};
            }
            // What is left is the read of the open alerts; any table not named above would land
            // here too.
            return jsonResponse(200, alerts);
        });
    }
    QStringList take() { return std::exchange(sent, {}); }
};

// For comparing recordings whose order is not fixed, because several providers send at about the
// same time.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Loads the page and waits until its alerts section shows.
bool openAsAdministrator(AppFixture &f)
{
    if (!f.view.load(kView))
        return false;
    // The title shows as soon as the page is open, before the usage has loaded. The second
    // condition waits until the cost has left "$0.0000", its text while loading, so a backend
    // whose usage adds up to nothing would make this time out and return false.
    return QTest::qWaitFor([&] { return f.view.find("alertsTitle") && f.view.textOf("costStatValue") != "$0.0000"; });
}

} // namespace

class TestIntelligenceDashboardScreen : public QObject
{
    Q_OBJECT
private slots:
    void shortCounts_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1,000") << qint64(1000) << "1.0K";
        // 1050 / 1000 = 1.05, which is written with one decimal as 1.1.
        QTest::newRow("1,050 rounds up") << qint64(1050) << "1.1K";
        QTest::newRow("999,949") << qint64(999949) << "999.9K";
        // The unit is chosen from the number before it is rounded: 999999 is below a million, so
        // it is divided by 1000, and 999.999 becomes 1000.0.
        QTest::newRow("999,999 stays in thousands") << qint64(999999) << "1000.0K";
        QTest::newRow("1,000,000") << qint64(1000000) << "1.0M";
        QTest::newRow("2,500,000") << qint64(2500000) << "2.5M";
    }
    void shortCounts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(IntelligenceDashboardScreenState::fmt(n), text);
    }

    void costs_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << "$0.0000";
        QTest::newRow("two cents") << 0.02 << "$0.0200";
        // The fifth decimal decides: 1.23456 goes up to 1.2346.
        QTest::newRow("rounded to four places") << 1.23456 << "$1.2346";
        QTest::newRow("not grouped") << 12345.5 << "$12345.5000";
    }
    void costs()
    {
        QFETCH(double, cost);
        QFETCH(QString, text);
        QCOMPARE(IntelligenceDashboardScreenState::costLabel(cost), text);
    }

    // The three known severities each have their own colour; anything else, a missing or null one
    // included, gets the same grey.
    void alertTiles_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QColor>("bar");
        QTest::newRow("critical") << alert("a", "T", "B", "critical") << "T" << "B" << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("high") << alert("a", "T", "B", "high") << "T" << "B" << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("medium") << alert("a", "T", "B", "medium") << "T" << "B" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("other severity") << alert("a", "T", "B", "low") << "T" << "B" << QColor(0x9C, 0xA3, 0xAF);
        // Here the keys are absent, while the next case has them with the value null. Both must
        // lead to the same fallback texts and must not throw.
        QTest::newRow("no severity, no title, no body")
            << Json{{"id", "a"}} << "Alert" << "" << QColor(0x9C, 0xA3, 0xAF);
        QTest::newRow("null title") << alert("a", nullptr, nullptr, nullptr) << "Alert" << "" << QColor(0x9C, 0xA3, 0xAF);
        // The severity is compared with case, so "CRITICAL" ends up grey and not red.
        QTest::newRow("severity in capitals is another value")
            << alert("a", "T", "B", "CRITICAL") << "T" << "B" << QColor(0x9C, 0xA3, 0xAF);
    }
    void alertTiles()
    {
        QFETCH(Json, row);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QColor, bar);
        const AlertTile tile = AlertTile::fromRow(row);
        QCOMPARE(tile.alertId, QStringLiteral("a"));
        QCOMPARE(tile.title, title);
        QCOMPARE(tile.body, body);
        QCOMPARE(tile.barColor, bar);
    }

    // Each value is the text form of what the procedure returned.
    void counterCells()
    {
        // The sellers come as the text "4" and the others as numbers, and both must appear without
        // quotes. The three counts for a period get a plus sign, even for 0; the two totals do
        // not.
        const QVariantList cells = IntelligenceDashboardScreenState::counterCells(
            Json{{"total", 6}, {"today", 0}, {"week", 2}, {"month", 12500.0}, {"sellers", "4"}});
        QStringList shown;
        // Each cell is a map with a value and a label. They are joined with a space, so "+2" and
        // "7 days" read "+2 7 days".
        for (const QVariant &cell : cells)
            shown.append(cell.toMap().value("value").toString() + QLatin1Char(' ') + cell.toMap().value("label").toString());
        QCOMPARE(shown, QStringList({"6 total users", "+0 today", "+2 7 days", "+12500.0 30 days", "4 sellers"}));
    }

    // Nobody but an administrator sees more than "Admins only.", and only the flag is read for them;
    // signed out, not even that.
    void adminsOnly_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("not an administrator") << true << QStringList{kFlagRead};
        QTest::newRow("signed out") << false << QStringList();
    }
    void adminsOnly()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, sent);
        // An empty optional starts the application with nobody signed in.
        AppFixture f(signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt);
        IntelligenceBackend backend;
        backend.admin = false;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        // The page also says "Admins only." while the flag is loading, so the checks have to wait
        // for the flag itself; otherwise they would pass before there was an answer to react to.
        QTRY_VERIFY(f.container.read(admin::isAdminProvider).hasValue());
        f.view.settle(50);
        QCOMPARE(f.view.textOf("adminsOnly"), QStringLiteral("Admins only."));
        QCOMPARE(f.view.find("intelligenceAppBar")->property("title").toString(), QStringLiteral("Intelligence"));
        QVERIFY(!f.view.find("alertsTitle"));
        QVERIFY(!f.view.find("userCounterCard"));
        // The recording covers every request, so this also rules out the counter call and the
        // figures being fetched behind the closed page.
        QCOMPARE(backend.take(), sent);
        // A refresh gesture on that page reads nothing either.
        root(f)->refresh();
        // refresh() was called on the page's state object directly, so what is checked is that the
        // state itself declines to read, whatever the page lets the user do.
        f.view.settle(50);
        QCOMPARE(backend.take(), QStringList());
    }

    // While the flag loads, the page is closed too.
    void closedWhileTheFlagLoads()
    {
        // Declared before the fixture, whose override refers to it, so that it is still there when
        // the fixture is torn down.
        test::Gate<bool> flag;
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800),
                     {admin::isAdminProvider.overrideWith([&](state::Ref &) { return flag.wait(); })});
        IntelligenceBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        f.view.settle(50);
        QVERIFY(f.view.find("adminsOnly"));
        // The flag comes from the override and sends nothing, so any entry here would be a read
        // made before it was known whether the user may see the page.
        QCOMPARE(backend.take(), QStringList());

        // Answers the first wait, the one for user-1.
        flag.open(0, true);
        QTRY_VERIFY(f.view.find("alertsTitle"));
        // The scroll bar has a strip of its own beside the cards' margin.
        QVERIFY(kavri::test::clearOfScrollBar(f.view, QStringLiteral("intelligenceContent"), 16));
        QVERIFY(!f.view.find("adminsOnly"));
        QCOMPARE(f.view.find("intelligenceAppBar")->property("title").toString(), QStringLiteral("CEO Intelligence"));

        // Another user signs in: the page closes while that user's flag loads, and stays closed.
        f.container.setUserKey(QStringLiteral("user-2"));
        // The first user's true must not carry over: the page has to close at once, before
        // anything is known about the new user.
        QTRY_VERIFY(f.view.find("adminsOnly"));
        QVERIFY(!f.view.find("alertsTitle"));
        QVERIFY(!f.view.find("userCounterCard"));
        // The provider has to ask a second time before there is a wait with index 1 to open.
        QTRY_COMPARE(flag.count(), 2);
        // The page looked closed before this answer too, so the check after settling is that the
        // refusal does not open it again.
        flag.open(1, false);
        f.view.settle(50);
        QVERIFY(f.view.find("adminsOnly"));
        QCOMPARE(f.view.find("intelligenceAppBar")->property("title").toString(), QStringLiteral("Intelligence"));
    }

    // Before the counts and the usage arrive: a dash for each count, zeros for the usage.
    void valuesWhileLoading()
    {
        test::Gate<admin::LiveStats> stats;
        test::Gate<admin::AiUsage> usage;
        // The flag is given as a ready value, so the page opens at once and only the counts and
        // the usage are held back.
        AppFixture f(QStringLiteral("user-1"), QSize(400, 1400),
                     {admin::isAdminProvider.overrideWithValue(true),
                      admin::liveStatsProvider.overrideWith([&](state::Ref &) { return stats.wait(); }),
                      admin::aiUsageProvider.overrideWith([&](state::Ref &) { return usage.wait(); })});
        IntelligenceBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("alertsTitle"));
        // The dash keeps a count that is not known yet apart from a real count of 0.
        QCOMPARE(f.view.textOf("productsStatValue"), QStringLiteral("—"));
        QCOMPARE(f.view.textOf("servicesStatValue"), QStringLiteral("—"));
        QCOMPARE(f.view.textOf("usersStatValue"), QStringLiteral("—"));
        QCOMPARE(f.view.textOf("callsStatValue"), QStringLiteral("0"));
        QCOMPARE(f.view.textOf("tokensStatValue"), QStringLiteral("0"));
        QCOMPARE(f.view.textOf("costStatValue"), QStringLiteral("$0.0000"));

        // The three numbers differ, so a mix-up would show: products is 3 and users is 1.
        stats.open(0, admin::LiveStats{3, 2, 1});
        // In order: 4 calls, a cost of 0.5 and 2500000 tokens, which the page shortens to "2.5M".
        usage.open(0, admin::AiUsage{4, 0.5, 2500000});
        QTRY_COMPARE(f.view.textOf("productsStatValue"), QStringLiteral("3"));
        QCOMPARE(f.view.textOf("usersStatValue"), QStringLiteral("1"));
        QCOMPARE(f.view.textOf("callsStatValue"), QStringLiteral("4"));
        QCOMPARE(f.view.textOf("tokensStatValue"), QStringLiteral("2.5M"));
        QCOMPARE(f.view.textOf("costStatValue"), QStringLiteral("$0.5000"));
    }

    // The administrator's page: what it reads, what it shows; a re-visit reads nothing; a refresh
    // reads the five again but neither the flag nor the counters.
    void administratorsPage()
    {
        AppFixture f(QStringLiteral("user-1"), QSize(400, 1400));
        IntelligenceBackend backend;
        backend.install(f);
        QVERIFY(openAsAdministrator(f));
        // The counter card depends on a request of its own, which openAsAdministrator() does not
        // wait for.
        QTRY_VERIFY(f.view.find("userCounterCard"));
        f.view.settle(50);
        // Nine requests in all: the flag, the counter call and the seven of the providers.
        QCOMPARE(sorted(backend.take()), sorted(QStringList{kFlagRead, kCountersCall} + kProviderReads));

        QCOMPARE(f.view.textOf("counterValue0"), QStringLiteral("6"));
        QCOMPARE(f.view.textOf("counterValue1"), QStringLiteral("+0"));
        QCOMPARE(f.view.textOf("counterValue3"), QStringLiteral("+12500.0"));
        QCOMPARE(f.view.textOf("productsStatValue"), QStringLiteral("14"));
        QCOMPARE(f.view.textOf("servicesStatValue"), QStringLiteral("6"));
        // The live counts are written in full: 1500 does not become "1.5K", while the tokens below
        // are shortened.
        QCOMPARE(f.view.textOf("usersStatValue"), QStringLiteral("1500"));
        QCOMPARE(f.view.textOf("callsStatValue"), QStringLiteral("2"));
        // 6200 + 3800 = 10000, and from 1000 on the number is written in thousands.
        QCOMPARE(f.view.textOf("tokensStatValue"), QStringLiteral("10.0K"));
        QCOMPARE(f.view.textOf("costStatValue"), QStringLiteral("$0.0200"));
        QCOMPARE(f.view.textOf("insightDate"), QStringLiteral("2026-12-17"));
        QCOMPARE(f.view.textOf("insightSummary"), QStringLiteral("Good day: 6 new listings."));
        QVERIFY(!f.view.find("noInsight"));
        QCOMPARE(f.view.textOf("reportSummary"), QStringLiteral("Phones lead demand."));
        QCOMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (2)"));
        QCOMPARE(f.view.textOf("alertTile0Title"), QStringLiteral("Spike in failed sign-ins"));
        QCOMPARE(f.view.textOf("alertTile0Body"), QStringLiteral("312 failures"));
        QCOMPARE(f.view.find("alertTile0Bar")->property("color").value<QColor>(), QColor(0xDC, 0x26, 0x26));
        // The second alert's title is null, so the tile falls back to "Alert".
        QCOMPARE(f.view.textOf("alertTile1Title"), QStringLiteral("Alert"));
        // With an empty body the tile has no body item at all, not just an empty one.
        QVERIFY(!f.view.find("alertTile1Body"));
        QVERIFY(!f.view.find("noAlerts"));

        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("alertTile1"));
        f.view.settle(50);
        // The counters are asked for by the card each time it is built; nothing else is read.
        QCOMPARE(backend.take(), QStringList({kCountersCall}));

        // Added at the backend alone, so the title can reach 3 only through a new read of the
        // alerts.
        backend.alerts.push_back(alert("a-3", "New report", "x", "high"));
        QMetaObject::invokeMethod(f.view.find("intelligencePull"), "trigger");
        QTRY_COMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (3)"));
        f.view.settle(50);
        // Equality with the seven reads also shows that neither the flag nor the counter call was
        // sent again.
        QCOMPARE(sorted(backend.take()), sorted(kProviderReads));
    }

    // Resolve: the update and the alerts read again, one alert fewer; a failed update leaves the list
    // as it was and ends only in the log.
    void resolvingAnAlert()
    {
        AppFixture f(QStringLiteral("user-1"), QSize(400, 1400));
        IntelligenceBackend backend;
        backend.install(f);
        QVERIFY(openAsAdministrator(f));
        QTRY_COMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (2)"));
        f.view.settle(50);
        // Throws away the requests of the opening, so that the comparisons below see those of the
        // clicks alone.
        backend.take();

        backend.resolveFails = true;
        QVERIFY(f.view.click("alertTile0Resolve"));
        // A failed update changes nothing on the page that could be waited for, so a fixed time
        // has to do.
        f.view.settle(100);
        // The PATCH stands alone: after a failure the alerts are not read again.
        QCOMPARE(backend.take(), QStringList({"PATCH admin_alerts?id=eq.a-1"}));
        QCOMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (2)"));

        backend.resolveFails = false;
        QVERIFY(f.view.click("alertTile0Resolve"));
        QTRY_COMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (1)"));
        // The tiles are numbered by position, so a-2, the alert without a title, has moved up to
        // index 0.
        QCOMPARE(f.view.textOf("alertTile0Title"), QStringLiteral("Alert"));
        // Not sorted, on purpose: the update has to come before the read, or the read could still
        // return the resolved alert.
        QCOMPARE(backend.take(), QStringList({"PATCH admin_alerts?id=eq.a-1", kProviderReads.last()}));

        // The same name now belongs to a-2, the last open alert, so this click empties the list.
        QVERIFY(f.view.click("alertTile0Resolve"));
        QTRY_COMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (0)"));
        QCOMPARE(f.view.textOf("noAlertsText"), QStringLiteral("No open alerts. 🎉"));
    }

    // Empty tables and a refused counter call: no counter card, the "No insights yet." message, no
    // report section, no alerts.
    void emptyData()
    {
        AppFixture f(QStringLiteral("user-1"), QSize(400, 1400));
        IntelligenceBackend backend;
        backend.usage = Json::array();
        backend.insight = Json::array();
        backend.report = Json::array();
        backend.alerts = Json::array();
        backend.countersFail = true;
        backend.install(f);
        // Loaded directly, since openAsAdministrator() would wait in vain for a cost other than
        // zero.
        QVERIFY(f.view.load(kView));
        QTRY_VERIFY(f.view.find("noInsight"));
        // The counter call may still be under way when the insight message shows; the pause lets
        // its refusal arrive before the missing card is checked.
        f.view.settle(50);
        QVERIFY(!f.view.find("userCounterCard"));
        QCOMPARE(f.view.textOf("noInsight"),
                 QStringLiteral("No insights yet. Generated once the engine is deployed + scheduled."));
        // The report section disappears together with its title, unlike the insight, which leaves
        // a message in its place.
        QVERIFY(!f.view.find("reportTitle"));
        QVERIFY(!f.view.find("reportCard"));
        QCOMPARE(f.view.textOf("alertsTitle"), QStringLiteral("Open Alerts (0)"));
        QCOMPARE(f.view.textOf("noAlertsText"), QStringLiteral("No open alerts. 🎉"));
        QCOMPARE(f.view.textOf("callsStatValue"), QStringLiteral("0"));
        QCOMPARE(f.view.textOf("tokensStatValue"), QStringLiteral("0"));
        QCOMPARE(f.view.textOf("costStatValue"), QStringLiteral("$0.0000"));
    }

private:
    // Finds the state object by its type among the descendants of the page's root, so it can be
    // used only after the page has been loaded.
    static IntelligenceDashboardScreenState *root(AppFixture &f)
    {
        return f.view.root()->findChild<IntelligenceDashboardScreenState *>();
    }
};

// The other tests here load the real page, so a GUI application is needed even though the
// formatting tests could do without one.
QTEST_MAIN(TestIntelligenceDashboardScreen)
#include "tst_intelligence_dashboard_screen.moc"
