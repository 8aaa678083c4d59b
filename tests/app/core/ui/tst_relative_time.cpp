// Relative ages: the phrase for each band of elapsed time, the rounding at the band edges, and
// the program clock that views read.

#include "core/ui/clock.h"
#include "core/ui/relative_time.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using kavri::ui::Clock;
using kavri::ui::clockProvider;
using kavri::ui::timeAgo;

namespace {
// The units are milliseconds, as QDateTime::addMSecs takes them, in qint64 because the longer rows
// overflow 32 bits: 730 * day is 63,072,000,000.
constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
} // namespace

// Checks timeAgo directly, with both instants passed in, and through a loaded view whose clock is
// overridden. The phrase table subtracts each elapsed time from the fixed now, so its results do
// not depend on when the tests run.
class TestRelativeTime : public QObject
{
    Q_OBJECT
private slots:
    void phrases_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("in the future") << -5 * minute << QStringLiteral("a moment ago");
        // The cast is needed: a plain 0 is an int, and QTest wants the streamed type to match the
        // qint64 column.
        QTest::newRow("just now") << qint64(0) << QStringLiteral("a moment ago");
        QTest::newRow("44.9 s") << 44 * second + 900 << QStringLiteral("a moment ago");
        QTest::newRow("45 s") << 45 * second << QStringLiteral("a minute ago");
        QTest::newRow("89 s") << 89 * second << QStringLiteral("a minute ago");
        QTest::newRow("90 s rounds to 2 minutes") << 90 * second << QStringLiteral("2 minutes ago");
        QTest::newRow("2.5 minutes rounds up") << 150 * second << QStringLiteral("3 minutes ago");
        QTest::newRow("20 minutes") << 20 * minute << QStringLiteral("20 minutes ago");
        // The band is chosen by the unrounded time and the count rounded afterwards: 44 min 36 s
        // is 44.6 and shows as 45, while a true 45 minutes already takes the next phrase.
        QTest::newRow("44.6 minutes stays counted") << 44 * minute + 36 * second << QStringLiteral("45 minutes ago");
        QTest::newRow("45 minutes") << 45 * minute << QStringLiteral("about an hour ago");
        QTest::newRow("89 minutes") << 89 * minute << QStringLiteral("about an hour ago");
        QTest::newRow("90 minutes") << 90 * minute << QStringLiteral("2 hours ago");
        QTest::newRow("23.5 hours") << 23 * hour + 30 * minute << QStringLiteral("24 hours ago");
        QTest::newRow("24 hours") << 24 * hour << QStringLiteral("a day ago");
        // 47 hours is 1.96 days yet stays singular; the plural waits for a full 48 hours, whereas
        // 1.5 minutes or 1.5 hours already read as 2.
        QTest::newRow("47 hours") << 47 * hour << QStringLiteral("a day ago");
        QTest::newRow("48 hours") << 48 * hour << QStringLiteral("2 days ago");
        QTest::newRow("29.5 days") << 29 * day + 12 * hour << QStringLiteral("30 days ago");
        QTest::newRow("30 days") << 30 * day << QStringLiteral("about a month ago");
        QTest::newRow("59 days") << 59 * day << QStringLiteral("about a month ago");
        QTest::newRow("60 days") << 60 * day << QStringLiteral("2 months ago");
        // Months count as 30 days, so 75 days is 2.5 and becomes 3; 364 days is 12.1 and stays at
        // 12 months, because years start at 365 days.
        QTest::newRow("75 days rounds half up") << 75 * day << QStringLiteral("3 months ago");
        QTest::newRow("364 days") << 364 * day << QStringLiteral("12 months ago");
        QTest::newRow("365 days") << 365 * day << QStringLiteral("about a year ago");
        QTest::newRow("729 days") << 729 * day << QStringLiteral("about a year ago");
        QTest::newRow("730 days") << 730 * day << QStringLiteral("2 years ago");
        QTest::newRow("912.5 days rounds half up") << 912 * day + 12 * hour << QStringLiteral("3 years ago");
    }
    void phrases()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, text);
        QCOMPARE(timeAgo(now.addMSecs(-elapsed), now), text);
    }

    // Instants are compared, whatever offset each value carries; no time reads as now.
    void comparesInstantsAndTreatsNoTimeAsNow()
    {
        // At offset +3 now reads 15:00, and 20 minutes earlier is 14:40, which is 11:40 UTC.
        // Compared by clock reading alone it would lie ahead of now and give "a moment ago".
        const QDateTime offset = now.toOffsetFromUtc(3 * 3600).addSecs(-20 * 60);
        QCOMPARE(timeAgo(offset, now), QStringLiteral("20 minutes ago"));
        QCOMPARE(timeAgo(QDateTime(), now), QStringLiteral("a moment ago"));
    }

    // Views read the container's clock, so one override fixes the time for every screen.
    void viewsUseTheProgramClock()
    {
        std::vector<kavri::state::Override> overrides;
        overrides.push_back(clockProvider.overrideWithValue(Clock::fixed(now)));
        kavri::test::AppFixture f(std::nullopt, QSize(400, 800), std::move(overrides));
        // The age is exactly 45 minutes, the lower edge of its band, measured from the fixed time.
        // A view that read the system clock would show a phrase that depends on the day of the
        // run.
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\n"
                                           "Item { property date when\n"
                                           "  Text { objectName: \"age\"; text: TimeAgo.of(parent.when) } }",
                                           {{QStringLiteral("when"), now.addSecs(-45 * 60)}});
        QVERIFY(root);
        QCOMPARE(f.view.textOf(QStringLiteral("age")), QStringLiteral("about an hour ago"));
    }
};

QTEST_MAIN(TestRelativeTime)
#include "tst_relative_time.moc"
