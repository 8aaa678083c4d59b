/*
 * Turns a products row into a Product and derives the texts shown for it. Both fromJson overloads
 * wrap their row in a RowReader and hand it to the one template read, which fills a Fields and
 * moves it into the Product. The text methods then work on those stored fields alone, with no
 * further access to the row.
 */
#include "data/models/product.h"

#include "data/models/record_format.h"

namespace kavri::data {

template<typename View>
Product Product::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.text("id");
    f.sellerId = row.text("seller_id");
    f.shopId = row.optionalText("shop_id");
    f.categoryId = row.optionalInteger("category_id");
    // The result is dropped, as Fields has no member for it; the call can matter only through how
    // the reader treats a malformed value.
    row.optionalInteger("subcategory_id");
    f.title = row.text("title");
    f.description = row.optionalText("description");
    f.price = row.real("price");
    f.currency = row.text("currency", QStringLiteral("UGX"));
    f.condition = row.optionalText("condition");
    f.negotiable = row.flag("negotiable");
    f.deliveryAvailable = row.flag("delivery_available");
    f.stockQuantity = row.optionalInteger("stock_quantity");
    f.location = row.optionalText("location");
    f.status = row.text("status", QStringLiteral("approved"));
    f.images = row.imageList("product_images");
    f.isSponsored = row.flag("is_sponsored");
    f.isFeatured = row.flag("is_featured");
    f.viewCount = row.integer("view_count");
    f.createdAt = row.lenientTime("created_at");
    // Without a seller object the name, photo and badge stay none and the level and rating stay 0.
    if (const auto seller = row.object("seller")) {
        f.sellerName = seller->personName();
        f.sellerPhoto = seller->optionalText("profile_photo");
        f.sellerVerificationLevel = seller->integer("verification_level");
        f.sellerRating = seller->real("rating");
        f.sellerTrustBadge = seller->optionalText("trust_badge");
    }
    return Product(std::move(f));
}

Product Product::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Product"));
}

Product Product::fromJson(SimdView row)
{
    return read(RowReader(row, "Product"));
}

QString Product::formattedPrice() const
{
    return formatListingPrice(m.currency, m.price);
}

QString Product::imageUrl() const
{
    return m.images.isEmpty() ? placeholderImageUrl(m.id) : m.images.constFirst();
}

QString Product::stockLabel() const
{
    // The optional must be tested before it is dereferenced below; a stored 0 is a held value and
    // so passes this test.
    if (!m.stockQuantity)
        return QString();
    if (*m.stockQuantity <= 0)
        return QStringLiteral("Out of stock");
    return QString::number(*m.stockQuantity) + QLatin1String(" in stock");
}

} // namespace kavri::data
