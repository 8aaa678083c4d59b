// The formats written beside a business page's row: the type table, the opening hours as stored
// and as read back (also when another client stored something else), the photo's object name and
// the extras of a new page.

#include "features/businesses/models/business_extras.h"

#include <QSet>
#include <QTest>

using namespace kavri;
using namespace kavri::businesses;
using kavri::backend::Json;

Q_DECLARE_METATYPE(kavri::backend::Json)

class TestBusinessExtras : public QObject
{
    Q_OBJECT
private slots:
    void typeTableListsEveryTypeOnceSortedByCharacterCodes()
    {
        // The label set must reach the same size as the table, so a type listed twice fails here.
        // The categories come to only 31 because several types share one.
        QCOMPARE(businessTypeCategories().size(), 83);
        QSet<QString> categories;
        QSet<QString> labels;
        for (const BusinessType &type : businessTypeCategories()) {
            categories.insert(type.category);
            labels.insert(type.label);
        }
        QCOMPARE(categories.size(), 31);
        QCOMPARE(labels.size(), 83);

        const QStringList sorted = sortedBusinessTypes();
        QCOMPARE(sorted.size(), 83);
        QCOMPARE(sorted.first(), QStringLiteral("Accounting Firm"));
        QCOMPARE(sorted.last(), QStringLiteral("YouTuber"));
        // Upper case before lower case: "DJ" sorts before "De".
        QVERIFY(sorted.indexOf(QStringLiteral("DJ Services")) < sorted.indexOf(QStringLiteral("Dental Clinic")));
        // Strictly less, so two equal neighbours fail as well as a wrong order. QString's operator
        // compares character codes without any locale, which is the order the picked positions
        // above rely on.
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY2(sorted[i - 1] < sorted[i], qPrintable(sorted[i]));
    }

    void categoryOfAType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("category"); // empty: none
        QTest::newRow("first") << "Clothing Store" << "Fashion & Apparel";
        QTest::newRow("bakery") << "Bakery" << "Food & Dining";
        QTest::newRow("last") << "Freight Company" << "Logistics & Transport";
        // The lookup takes the text exactly as written: "bakery" finds nothing although "Bakery"
        // is in the table.
        QTest::newRow("case matters") << "bakery" << "";
        QTest::newRow("not in the table") << "Space Agency" << "";
    }

    void categoryOfAType()
    {
        QFETCH(QString, type);
        QFETCH(QString, category);
        // No category and an empty one look the same after value_or, so the empty column stands
        // for "none".
        QCOMPARE(categoryForType(type).value_or(QString()), category);
    }

    void storedHoursAreReadWithoutFailing_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("openDays");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");

        const QStringList monToSat{"mon", "tue", "wed", "thu", "fri", "sat"};
        QTest::newRow("none: defaults") << QByteArray("null") << monToSat << "09:00" << "18:00";
        QTest::newRow("a text: defaults") << QByteArray("\"9\"") << monToSat << "09:00" << "18:00";
        QTest::newRow("a number: defaults") << QByteArray("9") << monToSat << "09:00" << "18:00";
        QTest::newRow("a list: defaults") << QByteArray("[1,2]") << monToSat << "09:00" << "18:00";
        QTest::newRow("all days closed") << QByteArray(R"({"mon":null,"tue":null,"wed":null,"thu":null,"fri":null,"sat":null,"sun":null})")
                                         << QStringList() << "09:00" << "18:00";
        // WeekHours holds one open and one close time for the whole week, not one pair per day.
        // With Monday 08:30–17:00 and Saturday 10:00–14:00 stored, both days stay open but only
        // Saturday's times survive.
        QTest::newRow("the last open day's times are kept")
            << QByteArray(R"({"mon":{"open":"08:30","close":"17:00"},"sat":{"open":"10:00","close":"14:00"}})")
            << QStringList{"mon", "sat"} << "10:00" << "14:00";
        // Sunday is stored first but read last, so its 11:00–15:00 wins over Tuesday's times. The
        // last open day is the last one in the week, not in the stored object.
        QTest::newRow("week order, not stored order")
            << QByteArray(R"({"sun":{"open":"11:00","close":"15:00"},"tue":{"open":"07:00","close":"19:00"}})")
            << QStringList{"tue", "sun"} << "11:00" << "15:00";
        // Hour and minute are read as numbers and padded again on output: "9:5" is five past nine,
        // not half past.
        QTest::newRow("single digits") << QByteArray(R"({"wed":{"open":"9:5","close":"17:0"}})") << QStringList{"wed"}
                                       << "09:05" << "17:00";
        QTest::newRow("a day as text is closed") << QByteArray(R"({"mon":"9","tue":{"open":"08:00","close":"16:00"}})")
                                                 << QStringList{"tue"} << "08:00" << "16:00";
        // A day needs both times to count as open. Here no day is left open, and the times fall
        // back to the defaults instead of taking over the lone 08:00.
        QTest::newRow("a day without a time is closed") << QByteArray(R"({"mon":{"open":"08:00"}})") << QStringList()
                                                        << "09:00" << "18:00";
        QTest::newRow("a number as a time") << QByteArray(R"({"mon":{"open":9,"close":17}})") << QStringList()
                                            << "09:00" << "18:00";
        QTest::newRow("an hour without minutes") << QByteArray(R"({"mon":{"open":"9","close":"17"}})") << QStringList()
                                                 << "09:00" << "18:00";
        // Hours run from 0 to 23, so "24:00" is not taken as midnight; the day counts as closed.
        QTest::newRow("beyond the clock") << QByteArray(R"({"mon":{"open":"24:00","close":"25:61"}})") << QStringList()
                                          << "09:00" << "18:00";
        QTest::newRow("an unknown key is ignored")
            << QByteArray(R"({"holiday":{"open":"01:00","close":"02:00"},"fri":{"open":"12:00","close":"13:00"}})")
            << QStringList{"fri"} << "12:00" << "13:00";
    }

    void storedHoursAreReadWithoutFailing()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, openDays);
        QFETCH(QString, open);
        QFETCH(QString, close);

        // The parse happens in the test itself, so each row must be valid JSON; only its shape may
        // be wrong. fromStored has to accept every one of these shapes without throwing.
        const WeekHours hours = WeekHours::fromStored(Json::parse(stored.toStdString()));
        QCOMPARE(hours.openDays, openDays);
        QCOMPARE(timeText(hours.open), open);
        QCOMPARE(timeText(hours.close), close);
    }

    void hoursAreStoredAsSevenDaysInWeekOrder()
    {
        // The defaults open Monday to Saturday. Toggling closes Saturday, adds Sunday, and takes
        // Monday out and puts it back. Monday must return to the front and not land behind Sunday,
        // so toggle() has to keep week order.
        WeekHours hours = WeekHours::defaults();
        hours.open = QTime(8, 30);
        hours.close = QTime(17, 0);
        hours.toggle(QStringLiteral("sat"));
        hours.toggle(QStringLiteral("sun"));
        hours.toggle(QStringLiteral("mon"));
        hours.toggle(QStringLiteral("mon"));
        QCOMPARE(hours.openDays, (QStringList{"mon", "tue", "wed", "thu", "fri", "sun"}));
        const QString slot = QStringLiteral(R"({"open":"08:30","close":"17:00"})");
        // The dumped texts are compared, so key order counts too. Sorted keys would begin with
        // "fri"; the days must come out from "mon" to "sun", with a closed day written as null and
        // not left out. arg() fills each %1 with the same slot, since all open days share one pair
        // of times.
        QCOMPARE(QString::fromStdString(hours.toJson().dump()),
                 QStringLiteral(R"({"mon":%1,"tue":%1,"wed":%1,"thu":%1,"fri":%1,"sat":null,"sun":%1})").arg(slot));

        // A default-constructed WeekHours has no open day, unlike WeekHours::defaults().
        WeekHours closed;
        QCOMPARE(QString::fromStdString(closed.toJson().dump()),
                 QStringLiteral(R"({"mon":null,"tue":null,"wed":null,"thu":null,"fri":null,"sat":null,"sun":null})"));
        // What is stored reads back the same.
        QCOMPARE(WeekHours::fromStored(hours.toJson()), hours);
    }

    void photoObjectNameAlwaysEndsInJpg()
    {
        // The name is the first id as a folder, then "biz-", the second id and the number, joined
        // by dashes. The number has to be 64 bits wide: 1700000000123 does not fit in 32.
        QCOMPARE(businessPhotoObjectName(QStringLiteral("u-1"), QStringLiteral("b-2"), 1700000000123),
                 QStringLiteral("u-1/biz-b-2-1700000000123.jpg"));
    }

    void newPageExtras_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("expected");

        // Taken from toJson() so that these rows check only how the extras are put together; the
        // hours' own format is checked above.
        const QString week = QString::fromStdString(WeekHours::defaults().toJson().dump());
        QTest::newRow("type, category, hours, trimmed areas")
            << "Bakery" << "  Ntinda, Kira  "
            << QStringLiteral(R"({"business_type":"Bakery","category":"Food & Dining","opening_hours":%1,"delivery_areas":"Ntinda, Kira"})")
                   .arg(week);
        // Areas of blanks only are empty once trimmed. What is empty is left out of the object,
        // neither null nor "", while the hours are written even when nothing else is.
        QTest::newRow("no type, blank areas: hours only") << "" << "   " << QStringLiteral(R"({"opening_hours":%1})").arg(week);
    }

    void newPageExtras()
    {
        QFETCH(QString, type);
        QFETCH(QString, delivery);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(newBusinessExtras(type, WeekHours::defaults(), delivery).dump()), expected);
    }
};

// Only values and texts are tested, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestBusinessExtras)
#include "tst_business_extras.moc"
