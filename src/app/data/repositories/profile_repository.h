#pragma once

#include "core/backend/backend_client.h"
#include "data/models/profile.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::data {

// Profiles by id, the signed-in user's own profile made on first use, and the kinds of selling a user
// chose in the create hub.
class ProfileRepository
{
public:
    explicit ProfileRepository(backend::BackendClient &client) : m_client(&client) {}

    // None when there is no such row.
    QCoro::Task<std::optional<Profile>> getProfile(QString id) const;
    // The user's profile; when there is none a row {id, user_id} is inserted and read again, and when
    // even that gives nothing, a bare profile made on the spot (nothing is stored for it).
    QCoro::Task<Profile> getOrCreateProfile(QString userId) const;
    // Stores the chosen offerings ("products", "services", "business", "wholesale"); never fails.
    QCoro::Task<void> setOfferings(QString profileId, QStringList offerings) const;

private:
    // The profile row or null. Databases that lack the shop's contact columns, or cover_photo and
    // seller_offerings, are read without them.
    QCoro::Task<backend::Json> selectProfile(QString id) const;

    backend::BackendClient *m_client;
};

} // namespace kavri::data
