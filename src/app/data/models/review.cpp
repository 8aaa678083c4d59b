/*
 * Turns `reviews` rows into Review values and gives each review kind its stored text. Both
 * fromJson overloads wrap their source in a RowReader and share one read template, so nlohmann and
 * simdjson rows pass the same checks. A value of the wrong kind throws before a Review exists.
 */
#include "data/models/review.h"

namespace kavri::data {

namespace ReviewEntityTypeX {

QString storedName(ReviewEntityType type)
{
    switch (type) {
    case ReviewEntityType::product:
        return QStringLiteral("product");
    case ReviewEntityType::service:
        return QStringLiteral("service");
    case ReviewEntityType::business:
        return QStringLiteral("business");
    case ReviewEntityType::propertyBroker:
        return QStringLiteral("property_broker");
    case ReviewEntityType::shop:
        return QStringLiteral("shop");
    }
    // A new enumerator needs its own case above, since reaching this line is undefined behaviour
    // in a release build.
    Q_UNREACHABLE();
}

} // namespace ReviewEntityTypeX

template<typename View>
Review Review::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    // A null or absent rating becomes 0, below the lowest star.
    f.rating = row.real("rating");
    f.comment = row.optionalText("comment");
    f.createdAt = row.lenientTime("created_at");
    if (const auto reviewer = row.object("reviewer")) {
        f.reviewerName = reviewer->personName();
        f.reviewerPhoto = reviewer->optionalText("profile_photo");
    }
    // Read for their kinds only; any entity type text is accepted.
    row.requiredText("reviewer_id");
    row.optionalText("entity_type");
    row.requiredText("entity_id");
    return Review(std::move(f));
}

Review Review::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Review"));
}

Review Review::fromJson(SimdView row)
{
    return read(RowReader(row, "Review"));
}

} // namespace kavri::data
