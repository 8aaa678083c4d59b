/*
 * Builds one seller's figures from a backend row. Both fromJson overloads lead into the shared
 * read() template, which insists on the id and name, lets the photo and join date be missing, and
 * gives up the whole record when a column throws.
 */
#include "features/analytics/models/seller_metrics.h"

#include "data/models/record_support.h"

namespace kavri::analytics {

namespace {
// A present joined_at must be a date and time; absent or null stays none.
template<typename View>
QDateTime optionalStrictTime(const data::RowReader<View> &row, const char *key)
{
    // Checked first so that a seller without a join date is still readable; the strict reader is
    // kept for values that are there.
    if (row.value(key).isNull())
        return QDateTime();
    return row.strictTime(key);
}
} // namespace

template<typename View>
SellerMetrics SellerMetrics::read(const data::RowReader<View> &row)
{
    SellerMetrics m;
    // A throw here or further down discards the half-filled local, so callers get a complete
    // record or none.
    m.m_sellerId = row.requiredText("seller_id");
    m.m_sellerName = row.requiredText("seller_name");
    m.m_sellerPhoto = row.optionalText("seller_photo");
    m.m_listings = row.integer("listings");
    m.m_totalSales = row.integer("total_sales");
    m.m_totalRevenue = row.real("total_revenue");
    m.m_rating = row.real("rating");
    m.m_reviews = row.integer("reviews");
    m.m_followers = row.integer("followers");
    m.m_joinedAt = optionalStrictTime(row, "joined_at");
    return m;
}

SellerMetrics SellerMetrics::fromJson(const backend::Json &row)
{
    return read(data::RowReader(data::JsonView(&row), "SellerMetrics"));
}

SellerMetrics SellerMetrics::fromJson(data::SimdView row)
{
    return read(data::RowReader(row, "SellerMetrics"));
}

QVariant SellerMetrics::sellerPhotoValue() const
{
    return data::optionalToVariant(m_sellerPhoto);
}

} // namespace kavri::analytics
