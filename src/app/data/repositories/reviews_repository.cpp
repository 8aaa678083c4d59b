/*
 * Reads and stores reviews for several kinds of thing kept in one table, where an entity type and
 * an entity id together name the thing reviewed. Listing filters on that pair, and creating writes
 * the same pair from the same stored names, so a new review turns up in its thing's list. Both
 * answers use one select with the reviewer's profile embedded and are decoded into the same
 * record.
 */
#include "data/repositories/reviews_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

using backend::Json;

namespace {

const QString kTable = QStringLiteral("reviews");
const QString kSelect = QStringLiteral("*, reviewer:profiles(first_name, last_name, profile_photo)");
const QString kEntityType = QStringLiteral("entity_type");
const QString kEntityId = QStringLiteral("entity_id");
const QString kCreatedAt = QStringLiteral("created_at");

// Builds the row to insert. The comment column is left out when there is no comment, while an
// empty comment that was given is still stored as empty text.
Json reviewRow(const QString &reviewerId, ReviewEntityType entityType, const QString &entityId, double rating,
               const std::optional<QString> &comment)
{
    Json row = Json::object();
    row["reviewer_id"] = reviewerId;
    row["entity_type"] = ReviewEntityTypeX::storedName(entityType);
    row["entity_id"] = entityId;
    row["rating"] = rating;
    if (comment)
        row["comment"] = *comment;
    return row;
}

} // namespace

QCoro::Task<QList<Review>> ReviewsRepository::getForEntity(ReviewEntityType entityType, QString entityId,
                                                           int limit) const
{
    // Both filters are needed: an id alone does not say which kind of thing it belongs to. The
    // order is applied before the limit, so the rows cut off are the oldest ones.
    const backend::QueryBuilder query = m_client->from(kTable)
                                            .select(kSelect)
                                            .eq(kEntityType, ReviewEntityTypeX::storedName(entityType))
                                            .eq(kEntityId, entityId)
                                            .order(kCreatedAt)
                                            .limit(limit);
    co_return co_await readList<Review>(query);
}

QCoro::Task<Review> ReviewsRepository::createReview(ReviewEntityType entityType, QString entityId, double rating,
                                                    std::optional<QString> comment) const
{
    // Comes first so that a signed-out user fails before a request is built.
    const QString userId = requireUserId(*m_client);
    const Json row = reviewRow(userId, entityType, entityId, rating, comment);
    // Read back through the review select, so the new review carries the reviewer's name at once.
    const backend::QueryBuilder query = m_client->from(kTable).insert(row).select(kSelect);
    const Json stored = co_await query.single();
    co_return Review::fromJson(stored);
}

} // namespace kavri::data
