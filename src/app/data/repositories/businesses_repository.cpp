/*
 * Serves a directory of business pages from one table: a capped newest-first list, the signed-in
 * owner's list, a lookup by id and an insert. The three reads use the same select text, so a page
 * arrives with its images whichever way it was loaded. Creating a page takes the owner from the
 * session, turns the form's draft into a row and gives back only the new id.
 */
#include "data/repositories/businesses_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

using backend::Json;

namespace {

const QString kTable = QStringLiteral("businesses");
const QString kSelect = QStringLiteral("*, business_images(image_url, sort_order)");
const QString kCreatedAt = QStringLiteral("created_at");

// owner_id, business_name and description always; then each contact, place and link only when filled
// in, in the form's order.
Json businessRow(const QString &ownerId, const BusinessDraft &draft)
{
    Json row = Json::object();
    row["owner_id"] = ownerId;
    row["business_name"] = draft.businessName;
    row["description"] = draft.description;
    // Column names paired with pointers into draft, valid only while draft lives, which covers the
    // loop below. A new optional text needs an entry here to reach the row.
    const std::pair<const char *, const QString *> optional[] = {
        {"phone", &draft.phone},         {"whatsapp", &draft.whatsapp},   {"email", &draft.email},
        {"website", &draft.website},     {"city", &draft.city},           {"country", &draft.country},
        {"address", &draft.address},     {"instagram", &draft.instagram}, {"facebook", &draft.facebook},
        {"youtube", &draft.youtube},     {"tiktok", &draft.tiktok},       {"twitter", &draft.twitter},
        {"linkedin", &draft.linkedin},   {"telegram", &draft.telegram},
    };
    for (const auto &[key, value] : optional) {
        // An empty text leaves its key out: with only phone and city filled in, the row has five
        // keys, the three set above and those two.
        if (!value->isEmpty())
            row[key] = *value;
    }
    return row;
}

} // namespace

QCoro::Task<QList<Business>> BusinessesRepository::getFeatured() const
{
    // Unlike the other feeds, the directory has no status filter.
    const backend::QueryBuilder query = m_client->from(kTable).select(kSelect).order(kCreatedAt).limit(30);
    co_return co_await readList<Business>(query);
}

QCoro::Task<QList<Business>> BusinessesRepository::getMyBusinesses() const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect);
    const QString ownerColumn = QString::fromLatin1("owner_id");
    co_return co_await readOwnList<Business>(*m_client, query, ownerColumn, kCreatedAt);
}

QCoro::Task<std::optional<Business>> BusinessesRepository::getById(QString id) const
{
    const backend::QueryBuilder query = m_client->from(kTable).select(kSelect).eq(QString::fromLatin1("id"), id);
    co_return co_await readOptional<Business>(query);
}

QCoro::Task<QString> BusinessesRepository::createBusiness(BusinessDraft draft) const
{
    const QString userId = requireUserId(*m_client);
    // The stored row is asked for with select(), since the id is read from it.
    const backend::QueryBuilder query = m_client->from(kTable).insert(businessRow(userId, draft)).select();
    const Json inserted = co_await query.single();
    co_return insertedId(inserted);
}

} // namespace kavri::data
