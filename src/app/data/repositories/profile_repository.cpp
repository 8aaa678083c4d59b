#include "data/repositories/profile_repository.h"

#include "core/logging.h"

namespace kavri::data {

using backend::Json;

namespace {
const QString kTable = QStringLiteral("profiles");
const QString kContactsSelect = QStringLiteral(
    "id, user_id, first_name, last_name, profile_photo, cover_photo, bio, country, city, address, latitude, "
    "longitude, rating, review_count, verification_level, seller_offerings, created_at, updated_at, "
    "contact_phone, whatsapp, website, instagram, facebook, tiktok, youtube, twitter");
const QString kProfileSelect = QStringLiteral(
    "id, user_id, first_name, last_name, profile_photo, cover_photo, bio, country, city, address, latitude, "
    "longitude, rating, review_count, verification_level, seller_offerings, created_at, updated_at");
const QString kBasicProfileSelect = QStringLiteral(
    "id, user_id, first_name, last_name, profile_photo, bio, country, city, address, latitude, longitude, "
    "rating, review_count, verification_level, created_at, updated_at");

Json newProfileRow(const QString &userId)
{
    return Json{{"id", userId}, {"user_id", userId}};
}

Json offeringsUpdate(const QStringList &offerings)
{
    Json list = Json::array();
    for (const QString &offering : offerings)
        list.push_back(offering);
    return Json{{"seller_offerings", list}};
}

Profile bareProfile(const QString &userId)
{
    Profile::Fields fields;
    fields.id = userId;
    fields.userId = userId;
    return Profile(std::move(fields));
}
} // namespace

QCoro::Task<Json> ProfileRepository::selectProfile(QString id) const
{
    // Each read falls back to the columns of an older table: first without the shop's contact
    // columns, then with the columns every version of the table has. The last read's failure is
    // the call's. Named builders, written out one by one: g++ 12 can destroy temporaries of a
    // co_await expression twice, and a builder in a loop around a try block with them.
    backend::QueryBuilder withContacts = m_client->from(kTable);
    withContacts.select(kContactsSelect).eq(QString::fromLatin1("id"), id);
    try {
        co_return co_await withContacts.maybeSingle();
    } catch (...) {
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    backend::QueryBuilder full = m_client->from(kTable);
    full.select(kProfileSelect).eq(QString::fromLatin1("id"), id);
    try {
        co_return co_await full.maybeSingle();
    } catch (...) {
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    backend::QueryBuilder basic = m_client->from(kTable);
    basic.select(kBasicProfileSelect).eq(QString::fromLatin1("id"), id);
    co_return co_await basic.maybeSingle();
}

QCoro::Task<std::optional<Profile>> ProfileRepository::getProfile(QString id) const
{
    const Json row = co_await selectProfile(id);
    if (row.is_null())
        co_return std::nullopt;
    co_return Profile::fromJson(row);
}

QCoro::Task<Profile> ProfileRepository::getOrCreateProfile(QString userId) const
{
    std::optional<Profile> found = co_await getProfile(userId);
    if (found)
        co_return std::move(*found);
    backend::QueryBuilder insert = m_client->from(kTable);
    insert.insert(newProfileRow(userId));
    try {
        co_await insert.execute();
    } catch (...) {
        // Row rights or a race with another sign-in: the read below decides.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    const Json row = co_await selectProfile(userId);
    if (!row.is_null())
        co_return Profile::fromJson(row);
    co_return bareProfile(userId);
}

QCoro::Task<void> ProfileRepository::setOfferings(QString profileId, QStringList offerings) const
{
    backend::QueryBuilder update = m_client->from(kTable);
    update.update(offeringsUpdate(offerings)).eq(QString::fromLatin1("id"), profileId);
    try {
        co_await update.execute();
    } catch (...) {
        // The choice is a hint for the create hub; losing it costs nothing.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
}

} // namespace kavri::data
