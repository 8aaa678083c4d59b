// The specifications and business extras cards against the local backend: the demo phone's and
// laptop's specifications in their stored order (highest sort order first, none last; a blank value
// empty), none for a product without any, and Amani's business hours, chips and delivery areas at
// fixed clock times (open, closed with today's range, a closed day), nothing for a page without
// extras. Each card sends its one query.

#include "core/ui/clock.h"
#include "features/businesses/widgets/business_extras_card_state.h"
#include "features/listings/widgets/specs_card_state.h"
#include "support/card_readers.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;

namespace {

QString demo(char kind, int n)
{
    return QLatin1Char(kind) + QStringLiteral("0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// 14 December 2026 is a Monday.
QDateTime mondayAt(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute));
}

// The local fixture with the program's clock fixed at `at`; signed out (both cards are public).
struct CardsFixture : test::PlatformParts, test::LocalClientPart, test::ProgramParts
{
    explicit CardsFixture(const QDateTime &at = mondayAt(10, 0))
        : LocalClientPart(registry)
        , ProgramParts(registry, *client, QSize(400, 1000), {ui::clockProvider.overrideWithValue(ui::Clock::fixed(at))})
    {
    }

    // Loads a card and waits until its query is answered; gives the requests it sent.
    QStringList loadCard(const QString &file, const QString &property, const QString &id)
    {
        counter->take();
        card = view.load(file, {{property, id}});
        if (!card || !counter->waitIdle())
            return {QStringLiteral("not loaded")};
        view.settle(50);
        return counter->take();
    }

    QStringList specLines() const { return test::shownSpecLines(view, card); }

    QStringList extrasShown() const { return test::shownExtras(view, card); }

    QQuickItem *card = nullptr;
};

QString specsQuery(const QString &product)
{
    return QStringLiteral("GET product_specs?select=name,value&product_id=eq.") + product
           + QStringLiteral("&order=sort_order.desc.nullslast");
}

} // namespace

class TestListingCardsE2e : public QObject
{
    Q_OBJECT
private slots:
    void specificationsInTheirStoredOrder_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a1: 30, 20, 10") << demo('a', 1)
                                        << QStringList{"Storage=256 GB", "Colour=Graphite", "Battery=91%"};
        QTest::newRow("a3: no order last, blank value empty")
            << demo('a', 3) << QStringList{"Processor=Intel Core i7", "Warranty=", "Memory=16 GB", "Disk=512 GB SSD"};
        QTest::newRow("a2: none, no card") << demo('a', 2) << QStringList();
    }
    void specificationsInTheirStoredOrder()
    {
        QFETCH(QString, product);
        QFETCH(QStringList, lines);
        CardsFixture f;
        QCOMPARE(f.loadCard(QStringLiteral("features/listings/widgets/SpecsCard.qml"), QStringLiteral("productId"), product),
                 QStringList{specsQuery(product)});
        QCOMPARE(f.card->isVisible(), !lines.isEmpty());
        QCOMPARE(f.specLines(), lines);
        if (!lines.isEmpty())
            QCOMPARE(f.view.textOf(QStringLiteral("specsHeading")), QStringLiteral("SPECIFICATIONS"));
    }

    void businessExtrasAtFixedTimes_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("opening");
        QTest::newRow("Monday 10:00: open") << mondayAt(10, 0) << QStringLiteral("● Open now · 08:00 – 19:00");
        QTest::newRow("Monday 07:59: not yet") << mondayAt(7, 59) << QStringLiteral("● Closed · today 08:00 – 19:00");
        QTest::newRow("Friday 19:30: open till 20:00") << mondayAt(19, 30).addDays(4)
                                                       << QStringLiteral("● Open now · 08:00 – 20:00");
        QTest::newRow("Sunday: closed") << mondayAt(12, 0).addDays(6) << QStringLiteral("● Closed");
    }
    void businessExtrasAtFixedTimes()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, opening);
        CardsFixture f(at);
        const QString business = demo('d', 1);
        QCOMPARE(f.loadCard(QStringLiteral("features/businesses/widgets/BusinessExtrasCard.qml"),
                            QStringLiteral("businessId"), business),
                 QStringList{"GET businesses?select=business_type,category,opening_hours,delivery_areas&id=eq." + business});
        QVERIFY(f.card->isVisible());
        QCOMPARE(f.extrasShown(), (QStringList{"Clothing Store", "Fashion & Apparel", opening,
                                               "🚚 Delivers to: Kampala, Entebbe, Mukono"}));
    }

    void aBusinessWithoutExtrasShowsNothing()
    {
        CardsFixture f;
        const QString business = demo('d', 3);
        QCOMPARE(f.loadCard(QStringLiteral("features/businesses/widgets/BusinessExtrasCard.qml"),
                            QStringLiteral("businessId"), business),
                 QStringList{"GET businesses?select=business_type,category,opening_hours,delivery_areas&id=eq." + business});
        QVERIFY(!f.card->isVisible());
        QCOMPARE(f.card->implicitHeight(), 0.0);
        // The page is there: it has none of the four.
        backend::QueryBuilder query = f.client->from(QStringLiteral("businesses"));
        query.select(QStringLiteral("business_type,category,opening_hours,delivery_areas")).eq(QStringLiteral("id"), business);
        const backend::Json row = test::runTask(query.maybeSingle());
        QVERIFY(row.is_object());
        for (const auto &[column, value] : row.items())
            QVERIFY2(value.is_null(), column.c_str());
    }
};

QTEST_MAIN(TestListingCardsE2e)
#include "tst_listing_cards_e2e.moc"
