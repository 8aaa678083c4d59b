#pragma once

#include "core/backend/backend_client.h"
#include "data/models/review.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Reviews of every kind of thing, in one table: the newest of one thing, and storing a new one.
class ReviewsRepository
{
public:
    explicit ReviewsRepository(backend::BackendClient &client) : m_client(&client) {}

    // At most `limit` reviews of the thing, newest first.
    QCoro::Task<QList<Review>> getForEntity(ReviewEntityType entityType, QString entityId, int limit = 20) const;
    // The stored review, read back with the reviewer's name and photo. Throws
    // AppException("Not authenticated") when signed out, before anything is sent.
    QCoro::Task<Review> createReview(ReviewEntityType entityType, QString entityId, double rating,
                                     std::optional<QString> comment) const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
