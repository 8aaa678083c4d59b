// The ads dashboard: filters and totals over a table of campaigns, the cards' texts, and the screen
// itself (what it shows in each state, what it sends, what its actions change).

#include "core/theme/app_theme.h"
#include "core/ui/clock.h"
#include "features/ads/providers/ads_providers.h"
#include "features/ads/screens/ads_dashboard_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::ads::AdModel;
using kavri::ads::AdsDashboardScreenState;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

const QDateTime Now = QDateTime(QDate(2026, 6, 10), QTime(9, 0), Qt::UTC);
// In seconds, because the offsets below go through addSecs.
constexpr qint64 Hour = 3600;

// The end is stored as an offset from Now and turned into a date only when a row is built.
// Negative offsets mean the campaign has already ended.
struct Ad
{
    const char *id;
    const char *status;
    qint64 endInSeconds;
    qint64 impressions;
    qint64 clicks;
    double spend;
};

// A: active 10 days left at 10 %; B: "active" in its last day with clicks and no impressions;
// C: paused and ended; D: completed, with large counts.
const Ad Campaigns[] = {
    {"A", "active", 240 * Hour, 1000, 100, 12.5},
    {"B", "active", 12 * Hour, 0, 5, 0.25},
    {"C", "paused", -48 * Hour, 300, 0, 7},
    {"D", "completed", -240 * Hour, 1233267, 6173, 100},
};

// Builds the row as the backend would send it, with the optional texts left out. Now is in UTC, so
// the end date is written with a "Z" and read back as the same instant: for A, 240 h after Now is
// 2026-06-20T09:00:00.000Z.
Json rowOf(const Ad &ad)
{
    Json row = Json::object();
    row["id"] = ad.id;
    row["user_id"] = "user-1";
    row["title"] = std::string("Campaign ") + ad.id;
    row["budget"] = 100;
    row["daily_budget"] = 10;
    row["start_date"] = "2026-01-01T00:00:00";
    row["end_date"] = Now.addSecs(ad.endInSeconds).toString(Qt::ISODateWithMs).toStdString();
    row["status"] = ad.status;
    row["impressions"] = ad.impressions;
    row["clicks"] = ad.clicks;
    row["spend"] = ad.spend;
    row["created_at"] = "2026-01-01T00:00:00Z";
    return row;
}

// The rows come in the order of the table, not of the ids: asking for C and A gives A, then C. An
// id the table lacks is skipped without an error, so a typo shows up only as a shorter list.
Json answerOf(const QStringList &ids)
{
    Json rows = Json::array();
    for (const Ad &ad : Campaigns)
        if (ids.contains(QLatin1String(ad.id)))
            rows.push_back(rowOf(ad));
    return rows;
}

// Goes through the model's own row reader, so the tests of the plain functions work on the same
// campaigns as the screen gets from the fake backend.
QList<AdModel> modelsOf(const QStringList &ids)
{
    QList<AdModel> out;
    for (const Json &row : answerOf(ids))
        out.append(AdModel::fromJson(row));
    return out;
}

QStringList idsOf(const QList<AdModel> &ads)
{
    QStringList out;
    for (const AdModel &ad : ads)
        out.append(ad.id());
    return out;
}

// Pins the app's clock to Now. Without it the campaigns' days left, and with them the filters and
// buttons, would drift with the real date.
std::vector<state::Override> fixedClock()
{
    std::vector<state::Override> list;
    list.push_back(ui::clockProvider.overrideWithValue(ui::Clock::fixed(Now)));
    return list;
}

// Holds the app around one dashboard. Tests queue the backend's answer before calling open(), as
// showing the screen starts the first load. Passing no user gives the signed-out case.
struct Screen
{
    explicit Screen(std::optional<QString> user = QStringLiteral("user-1")) : f(std::move(user), QSize(400, 900), fixedClock())
    {
    }
    // Returns false if the page does not load or holds no screen state, so tests verify the result
    // before they use the state pointer.
    bool open()
    {
        f.router.go(QStringLiteral("/ads"));
        root = f.view.load(QStringLiteral("features/ads/screens/AdsDashboardScreen.qml"));
        state = root ? root->findChild<AdsDashboardScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Empties the log as it reads it, so each call reports only the requests made since the last
    // one.
    QStringList sent()
    {
        QStringList lines;
        for (const auto &request : f.backend.fake().requests())
            lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + test::sentQuery(request));
        f.backend.fake().clear();
        return lines;
    }
    AppFixture f;
    QQuickItem *root = nullptr;
    AdsDashboardScreenState *state = nullptr;
};

// The whole query is compared, which pins the owner filter and the newest-first order as well as
// the path taken. The user id must match the default user of Screen.
const QString ListQuery = QStringLiteral("GET select=*&user_id=eq.user-1&order=created_at.desc.nullslast");

} // namespace

// The first tests call the filter, totals and card functions directly; the later ones drive the
// screen against a fake backend. Answers arrive through the event loop, so outcomes of a load are
// awaited with the QTRY macros, while effects that must be immediate are checked with plain ones.
class TestAdsDashboardScreen : public QObject
{
    Q_OBJECT
private slots:
    // guestMode is global and one test turns it on. Qt Test calls this after each test, also after
    // a failed one, so the flag cannot leak into the next.
    void cleanup() { guestMode = false; }

    void filtersAndTotals_data()
    {
        QTest::addColumn<QStringList>("campaigns");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("totals");
        const QStringList all{"A", "B", "C", "D"};
        // Impressions add up to 1000 + 0 + 300 + 1233267 and are shown without separators. The
        // rates 10, 0, 0 and about 0.5 average 2.6.
        QTest::newRow("all") << all << "all" << all << QStringList{"1234567", "6278", "$119.75", "2.6%"};
        // B is "active" but in its last day: not active, completed.
        QTest::newRow("active") << all << "active" << QStringList{"A"} << QStringList{"1000", "100", "$12.50", "10.0%"};
        // C has also ended, so it is kept here and again under "completed": the filters overlap,
        // and their counts need not add up to the total.
        QTest::newRow("paused") << all << "paused" << QStringList{"C"} << QStringList{"300", "0", "$7.00", "0.0%"};
        QTest::newRow("completed, stored or ended")
            << all << "completed" << QStringList{"B", "C", "D"} << QStringList{"1233567", "6178", "$107.25", "0.2%"};
        // The average is taken over the campaigns' rates, not over the summed counts: (10 + 0) / 2
        // = 5, whereas 100 clicks on 1300 impressions would give 7.7 %.
        QTest::newRow("rates of 10 % and 0 % average 5 %")
            << QStringList{"A", "C"} << "all" << QStringList{"A", "C"} << QStringList{"1300", "100", "$19.50", "5.0%"};
        // An empty selection has no rates to average and must still read 0.0%.
        QTest::newRow("nothing under the filter")
            << QStringList{"A", "D"} << "paused" << QStringList{} << QStringList{"0", "0", "$0.00", "0.0%"};
    }
    void filtersAndTotals()
    {
        QFETCH(QStringList, campaigns);
        QFETCH(QString, key);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, totals);
        const QList<AdModel> shown = ads::filterAds(modelsOf(campaigns), key, Now);
        QCOMPARE(idsOf(shown), kept);
        const ads::AdTotals t = ads::adTotals(shown);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{t.impressions, t.clicks, t.spend, t.averageClickRate}), totals);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("daysLeft");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("spend");
        QTest::addColumn<bool>("pausable");
        QTest::newRow("running") << "A" << "10 days left" << "ACTIVE" << theme::palette::success << "10.0%" << "$12.50" << true;
        // The pill shows the stored status; the button follows the days.
        QTest::newRow("last day") << "B" << "0 days left" << "ACTIVE" << theme::palette::success << "0.0%" << "$0.25" << false;
        // 48 hours past the end reads as -2 days: the text is not clamped at zero.
        QTest::newRow("paused, ended") << "C" << "-2 days left" << "PAUSED" << theme::palette::warning << "0.0%" << "$7.00" << false;
        QTest::newRow("completed") << "D" << "-10 days left" << "COMPLETED" << theme::palette::muted << "0.5%" << "$100.00" << false;
    }
    void cardTexts()
    {
        QFETCH(QString, id);
        QFETCH(QString, daysLeft);
        QFETCH(QString, status);
        QFETCH(QRgb, colour);
        QFETCH(QString, rate);
        QFETCH(QString, spend);
        QFETCH(bool, pausable);
        // The list is a temporary that lives only to the end of this statement, so the card must
        // hold its own values and no reference to the model.
        const ads::AdCard card = ads::AdCard::of(modelsOf({id}).constFirst(), Now);
        QCOMPARE(card.daysLeft, daysLeft);
        QCOMPARE(card.statusText, status);
        QCOMPARE(card.statusColor, QColor::fromRgba(colour));
        QCOMPARE(card.clickRate, rate);
        QCOMPARE(card.spend, spend);
        QCOMPARE(card.pausable, pausable);
    }

    void unknownStatusTakesTheAccent()
    {
        QCOMPARE(ads::statusColor(QStringLiteral("archived")), QColor::fromRgba(theme::palette::accent));
        // The key "all" has its own wording; the other key is put into the title as it is.
        QCOMPARE(ads::emptyTitle(QStringLiteral("all")), QStringLiteral("No ads yet"));
        QCOMPARE(ads::emptyTitle(QStringLiteral("paused")), QStringLiteral("No paused ads"));
    }

    void showsTheListUnderItsFilterWithOneRequest()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A", "B", "C", "D"}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        QCOMPARE(s.sent(), QStringList{ListQuery});

        QCOMPARE(s.state->cards()->rowCount(), 4);
        // Items for the cards may be created after the model has its rows, so this waits. The name
        // counts from zero: "adCard-2" is the third card.
        QTRY_VERIFY(s.f.view.find(QStringLiteral("adCard-2")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("totalImpressionsValue")), QStringLiteral("1234567"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("averageClickRateValue")), QStringLiteral("2.6%"));

        QVERIFY(s.f.view.click(QStringLiteral("filter-active")));
        QCOMPARE(s.state->filter(), QStringLiteral("active"));
        // Only A is left, as B is in its last day. The filter works on the loaded campaigns at
        // once, so no waiting is needed here.
        QCOMPARE(s.state->cards()->rowCount(), 1);
        QCOMPARE(s.f.view.textOf(QStringLiteral("totalSpendValue")), QStringLiteral("$12.50"));

        QVERIFY(s.f.view.click(QStringLiteral("filter-paused")));
        QCOMPARE(s.state->cards()->rowCount(), 1);
        QVERIFY(s.f.view.click(QStringLiteral("filter-all")));
        QCOMPARE(s.state->cards()->rowCount(), 4);
        // Filtering sends nothing.
        QCOMPARE(s.sent(), QStringList());
    }

    void firstLoadShowsPlaceholders()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A"}));
        // The answer comes on a later turn of the event loop.
        AdsDashboardScreenState state(s.f.context);
        // Has to run before the event loop turns, while the answer is still outstanding. The state
        // is built without the page, which makes it the only one asking for the list.
        QCOMPARE(state.phase(), QStringLiteral("loading"));
        QTRY_COMPARE(state.phase(), QStringLiteral("list"));
        QCOMPARE(state.cards()->rowCount(), 1);
    }

    void noCampaignUnderTheFilterShowsTheEmptyView()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A", "D"}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        QVERIFY(s.f.view.click(QStringLiteral("filter-paused")));
        // The phase follows the filtered list, not the loaded one: two campaigns are loaded, yet
        // the view counts as empty.
        QCOMPARE(s.state->phase(), QStringLiteral("empty"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("adEmptyTitle")), QStringLiteral("No paused ads"));
        // The chips and totals go with the list (find sees shown items only).
        QVERIFY(!s.f.view.find(QStringLiteral("filter-all")));
        QVERIFY(!s.f.view.find(QStringLiteral("adStatsRow")));
        QVERIFY(s.f.view.find(QStringLiteral("adEmptyState")));
    }

    void signedOutShowsNoAdsYetAndLeadsToTheForm()
    {
        Screen s(std::nullopt);
        // A guest: the router lets the pages through without a session.
        guestMode = true;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("empty"));
        // Without a user there is nobody to list campaigns for, so the screen goes to its empty
        // view without asking the backend.
        QCOMPARE(s.sent(), QStringList());
        QCOMPARE(s.f.view.textOf(QStringLiteral("adEmptyTitle")), QStringLiteral("No ads yet"));
        QVERIFY(s.f.view.click(QStringLiteral("createFirstAdButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/ad"));
    }

    void errorAndEmptyViewsPullToRefresh()
    {
        Screen s;
        Json rows = answerOf({"A"});
        // B's row with a null budget after a good row for A: the one bad row turns the whole load
        // into an error, and the text shown names the key.
        Json broken = rowOf(Campaigns[1]);
        broken["budget"] = nullptr;
        rows.push_back(broken);
        s.f.backend.fake().respondJson(200, rows);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
        QVERIFY(s.f.view.textOf(QStringLiteral("adError")).startsWith(QStringLiteral("Error: ")));
        QVERIFY(s.f.view.textOf(QStringLiteral("adError")).contains(QStringLiteral("budget")));

        // The pull (here its key, F5) keeps the error on screen until the new outcome arrives.
        s.f.backend.fake().respondJson(200, Json::array());
        QVERIFY(QMetaObject::invokeMethod(s.f.view.find(QStringLiteral("adErrorRefresh")), "trigger"));
        // Checked before the event loop runs again, so it sees the state during the reload: the
        // old phase stays and does not fall back to "loading".
        QCOMPARE(s.state->phase(), QStringLiteral("error"));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("empty"));

        s.f.backend.fake().respondJson(200, answerOf({"A"}));
        QVERIFY(QMetaObject::invokeMethod(s.f.view.find(QStringLiteral("adEmptyRefresh")), "trigger"));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        // One request for opening and one for each of the two pulls, all with the same query.
        QCOMPARE(s.sent(), (QStringList{ListQuery, ListQuery, ListQuery}));
    }

    void cardActionsChangeOnlyTheBackend()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A", "C"}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        // Drops the first load from the log, so the counts below cover the actions only.
        s.sent();

        s.f.backend.fake().respond({204, {}, {}});
        s.f.backend.fake().respond({204, {}, {}});
        s.f.backend.fake().respond({204, {}, {}});
        s.state->toggle(QStringLiteral("A"));
        // The new status is the opposite of the stored one: A goes to "paused" and C to "active",
        // although C's end date has passed.
        s.state->toggle(QStringLiteral("C"));
        s.state->remove(QStringLiteral("C"));
        QTRY_COMPARE(s.f.backend.fake().requestCount(), 3);
        const auto requests = s.f.backend.fake().requests();
        QCOMPARE(test::sentBody(requests[0]), QByteArray(R"({"status":"paused"})"));
        QCOMPARE(test::sentQuery(requests[0]), QStringLiteral("id=eq.A"));
        QCOMPARE(test::sentBody(requests[1]), QByteArray(R"({"status":"active"})"));
        QCOMPARE(requests[2].method, QByteArray("DELETE"));
        // That something does not happen cannot be awaited, so this leaves time for an unwanted
        // reload to show up in the count.
        QTest::qWait(50);
        // No reload: the cards keep their old state until the next pull.
        QCOMPARE(s.f.backend.fake().requestCount(), 3);
        QCOMPARE(s.state->cards()->rowCount(), 2);
        // The first card is A. The backend has accepted its pause, and the card still reads as
        // active.
        QCOMPARE(s.state->cards()->data(s.state->cards()->index(0), ads::AdCardListModel::RecordRole)
                     .value<ads::AdCard>().statusText,
                 QStringLiteral("ACTIVE"));
    }

    void aFailedActionChangesNothing()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A"}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        // The two failures are used up in order: the pause gets a 500 answer, the delete the
        // failure set by failNext. So an error status and a failed request are both covered.
        s.f.backend.fake().respondJson(500, Json{{"message", "down"}});
        s.f.backend.fake().failNext();
        // Besides silencing the warning, this fails the test if the message never comes, so both
        // failures must be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ad campaign pause failed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ad campaign delete failed")));
        QVERIFY(s.f.view.click(QStringLiteral("adToggleButton")));
        QVERIFY(s.f.view.click(QStringLiteral("adDeleteButton")));
        // Three, because the log was not emptied here: the first load, the pause and the delete.
        QTRY_COMPARE(s.f.backend.fake().requestCount(), 3);
        QTest::qWait(50);
        QCOMPARE(s.state->phase(), QStringLiteral("list"));
        // A failed action is only logged; the user sees no message and the list stays as it was.
        QVERIFY(!s.f.context.messages()->shown());
    }

    void pullShowsTheChangedList()
    {
        Screen s;
        s.f.backend.fake().respondJson(200, answerOf({"A"}));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("list"));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("adStatus")), QStringLiteral("ACTIVE"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("adToggleButton")), QStringLiteral("Pause"));
        // The same campaign with only its status changed, so the new pill and button text can come
        // from nothing but the reloaded row.
        Json paused = answerOf({"A"});
        paused[0]["status"] = "paused";
        s.f.backend.fake().respondJson(200, paused);
        s.state->refresh();
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("adStatus")), QStringLiteral("PAUSED"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("adToggleButton")), QStringLiteral("Resume"));
    }
};

// The screen tests load Qt Quick items, which need a GUI application.
QTEST_MAIN(TestAdsDashboardScreen)
#include "tst_ads_dashboard_screen.moc"
