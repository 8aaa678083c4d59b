// The new-campaign form: budget texts, the date pickers' ranges, and the screen (fields open on the
// kept form, the button follows the form, a submission's outcomes).

#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/ads/providers/ads_providers.h"
#include "features/ads/screens/create_ad_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

using namespace kavri;
using kavri::ads::CreateAdScreenState;
using kavri::ads::CreateAdState;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

// The date texts and picker limits below follow from this day: 30 days on is Jul 10, 2026, and 365
// days on is 2027-06-10.
const QDateTime Now = QDateTime(QDate(2026, 6, 10), QTime(9, 15, 30, 250)); // local

// The clock stands still, so "today" cannot change in a test that happens to run across midnight.
std::vector<state::Override> fixedClock()
{
    std::vector<state::Override> list;
    list.push_back(ui::clockProvider.overrideWithValue(ui::Clock::fixed(Now)));
    return list;
}

// The whole app fixture with the form's page in it. Loading is left to open() and not done in the
// constructor, so that a test can first put values into the kept form and then see the page start
// from them.
struct Screen
{
    // The form is pushed on top of the list, so there is a page to return to: a successful
    // submission is expected to end at /ads, a failed one to stay at /create/ad.
    explicit Screen(std::optional<QString> user = QStringLiteral("user-1"))
        : f(std::move(user), QSize(400, 1100), fixedClock())
    {
        f.router.go(QStringLiteral("/ads"));
        f.router.push(QStringLiteral("/create/ad"));
    }
    // Returns false when the page did not load or holds no CreateAdScreenState. The root and state
    // pointers are null before this call, so tests check its result before they use either.
    bool open()
    {
        root = f.view.load(QStringLiteral("features/ads/screens/CreateAdScreen.qml"));
        // The page fills the window, as the navigator sizes it; the sheets open at its bottom.
        if (root)
            root->setSize(QSizeF(400, 1100));
        state = root ? root->findChild<CreateAdScreenState *>() : nullptr;
        return state != nullptr;
    }
    // A copy of the state at the moment of the call; call it again after a change.
    CreateAdState form() { return f.container.read(ads::createAdProvider); }
    ads::CreateAdNotifier &notifier() { return f.container.read(ads::createAdProvider.notifier); }
    // Asks the button itself and not canSubmit(), so the binding in the page is tested as well. It
    // needs an open page, because the result of find() is used without a check.
    bool launchEnabled() { return f.view.find(QStringLiteral("launchButton"))->isEnabled(); }

    AppFixture f;
    QQuickItem *root = nullptr;
    CreateAdScreenState *state = nullptr;
};

// An ISO date counted from the given time, the form in which the pickers take and give days:
// day(Now, -3) is "2026-06-07".
QString day(const QDateTime &time, int addDays = 0)
{
    return time.date().addDays(addDays).toString(Qt::ISODate);
}

} // namespace

class TestCreateAdScreen : public QObject
{
    Q_OBJECT
private slots:
    void budgetTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The first four rows are accepted: blanks around the number are dropped, and an exponent
        // is allowed.
        QTest::newRow("as shown") << "100.0" << 100.0;
        QTest::newRow("blanks around") << " 12.5 " << 12.5;
        QTest::newRow("whole") << "250" << 250.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        // A comma is not read as a decimal point, and the text is not cut at it to give 12. The
        // text has to be a number as a whole, as the next row shows too.
        QTest::newRow("decimal comma") << "12,5" << 0.0;
        QTest::newRow("trailing letters") << "12usd" << 0.0;
        // Number parsers commonly accept inf and nan. Here they count as 0, so the form does not
        // get an amount that cannot be compared or sent sensibly.
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("beyond a double") << "1e999" << 0.0;
    }
    void budgetTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ads::parseAmount(text), value);
    }

    // The fields are filled from amountText() and read back with parseAmount(), so the two must
    // agree or opening the form would alter a kept amount. Whole amounts keep one decimal, as in
    // "100.0".
    void amountsShowAsTheyParse()
    {
        QCOMPARE(ads::amountText(100.0), QStringLiteral("100.0"));
        QCOMPARE(ads::amountText(12.5), QStringLiteral("12.5"));
        QCOMPARE(ads::amountText(0.1), QStringLiteral("0.1"));
        QCOMPARE(ads::amountText(0.0), QStringLiteral("0.0"));
        // Reaches from a small fraction to 1e21, where a number's text may carry an exponent;
        // parseAmount() reads those.
        for (double v : {100.0, 12.5, 0.1, 1234.5678, 1e21})
            QCOMPARE(ads::parseAmount(ads::amountText(v)), v);
    }

    // Both pickers open on a day inside their range, whatever the form holds.
    void pickerRanges_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // Each range is listed as initial day, first day, last day, the order in which the test
        // builds its own lists.
        QTest::addColumn<QStringList>("startRange");
        QTest::addColumn<QStringList>("endRange");
        // The last day is counted from today and not from the start, so it is the same in all
        // rows.
        const QString last = day(Now, 365);
        const QDateTime later = Now.addDays(30);
        QTest::newRow("fresh form") << Now << later << QStringList{day(Now), day(Now), last}
                                    << QStringList{day(later), day(Now), last};
        // The two pickers treat a past start differently. The start picker begins today and opens
        // there, while the end picker may go back to the kept start, 2026-06-07.
        QTest::newRow("start kept from three days ago")
            << Now.addDays(-3) << later << QStringList{day(Now), day(Now), last}
            << QStringList{day(later), day(Now, -3), last};
        // The end, June 15, lies before the start, June 30, so the end picker opens on June 30,
        // its first allowed day.
        QTest::newRow("end before start")
            << Now.addDays(20) << Now.addDays(5) << QStringList{day(Now, 20), day(Now), last}
            << QStringList{day(Now, 20), day(Now, 20), last};
        // An end 500 days ahead is pulled back to the last day, 365 days ahead, for the picker's
        // opening day.
        QTest::newRow("end beyond a year") << Now << Now.addDays(500) << QStringList{day(Now), day(Now), last}
                                           << QStringList{last, day(Now), last};
    }
    void pickerRanges()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QStringList, startRange);
        QFETCH(QStringList, endRange);
        // Only the two dates differ from a fresh form; the ranges depend on them and on the time
        // passed in.
        const CreateAdState form = CreateAdState::initial(Now).copyWith({.startDate = start, .endDate = end});
        const ads::DayRange s = ads::startDayRange(form, Now);
        const ads::DayRange e = ads::endDayRange(form, Now);
        QCOMPARE((QStringList{s.initial, s.first, s.last}), startRange);
        QCOMPARE((QStringList{e.initial, e.first, e.last}), endRange);
    }

    void freshFormEnablesOnceTitleAndDescriptionHoldText()
    {
        Screen s;
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("budgetFieldInput")), QStringLiteral("100.0"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("dailyBudgetFieldInput")), QStringLiteral("10.0"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("startDateText")), QStringLiteral("Jun 10, 2026"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("endDateText")), QStringLiteral("Jul 10, 2026"));
        // The end is exactly 30 times 24 hours after the start on a fresh form, so the count is
        // the full 30.
        QCOMPARE(s.f.view.textOf(QStringLiteral("adInfoText")),
                 QStringLiteral("Your ad will be shown to millions of active buyers and sellers across 30 days."));
        QVERIFY(!s.launchEnabled());
        // A title without a description is not enough to launch.
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Sale")));
        QVERIFY(!s.launchEnabled());
        // Opening and typing ask the backend nothing.
        QCOMPARE(s.f.backend.fake().requestCount(), 0);
        QVERIFY(s.f.view.type(QStringLiteral("descriptionFieldInput"), QStringLiteral("Shoes")));
        QVERIFY(s.launchEnabled());
        QCOMPARE(s.form().title(), QStringLiteral("Sale"));
        QCOMPARE(s.form().description(), QStringLiteral("Shoes"));

        // A budget that is not a number counts as 0; a daily budget above the total is refused.
        QVERIFY(s.f.view.type(QStringLiteral("budgetFieldInput"), QStringLiteral("x")));
        QCOMPARE(s.form().budget(), 0.0);
        QVERIFY(!s.launchEnabled());
        // The daily budget is still 10.0, and a total equal to it is accepted. Only a daily budget
        // above the total, like the 10.5 below, turns the button off.
        s.state->setBudgetText(QStringLiteral("10"));
        QVERIFY(s.launchEnabled());
        s.state->setDailyBudgetText(QStringLiteral("10.5"));
        QVERIFY(!s.launchEnabled());
    }

    void fieldsOpenOnTheKeptForm()
    {
        Screen s;
        // Written through the notifier before the page exists, as if left over from an earlier
        // visit. The page must take its texts from the form and not overwrite it with defaults.
        s.notifier().setTitle(QStringLiteral("Kept"));
        s.notifier().setDescription(QStringLiteral("From before"));
        s.notifier().setBudget(42);
        s.notifier().setDailyBudget(4.25);
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QStringLiteral("Kept"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("descriptionFieldInput")), QStringLiteral("From before"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("budgetFieldInput")), QStringLiteral("42.0"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("dailyBudgetFieldInput")), QStringLiteral("4.25"));
        // The button is on at once, with no edit on the page: both texts are there and 4.25 is
        // within 42.
        QVERIFY(s.launchEnabled());
    }

    // The clock stands at 09:15:30, so a picked midnight differs from the current time, which
    // matters both for the stored dates and for the day count.
    void pickedDaysAreLocalMidnights()
    {
        Screen s;
        QVERIFY(s.open());
        // Today as the start moves it back to today's midnight.
        s.state->chooseStartDay(day(Now));
        QCOMPARE(s.form().startDate(), Now.date().startOfDay());
        // An end N days ahead counts N - 1 days at any time but midnight.
        s.state->chooseEndDay(day(Now, 12));
        QCOMPARE(s.form().endDate(), Now.date().addDays(12).startOfDay());
        // From June 10, 09:15:30 to June 22, 00:00 is 11 days and not quite 15 hours, and only
        // whole days count.
        QCOMPARE(s.state->infoText(),
                 QStringLiteral("Your ad will be shown to millions of active buyers and sellers across 11 days."));
        // A start after the end refuses the form until a later end is picked.
        s.notifier().setTitle(QStringLiteral("T"));
        s.notifier().setDescription(QStringLiteral("D"));
        // Title and description are filled, so only the dates decide now. This start, June 30,
        // lies after the June 22 picked above.
        s.state->chooseStartDay(day(Now, 20));
        QVERIFY(!s.state->canSubmit());
        s.state->chooseEndDay(day(Now, 21));
        QVERIFY(s.state->canSubmit());
        // Days outside the pickers' ranges change nothing.
        s.state->chooseStartDay(day(Now, -1));
        // June 29 is one day before the start, and 400 days ahead is past the limit of 365, so
        // both are ignored and July 1 stays.
        s.state->chooseEndDay(day(Now, 19));
        s.state->chooseEndDay(day(Now, 400));
        QCOMPARE(s.form().startDate(), Now.date().addDays(20).startOfDay());
        QCOMPARE(s.form().endDate(), Now.date().addDays(21).startOfDay());
        // An end that has passed counts 0 days.
        s.notifier().setEndDate(Now.addDays(-3));
        // The notifier took a date that the picker would have refused, so the text has to cope
        // with a negative span: it shows 0 and not -3.
        QVERIFY(s.state->infoText().endsWith(QStringLiteral(" across 0 days.")));
    }

    void theCalendarOpensInsideItsRange()
    {
        Screen s;
        // An end kept before the start: the end picker opens on the start's day.
        s.notifier().setStartDate(Now.addDays(5));
        // The end is June 12 and the start June 15.
        s.notifier().setEndDate(Now.addDays(2));
        QVERIFY(s.open());
        QVERIFY(s.f.view.click(QStringLiteral("endDateBox")));
        QQuickItem *picker = nullptr;
        // The sheet appears some time after the click, so the test keeps looking until the picker
        // is there.
        QTRY_VERIFY((picker = s.f.view.find(QStringLiteral("adDatePicker"))) != nullptr);
        // Once the sheet has slid fully in.
        QQuickItem *panel = s.f.view.find(QStringLiteral("adDatePanel"));
        QVERIFY(panel);
        // A click goes to where an item is on screen, and would miss while the sheet is still
        // moving. It has arrived when its bottom edge is at the window's bottom, 1100, with half a
        // pixel for rounding.
        QTRY_VERIFY(panel->mapToScene(QPointF(0, panel->height())).y() <= 1100.5);
        QCOMPARE(picker->property("current").toString(), day(Now, 5));
        QCOMPARE(picker->property("firstDate").toString(), day(Now, 5));
        QCOMPARE(picker->property("lastDate").toString(), day(Now, 365));
        // June 19 is in the month the picker opens on, so its cell can be clicked without turning
        // a page.
        QVERIFY(s.f.view.click(QStringLiteral("day-") + day(Now, 9)));
        QVERIFY(s.f.view.click(QStringLiteral("datePickerAccept")));
        // Accepting the day is what is expected to bring it into the form, and the page's text
        // follows from the form.
        QTRY_COMPARE(s.form().endDate(), Now.date().addDays(9).startOfDay());
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("endDateText")),
                     QLocale::c().toString(Now.date().addDays(9), QStringLiteral("MMM dd, yyyy")));
    }

    void successShowsTheBarAndGoesToTheList()
    {
        Screen s;
        QVERIFY(s.open());
        s.state->setTitle(QStringLiteral("Sale"));
        s.state->setDescription(QStringLiteral("Shoes"));
        // Two kinds of request can arrive: the insert, answered with 201, and reads of the list,
        // answered with an empty array.
        s.f.backend.fake().setHandler([](const backend::HttpRequest &request) {
            return request.method == "POST" ? backend::HttpResponse{201, {}, {}} : backend::HttpResponse{200, {}, "[]"};
        });
        // Enter in a field launches as the button does.
        s.f.view.find(QStringLiteral("dailyBudgetFieldInput"))->forceActiveFocus();
        // The key goes to the window, which hands it to the focused field; hence the forced focus
        // before it.
        QTest::keyClick(s.f.view.window(), Qt::Key_Return);
        // Reaching the list is the end of the submission, so the bar and the form are checked
        // after it without further waiting.
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/ads"));
        const ui::MessageBar bar = s.f.context.messages()->current();
        QCOMPARE(bar.text, QStringLiteral("Ad campaign created!"));
        // QColor::fromRgb() ignores the alpha byte and gives an opaque colour, here the green
        // 10B981.
        QCOMPARE(bar.background, QColor::fromRgb(0xFF10B981));
        QCOMPARE(bar.icon, QStringLiteral("check_circle"));
        QCOMPARE(bar.radius, 12);
        // Index 0 is the insert because opening the page and filling it send nothing.
        QCOMPARE(s.f.backend.fake().requests().at(0).method, QByteArray("POST"));
        // The next visit starts afresh.
        QCOMPARE(s.form().title(), QString());
    }

    void failureSaysWhyInRedAndKeepsTheForm()
    {
        Screen s;
        QVERIFY(s.open());
        s.state->setTitle(QStringLiteral("Sale"));
        s.state->setDescription(QStringLiteral("Shoes"));
        s.f.backend.fake().respondJson(400, Json{{"message", "new row violates row-level security policy"},
                                                 {"code", "42501"}});
        // submit() returns before the answer is handled, so the next two checks see the submission
        // under way, with the button off against a second launch.
        s.state->submit();
        QVERIFY(s.state->submitting());
        QVERIFY(!s.launchEnabled());
        QTRY_VERIFY(s.f.context.messages()->shown());
        const ui::MessageBar bar = s.f.context.messages()->current();
        // Only the beginning is compared, as the exception's text goes on after the message. The
        // full text is printed if the check fails.
        QVERIFY2(bar.text.startsWith(QStringLiteral("Could not create campaign: PostgrestException(message: new row "
                                                    "violates row-level security policy")),
                 qPrintable(bar.text));
        // Only the colour is taken from this second bar, so its text does not matter.
        QCOMPARE(bar.background, ui::MessageBar::failure(QString()).background);
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/ad"));
        QCOMPARE(s.form().title(), QStringLiteral("Sale"));
        // Checked without waiting: the flag must already be off when the bar shows, so that the
        // user can try again at once.
        QVERIFY(!s.state->submitting());
        QVERIFY(s.launchEnabled());
    }

    void signedOutSubmitShowsNothing()
    {
        Screen s(std::nullopt);
        QVERIFY(s.open());
        s.state->setTitle(QStringLiteral("Sale"));
        s.state->setDescription(QStringLiteral("Shoes"));
        s.state->submit();
        QTRY_VERIFY(!s.state->submitting());
        // The wait above passes at once if submitting is already off. These 20 ms give a late bar
        // or request time to turn up before their absence is checked.
        QTest::qWait(20);
        QVERIFY(!s.f.context.messages()->shown());
        QCOMPARE(s.f.backend.fake().requestCount(), 0);
        QVERIFY(s.launchEnabled());
    }
};

// The tests load a page and send it clicks and keys, so they need a GUI application.
QTEST_MAIN(TestCreateAdScreen)
#include "tst_create_ad_screen.moc"
