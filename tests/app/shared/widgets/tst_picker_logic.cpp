// The decisions behind the star, date and time views: how much of each star a rating fills, which
// star a pointer is on, which days may be picked, and the minutes a step offers.

#include "shared/widgets/picker_logic.h"

#include <QTest>

using namespace kavri::shared::pick;

// Calls the picker functions with plain values and compares their results: star fill and star
// under a pointer, day limits and month grids, minute choices and time text. Qt Test runs a slot
// once for each row of the slot with the same name plus _data, so the column names and types there
// must match the QFETCH lines. The slots share no state and can run in any order. The program
// starts without a GUI application, so no window or item can be created here.
class TestPickerLogic : public QObject
{
    Q_OBJECT
private slots:
    void starFillPerStar_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<QList<double>>("fills");
        QTest::newRow("3.7") << 3.7 << QList<double>{1, 1, 1, 0.7, 0};
        QTest::newRow("whole 4") << 4.0 << QList<double>{1, 1, 1, 1, 0};
        QTest::newRow("none") << 0.0 << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("below zero") << -2.0 << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("above five") << 7.5 << QList<double>{1, 1, 1, 1, 1};
        // NaN compares false with every number, so limits made of plain comparisons can let it
        // through. This row requires five empty stars instead.
        QTest::newRow("not a number") << qQNaN() << QList<double>{0, 0, 0, 0, 0};
    }
    void starFillPerStar()
    {
        QFETCH(double, rating);
        QFETCH(QList<double>, fills);
        // Stars count from 0 here, so a rating of 3.7 expects 0.7 at index 3. Both sides get 1
        // added because qFuzzyCompare is relative and does not work against 0.
        for (int i = 0; i < fills.size(); ++i)
            QVERIFY2(qFuzzyCompare(1 + starFill(rating, i), 1 + fills[i]), qPrintable(QString::number(i)));
    }

    // Five stars on a 100 wide row: 20 each.
    void starUnderPointer_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("star");
        QTest::newRow("first") << 5.0 << 1 << false << 1;
        // Stars count from 1 here. With 20 per star, 40 has two whole stars before it, so the
        // shared edge belongs to star 3 and not to star 2.
        QTest::newRow("edge goes to the next") << 40.0 << 1 << false << 3;
        QTest::newRow("last") << 99.0 << 1 << false << 5;
        QTest::newRow("dragged past the end") << 180.0 << 1 << false << 5;
        QTest::newRow("dragged before the start keeps the minimum") << -30.0 << 1 << false << 1;
        // The pointer is on star 1, and the minimum lifts the answer to 2.
        QTest::newRow("minimum two") << 5.0 << 2 << false << 2;
        // Mirrored, the distance counts from the right end: 100 - 95 = 5, which is inside the
        // first star.
        QTest::newRow("mirrored: right end is the first") << 95.0 << 1 << true << 1;
        QTest::newRow("mirrored: left end is the last") << 5.0 << 1 << true << 5;
    }
    void starUnderPointer()
    {
        QFETCH(double, x);
        QFETCH(int, minimum);
        QFETCH(bool, mirrored);
        QFETCH(int, star);
        QCOMPARE(starAt(x, 100, 5, minimum, mirrored), star);
    }

    void keyStepsStayInRange()
    {
        // The arguments are the current value, the step, the lowest and the highest. A step past
        // either end stays at that end and does not wrap round.
        QCOMPARE(stepStars(5, 1, 1, 5), 5);
        QCOMPARE(stepStars(1, -1, 1, 5), 1);
        QCOMPARE(stepStars(3, -1, 1, 5), 2);
        QCOMPARE(stepStars(3, 1, 1, 5), 4);
    }

    void allowedDaysAndClamping_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QDate>("clamped");
        const QDate first(2026, 3, 8);
        const QDate last(2026, 6, 5);
        QTest::newRow("inside") << QDate(2026, 4, 1) << first << last << true << QDate(2026, 4, 1);
        QTest::newRow("first day") << first << first << last << true << first;
        QTest::newRow("last day") << last << first << last << true << last;
        QTest::newRow("day before first") << QDate(2026, 3, 7) << first << last << false << first;
        QTest::newRow("day after last") << QDate(2026, 6, 6) << first << last << false << last;
        // A null QDate as a bound leaves that side open.
        QTest::newRow("no bounds") << QDate(1999, 1, 1) << QDate() << QDate() << true << QDate(1999, 1, 1);
        QTest::newRow("only a first") << QDate(2030, 1, 1) << first << QDate() << true << QDate(2030, 1, 1);
        // No day: the fallback (today), moved into range.
        QTest::newRow("no day") << QDate() << first << last << false << first;
    }
    void allowedDaysAndClamping()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, allowed);
        QFETCH(QDate, clamped);
        QCOMPARE(dayAllowed(day, first, last), allowed);
        // The fallback is 7 March, one day before the first allowed day. The row without a day
        // therefore shows that the fallback is clamped too, to 8 March.
        QCOMPARE(clampDay(day, first, last, QDate(2026, 3, 7)), clamped);
    }

    void monthsWithAllowedDays()
    {
        const QDate first(2026, 3, 8);
        const QDate last(2026, 6, 1);
        // The first allowed day is 8 March, so no month before March has one, while April still
        // has 8 to 31 March before it.
        QVERIFY(!hasMonthBefore(2026, 3, first));
        QVERIFY(hasMonthBefore(2026, 4, first));
        QVERIFY(hasMonthBefore(2026, 1, QDate()));
        // The first of the month before still counts when it is the first day.
        QVERIFY(hasMonthBefore(2026, 4, QDate(2026, 3, 1)));
        // The single allowed day of 1 June is enough to make June reachable from May.
        QVERIFY(hasMonthAfter(2026, 5, last));
        QVERIFY(!hasMonthAfter(2026, 6, last));
        // The last allowed day is the last of May itself, so June has none.
        QVERIFY(!hasMonthAfter(2026, 5, QDate(2026, 5, 31)));
        QVERIFY(hasMonthAfter(2026, 12, QDate()));
    }

    // Six weeks from the Monday on or before the first; a month starting on a Monday starts the grid.
    void monthGridDays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("start");
        // 1 March 2026 is a Sunday, the last day of a Monday week, so the grid goes back six days
        // to 23 February.
        QTest::newRow("starts on a Sunday") << 2026 << 3 << QDate(2026, 2, 23);
        QTest::newRow("starts on a Monday") << 2026 << 6 << QDate(2026, 6, 1);
        QTest::newRow("across the year") << 2027 << 1 << QDate(2026, 12, 28);
    }
    void monthGridDays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, start);
        const QList<QDate> days = monthDays(year, month);
        QCOMPARE(days.size(), 42);
        QCOMPARE(days.first(), start);
        QCOMPARE(days.last(), start.addDays(41));
        QVERIFY(days.contains(QDate(year, month, 1)));
        // The longest case is a 31-day month that starts on a Sunday, like March 2026: 6 + 31 = 37
        // cells, which fit in the 42.
        QVERIFY(days.contains(QDate(year, month, QDate(year, month, 1).daysInMonth())));
        QVERIFY(monthDays(2026, 13).isEmpty());
    }

    void minuteSteps()
    {
        QCOMPARE(minuteChoices(15), (QList<int>{0, 15, 30, 45}));
        QCOMPARE(minuteChoices(25), (QList<int>{0, 25, 50}));
        // A step of 0 offers each minute of the hour, and a step longer than the hour leaves just
        // 0.
        QCOMPARE(minuteChoices(0).size(), 60);
        QCOMPARE(minuteChoices(90), QList<int>{0});
        QCOMPARE(snapMinute(37, 15), 30);
        // 59 is nearer to 60, but 60 is no minute of the hour, so the answer is 55.
        QCOMPARE(snapMinute(59, 5), 55);
        QCOMPARE(snapMinute(7, 1), 7);
    }

    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("morning") << QStringLiteral("09:05") << 9 << 5;
        QTest::newRow("one digit hour") << QStringLiteral("7:30") << 7 << 30;
        QTest::newRow("last minute") << QStringLiteral("23:59") << 23 << 59;
        QTest::newRow("24 is no hour") << QStringLiteral("24:00") << -1 << -1;
        QTest::newRow("12-hour text") << QStringLiteral("7:30 PM") << -1 << -1;
        QTest::newRow("minute out of range") << QStringLiteral("10:60") << -1 << -1;
        QTest::newRow("seconds") << QStringLiteral("10:00:00") << -1 << -1;
        QTest::newRow("empty") << QString() << -1 << -1;
    }
    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QFETCH(int, minute);
        int h = -1;
        int m = -1;
        const bool ok = parseTime(text, &h, &m);
        // An expected hour of -1 marks text that must be refused. The parsed values are compared
        // just for accepted text.
        QCOMPARE(ok, hour >= 0);
        if (ok) {
            QCOMPARE(h, hour);
            QCOMPARE(m, minute);
            // The way back gives two digits for both parts, so "7:30" returns as "07:30" and not
            // as it was typed.
            QCOMPARE(timeText(h, m), QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        }
    }
};

QTEST_GUILESS_MAIN(TestPickerLogic)
#include "tst_picker_logic.moc"
