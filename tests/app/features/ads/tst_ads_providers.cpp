// The campaign list, the three card actions and the form's submission, each checked on the wire.

#include "core/providers/backend_client_provider.h"
#include "core/ui/clock.h"
#include "features/ads/providers/ads_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::ads::createAdProvider;
using kavri::ads::CreateAdState;
using kavri::ads::myAdsProvider;
using kavri::backend::Json;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// Expected values are compared with this to the millisecond, so the clock is a constant and not
// the real time.
const QDateTime Now = QDateTime(QDate(2026, 6, 10), QTime(9, 15, 30, 250)); // local

// Fixes every column but the id and the budget. The budget is a Json value so that a test can pass
// nullptr: adRow("a1", nullptr) gives "budget": null, a row that cannot be read.
Json adRow(const char *id, const Json &budget = 100)
{
    Json row = Json::parse(R"({"user_id": "user-1", "title": "T", "daily_budget": 10,
        "start_date": "2026-06-01T00:00:00", "end_date": "2026-07-01T00:00:00", "status": "active",
        "created_at": "2026-06-01T08:00:00Z"})");
    row["id"] = id;
    row["budget"] = budget;
    return row;
}

// One signed-in user, a fake backend and a container wired to it. The clock's lambda captures this
// and reads now at each call, so a test moves time by assigning s.now. A copy of a Setup would
// still read the original's now.
struct Setup
{
    // Passing std::nullopt gives a signed-out setup.
    explicit Setup(std::optional<QString> user = QStringLiteral("user-1"))
        : backend(std::move(user))
        , container({backendClientProvider.overrideWithValue(&backend.client()),
                     ui::clockProvider.overrideWithValue(ui::Clock{[this] { return now; }})})
    {
    }
    // Members are destroyed in reverse order, so the container goes before the backend and the
    // time that its overrides point to. Keep it last.
    QDateTime now = Now;
    FakeBackend backend;
    state::ProviderContainer container;
};

// Types a complete form through the notifier and returns the state given by the last setter, for
// later comparison. The image and the linked entity are left unset, which is why the insert sends
// them as null.
CreateAdState fill(state::ProviderContainer &container)
{
    auto &form = container.read(createAdProvider.notifier);
    form.setTitle(QStringLiteral("Summer sale"));
    form.setDescription(QStringLiteral("Shoes"));
    form.setBudget(250);
    form.setDailyBudget(25.5);
    // Local midnight, which the insert writes as "2026-06-12T00:00:00.000", with no zone.
    form.setStartDate(QDate(2026, 6, 12).startOfDay());
    return form.setEndDate(QDate(2026, 7, 12).startOfDay());
}

} // namespace

// Each test builds its own Setup, so no form, list or recorded request carries over from one test
// to the next.
class TestAdsProviders : public QObject
{
    Q_OBJECT
private slots:
    void signedOutListIsEmptyAndSendsNothing()
    {
        Setup s(std::nullopt);
        QVERIFY(runTask(s.container.readFuture(myAdsProvider)).isEmpty());
        // An empty result alone could also come from an empty answer; the count shows that the
        // backend was not asked.
        QCOMPARE(s.backend.fake().requestCount(), 0);
    }

    void listsTheUsersCampaignsNewestFirst()
    {
        Setup s;
        // The answer is already in the expected order. The test checks that this order is kept,
        // and further down that the sorting is asked for in the query.
        s.backend.fake().respondJson(200, Json::array({adRow("a2"), adRow("a1")}));
        const QList<ads::AdModel> list = runTask(s.container.readFuture(myAdsProvider));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id(), QStringLiteral("a2"));
        QCOMPARE(list[1].id(), QStringLiteral("a1"));
        const auto &sent = s.backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(test::sentPath(sent), FakeBackend::restTable(QStringLiteral("ads")));
        QCOMPARE(test::sentQuery(sent), QStringLiteral("select=*&user_id=eq.user-1&order=created_at.desc.nullslast"));
    }

    void aBadRowOrAFailedReadIsTheListsError()
    {
        Setup s;
        // The first row is good, yet the null budget of the second fails the whole read; the list
        // is not shortened to the rows that could be read.
        s.backend.fake().respondJson(200, Json::array({adRow("a2"), adRow("a1", nullptr)}));
        QVERIFY_THROWS_EXCEPTION(data::RecordFormatError, runTask(s.container.readFuture(myAdsProvider)));
        // The failure is both thrown to the waiting caller and kept in the provider's state, where
        // a screen can find it.
        QVERIFY(s.container.read(myAdsProvider).hasError());

        s.backend.fake().respondJson(500, Json{{"message", "boom"}, {"code", "XX000"}});
        // Drops the first failure, so that the next read goes to the backend and meets the 500
        // answer.
        s.container.invalidate(myAdsProvider);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(s.container.readFuture(myAdsProvider)));
        QVERIFY(s.container.read(myAdsProvider).errorMessage().contains(QStringLiteral("boom")));
    }

    // Pause and resume differ only in the status they send; delete has its own method and no body.
    void actionsSendOneRequestEach_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("pause") << "pause" << QByteArray("PATCH") << QByteArray(R"({"status":"paused"})");
        QTest::newRow("resume") << "resume" << QByteArray("PATCH") << QByteArray(R"({"status":"active"})");
        QTest::newRow("delete") << "delete" << QByteArray("DELETE") << QByteArray("null");
    }
    void actionsSendOneRequestEach()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        Setup s;
        const auto actions = s.container.read(ads::adActionsProvider);
        // Any action name other than pause and resume ends in deleteAd, so a misspelled name in a
        // new data row would run a delete.
        const auto run = [&](const QString &id) {
            return action == QLatin1String("pause")    ? actions->pauseAd(id)
                   : action == QLatin1String("resume") ? actions->resumeAd(id)
                                                       : actions->deleteAd(id);
        };
        // A 204 answer has no body, so the actions must succeed without getting a row back.
        s.backend.fake().respond({204, {}, {}});
        // The id holds an ampersand on purpose. Put into the query unescaped, id=eq.ad&1 would
        // split into two items, id=eq.ad and 1, and the filter would match another id.
        runTask(run(QStringLiteral("ad&1")));
        QCOMPARE(s.backend.fake().requestCount(), 1);
        const auto &sent = s.backend.fake().lastRequest();
        QCOMPARE(sent.method, method);
        QCOMPARE(test::sentPath(sent), FakeBackend::restTable(QStringLiteral("ads")));
        // The id is one filter value, whatever it holds.
        QCOMPARE(test::queryItems(sent.url), (QList<QPair<QString, QString>>{{"id", "eq.ad&1"}}));
        QCOMPARE(test::sentBody(sent), body); // "null": no body

        // A failure reaches the caller.
        s.backend.fake().respondJson(403, Json{{"message", "denied"}});
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(run(QStringLiteral("ad-2"))));
    }

    // With no user, submit() returns false and does not throw. The form keeps its text and the
    // submitting flag is off again.
    void submitSignedOutSendsNothing()
    {
        Setup s(std::nullopt);
        const CreateAdState filled = fill(s.container);
        QVERIFY(!runTask(s.container.read(createAdProvider.notifier).submit()));
        QCOMPARE(s.backend.fake().requestCount(), 0);
        const CreateAdState after = s.container.read(createAdProvider);
        QVERIFY(!after.isSubmitting());
        QCOMPARE(after.title(), filled.title());
    }

    void submitInsertsTheFormAndStartsAfresh()
    {
        Setup s;
        fill(s.container);
        // The list was loaded before; a successful create loads it again.
        s.backend.fake().respondJson(200, Json::array());
        QVERIFY(runTask(s.container.readFuture(myAdsProvider)).isEmpty());
        // Forgets the request of that first load, so that the POST is at index 0 and the final
        // count covers only what the submission causes.
        s.backend.fake().clear();

        bool submittingWhileSent = false;
        // The handler runs while the submission is under way, the one moment at which the flag can
        // be seen set. It also answers the reload of the list, which is any request other than the
        // POST.
        s.backend.fake().setHandler([&](const backend::HttpRequest &request) {
            if (request.method == "POST") {
                submittingWhileSent = s.container.read(createAdProvider).isSubmitting();
                return backend::HttpResponse{201, {}, {}};
            }
            return backend::HttpResponse{200, {}, "[]"};
        });
        // Moves the clock a minute on after the form was filled, so that a fresh form must start
        // at 09:16:30.250 and not at the 09:15:30.250 of the first one.
        s.now = Now.addSecs(60);
        QVERIFY(runTask(s.container.read(createAdProvider.notifier).submit()));
        QVERIFY(submittingWhileSent);

        // Taken by index and not with lastRequest(), since the list's GET may follow the insert.
        const auto &insert = s.backend.fake().requests().at(0);
        QCOMPARE(insert.method, QByteArray("POST"));
        QCOMPARE(test::sentPath(insert), FakeBackend::restTable(QStringLiteral("ads")));
        QCOMPARE(insert.header("Prefer"), QByteArray("return=minimal"));
        // Compared as text, so the order of the keys and the way numbers are written count too:
        // the budget set as 250 goes out as 250.0.
        QCOMPARE(test::sentBody(insert),
                 QByteArray(R"({"user_id":"user-1","title":"Summer sale","description":"Shoes","image_url":null,)"
                            R"("budget":250.0,"daily_budget":25.5,"start_date":"2026-06-12T00:00:00.000",)"
                            R"("end_date":"2026-07-12T00:00:00.000","status":"active","entity_type":null,)"
                            R"("entity_id":null,"impressions":0,"clicks":0,"conversions":0,"spend":0.0})"));

        // A fresh form from the moment of the reset.
        const CreateAdState after = s.container.read(createAdProvider);
        QCOMPARE(after.title(), QString());
        QCOMPARE(after.budget(), 100.0);
        QCOMPARE(after.startDate(), s.now);
        // The default campaign lasts 30 days from the reset, here until 2026-07-10 at
        // 09:16:30.250.
        QCOMPARE(after.endDate(), s.now.addDays(30));
        QVERIFY(!after.isSubmitting());

        // If the create had left the loaded list in place, this read would be answered from it and
        // the count below would stay at 1. The expected two are the insert and a single reload.
        QVERIFY(runTask(s.container.readFuture(myAdsProvider)).isEmpty());
        QCOMPARE(s.backend.fake().requestCount(), 2);
        QCOMPARE(s.backend.fake().requests().at(1).method, QByteArray("GET"));
    }

    void failedSubmitKeepsTheFormAndPassesTheFailureOn()
    {
        Setup s;
        const CreateAdState filled = fill(s.container);
        s.backend.fake().respondJson(400, Json{{"message", "new row violates check constraint"}, {"code", "23514"}});
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(s.container.read(createAdProvider.notifier).submit()));
        const CreateAdState after = s.container.read(createAdProvider);
        // Compares the whole state, so every typed value has to survive the failure, not just the
        // title.
        QCOMPARE(after, filled);
        QVERIFY(!after.isSubmitting());
    }

    // fill() only reads the container and leaves no listener behind, so the title still being
    // there shows that the form lives on without one. Changing the user key then gives a fresh
    // form.
    void theFormOutlivesItsReadersButNotTheUser()
    {
        Setup s;
        fill(s.container);
        QCOMPARE(s.container.read(createAdProvider).title(), QStringLiteral("Summer sale"));
        // Another user never sends what the previous one typed.
        s.container.setUserKey(QStringLiteral("user-2"));
        QCOMPARE(s.container.read(createAdProvider).title(), QString());
    }
};

QTEST_GUILESS_MAIN(TestAdsProviders)
#include "tst_ads_providers.moc"
