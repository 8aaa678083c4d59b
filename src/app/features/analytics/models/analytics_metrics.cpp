/*
 * Builds the platform figures from one backend row. Both fromJson overloads wrap their input in a
 * RowReader and share the read() template, so the two JSON forms follow the same column rules.
 */
#include "features/analytics/models/analytics_metrics.h"

namespace kavri::analytics {

const AnalyticsMetrics &AnalyticsMetrics::zero()
{
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const AnalyticsMetrics none;
    return none;
}

template<typename View>
AnalyticsMetrics AnalyticsMetrics::read(const data::RowReader<View> &row)
{
    AnalyticsMetrics m;
    m.m_totalUsers = row.integer("total_users");
    m.m_activeUsers = row.integer("active_users");
    m.m_totalListings = row.integer("total_listings");
    m.m_totalServices = row.integer("total_services");
    m.m_totalProperties = row.integer("total_properties");
    m.m_totalBusinesses = row.integer("total_businesses");
    m.m_totalRevenue = row.real("total_revenue");
    m.m_totalAdsSpend = row.real("total_ads_spend");
    m.m_totalOrders = row.integer("total_orders");
    m.m_totalBookings = row.integer("total_bookings");
    m.m_averageRating = row.real("average_rating");
    // A row without an update time is allowed and leaves the field invalid; only a present value
    // meets the strict parser, which throws on bad text.
    if (!row.value("last_updated").isNull())
        m.m_lastUpdated = row.strictTime("last_updated");
    return m;
}

AnalyticsMetrics AnalyticsMetrics::fromJson(const backend::Json &row)
{
    return read(data::RowReader(data::JsonView(&row), "AnalyticsMetrics"));
}

AnalyticsMetrics AnalyticsMetrics::fromJson(data::SimdView row)
{
    return read(data::RowReader(row, "AnalyticsMetrics"));
}

} // namespace kavri::analytics
