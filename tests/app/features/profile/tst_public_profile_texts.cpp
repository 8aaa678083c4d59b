// What a seller page shows of a profiles row and a listing row, as tables: the tier (top rated by
// rating and reviews before the verification levels), the name with its fallback and initial, the
// handle, place and rating lines, and a listing tile's price as the backend wrote it.

#include "features/profile/screens/public_profile_screen_state.h"

#include <QTest>

using kavri::backend::Json;
using kavri::profile::SellerListingTile;
using kavri::profile::SellerTexts;

// Checks SellerTexts and SellerListingTile with tables: a slot ending in _data fills the rows, and
// Qt Test runs the slot of the same name once per row. The input cells hold JSON text, so number
// forms such as 2.0 or 12.50 reach the parser exactly as typed. Each test parses its cell, calls
// the functions under test and compares their results with the other columns. The rows share no
// state, so their order doesn't matter, and no window or backend is involved.
class TestPublicProfileTexts : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit on both sides of the limits: 4.7 with 25 reviews is top rated, while 24 reviews
    // or a rating of 4.69 falls through to the verification level. An empty tier cell stands for
    // no tier.
    void tier_data()
    {
        // The column names and types must match the QFETCH lines in the test, which look the cells
        // up by variable name.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("tier");
        QTest::newRow("4.7 and 25 reviews") << R"({"rating": 4.7, "review_count": 25})" << "🏆 Top Rated Seller";
        QTest::newRow("4.7 and 24 reviews") << R"({"rating": 4.7, "review_count": 24})" << "";
        QTest::newRow("4.7 and 24 reviews, level 2") << R"({"rating": 4.7, "review_count": 24, "verification_level": 2})"
                                                     << "🏢 Business Verified";
        QTest::newRow("4.69 and many reviews, level 1") << R"({"rating": 4.69, "review_count": 900, "verification_level": 1})"
                                                        << "✔ Verified Seller";
        QTest::newRow("top rated beats level 3") << R"({"rating": 4.9, "review_count": 30, "verification_level": 3})"
                                                 << "🏆 Top Rated Seller";
        // The JSON holds an integer here, so the rating has to be read from integers as well as
        // from fractions.
        QTest::newRow("whole-number rating 5") << R"({"rating": 5, "review_count": 25})" << "🏆 Top Rated Seller";
        QTest::newRow("level 4") << R"({"verification_level": 4})" << "💎 Premium Seller";
        QTest::newRow("level 3") << R"({"verification_level": 3})" << "💎 Premium Seller";
        QTest::newRow("level 2") << R"({"verification_level": 2})" << "🏢 Business Verified";
        QTest::newRow("level 1") << R"({"verification_level": 1})" << "✔ Verified Seller";
        QTest::newRow("level 0") << R"({"verification_level": 0})" << "";
        QTest::newRow("level -1") << R"({"verification_level": -1})" << "";
        QTest::newRow("nothing") << R"({})" << "";
        QTest::newRow("nulls") << R"({"rating": null, "review_count": null, "verification_level": null})" << "";
        QTest::newRow("level 2.0 taken as 2") << R"({"verification_level": 2.0})" << "🏢 Business Verified";
        // The fraction is cut off, not rounded: rounding 2.9 would give 3 and the premium tier.
        QTest::newRow("level 2.9 taken as 2") << R"({"verification_level": 2.9})" << "🏢 Business Verified";
        QTest::newRow("reviews 25.5 taken as 25") << R"({"rating": 4.7, "review_count": 25.5})" << "🏆 Top Rated Seller";
        // A quoted number is not converted, so the level counts as missing.
        QTest::newRow("level as text counts as none") << R"({"verification_level": "3"})" << "";
    }
    void tier()
    {
        QFETCH(QString, row);
        QFETCH(QString, tier);
        // A missing tier becomes an empty string here, so the table can't tell no tier from a tier
        // with an empty text.
        QCOMPARE(SellerTexts::tier(Json::parse(row.toStdString())).value_or(QString()), tier);
    }

    void name_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // The name keeps its own case; only the initial is put in upper case.
        QTest::newRow("both") << R"({"first_name": "amina", "last_name": "Nakato"})" << "amina Nakato" << "A";
        QTest::newRow("first only") << R"({"first_name": "Amina", "last_name": null})" << "Amina" << "A";
        QTest::newRow("last only") << R"({"first_name": "", "last_name": "Nakato"})" << "Nakato" << "N";
        // Each part is trimmed and a blank part is dropped, so " " and "Kato " give "Kato" with no
        // blank at either end.
        QTest::newRow("blanks trimmed") << R"({"first_name": " ", "last_name": "Kato "})" << "Kato" << "K";
        QTest::newRow("both empty") << R"({"first_name": "", "last_name": ""})" << "KAVRI Seller" << "K";
        QTest::newRow("absent") << R"({})" << "KAVRI Seller" << "K";
        // Values of another JSON type are treated like absent ones, which leads to the fallback
        // name.
        QTest::newRow("not texts") << R"({"first_name": 7, "last_name": true})" << "KAVRI Seller" << "K";
        QTest::newRow("accented") << R"({"first_name": "émile"})" << "émile" << "É";
        // This letter takes two UTF-16 units in a QString, so an initial cut after the first QChar
        // would be half a character.
        QTest::newRow("outside the basic plane") << R"({"first_name": "𝒜mina"})" << "𝒜mina" << "𝒜";
    }
    void name()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        const Json profile = Json::parse(row.toStdString());
        QCOMPARE(SellerTexts::displayName(profile), name);
        // The initial is taken from the display name, not from the row, which is why a nameless
        // seller gets the "K" of the fallback.
        QCOMPARE(SellerTexts::initial(SellerTexts::displayName(profile)), initial);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<int>("reviews");
        // One decimal is shown, so 4.36 becomes 4.4.
        QTest::newRow("everything") << R"({"handle": "amina", "city": "Kampala", "country": "Uganda", "rating": 4.36, "review_count": 5})"
                                    << "@amina" << "📍 Kampala, Uganda" << "★ 4.4" << 5;
        // 4.25 is exact in binary, so this row is a true tie and fixes its direction: up to 4.3,
        // where rounding half to even would give 4.2. The absent review count reads as 0.
        QTest::newRow("city only") << R"({"city": "Kampala", "rating": 4.25})" << "" << "📍 Kampala" << "★ 4.3" << 0;
        // A blank city is dropped together with the comma, and a whole rating still shows its
        // decimal.
        QTest::newRow("country only, blank city") << R"({"city": " ", "country": "Kenya", "rating": 5})"
                                                  << "" << "📍 Kenya" << "★ 5.0" << 0;
        // A rating of 0 counts as no rating and shows the dash, as do the negative, absent and
        // text ratings below.
        QTest::newRow("no place, empty handle") << R"({"handle": "", "city": null, "rating": 0})" << "" << "" << "★ —" << 0;
        QTest::newRow("no rating") << R"({"review_count": 3.0})" << "" << "" << "★ —" << 3;
        QTest::newRow("negative rating") << R"({"rating": -1})" << "" << "" << "★ —" << 0;
        QTest::newRow("rating as text") << R"({"rating": "4.5"})" << "" << "" << "★ —" << 0;
    }
    void lines()
    {
        QFETCH(QString, row);
        QFETCH(QString, handle);
        QFETCH(QString, place);
        QFETCH(QString, rating);
        QFETCH(int, reviews);
        const Json profile = Json::parse(row.toStdString());
        QCOMPARE(SellerTexts::handle(profile), handle);
        QCOMPARE(SellerTexts::place(profile), place);
        QCOMPARE(SellerTexts::rating(profile), rating);
        QCOMPARE(SellerTexts::reviewCount(profile), reviews);
    }

    // The price as the backend wrote it, then the currency; the first picture; an absent title is
    // empty.
    void tile_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("title");
        QTest::newRow("whole number") << R"({"id": "p1", "title": "Phone", "price": 950000, "currency": "UGX",
                                            "product_images": [{"image_url": "https://img.test/1.jpg"}, {"image_url": "https://img.test/2.jpg"}]})"
                                      << "950000 UGX" << "https://img.test/1.jpg" << "Phone";
        // Parsing keeps the number and not its digits, so the last zero of 12.50 is gone when the
        // price is written out again.
        QTest::newRow("fraction as written") << R"({"id": "p2", "title": "Lamp", "price": 12.50, "currency": "USD", "product_images": []})"
                                             << "12.5 USD" << "" << "Lamp";
        // A float stays a float: the ".0" survives, while the integer 950000 in the first row gets
        // none. The null picture list reads like an empty one.
        QTest::newRow("float literal kept") << R"({"id": "p3", "price": 950000.0, "currency": "KES", "product_images": null})"
                                            << "950000.0 KES" << "" << "";
        // Without a currency the price stands alone, with no blank after it.
        QTest::newRow("no currency") << R"({"id": "p4", "title": "Bag", "price": 30})" << "30" << "" << "Bag";
        // The picture exists but its address is null, so the tile gives an empty address.
        QTest::newRow("picture without address") << R"({"id": "p5", "title": "Bag", "price": 30, "currency": "UGX",
                                                       "product_images": [{"image_url": null}]})"
                                                 << "30 UGX" << "" << "Bag";
    }
    void tile()
    {
        QFETCH(QString, row);
        QFETCH(QString, price);
        QFETCH(QString, picture);
        QFETCH(QString, title);
        const SellerListingTile tile = SellerListingTile::fromJson(Json::parse(row.toStdString()));
        QCOMPARE(tile.priceText(), price);
        QCOMPARE(tile.imageUrl(), picture);
        QCOMPARE(tile.title(), title);
    }
};

// No application object is created, which is enough for pure text functions. The moc include after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestPublicProfileTexts)
#include "tst_public_profile_texts.moc"
