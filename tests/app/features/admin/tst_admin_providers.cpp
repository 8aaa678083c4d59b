// The administrators' data: what each read asks the backend, what it makes of the answer, the neutral
// value it falls back to, and resolving an alert.

#include "core/backend/backend_error.h"
#include "core/providers/backend_client_provider.h"
#include "features/admin/providers/admin_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::test::jsonResponse;
using namespace kavri::admin;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// The providers yield different types, so a data table cannot hold them in one column. It holds
// this tag instead, and readOnce() turns it into the provider.
enum class Read { isAdmin, liveStats, aiUsage, insight, report, alerts };

// The member order matters: the container's override points at the client inside backend, so
// backend is built first and, as members are destroyed in reverse order, goes last.
struct Reads
{
    // The argument is the signed-in user's id; std::nullopt means nobody is signed in.
    explicit Reads(std::optional<QString> user = QStringLiteral("user-1"))
        : backend(std::move(user)), container({backendClientProvider.overrideWithValue(&backend.client())})
    {
    }
    FakeBackend backend;
    state::ProviderContainer container;
};

HttpResponse counted(qint64 total)
{
    return HttpResponse{200, {{"Content-Range", QByteArray("*/") + QByteArray::number(total)}}, {}};
}

// The last segment of the path, which is the table's name.
QString table(const HttpRequest &r)
{
    return r.url.path().section(QLatin1Char('/'), -1);
}

// "<METHOD> <table>?<query>", as the request left.
QString line(const HttpRequest &r)
{
    return QString::fromLatin1(r.method) + QLatin1Char(' ') + table(r) + QLatin1Char('?') + test::sentQuery(r);
}

// Keeps the order in which the requests left, so a comparison with it checks the order as well as
// the content.
QStringList lines(const QList<HttpRequest> &requests)
{
    QStringList all;
    for (const HttpRequest &r : requests)
        all.append(line(r));
    return all;
}

// Also sent with status 403 in the refusal cases below: there it is the status that differs, not
// the body.
const Json kServerError{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}};

// Runs one read to its end and drops the value, for tests that look at the requests alone.
void readOnce(Reads &r, Read read)
{
    switch (read) {
    case Read::isAdmin: runTask(r.container.readFuture(isAdminProvider)); break;
    case Read::liveStats: runTask(r.container.readFuture(liveStatsProvider)); break;
    case Read::aiUsage: runTask(r.container.readFuture(aiUsageProvider)); break;
    case Read::insight: runTask(r.container.readFuture(latestInsightProvider)); break;
    case Read::report: runTask(r.container.readFuture(latestMarketReportProvider)); break;
    case Read::alerts: runTask(r.container.readFuture(openAlertsProvider)); break;
    }
}

// Both values are Json and not numbers, so that a row can also carry null, text or a fraction.
Json usageRow(Json cost, Json tokens)
{
    return Json{{"cost_estimate", std::move(cost)}, {"total_tokens", std::move(tokens)}};
}

} // namespace

// Qt's test tables can hold a custom type only once it is declared as a metatype, and the macro
// has to stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(kavri::backend::Json)

class TestAdminProviders : public QObject
{
    Q_OBJECT
private slots:
    void requestsSent_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("flag") << Read::isAdmin << QStringList{"GET profiles?select=is_admin&id=eq.user-1"};
        // Three requests for one provider, expected in just this order: products, services,
        // profiles.
        QTest::newRow("counts") << Read::liveStats
                                << QStringList{"HEAD products?select=*", "HEAD services?select=*",
                                               "HEAD profiles?select=*"};
        // The sums are made here from the rows, not by the backend, and the limit means that they
        // cover at most 2000 calls.
        QTest::newRow("usage") << Read::aiUsage << QStringList{"GET ai_usage?select=cost_estimate,total_tokens&limit=2000"};
        QTest::newRow("insight") << Read::insight
                                 << QStringList{"GET ai_insights?select=*&kind=eq.ceo_daily"
                                                "&order=insight_date.desc.nullslast&limit=1"};
        QTest::newRow("report") << Read::report
                                << QStringList{"GET market_reports?select=*&order=created_at.desc.nullslast&limit=1"};
        QTest::newRow("alerts") << Read::alerts
                                << QStringList{"GET admin_alerts?select=*&is_resolved=eq.false"
                                               "&order=created_at.desc.nullslast&limit=50"};
    }
    void requestsSent()
    {
        QFETCH(Read, read);
        QFETCH(QStringList, sent);
        Reads r;
        // Every count is 3 and every table is empty, since the answers do not matter here; they
        // only have to let each read finish.
        r.backend.fake().setHandler([](const HttpRequest &req) {
            return req.method == "HEAD" ? counted(3) : jsonResponse(200, Json::array());
        });
        readOnce(r, read);
        QCOMPARE(lines(r.backend.fake().requests()), sent);
        for (const HttpRequest &req : r.backend.fake().requests()) {
            if (req.method == "HEAD") {
                // The total arrives in Content-Range because the request asks for an exact count;
                // the HEAD method keeps the rows themselves from being sent.
                QVERIFY(req.header("Prefer").contains("count=exact"));
                QVERIFY(req.body.isEmpty());
            }
        }
        // Kept for the run: a second read sends nothing.
        readOnce(r, read);
        // Compared with the number of requests of the first read, so the kept value is checked for
        // the three-request provider as well.
        QCOMPARE(r.backend.fake().requestCount(), int(sent.size()));
    }

    // Nothing but the JSON value true makes an administrator. Null, a missing key, the text
    // "true", the number 1, a refusal and a lost answer all end as false, so that doubt never
    // opens the administrators' pages.
    void adminFlag_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer at all
        QTest::addColumn<Json>("body");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << 200 << Json::array({Json{{"is_admin", true}}}) << true;
        QTest::newRow("not an administrator") << 200 << Json::array({Json{{"is_admin", false}}}) << false;
        QTest::newRow("no profile row") << 200 << Json::array() << false;
        QTest::newRow("flag null") << 200 << Json::array({Json{{"is_admin", nullptr}}}) << false;
        QTest::newRow("flag missing") << 200 << Json::array({Json::object()}) << false;
        QTest::newRow("flag as text") << 200 << Json::array({Json{{"is_admin", "true"}}}) << false;
        QTest::newRow("flag as number") << 200 << Json::array({Json{{"is_admin", 1}}}) << false;
        QTest::newRow("refused") << 403 << kServerError << false;
        // The body is not used in this case, but the column needs a value.
        QTest::newRow("no answer") << 0 << Json() << false;
    }
    void adminFlag()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(bool, admin);
        Reads r;
        // Status 0 marks the case without any HTTP answer, which the fake produces by failing the
        // next request.
        if (status == 0)
            r.backend.fake().failNext();
        else
            r.backend.fake().respond(jsonResponse(status, body));
        QCOMPARE(runTask(r.container.readFuture(isAdminProvider)), admin);
        // One request in the failing cases too: neither a refusal nor a lost answer is tried
        // again.
        QCOMPARE(r.backend.fake().requestCount(), 1);
    }

    // Without a user there is no id to filter the profiles by, so the provider answers false by
    // itself.
    void signedOutIsNoAdministratorAndSendsNothing()
    {
        Reads r(std::nullopt);
        QCOMPARE(runTask(r.container.readFuture(isAdminProvider)), false);
        QCOMPARE(r.backend.fake().requestCount(), 0);
    }

    // The flag follows the signed-in user's id: the same id again (a token renewal) reads nothing, a
    // different one (sign-in, sign-out, another account) reads the flag again.
    void flagFollowsTheUserId()
    {
        Reads r;
        r.backend.fake().setHandler([](const HttpRequest &) { return jsonResponse(200, Json::array({Json{{"is_admin", true}}})); });
        // Set before the first read, so that setting the same id again below is truly no change.
        r.container.setUserKey(QStringLiteral("user-1"));
        // The listener is held to the end of the test, so the flag is being watched while the user
        // id changes.
        auto watching = r.container.listen(isAdminProvider, [] {});
        QTRY_VERIFY(r.container.read(isAdminProvider).hasValue());
        QCOMPARE(r.backend.fake().requestCount(), 1);

        r.container.setUserKey(QStringLiteral("user-1"));
        // Time for a wrong second read to show up; without it the count could be taken too early.
        QTest::qWait(20);
        QCOMPARE(r.backend.fake().requestCount(), 1);

        // The new answer is the opposite of the first, so the flag's value shows whether it was
        // read for the new user.
        r.backend.fake().setHandler([](const HttpRequest &) { return jsonResponse(200, Json::array({Json{{"is_admin", false}}})); });
        r.container.setUserKey(QStringLiteral("user-2"));
        // valueOr(true) yields true as long as there is no value, and the old value is true as
        // well, so the wait ends only when the new false has arrived.
        QTRY_COMPARE(r.container.read(isAdminProvider).valueOr(true), false);
        QCOMPARE(r.backend.fake().requestCount(), 2);
    }

    // All three counts leave before any answer is awaited; one that fails is 0 while the others keep
    // their numbers.
    void countsStartTogetherAndFailAlone_data()
    {
        QTest::addColumn<QString>("failing"); // the table whose count fails; empty: none
        QTest::addColumn<int>("how");         // 0: no answer, 1: server error, 2: no count in the answer
        QTest::newRow("all counted") << QString() << 0;
        QTest::newRow("products, no answer") << "products" << 0;
        QTest::newRow("services, server error") << "services" << 1;
        QTest::newRow("profiles, no count") << "profiles" << 2;
    }
    void countsStartTogetherAndFailAlone()
    {
        QFETCH(QString, failing);
        QFETCH(int, how);
        Reads r;
        // Three different totals, so that counts put into each other's fields would be noticed.
        const QHash<QString, qint64> totals{{"products", 14}, {"services", 6}, {"profiles", 9}};
        r.backend.fake().setHandler([&](const HttpRequest &req) {
            const QString name = table(req);
            if (name == failing) {
                // An exception thrown by the handler plays the part of a connection that gives no
                // answer.
                if (how == 0)
                    throw backend::TransportError("connection refused");
                if (how == 1)
                    return jsonResponse(500, kServerError);
                // Status 200 but no Content-Range header: the request succeeded and still there is
                // no total to read, which has to give 0 as well.
                return HttpResponse{200, {}, {}};
            }
            return counted(totals.value(name));
        });
        // Called directly and not through the provider, to get hold of the task while it is still
        // running. A QCoro task starts at once when its function is called, without waiting to be
        // awaited.
        QCoro::Task<LiveStats> running = loadLiveStats(r.backend.client());
        // Looked at before the task is run to its end. A version that awaited each count before
        // asking for the next could have sent fewer than three by now.
        QCOMPARE(r.backend.fake().requestCount(), 3);
        const LiveStats stats = runTask(std::move(running));
        // The failed count falls to 0 and the other two keep their numbers: with "services"
        // failing, the result is 14, 0 and 9.
        QCOMPARE(stats.products, failing == "products" ? 0 : 14);
        QCOMPARE(stats.services, failing == "services" ? 0 : 6);
        QCOMPARE(stats.users, failing == "profiles" ? 0 : 9);
    }

    void usageSums_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<qint64>("calls");
        QTest::addColumn<double>("cost");
        QTest::addColumn<qint64>("tokens");
        QTest::newRow("no rows") << 200 << Json::array() << qint64(0) << 0.0 << qint64(0);
        // Costs 0.25 + 0 + 0.5 + 0 = 0.75 and tokens 1000 + 500 + 0 + 0 = 1500. The number of
        // calls is the number of rows, so the empty object counts as the fourth.
        QTest::newRow("rows, nulls count 0")
            << 200 << Json::array({usageRow(0.25, 1000), usageRow(nullptr, 500), usageRow(0.5, nullptr), Json::object()})
            << qint64(4) << 0.75 << qint64(1500);
        // JSON writes a round cost as the integer 2; it has to be accepted as a cost just like
        // 2.0.
        QTest::newRow("whole-number cost") << 200 << Json::array({usageRow(2, 10)}) << qint64(1) << 2.0 << qint64(10);
        // One value of the wrong type voids the whole result: the good first row is not kept, and
        // even the number of calls is 0 and not 1 or 2.
        QTest::newRow("cost as text") << 200 << Json::array({usageRow(0.25, 10), usageRow("0.25", 10)}) << qint64(0)
                                      << 0.0 << qint64(0);
        // 10.5 is not cut down to 10; it counts as a malformed row with the same outcome.
        QTest::newRow("fractional tokens") << 200 << Json::array({usageRow(0.25, 10.5)}) << qint64(0) << 0.0 << qint64(0);
        // A single object in place of a list is not read as one row.
        QTest::newRow("not a list") << 200 << Json{{"cost_estimate", 1}} << qint64(0) << 0.0 << qint64(0);
        QTest::newRow("refused") << 403 << kServerError << qint64(0) << 0.0 << qint64(0);
    }
    void usageSums()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(qint64, calls);
        QFETCH(double, cost);
        QFETCH(qint64, tokens);
        Reads r;
        r.backend.fake().respond(jsonResponse(status, body));
        const AiUsage usage = runTask(r.container.readFuture(aiUsageProvider));
        QCOMPARE(usage.calls, calls);
        QCOMPARE(usage.cost, cost);
        QCOMPARE(usage.tokens, tokens);
    }

    // The newest insight and report: the row itself, or null without one or after any failure.
    void newestRows_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<Json>("expected");
        const Json insight{{"kind", "ceo_daily"}, {"insight_date", "2026-12-17"}, {"summary", "Good day"}};
        // The null detail has to come through unchanged, since the expected value is the row
        // exactly as sent.
        const Json report{{"summary", "Phones lead"}, {"details", nullptr}};
        QTest::newRow("insight") << Read::insight << 200 << Json::array({insight}) << insight;
        // Json() is JSON null, the value that stands for "no row" in this table.
        QTest::newRow("insight: none of that kind") << Read::insight << 200 << Json::array() << Json();
        QTest::newRow("insight: refused") << Read::insight << 403 << kServerError << Json();
        // The list has a first element, but it is text and not an object, so it is not passed on
        // as a row.
        QTest::newRow("insight: not a row") << Read::insight << 200 << Json::array({"text"}) << Json();
        QTest::newRow("report") << Read::report << 200 << Json::array({report}) << report;
        QTest::newRow("report: none") << Read::report << 200 << Json::array() << Json();
        QTest::newRow("report: server error") << Read::report << 500 << kServerError << Json();
    }
    void newestRows()
    {
        QFETCH(Read, read);
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(Json, expected);
        Reads r;
        r.backend.fake().respond(jsonResponse(status, body));
        const Json row = runTask(r.container.readFuture(read == Read::insight ? latestInsightProvider
                                                                              : latestMarketReportProvider));
        // Compared as text, so that a mismatch prints both rows.
        QCOMPARE(backend::dumpJson(row), backend::dumpJson(expected));
    }

    void openAlerts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<QStringList>("ids");
        // The ids are in neither rising nor falling order, so any sorting on this side would be
        // noticed.
        QTest::newRow("in the backend's order")
            << 200 << Json::array({Json{{"id", "a-3"}}, Json{{"id", "a-1"}}, Json{{"id", "a-2"}}})
            << QStringList{"a-3", "a-1", "a-2"};
        QTest::newRow("none") << 200 << Json::array() << QStringList();
        QTest::newRow("refused") << 403 << kServerError << QStringList();
        // A malformed row empties the whole list, and the valid a-1 before it is lost too.
        QTest::newRow("a row that is not an object") << 200 << Json::array({Json{{"id", "a-1"}}, 5}) << QStringList();
    }
    void openAlerts()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(QStringList, ids);
        Reads r;
        r.backend.fake().respond(jsonResponse(status, body));
        QStringList got;
        for (const Json &row : runTask(r.container.readFuture(openAlertsProvider)))
            got.append(row.at("id").get<QString>());
        QCOMPARE(got, ids);
    }

    // The update, then the alerts read again; a failed update reaches the caller and reads nothing.
    void resolveAlert()
    {
        // The handler acts as a small backend with a state: the alert is listed until a PATCH is
        // accepted. The list can therefore become empty only through a successful update followed
        // by a new read.
        Reads r;
        bool resolved = false;
        bool refuse = false;
        r.backend.fake().setHandler([&](const HttpRequest &req) {
            if (req.method == "PATCH") {
                if (refuse)
                    return jsonResponse(500, kServerError);
                resolved = true;
                return HttpResponse{204, {}, {}};
            }
            return jsonResponse(200, resolved ? Json::array() : Json::array({Json{{"id", "a-1"}}}));
        });
        QCOMPARE(runTask(r.container.readFuture(openAlertsProvider)).size(), 1);
        auto actions = r.container.read(intelligenceActionsProvider);
        QCOMPARE(actions, r.container.read(intelligenceActionsProvider)); // made once

        // The refused update comes first, while the alerts are already loaded, so that the two
        // checks after it can show that the kept list was left alone.
        refuse = true;
        QVERIFY_THROWS_EXCEPTION(backend::BackendError, runTask(actions->resolveAlert(QStringLiteral("a-1"))));
        QCOMPARE(runTask(r.container.readFuture(openAlertsProvider)).size(), 1);
        // The first read and the refused PATCH make 2; reading the alerts again just above was
        // served from the kept value.
        QCOMPARE(r.backend.fake().requestCount(), 2);

        refuse = false;
        runTask(actions->resolveAlert(QStringLiteral("a-1")));
        // Index 2 is the accepted update: 0 is the first read and 1 the refused PATCH.
        const HttpRequest &update = r.backend.fake().requests().at(2);
        QCOMPARE(line(update), QStringLiteral("PATCH admin_alerts?id=eq.a-1"));
        // The body holds the one changed column and nothing else; the alert's id travels in the
        // query.
        QCOMPARE(backend::dumpJson(test::jsonBody(update)), QByteArray(R"({"is_resolved":true})"));
        QCOMPARE(runTask(r.container.readFuture(openAlertsProvider)).size(), 0);
        // Read, refused PATCH, accepted PATCH, read: the success caused exactly one new read of
        // the alerts.
        QCOMPARE(r.backend.fake().requestCount(), 4);
    }
};

// Nothing here draws, so an application object without a GUI is enough; it still provides the
// event loop on which the tasks finish.
QTEST_GUILESS_MAIN(TestAdminProviders)
#include "tst_admin_providers.moc"
