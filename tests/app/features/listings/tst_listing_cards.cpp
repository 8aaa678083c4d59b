// The listing cards drawn from records: texts, badges, the fall-backs of missing fields and where a
// tap leads; the relative age against a fixed clock.

#include "core/ui/clock.h"
#include "features/listings/widgets/listing_cards.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QTimeZone>

using kavri::data::Product;
using kavri::data::Service;
using kavri::test::AppFixture;

namespace {

// The moment the ages below are counted back from, so the expected texts do not depend on when the
// test runs.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// A guest's program (the router lets a guest open listings) whose clock stands at kNow.
struct CardFixture : AppFixture
{
    // The clock is handed to the base constructor, so it is already replaced when a card first
    // asks for the time.
    CardFixture()
        : AppFixture(std::nullopt, QSize(400, 800),
                     {kavri::ui::clockProvider.overrideWithValue(kavri::ui::Clock::fixed(kNow))})
    {
        // This global is not reset in this file; each test here builds a CardFixture and wants the
        // same value.
        kavri::guestMode = true;
        // A known starting place: after a tap, a location other than /home proves that the tap led
        // somewhere.
        router.go(QStringLiteral("/home"));
    }
};

// Completes a row's fields into a record. Only the id is kept if the caller set one; seller id,
// title, price and images are overwritten, so setting those in a row has no effect. The other
// fields stay as given, which lets rows test them missing.
Product product(Product::Fields fields)
{
    if (fields.id.isEmpty())
        fields.id = QStringLiteral("p1");
    fields.sellerId = QStringLiteral("seller-1");
    fields.title = QStringLiteral("iPhone 13 Pro <b>256GB</b>");
    fields.price = 2500000;
    // Refused without a request: the failure slot shows.
    fields.images = {QStringLiteral("file:///nowhere.jpg")};
    return Product(std::move(fields));
}

// The card in a holder of its own size (a loaded root fills the window), given its record; laid
// out right to left when `mirrored`.
QQuickItem *loadCard(AppFixture &f, const char *type, const char *property, const QVariant &record,
                     bool mirrored = false)
{
    // Type and property name are pasted into the text, but the record comes in through a required
    // property, since it has no literal form in QML. childrenInherit is what carries the mirroring
    // from the holder down to the items inside the card.
    const QByteArray qml = QByteArray("import QtQuick\nimport Kavri\n"
                                      "Item { id: root; required property var record\n"
                                      "  LayoutMirroring.enabled: ")
                           + (mirrored ? "true" : "false") + "\n  LayoutMirroring.childrenInherit: true\n  "
                           + type + " { objectName: \"theCard\"; " + property + ": root.record } }\n";
    // Null means the text did not load or the card was not found, so check the result before using
    // it.
    if (!f.view.loadText(qml, {{QStringLiteral("record"), record}}))
        return nullptr;
    return f.view.find(QStringLiteral("theCard"));
}

// True only if the item exists and is really visible: isVisible() is also false when a parent is
// hidden. A card may therefore either leave an item out or hide it, and both count as not shown.
bool shown(const AppFixture &f, const char *name)
{
    QQuickItem *item = f.view.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

// Item positions are relative to their parents, so rectangles are mapped to the scene before items
// from different parts of a card are compared. An item that is not found gives an empty rectangle.
QRectF sceneRect(const AppFixture &f, const char *name)
{
    QQuickItem *item = f.view.find(QString::fromLatin1(name));
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

} // namespace

// Lets the field structs be stored in QVariant and so used as columns of the data tables. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Product::Fields)
Q_DECLARE_METATYPE(Service::Fields)

class TestListingCards : public QObject
{
    Q_OBJECT
private slots:
    // The rows pair each badge combination with a different age: 20 minutes is still counted in
    // minutes, 45 already reads as about an hour, 24 hours is a day, and a record without a time
    // counts as just made. An empty seller name and an absent one both give no seller line.
    void productCardFromRecords_data()
    {
        QTest::addColumn<Product::Fields>("fields");
        QTest::addColumn<bool>("sponsored");
        QTest::addColumn<bool>("featured");
        QTest::addColumn<QString>("seller"); // empty: no seller line
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("age");

        // Turns an age in seconds into a time before kNow: at(20 * 60) is 11:40, as the clock
        // stands at 12:00.
        auto at = [](qint64 secondsAgo) { return kNow.addSecs(-secondsAgo); };
        QTest::newRow("plain, 20 minutes") << Product::Fields{.location = QStringLiteral("Kampala, Uganda"),
                                                              .createdAt = at(20 * 60),
                                                              .sellerName = QStringLiteral("Amina K")}
                                           << false << false << "Amina K" << "Kampala, Uganda" << "20 minutes ago";
        QTest::newRow("sponsored, 45 minutes")
            << Product::Fields{.isSponsored = true, .createdAt = at(45 * 60), .sellerName = QStringLiteral("")}
            << true << false << "" << "" << "about an hour ago";
        QTest::newRow("featured and sponsored, 24 hours")
            << Product::Fields{.isSponsored = true, .isFeatured = true, .createdAt = at(24 * 3600)}
            << true << true << "" << "" << "a day ago";
        QTest::newRow("no time is now") << Product::Fields{.isFeatured = true} << false << true << "" << ""
                                        << "a moment ago";
    }
    void productCardFromRecords()
    {
        QFETCH(Product::Fields, fields);
        QFETCH(bool, sponsored);
        QFETCH(bool, featured);
        QFETCH(QString, seller);
        QFETCH(QString, location);
        QFETCH(QString, age);

        CardFixture f;
        QQuickItem *card = loadCard(f, "ProductCard", "product", QVariant::fromValue(product(fields)));
        QVERIFY(card);
        // The width is the card's own; the holder around it fills the 400 wide window.
        QCOMPARE(card->width(), 160.0);
        QCOMPARE(f.view.textOf(QStringLiteral("productCardPrice")), QStringLiteral("UGX 2.5M"));
        // Titles are plain text: tags show as written.
        QCOMPARE(f.view.textOf(QStringLiteral("productCardTitle")), QStringLiteral("iPhone 13 Pro <b>256GB</b>"));
        // The string alone does not tell how it is drawn, so the format is checked too.
        QCOMPARE(f.view.find(QStringLiteral("productCardTitle"))->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(shown(f, "sponsoredBadge"), sponsored);
        QCOMPARE(shown(f, "featuredBadge"), featured);
        if (sponsored && featured) {
            // Same corner, "Featured" on top.
            QQuickItem *s = f.view.find(QStringLiteral("sponsoredBadge"));
            QQuickItem *ft = f.view.find(QStringLiteral("featuredBadge"));
            QCOMPARE(s->position(), ft->position());
            // childItems() runs in paint order, later items over earlier ones when their z is
            // equal, so a higher index puts "Featured" on top.
            const auto siblings = s->parentItem()->childItems();
            QVERIFY(siblings.indexOf(ft) > siblings.indexOf(s));
            // ...and covering it whole: no sliver of "Sponsored" beside it.
            QVERIFY(ft->width() >= s->width());
            QCOMPARE(ft->height(), s->height());
        }
        QCOMPARE(shown(f, "productCardSeller"), !seller.isEmpty());
        if (!seller.isEmpty())
            QCOMPARE(f.view.textOf(QStringLiteral("productCardSeller")), seller);
        // The pin stays even when the record has no location and the text beside it is empty.
        QVERIFY(shown(f, "productCardPin"));
        QCOMPARE(f.view.textOf(QStringLiteral("productCardLocation")), location);
        QCOMPARE(f.view.textOf(QStringLiteral("productCardAge")), age);
        // The picture is refused (not http), so the grey failure slot stands.
        QVERIFY(shown(f, "networkImageFailureIcon"));
    }

    // The corner items trade places right to left and never cover each other.
    void cornersFollowTheLayoutDirection_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    // Checks two cards in both directions: the badge against the heart on a product, the avatar
    // against the AD badge on a service. Each pair must stay apart, and which one is further left
    // must flip with the direction.
    void cornersFollowTheLayoutDirection()
    {
        QFETCH(bool, mirrored);
        CardFixture f;
        QQuickItem *card = loadCard(f, "ProductCard", "product",
                                    QVariant::fromValue(product({.isSponsored = true, .isFeatured = true})), mirrored);
        QVERIFY(card);
        const QRectF badge = sceneRect(f, "featuredBadge");
        const QRectF heart = sceneRect(f, "wishlistButton");
        QVERIFY(!badge.intersects(heart));
        // Left to right, the badge is left of the heart and the comparison is false; mirrored, it
        // is true. Comparing with the flag covers both rows in one line.
        QCOMPARE(badge.left() > heart.left(), mirrored);
        // Both badges hug the same corner.
        const QRectF sponsored = sceneRect(f, "sponsoredBadge");
        // The badges may differ in width, so only the corner on the outer side can be compared:
        // the top right when mirrored, otherwise the top left.
        QCOMPARE(mirrored ? sponsored.topRight() : sponsored.topLeft(), mirrored ? badge.topRight() : badge.topLeft());

        // The second card gets a fixture and window of its own, so its items are looked up apart
        // from the first card's.
        CardFixture g;
        QVERIFY(loadCard(g, "ServiceCard", "service",
                         QVariant::fromValue(Service({.id = QStringLiteral("s1"), .isSponsored = true})), mirrored));
        const QRectF avatar = sceneRect(g, "serviceAvatar");
        const QRectF ad = sceneRect(g, "serviceAdBadge");
        QVERIFY(!avatar.intersects(ad));
        QCOMPARE(avatar.left() > ad.left(), mirrored);
    }

    void productCardTaps()
    {
        CardFixture f;
        // The slash in the id is deliberate. It has to reach the route as %2F, or the id would be
        // split into two path segments.
        const Product p = product({.id = QStringLiteral("a/1"), .sellerName = QStringLiteral("Amina")});
        QVERIFY(loadCard(f, "ProductCard", "product", QVariant::fromValue(p)));
        // The seller line has its own target inside the card. The location is compared whole, so
        // it would also show if the tap had gone on to open the product.
        QVERIFY(f.view.click(QStringLiteral("productCardSellerArea")));
        QCOMPARE(f.router.location(), QStringLiteral("/seller/seller-1"));
        // Back to the start, so that the second tap is judged by itself.
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.click(QStringLiteral("productCardTitle")));
        QCOMPARE(f.router.location(), QStringLiteral("/product/a%2F1"));
    }

    // On this card only sponsoring earns a badge; a featured listing gets none. The second row
    // also has no location, and then the place line goes too, unlike the pin on the other card.
    void gridCardFromRecords_data()
    {
        QTest::addColumn<Product::Fields>("fields");
        QTest::addColumn<bool>("ad");
        QTest::addColumn<bool>("place");
        QTest::newRow("sponsored and featured: only AD")
            << Product::Fields{.location = QStringLiteral("Gulu"), .isSponsored = true, .isFeatured = true} << true
            << true;
        QTest::newRow("featured alone: nothing") << Product::Fields{.isFeatured = true} << false << false;
    }
    void gridCardFromRecords()
    {
        QFETCH(Product::Fields, fields);
        QFETCH(bool, ad);
        QFETCH(bool, place);
        CardFixture f;
        QVERIFY(loadCard(f, "ProductGridCard", "product", QVariant::fromValue(product(fields))));
        QCOMPARE(shown(f, "adBadge"), ad);
        QCOMPARE(shown(f, "gridCardPlace"), place);
        // Looked up with find() and not shown(): these items must not exist on the grid card at
        // all, where shown() would also accept hidden ones.
        QVERIFY(!f.view.find(QStringLiteral("wishlistButton")));
        QVERIFY(!f.view.find(QStringLiteral("featuredBadge")));
        QCOMPARE(f.view.textOf(QStringLiteral("gridCardPrice")), QStringLiteral("UGX 2.5M"));
        // The rows set no id, so product() has filled in p1, which the route then carries.
        QVERIFY(f.view.click(QStringLiteral("gridCardTitle")));
        QCOMPARE(f.router.location(), QStringLiteral("/product/p1"));
    }

    // The name and the letter fall back separately: without a provider name the card says
    // "Provider", while an empty name stays empty, yet both get the letter P. Ratings show one
    // decimal, 4.25 as 4.3, and a record without any shows 0.0 (0).
    void serviceCardFromRecords_data()
    {
        QTest::addColumn<Service::Fields>("fields");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter"); // empty: the photo shows instead
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("ad");
        QTest::addColumn<QString>("rating");

        QTest::newRow("no provider") << Service::Fields{.rating = 4.25, .reviewCount = 12} << "Provider" << "P"
                                     << false << false << "4.3 (12)";
        QTest::newRow("empty name") << Service::Fields{.isSponsored = true, .providerName = QStringLiteral("")} << ""
                                    << "P" << false << true << "0.0 (0)";
        // The first letter is raised to a capital beyond ASCII as well, é to É. This is the only
        // row with a verification level, and the only one expected to show the mark.
        QTest::newRow("named, verified")
            << Service::Fields{.rating = 5, .reviewCount = 3, .providerName = QStringLiteral("éric plumbing"),
                               .providerVerificationLevel = 2}
            << "éric plumbing" << "É" << true << false << "5.0 (3)";
        // A photo address is enough to make the letter go, even though this one is not http.
        QTest::newRow("with photo") << Service::Fields{.providerName = QStringLiteral("Sam"),
                                                       .providerPhoto = QStringLiteral("file:///sam.jpg")}
                                    << "Sam" << "" << false << false << "0.0 (0)";
    }
    void serviceCardFromRecords()
    {
        QFETCH(Service::Fields, fields);
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(bool, verified);
        QFETCH(bool, ad);
        QFETCH(QString, rating);

        // The same for each row, so they are set here on the fetched copy and the table lists only
        // what varies.
        fields.id = QStringLiteral("s1");
        fields.title = QStringLiteral("Phone Screen Repair");
        fields.startingPrice = 50000;
        CardFixture f;
        QQuickItem *card = loadCard(f, "ServiceCard", "service", QVariant::fromValue(Service(fields)));
        QVERIFY(card);
        QCOMPARE(card->width(), 180.0);
        QCOMPARE(f.view.textOf(QStringLiteral("serviceProviderName")), name);
        QCOMPARE(shown(f, "serviceAvatarLetter"), !letter.isEmpty());
        if (!letter.isEmpty())
            QCOMPARE(f.view.textOf(QStringLiteral("serviceAvatarLetter")), letter);
        QCOMPARE(shown(f, "serviceVerified"), verified);
        QCOMPARE(shown(f, "serviceAdBadge"), ad);
        QCOMPARE(f.view.textOf(QStringLiteral("serviceTitle")), QStringLiteral("Phone Screen Repair"));
        QCOMPARE(f.view.textOf(QStringLiteral("serviceRating")), rating);
        // The expected text comes from the record itself: this checks that the card shows the
        // record's formatted price, not what that format is.
        QCOMPARE(f.view.textOf(QStringLiteral("servicePrice")), Service(fields).formattedPrice());
        // The price has no target of its own, so a tap on it opens the service like the rest of
        // the card.
        QVERIFY(f.view.click(QStringLiteral("servicePrice")));
        QCOMPARE(f.router.location(), QStringLiteral("/service/s1"));
    }
};

// Supplies main() for this test program; the moc include belongs to the Q_OBJECT class defined
// above.
QTEST_MAIN(TestListingCards)
#include "tst_listing_cards.moc"
