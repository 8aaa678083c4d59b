#pragma once

#include "core/backend/json.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>

namespace kavri::analytics {

// The platform's figures, a row of `analytics_metrics`, which the backend fills. Immutable. The
// default value is the all-zero figures (zero()): every number 0 and no update time.
class AnalyticsMetrics
{
    Q_GADGET
    Q_PROPERTY(qint64 totalUsers READ totalUsers CONSTANT)
    Q_PROPERTY(qint64 activeUsers READ activeUsers CONSTANT)
    Q_PROPERTY(qint64 totalListings READ totalListings CONSTANT)
    Q_PROPERTY(qint64 totalServices READ totalServices CONSTANT)
    Q_PROPERTY(qint64 totalProperties READ totalProperties CONSTANT)
    Q_PROPERTY(qint64 totalBusinesses READ totalBusinesses CONSTANT)
    Q_PROPERTY(double totalRevenue READ totalRevenue CONSTANT)
    Q_PROPERTY(double totalAdsSpend READ totalAdsSpend CONSTANT)
    Q_PROPERTY(qint64 totalOrders READ totalOrders CONSTANT)
    Q_PROPERTY(qint64 totalBookings READ totalBookings CONSTANT)
    Q_PROPERTY(double averageRating READ averageRating CONSTANT)
    Q_PROPERTY(QDateTime lastUpdated READ lastUpdated CONSTANT)
public:
    AnalyticsMetrics() = default;

    static const AnalyticsMetrics &zero();

    // Throws data::RecordFormatError on a value of the wrong kind or a last_updated text that is not a
    // date and time.
    static AnalyticsMetrics fromJson(const backend::Json &row);
    static AnalyticsMetrics fromJson(data::SimdView row);

    qint64 totalUsers() const { return m_totalUsers; }
    qint64 activeUsers() const { return m_activeUsers; }
    qint64 totalListings() const { return m_totalListings; }
    qint64 totalServices() const { return m_totalServices; }
    qint64 totalProperties() const { return m_totalProperties; }
    qint64 totalBusinesses() const { return m_totalBusinesses; }
    double totalRevenue() const { return m_totalRevenue; }
    double totalAdsSpend() const { return m_totalAdsSpend; }
    qint64 totalOrders() const { return m_totalOrders; }
    qint64 totalBookings() const { return m_totalBookings; }
    double averageRating() const { return m_averageRating; }
    // Invalid when the row has none.
    const QDateTime &lastUpdated() const { return m_lastUpdated; }

    bool operator==(const AnalyticsMetrics &) const = default;

private:
    template<typename View>
    static AnalyticsMetrics read(const data::RowReader<View> &row);

    qint64 m_totalUsers = 0;
    qint64 m_activeUsers = 0;
    qint64 m_totalListings = 0;
    qint64 m_totalServices = 0;
    qint64 m_totalProperties = 0;
    qint64 m_totalBusinesses = 0;
    double m_totalRevenue = 0;
    double m_totalAdsSpend = 0;
    qint64 m_totalOrders = 0;
    qint64 m_totalBookings = 0;
    double m_averageRating = 0;
    QDateTime m_lastUpdated;
};

} // namespace kavri::analytics

Q_DECLARE_METATYPE(kavri::analytics::AnalyticsMetrics)
