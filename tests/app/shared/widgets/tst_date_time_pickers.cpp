// The date and time pickers: the date picker's today is the local day of the program's clock (in
// a zone ahead of UTC, where it differs from the UTC day), days outside the range cannot be
// picked, the months stop at the range; the time picker gives a 24-hour "HH:mm" on its step.

#include "core/i18n/locale_provider.h"
#include "core/ui/clock.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <ctime>

using kavri::test::AppFixture;
using kavri::test::runTask;
using kavri::ui::Clock;
using kavri::ui::clockProvider;

namespace {

// 01:30 on 7 March in Nairobi, still 6 March in UTC.
const QDateTime kNow(QDate(2026, 3, 6), QTime(22, 30), Qt::UTC);

// Tomorrow up to 90 days on, as a booking asks.
const QByteArray kDatePage = "import QtQuick\nimport Kavri\n"
                             "DatePicker {\n"
                             "  width: 360\n"
                             "  firstDate: PickerLogic.addDays(PickerLogic.today(), 1)\n"
                             "  lastDate: PickerLogic.addDays(PickerLogic.today(), 90)\n"
                             "}\n";

// The app for the cases that depend on today's date or start from English texts: its clock stands
// still at kNow and its device language is English. Time picker cases that need neither use
// AppFixture directly.
struct Fixture
{
    // The overrides are handed over while `app` is being built, so the page's first reading of
    // today already comes from the fixed clock. The function is static because it runs before the
    // members exist.
    Fixture() : app(std::nullopt, QSize(400, 800), overrides()) {}
    static std::vector<kavri::state::Override> overrides()
    {
        std::vector<kavri::state::Override> list;
        list.push_back(clockProvider.overrideWithValue(Clock::fixed(kNow)));
        // Month and day names are read in English here; the other languages have their own table.
        list.push_back(kavri::i18n::deviceLanguagesProvider.overrideWithValue(QStringList{QStringLiteral("en")}));
        return list;
    }
    AppFixture app;
};

// The grid's column heads, in their order.
QStringList weekdays(AppFixture &f)
{
    QStringList names;
    // A missing grid gives an empty list, so a caller's comparison fails with a message instead of
    // crashing on null.
    QQuickItem *grid = f.view.find(QStringLiteral("monthGrid"));
    const auto cells = grid ? grid->childItems() : QList<QQuickItem *>();
    for (QQuickItem *cell : cells) {
        // The heads share one object name and sit among the grid's other children, so they are
        // picked out by that name. Their order is that of the child items.
        if (cell->objectName() == QLatin1String("weekday"))
            names << cell->property("text").toString();
    }
    return names;
}

// An item that cannot be found counts as not enabled.
bool isEnabled(AppFixture &f, const char *name)
{
    QQuickItem *item = f.view.find(QString::fromLatin1(name));
    return item != nullptr && item->isEnabled();
}

// A turn of the mouse wheel over the middle of `item`, in eighths of a degree (120: one notch).
void turnWheel(QQuickItem *item, int angle)
{
    // The middle of the item is mapped to the scene, because the event goes to the window and
    // needs a position there.
    const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The pixel delta stays empty and only the vertical angle is set. A positive angle turns the
    // wheel away from the user, a negative one towards them.
    QWheelEvent event(point, item->window()->mapToGlobal(point.toPoint()), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sending to the window lets Qt Quick find the item under the point, as with a real wheel. The
    // call returns once the event is handled; processEvents then runs what it left queued.
    QCoreApplication::sendEvent(item->window(), &event);
    QCoreApplication::processEvents();
}

// The key goes to the window, which passes it to the item with the active focus. `item` only tells
// which window, so a caller has to give it the focus first, by a click.
void pressKey(QQuickItem *item, Qt::Key key)
{
    QTest::keyClick(item->window(), key);
    QCoreApplication::processEvents();
}

} // namespace

// The cases load a picker from a short QML text, work it through the view, and read the result
// from its `current` property and its `accepted` signal, both of which carry plain strings.
class TestDateTimePickers : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this once before the other cases, so the zone is set before a picker asks for the
    // local day.
    void initTestCase()
    {
        // In a POSIX zone string the sign is the reverse of the usual one: "EAT-3" is three hours
        // ahead of UTC. The fixed 22:30 UTC on 6 March thus becomes 01:30 on 7 March, and today is
        // the 7th.
        qputenv("TZ", "EAT-3");
        // The C library keeps the zone it has read, so it is told to read TZ again.
        tzset();
    }

    // Today is 7 March, so kDatePage allows 8 March to 5 June. Each row gives a kept day, the day
    // the picker should open on, and the month it should show.
    void opensOnTheKeptDayMovedIntoRange_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("title");
        QTest::newRow("none: tomorrow in local time") << QString() << "2026-03-08" << "March 2026";
        QTest::newRow("inside") << "2026-04-15" << "2026-04-15" << "April 2026";
        QTest::newRow("past") << "2026-01-01" << "2026-03-08" << "March 2026";
        // Ninety days after 7 March: 24 are left in March, 30 in April and 31 in May make 85, and
        // 5 more reach 5 June. A later kept day falls back to that one.
        QTest::newRow("beyond the last day") << "2027-01-01" << "2026-06-05" << "June 2026";
        // Text that is not a year-month-day date is treated like no date at all, and so opens on
        // the first day allowed.
        QTest::newRow("not a date") << "7/3/2026" << "2026-03-08" << "March 2026";
    }
    // Accepting at once must hand over the day the picker opened on, which is the moved day and
    // not the kept one when that was out of range.
    void opensOnTheKeptDayMovedIntoRange()
    {
        QFETCH(QString, kept);
        QFETCH(QString, opens);
        QFETCH(QString, title);
        Fixture fx;
        AppFixture &f = fx.app;
        QQuickItem *root = f.view.loadText(kDatePage, {{QStringLiteral("selectedDate"), kept}});
        QVERIFY(root);
        QCOMPARE(root->property("current").toString(), opens);
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), title);
        // The signal is declared in QML, so there is no C++ member to point to and the string form
        // is needed. The spy has to exist before the click, as it records only what comes after
        // it.
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QVERIFY(f.view.click(QStringLiteral("datePickerAccept")));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().first().toString(), opens);
    }

    // Walks through the whole range in one picker, from its first day to its last. Each step
    // starts from the day and month the step before has left.
    void picksOnlyDaysInRangeAndMonthsStopAtIt()
    {
        Fixture fx;
        AppFixture &f = fx.app;
        QQuickItem *root = f.view.loadText(kDatePage);
        QVERIFY(root);
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QSignalSpy cancelled(root, SIGNAL(cancelled()));

        // Today (local) is before the first day: a tap changes nothing.
        QVERIFY(f.view.click(QStringLiteral("day-2026-03-07")));
        // The chosen day is still the one the picker opened on, tomorrow.
        QCOMPARE(root->property("current").toString(), QStringLiteral("2026-03-08"));
        // The range starts in March, so there is no earlier month to go to.
        QVERIFY(!isEnabled(f, "previousMonth"));

        QVERIFY(f.view.click(QStringLiteral("day-2026-03-20")));
        QCOMPARE(root->property("current").toString(), QStringLiteral("2026-03-20"));

        // Three steps lead from March to June. The button is checked before each one, as it must
        // stay enabled until the last month is shown.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(isEnabled(f, "nextMonth"));
            QVERIFY(f.view.click(QStringLiteral("nextMonth")));
        }
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), QStringLiteral("June 2026"));
        QVERIFY(!isEnabled(f, "nextMonth"));
        // 5 June is the last day allowed and is taken. The tap on the 6th right after it must
        // leave that choice alone.
        QVERIFY(f.view.click(QStringLiteral("day-2026-06-05")));
        QVERIFY(f.view.click(QStringLiteral("day-2026-06-06")));
        QCOMPARE(root->property("current").toString(), QStringLiteral("2026-06-05"));

        QVERIFY(f.view.click(QStringLiteral("previousMonth")));
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), QStringLiteral("May 2026"));

        // Cancelling only sends its signal: nothing is accepted, and the picker keeps its state.
        // The accept that follows therefore still gives 5 June, although the month on show is May.
        QVERIFY(f.view.click(QStringLiteral("datePickerCancel")));
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(f.view.click(QStringLiteral("datePickerAccept")));
        QCOMPARE(accepted.first().first().toString(), QStringLiteral("2026-06-05"));
    }

    // This picker has no first or last day, so the months can turn freely across the end of the
    // year.
    void yearTurnsWithTheMonth()
    {
        Fixture fx;
        AppFixture &f = fx.app;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nDatePicker { selectedDate: \"2026-12-31\" }\n");
        QVERIFY(root);
        QVERIFY(f.view.click(QStringLiteral("nextMonth")));
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), QStringLiteral("January 2027"));
        // The cell for the 31st shows that the days were laid out for January 2027 too, and not
        // only the title changed.
        QVERIFY(f.view.find(QStringLiteral("day-2027-01-31")));
        // Two steps back pass December and reach November, which has no 31st. The chosen day, 31
        // December, must not push the month on show into the next one.
        QVERIFY(f.view.click(QStringLiteral("previousMonth")));
        QVERIFY(f.view.click(QStringLiteral("previousMonth")));
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), QStringLiteral("November 2026"));
    }

    // Month and day names, the week's first day, the digits and the buttons follow the interface
    // language, and change with it while the picker is open.
    void followTheInterfaceLanguage_data()
    {
        // An empty title, list of weekdays or first day means that the row does not check it. The
        // two button texts are compared in each row.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("weekdays");
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("english") << "en" << "December 2026"
                                 << QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"} << "1" << "OK" << "Cancel";
        // The French week starts on Monday, the English one above on Sunday, so these two rows
        // also cover the order of the columns.
        QTest::newRow("french") << "fr" << QString::fromUtf8("décembre 2026")
                                << QStringList{"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."} << "1" << "OK"
                                << "Annuler";
        QTest::newRow("arabic") << "ar" << QString::fromUtf8("ديسمبر ٢٠٢٦") << QStringList() << QString::fromUtf8("١")
                                << QString::fromUtf8("حسنًا") << QString::fromUtf8("ألغِ");
        QTest::newRow("spanish") << "es" << "diciembre 2026" << QStringList() << "1" << "Aceptar" << "Cancelar";
        QTest::newRow("portuguese: Brazil's file") << "pt" << "dezembro 2026" << QStringList() << "1" << "OK" << "Cancelar";
        QTest::newRow("chinese: the mainland's file") << "zh" << QString::fromUtf8("十二月 2026") << QStringList() << "1"
                                                      << QString::fromUtf8("确定") << QString::fromUtf8("取消");
        QTest::newRow("hindi: the kit's own table") << "hi" << QString() << QStringList() << QString()
                                                    << QString::fromUtf8("ठीक है") << QString::fromUtf8("रद्द करें");
    }
    void followTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, weekdays);
        QFETCH(QString, firstDay);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        Fixture fx;
        AppFixture &f = fx.app;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nDatePicker { selectedDate: \"2026-12-15\" }\n");
        QVERIFY(root);
        // The picker is checked in English first. The language then changes while it is open, so
        // the texts below must be replaced in place.
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), QStringLiteral("December 2026"));
        runTask(f.container.read(kavri::i18n::localeProvider.notifier).set(language));
        if (!title.isEmpty())
            QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), title);
        // The fetched list has the same name as the helper and hides it, so the helper is called
        // with a leading `::`.
        if (!weekdays.isEmpty())
            QCOMPARE(::weekdays(f), weekdays);
        // This holds for the rows without a list as well: whatever the language, a week has seven
        // heads.
        QCOMPARE(::weekdays(f).size(), 7);
        if (!firstDay.isEmpty()) {
            QQuickItem *first = f.view.find(QStringLiteral("day-2026-12-01"));
            QVERIFY(first);
            // The cell is found by its ISO date, which stays in Latin digits in each language.
            // Only the number shown inside it changes.
            QCOMPARE(first->findChild<QQuickItem *>(QStringLiteral("dayNumber"))->property("text").toString(), firstDay);
        }
        QCOMPARE(f.view.find(QStringLiteral("datePickerAccept"))->property("text").toString(), ok);
        QCOMPARE(f.view.find(QStringLiteral("datePickerCancel"))->property("text").toString(), cancel);

        // The time picker is loaded with the language already set, so its first texts are tested.
        // Going back to English below then tests the change on an open one.
        QQuickItem *time = f.view.loadText("import QtQuick\nimport Kavri\nTimePicker { width: 300 }\n");
        QVERIFY(time);
        QCOMPARE(f.view.find(QStringLiteral("timePickerAccept"))->property("text").toString(), ok);
        QCOMPARE(f.view.find(QStringLiteral("timePickerCancel"))->property("text").toString(), cancel);
        // Back in English, everything is as before.
        runTask(f.container.read(kavri::i18n::localeProvider.notifier).set(QStringLiteral("en")));
        QCOMPARE(f.view.find(QStringLiteral("timePickerAccept"))->property("text").toString(), QStringLiteral("OK"));
        QCOMPARE(f.view.find(QStringLiteral("timePickerCancel"))->property("text").toString(), QStringLiteral("Cancel"));
    }

    // Arabic shows its own digits on the wheels; the time handed over stays "HH:mm".
    void arabicWheelsShowArabicDigits()
    {
        AppFixture f;
        // The language is set before loading, so the wheels are built with Arabic digits from the
        // start.
        runTask(f.container.read(kavri::i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nTimePicker { width: 300; time: \"07:05\" }\n");
        QVERIFY(root);
        QQuickItem *hours = f.view.find(QStringLiteral("hourWheel"));
        // The wheel's current item is the entry in its middle, here the hour 7 of "07:05", padded
        // to two digits.
        auto *shown = hours->property("currentItem").value<QQuickItem *>();
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), QString::fromUtf8("٠٧"));
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QVERIFY(f.view.click(QStringLiteral("timePickerAccept")));
        QCOMPARE(accepted.first().first().toString(), QStringLiteral("07:05"));
    }

    // Each row gives a time, a minute step, and the time the picker should open on and hand over
    // unchanged.
    void timeOpensOnAStepAndGivesHoursAndMinutes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("opens");
        // Minutes go down to a multiple of the step: 37 holds 15 twice with 7 left over, which
        // gives 30.
        QTest::newRow("rounded down to the step") << "14:37" << 15 << "14:30";
        // An hour of one digit is understood, but comes back with two.
        QTest::newRow("on a step") << "7:05" << 5 << "07:05";
        QTest::newRow("every minute") << "23:59" << 1 << "23:59";
        // Without a usable time the picker opens on 09:00. An hour of 25, as in the row below,
        // counts as no time.
        QTest::newRow("none") << QString() << 5 << "09:00";
        QTest::newRow("not a 24-hour time") << "25:00" << 5 << "09:00";
    }
    // The accept click comes with no wheel moved, so the time handed over is the rounded one and
    // not the text that was given.
    void timeOpensOnAStepAndGivesHoursAndMinutes()
    {
        QFETCH(QString, time);
        QFETCH(int, step);
        QFETCH(QString, opens);
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nTimePicker { width: 300 }\n",
                                           {{QStringLiteral("time"), time}, {QStringLiteral("minuteStep"), step}});
        QVERIFY(root);
        QCOMPARE(root->property("current").toString(), opens);
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QVERIFY(f.view.click(QStringLiteral("timePickerAccept")));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().first().toString(), opens);
    }

    // A wheel moves by a click on a shown entry, by the mouse wheel (one entry a notch, touchpad
    // deltas gathered) and by Up/Down once clicked, not only by a drag.
    void wheelsTakeClicksTheMouseWheelAndKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("wheel");
        QTest::addColumn<QString>("input");
        // What the amount means depends on the input: rows below the middle for a click (negative
        // is above), eighths of a degree for the wheel, and a Qt key code for a key.
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("gives");
        QTest::newRow("click two hours down") << "10:30" << "hourWheel" << "click" << 2 << "12:30";
        QTest::newRow("click an hour up") << "10:30" << "hourWheel" << "click" << -1 << "09:30";
        // The minute step is 15 in all these rows, so one entry on the minute wheel leads from 30
        // to 45.
        QTest::newRow("click the next minute step") << "10:30" << "minuteWheel" << "click" << 1 << "10:45";
        QTest::newRow("wheel one notch towards the user") << "10:30" << "hourWheel" << "wheel" << -120 << "11:30";
        QTest::newRow("wheel two notches away") << "10:30" << "hourWheel" << "wheel" << 240 << "08:30";
        // The wheel runs round: one notch away from the user at 00 goes to 23. The hour is the
        // only part that changes.
        QTest::newRow("wheel round past midnight") << "00:30" << "hourWheel" << "wheel" << 120 << "23:30";
        // 60 is half of a notch, so nothing may move yet. In the row below a second half completes
        // the notch, and the wheel goes on by one entry.
        QTest::newRow("touchpad, less than a notch") << "10:30" << "minuteWheel" << "wheel" << -60 << "10:30";
        QTest::newRow("touchpad, two halves") << "10:30" << "minuteWheel" << "wheel halves" << -60 << "10:45";
        QTest::newRow("Down on minutes") << "10:30" << "minuteWheel" << "key" << int(Qt::Key_Down) << "10:45";
        QTest::newRow("Up on minutes") << "10:30" << "minuteWheel" << "key" << int(Qt::Key_Up) << "10:15";
        QTest::newRow("Up on hours round midnight") << "00:00" << "hourWheel" << "key" << int(Qt::Key_Up) << "23:00";
        QTest::newRow("Down on hours") << "23:00" << "hourWheel" << "key" << int(Qt::Key_Down) << "00:00";
    }
    void wheelsTakeClicksTheMouseWheelAndKeys()
    {
        QFETCH(QString, from);
        QFETCH(QString, wheel);
        QFETCH(QString, input);
        QFETCH(int, amount);
        QFETCH(QString, gives);
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nTimePicker { width: 300; minuteStep: 15 }\n",
                                           {{QStringLiteral("time"), from}});
        QVERIFY(root);
        QCOMPARE(root->property("current").toString(), from);
        QQuickItem *item = f.view.find(wheel);
        QVERIFY(item);
        if (input == QLatin1String("click")) {
            // Five entries show, the chosen one in the middle.
            const qreal row = item->height() / 5;
            // The middle of the wheel is the middle of the chosen row, so whole rows are added to
            // it. An amount of 2 lands at 0.5 + 2/5 = 0.9 of the height, the middle of the last
            // row shown.
            QVERIFY(f.view.clickAt(item, QPointF(item->width() / 2, item->height() / 2 + amount * row)));
            // The wheel clicked takes the keys from then on.
            QVERIFY(item->hasActiveFocus());
        } else if (input == QLatin1String("wheel")) {
            turnWheel(item, amount);
        } else if (input == QLatin1String("wheel halves")) {
            // Two separate events are sent, so the wheel has to remember the first half until the
            // second arrives.
            turnWheel(item, amount);
            turnWheel(item, amount);
        } else {
            // A click on the chosen entry keeps it and hands the keys to that wheel.
            QVERIFY(f.view.clickAt(item));
            // The starting time is checked again, so that a change seen later can only come from
            // the key.
            QCOMPARE(root->property("current").toString(), from);
            pressKey(item, Qt::Key(amount));
        }
        // The wheel may still be turning, so the value is waited for. Where nothing should move,
        // this passes at once, and it is the check after the pause that counts.
        QTRY_COMPARE(root->property("current").toString(), gives);
        f.view.settle(400); // the wheel settles on it and stays
        QCOMPARE(root->property("current").toString(), gives);
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QVERIFY(f.view.click(QStringLiteral("timePickerAccept")));
        QCOMPARE(accepted.first().first().toString(), gives);
    }

    // The date picker's days move with the arrow keys (a row is a week) and its months with the
    // mouse wheel, both within the range.
    void daysTakeKeysAndMonthsTheMouseWheel_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("title");
        // The picker opens on 8 March, the first day allowed, so Right leads to the 9th and Left
        // stays.
        QTest::newRow("Right") << "key" << int(Qt::Key_Right) << "2026-03-09" << "March 2026";
        QTest::newRow("Left, before the first day") << "key" << int(Qt::Key_Left) << "2026-03-08" << "March 2026";
        // One row down is seven days: the 8th becomes the 15th. One row up would be 1 March, which
        // is before the range, so that row keeps the 8th.
        QTest::newRow("Down a week") << "key" << int(Qt::Key_Down) << "2026-03-15" << "March 2026";
        QTest::newRow("Up, before the first day") << "key" << int(Qt::Key_Up) << "2026-03-08" << "March 2026";
        // The wheel turns only the month on show. The chosen day stays on 8 March while the title
        // says April.
        QTest::newRow("wheel towards the user") << "wheel" << -120 << "2026-03-08" << "April 2026";
        QTest::newRow("wheel away, before the first month") << "wheel" << 120 << "2026-03-08" << "March 2026";
    }
    void daysTakeKeysAndMonthsTheMouseWheel()
    {
        QFETCH(QString, input);
        QFETCH(int, amount);
        QFETCH(QString, chosen);
        QFETCH(QString, title);
        Fixture fx;
        AppFixture &f = fx.app;
        QQuickItem *root = f.view.loadText(kDatePage);
        QVERIFY(root);
        QQuickItem *grid = f.view.find(QStringLiteral("monthGrid"));
        QVERIFY(grid);
        if (input == QLatin1String("key")) {
            // A click on a day hands the keys to the month.
            QVERIFY(f.view.click(QStringLiteral("day-2026-03-08")));
            QVERIFY(grid->hasActiveFocus());
            Qt::Key key = Qt::Key(amount);
            // Left and Right follow the mirrored grid right to left.
            if (f.context.rightToLeft())
                key = key == Qt::Key_Left ? Qt::Key_Right : key == Qt::Key_Right ? Qt::Key_Left : key;
            pressKey(grid, key);
        } else {
            turnWheel(grid, amount);
        }
        QCOMPARE(root->property("current").toString(), chosen);
        QCOMPARE(f.view.textOf(QStringLiteral("monthTitle")), title);
    }

    // Sets the wheels by index instead of by input, to check how their entries make up the time.
    void wheelsMakeTheTime()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nTimePicker { width: 300; minuteStep: 15 }\n");
        QVERIFY(root);
        QQuickItem *minutes = f.view.find(QStringLiteral("minuteWheel"));
        // A step of 15 leaves 0, 15, 30 and 45, so the wheel has 60 / 15 = 4 entries.
        QCOMPARE(minutes->property("count").toInt(), 4);
        // The hours count from 0, so index 18 is 18 hours. Index 3 on the minutes is 3 * 15 = 45.
        f.view.find(QStringLiteral("hourWheel"))->setProperty("currentIndex", 18);
        minutes->setProperty("currentIndex", 3);
        QSignalSpy accepted(root, SIGNAL(accepted(QString)));
        QVERIFY(f.view.click(QStringLiteral("timePickerAccept")));
        QCOMPARE(accepted.first().first().toString(), QStringLiteral("18:45"));
        // A new step reopens on the time given, rounded to the new step.
        root->setProperty("time", QStringLiteral("06:50"));
        // The picker starts again from the `time` property, so the 18:45 set on the wheels is
        // dropped. 50 minutes hold 20 twice, which gives 06:40.
        root->setProperty("minuteStep", 20);
        QTRY_COMPARE(root->property("current").toString(), QStringLiteral("06:40"));
    }
};

// As the class with Q_OBJECT lives in this .cpp, its moc output has to be included here, after the
// class.
QTEST_MAIN(TestDateTimePickers)
#include "tst_date_time_pickers.moc"
