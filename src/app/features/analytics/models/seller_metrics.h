#pragma once

#include "core/backend/json.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kavri::analytics {

// One seller's figures, a row of `seller_metrics`, which the backend fills. Immutable. The default
// value is the empty metrics: no id, no name, no photo, no join date, every number 0.
class SellerMetrics
{
    Q_GADGET
    Q_PROPERTY(QString sellerId READ sellerId CONSTANT)
    Q_PROPERTY(QString sellerName READ sellerName CONSTANT)
    Q_PROPERTY(QVariant sellerPhoto READ sellerPhotoValue CONSTANT)
    Q_PROPERTY(qint64 listings READ listings CONSTANT)
    Q_PROPERTY(qint64 totalSales READ totalSales CONSTANT)
    Q_PROPERTY(double totalRevenue READ totalRevenue CONSTANT)
    Q_PROPERTY(double rating READ rating CONSTANT)
    Q_PROPERTY(qint64 reviews READ reviews CONSTANT)
    Q_PROPERTY(qint64 followers READ followers CONSTANT)
    Q_PROPERTY(QDateTime joinedAt READ joinedAt CONSTANT)
public:
    SellerMetrics() = default;

    // Throws data::RecordFormatError: a missing or null seller_id or seller_name, a value of the wrong
    // kind, or a joined_at text that is not a date and time.
    static SellerMetrics fromJson(const backend::Json &row);
    static SellerMetrics fromJson(data::SimdView row);

    const QString &sellerId() const { return m_sellerId; }
    const QString &sellerName() const { return m_sellerName; }
    const std::optional<QString> &sellerPhoto() const { return m_sellerPhoto; }
    qint64 listings() const { return m_listings; }
    qint64 totalSales() const { return m_totalSales; }
    double totalRevenue() const { return m_totalRevenue; }
    double rating() const { return m_rating; }
    qint64 reviews() const { return m_reviews; }
    qint64 followers() const { return m_followers; }
    // Invalid when the row has none.
    const QDateTime &joinedAt() const { return m_joinedAt; }

    bool operator==(const SellerMetrics &) const = default;

private:
    template<typename View>
    static SellerMetrics read(const data::RowReader<View> &row);
    QVariant sellerPhotoValue() const;

    QString m_sellerId;
    QString m_sellerName;
    std::optional<QString> m_sellerPhoto;
    qint64 m_listings = 0;
    qint64 m_totalSales = 0;
    double m_totalRevenue = 0;
    double m_rating = 0;
    qint64 m_reviews = 0;
    qint64 m_followers = 0;
    QDateTime m_joinedAt;
};

} // namespace kavri::analytics

Q_DECLARE_METATYPE(kavri::analytics::SellerMetrics)
