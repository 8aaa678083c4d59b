#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kavri::data {

namespace ReviewEntityTypeX {
Q_NAMESPACE

// What a review is about; the entity id says which one. A property's broker is reviewed under the
// property's id.
enum class ReviewEntityType { product, service, business, propertyBroker, shop };
Q_ENUM_NS(ReviewEntityType)

// The stored form: "product", "service", "business", "property_broker", "shop".
QString storedName(ReviewEntityType type);

} // namespace ReviewEntityTypeX

using ReviewEntityType = ReviewEntityTypeX::ReviewEntityType;

// One rating with an optional comment, a row of the table `reviews`, with the reviewer's name and photo.
// Immutable.
class Review
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(double rating READ rating CONSTANT)
    Q_PROPERTY(QVariant comment READ commentValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QVariant reviewerName READ reviewerNameValue CONSTANT)
    Q_PROPERTY(QVariant reviewerPhoto READ reviewerPhotoValue CONSTANT)
public:
    struct Fields
    {
        QString id;
        double rating = 0;
        std::optional<QString> comment;
        QDateTime createdAt; // invalid: none
        std::optional<QString> reviewerName;
        std::optional<QString> reviewerPhoto;
    };

    Review() = default;
    explicit Review(Fields fields) : m(std::move(fields)) {}

    // One reviews row read with the review select. Throws RecordFormatError.
    static Review fromJson(const backend::Json &row);
    static Review fromJson(SimdView row);

    const QString &id() const { return m.id; }
    // Whole stars from 1 to 5 as the app writes them.
    double rating() const { return m.rating; }
    const std::optional<QString> &comment() const { return m.comment; }
    // Invalid when the row has none.
    const QDateTime &createdAt() const { return m.createdAt; }
    // None without a reviewer object; may be empty.
    const std::optional<QString> &reviewerName() const { return m.reviewerName; }
    const std::optional<QString> &reviewerPhoto() const { return m.reviewerPhoto; }

private:
    template<typename View>
    static Review read(const RowReader<View> &row);

    QVariant commentValue() const { return optionalToVariant(m.comment); }
    QVariant reviewerNameValue() const { return optionalToVariant(m.reviewerName); }
    QVariant reviewerPhotoValue() const { return optionalToVariant(m.reviewerPhoto); }

    Fields m;
};

} // namespace kavri::data

Q_DECLARE_METATYPE(kavri::data::Review)
