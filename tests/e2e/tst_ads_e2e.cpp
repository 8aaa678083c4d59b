// Ad campaigns against the local backend: a demo seller's dashboard (totals, filters, requests), a
// new user's first campaign from the form to the list, and pausing a campaign then pulling the list.

#include "features/auth/providers/auth_providers.h"
#include "features/ads/models/ad_model.h"
#include "features/ads/providers/ads_providers.h"
#include "features/ads/screens/ads_dashboard_screen_state.h"
#include "features/ads/screens/create_ad_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::ads::AdCard;
using kavri::ads::AdsDashboardScreenState;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Title of a demo campaign, used by the tests to pick its card out of the list.
const QString IphoneAd = QStringLiteral("iPhone 13 Pro: free delivery");

// Returns the result instead of checking it here, so that the caller's QVERIFY ends the test
// itself.
bool signIn(LocalAppFixture &f, const QString &email, const QString &password)
{
    return runTask(f.container.read(authProvider.notifier).signInWithPassword(email, password));
}

// The exact request one load of the list leaves. First load, reload after creating and pull to
// refresh all send the same line, so the tests count loads by it.
QString listLine(const QString &userId)
{
    return QStringLiteral("GET ads?select=*&user_id=eq.") + userId + QStringLiteral("&order=created_at.desc.nullslast");
}

// Copies the records out of the model in row order. The result is a snapshot of what the current
// filter shows; call it again after a change.
QList<AdCard> cardsOf(AdsDashboardScreenState *state)
{
    QList<AdCard> cards;
    for (int row = 0; row < state->cards()->rowCount(); ++row)
        cards.append(state->cards()->data(state->cards()->index(row), ui::KeyedListModel::RecordRole).value<AdCard>());
    return cards;
}

QStringList titlesOf(AdsDashboardScreenState *state)
{
    QStringList titles;
    for (const AdCard &card : cardsOf(state))
        titles.append(card.title);
    return titles;
}

// Gives the first match, or nothing when the campaign is missing or hidden by the current filter.
std::optional<AdCard> cardTitled(AdsDashboardScreenState *state, const QString &title)
{
    for (const AdCard &card : cardsOf(state))
        if (card.title == title)
            return card;
    return std::nullopt;
}

// The stored status of a campaign, read past the client's providers.
QString storedStatus(LocalAppFixture &f, const QString &id)
{
    const Json rows = runTask(f.client->from(QStringLiteral("ads")).select(QStringLiteral("status")).eq(QStringLiteral("id"), id).execute());
    // An empty text means that the id did not match exactly one row, so it can't be mistaken for a
    // status.
    return rows.size() == 1 ? QString::fromStdString(rows[0]["status"].get<std::string>()) : QString();
}

// Loads the dashboard screen alone, without the rest of the app, and finds its state object
// inside. The state belongs to the loaded page; null means the page didn't load or has no such
// object.
AdsDashboardScreenState *openDashboard(LocalAppFixture &f)
{
    QQuickItem *root = f.view.load(QStringLiteral("features/ads/screens/AdsDashboardScreen.qml"));
    return root ? root->findChild<AdsDashboardScreenState *>() : nullptr;
}

} // namespace

// Two tests drive the dashboard's state object directly, and the one that creates a campaign goes
// through the whole app with clicks and typing. All three compare the exact requests, emptying the
// log before the step they look at.
class TestAdsE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void demoSellersDashboard()
    {
        LocalAppFixture f;
        QVERIFY(signIn(f, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026")));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        AdsDashboardScreenState *state = openDashboard(f);
        QVERIFY(state);
        QTRY_COMPARE(state->phase(), QStringLiteral("list"));
        QVERIFY(f.counter->waitIdle());
        // One request for the whole dashboard: totals, rates and cards are all worked out from the
        // same rows.
        QCOMPARE(f.counter->take(), QStringList{listLine(f.currentUserId())});

        // Newest first.
        QCOMPARE(titlesOf(state), (QStringList{QStringLiteral("Headphones clearance"), IphoneAd,
                                               QStringLiteral("Amani Fashion weekend sale")}));
        QCOMPARE(state->totalImpressions(), QStringLiteral("14400"));
        QCOMPARE(state->totalClicks(), QStringLiteral("761"));
        QCOMPARE(state->totalSpend(), QStringLiteral("$195.25"));
        // The mean of the campaigns' own rates, not total clicks over total impressions: (3.4 +
        // 5.9 + 5.1) / 3 = 4.8, whereas 761 / 14400 would give 5.3%.
        QCOMPARE(state->averageClickRate(), QStringLiteral("4.8%"));
        const QStringList rates{cardsOf(state)[0].clickRate, cardsOf(state)[1].clickRate, cardsOf(state)[2].clickRate};
        QCOMPARE(rates, (QStringList{"3.4%", "5.9%", "5.1%"}));
        // Days are counted past the end date, so a finished campaign shows a negative number and
        // doesn't stop at 0.
        QCOMPARE(cardsOf(state)[2].daysLeft, QStringLiteral("-10 days left"));

        state->setFilter(QStringLiteral("paused"));
        QCOMPARE(titlesOf(state), QStringList{QStringLiteral("Headphones clearance")});
        state->setFilter(QStringLiteral("completed"));
        QCOMPARE(titlesOf(state), QStringList{QStringLiteral("Amani Fashion weekend sale")});
        state->setFilter(QStringLiteral("active"));
        QCOMPARE(titlesOf(state), QStringList{IphoneAd});
        // The totals follow the filter: $85.50 is this one campaign's share of the $195.25 above.
        QCOMPARE(state->totalSpend(), QStringLiteral("$85.50"));
        QVERIFY(f.counter->waitIdle());
        // Filtering works on the rows already loaded and sends nothing.
        QCOMPARE(f.counter->take(), QStringList());
    }

    void newUserCreatesTheirFirstCampaign()
    {
        LocalAppFixture f(QSize(400, 1100));
        // A new address on each run, because the test needs a user without any campaign.
        const QString email = QStringLiteral("ads-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                              + QStringLiteral("@kavri.local");
        QVERIFY(runTask(f.container.read(authProvider.notifier).signUpWithPassword(email, QStringLiteral("secret-pass-1"))));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        f.router.go(QStringLiteral("/ads"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("adEmptyTitle")));
        QTRY_COMPARE(f.view.textOf(QStringLiteral("adEmptyTitle")), QStringLiteral("No ads yet"));

        QVERIFY(f.view.click(QStringLiteral("createFirstAdButton")));
        QTRY_VERIFY(f.view.find(QStringLiteral("launchButton")));
        // The button can exist before its page is shown, so being found isn't enough to go on.
        QTRY_VERIFY(f.view.find(QStringLiteral("launchButton"))->isVisible());
        // Launching is off while title and description are empty, and on once both are filled in
        // below.
        QVERIFY(!f.view.find(QStringLiteral("launchButton"))->isEnabled());
        QVERIFY(f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Grand opening")));
        QVERIFY(f.view.type(QStringLiteral("descriptionFieldInput"), QStringLiteral("Ten per cent off everything")));
        QVERIFY(f.view.find(QStringLiteral("launchButton"))->isEnabled());
        // A copy of the form taken before launching, so the dates compared later don't depend on
        // what the provider holds afterwards.
        const ads::CreateAdState sent = f.container.read(ads::createAdProvider);
        QVERIFY(f.counter->waitIdle());
        // Still only the list's first load: opening and filling in the form sends nothing.
        QCOMPARE(f.counter->take(), QStringList{listLine(f.currentUserId())});

        QVERIFY(f.view.click(QStringLiteral("launchButton")));
        QTRY_COMPARE(f.router.location(), QStringLiteral("/ads"));
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Ad campaign created!"));
        // The list loads again and shows the new campaign.
        QTRY_COMPARE(f.view.textOf(QStringLiteral("adTitle")), QStringLiteral("Grand opening"));
        QVERIFY(f.counter->waitIdle());
        // In this order: the campaign is stored first, and only then is the list read again, or it
        // would miss the new row.
        QCOMPARE(f.counter->take(), (QStringList{QStringLiteral("POST ads"), listLine(f.currentUserId())}));

        // The row holds the form's dates as the zone-less local times sent.
        const Json rows = runTask(f.client->from(QStringLiteral("ads"))
                                      .select(QStringLiteral("title,start_date,end_date,status,budget,daily_budget"))
                                      .eq(QStringLiteral("user_id"), f.currentUserId())
                                      .execute());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0]["title"].get<std::string>(), std::string("Grand opening"));
        // The database writes fractions without trailing zeros (".45" for ".450"): compare the times.
        auto stored = [&](const char *column) {
            return QDateTime::fromString(QString::fromStdString(rows[0][column].get<std::string>()), Qt::ISODateWithMs);
        };
        auto sentText = [](const QDateTime &time) {
            // Sends the form's time through the same text and parser as the stored one, so both
            // sides have the same precision and the same kind of time.
            return QDateTime::fromString(ads::localDateTimeText(time), Qt::ISODateWithMs);
        };
        QCOMPARE(stored("start_date"), sentText(sent.startDate()));
        QCOMPARE(stored("end_date"), sentText(sent.endDate()));
        // A text without a zone parses as local time, while a trailing Z or an offset would give
        // another time spec. The validity check matters too: two dates that failed to parse would
        // compare equal.
        QVERIFY(stored("start_date").isValid() && stored("start_date").timeSpec() == Qt::LocalTime);
        QCOMPARE(rows[0]["status"].get<std::string>(), std::string("active"));
        // Nobody typed a budget, so this is the form's starting value.
        QCOMPARE(rows[0]["budget"].get<double>(), 100.0);
    }

    void pauseShowsAfterAPull()
    {
        LocalAppFixture f;
        QVERIFY(signIn(f, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026")));
        AdsDashboardScreenState *state = openDashboard(f);
        QVERIFY(state);
        QTRY_COMPARE(state->phase(), QStringLiteral("list"));
        // Kept as a copy because the id is still needed after the list has changed, also by the
        // guard that resumes the campaign.
        const std::optional<AdCard> before = cardTitled(state, IphoneAd);
        QVERIFY(before);
        QVERIFY(before->pausable);
        QCOMPARE(before->statusText, QStringLiteral("ACTIVE"));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        state->toggle(before->id);
        // Waits on the stored row, since the card doesn't change by itself. Each attempt sends
        // another request.
        QTRY_COMPARE(storedStatus(f, before->id), QStringLiteral("paused"));
        // Put the demo row back however this test ends.
        const auto restore = qScopeGuard([&] {
            runTask(f.container.read(ads::adActionsProvider)->resumeAd(before->id));
        });
        QVERIFY(f.counter->waitIdle());
        // Only the first line is compared: the polling above added an unknown number of reads
        // after the PATCH.
        QCOMPARE(f.counter->take().first(), QStringLiteral("PATCH ads?id=eq.") + before->id);
        // The card keeps its status until the list is pulled.
        QCOMPARE(cardTitled(state, IphoneAd)->statusText, QStringLiteral("ACTIVE"));

        state->refresh();
        QTRY_COMPARE(cardTitled(state, IphoneAd)->statusText, QStringLiteral("PAUSED"));
        QVERIFY(!cardTitled(state, IphoneAd)->pausable);
        QVERIFY(f.counter->waitIdle());
        // The pull costs exactly one read; the earlier requests were taken out of the log above.
        QCOMPARE(f.counter->take(), QStringList{listLine(f.currentUserId())});
    }
};

QTEST_MAIN(TestAdsE2e)
#include "tst_ads_e2e.moc"
