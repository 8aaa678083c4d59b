// Views read records through their properties: a record handed to QML shows its fields, its derived
// texts, and none as undefined.

#include "data/models/booking.h"
#include "data/models/product.h"
#include "data/models/service.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QTest>

using namespace kavri::data;

// Both tests follow the same path: build a record, wrap it in a QVariant, pass it to a script
// function and compare one joined string, so a single comparison covers names, values and kinds.
class TestRecordsInQml : public QObject
{
    Q_OBJECT
private slots:
    void propertiesReadFromScript()
    {
        QQmlEngine engine;
        const Product product({.id = "p1", .title = "Bike", .price = 1250000, .stockQuantity = 5});
        // join() writes undefined as an empty string, which would look like an empty text. The
        // typeof makes the missing description visible as "undefined".
        QJSValue read = engine.evaluate(QStringLiteral(
            "(function (p) { return [p.title, p.formattedPrice, p.stockLabel, p.stockQuantity, "
            "typeof p.description, p.imageUrl.indexOf('/seed/p1/') > 0].join('|'); })"));
        QVERIFY(read.isCallable());
        const QJSValue result = read.call({engine.toScriptValue(QVariant::fromValue(product))});
        // A script error comes back as a value, not as an exception, so it is checked first and
        // its message printed.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        // 1,250,000 / 1,000,000 = 1.25 is a tie and rounds up to 1.3.
        QCOMPARE(result.toString(), QStringLiteral("Bike|UGX 1.3M|5 in stock|5|undefined|true"));
    }

    void embeddedListsAndNamesReadFromScript()
    {
        QQmlEngine engine;
        // No provider object is given, so providerName is none and must reach the script as
        // undefined.
        const Service service = Service::fromJson(
            kavri::backend::Json{{"id", "s1"},
                                 {"provider_id", "u1"},
                                 {"starting_price", 45000},
                                 {"service_packages", kavri::backend::Json::array({kavri::backend::Json{
                                                          {"id", "k1"}, {"service_id", "s1"}, {"package_name", "Basic"}}})}});
        // No client object either, but clientName falls back to "KAVRI User" instead of none.
        const Booking booking = Booking::fromJson(kavri::backend::Json{
            {"id", "b1"}, {"service_id", "s1"}, {"client_id", "u1"}, {"provider_id", "u2"}, {"booking_date", "2025-03-04"},
            {"service", kavri::backend::Json{{"title", "Plumbing"}}}});
        // getDate() counts in local time: a booking date taken as midnight UTC would give 3, not
        // 4, in zones west of UTC.
        QJSValue read = engine.evaluate(QStringLiteral(
            "(function (s, b) { return [s.formattedPrice, s.packages.length, s.packages[0].packageName, "
            "typeof s.providerName, b.serviceTitle, b.clientName, b.bookingDate.getDate()].join('|'); })"));
        const QJSValue result = read.call({engine.toScriptValue(QVariant::fromValue(service)),
                                           engine.toScriptValue(QVariant::fromValue(booking))});
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), QStringLiteral("From UGX 45K|1|Basic|undefined|Plumbing|KAVRI User|4"));
    }
};

QTEST_MAIN(TestRecordsInQml)
#include "tst_records_in_qml.moc"
