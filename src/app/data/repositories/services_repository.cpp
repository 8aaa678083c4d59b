/*
 * Builds the requests for service listings on one table, with the shared helpers doing the session
 * check, decoding and writing. The reads use a single select that embeds images, packages and the
 * provider's profile, so a service has the same shape wherever it was found. Featured and searched
 * services are limited to approved ones, while the provider's own list and the read by id do not
 * filter on status.
 */
#include "data/repositories/services_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

namespace {
const QString kTable = QStringLiteral("services");
const QString kSelect = QStringLiteral(
    "*, service_images(image_url, sort_order), service_packages(*), "
    "provider:profiles(first_name, last_name, profile_photo, verification_level, rating)");
} // namespace

QCoro::Task<QList<Service>> ServicesRepository::getFeatured() const
{
    backend::QueryBuilder query = m_client->from(kTable);
    // Ordering comes with the limit so that the eight rows kept are the newest; a limit alone
    // would keep whichever rows the backend gave first.
    query.select(kSelect).eq(kStatusColumn, kApprovedStatus).order(kCreatedAtColumn).limit(8);
    co_return co_await readList<Service>(query);
}

QCoro::Task<QList<Service>> ServicesRepository::getMyServices() const
{
    return readOwnList<Service>(*m_client, m_client->from(kTable).select(kSelect), QStringLiteral("provider_id"),
                                kCreatedAtColumn);
}

QCoro::Task<std::optional<Service>> ServicesRepository::getById(QString id) const
{
    return readById<Service>(m_client->from(kTable), kSelect, std::move(id));
}

QCoro::Task<QList<Service>> ServicesRepository::search(QString query) const
{
    backend::QueryBuilder request = m_client->from(kTable);
    approvedWithTitle(request.select(kSelect), query).limit(30);
    co_return co_await readList<Service>(request);
}

QCoro::Task<QString> ServicesRepository::createService(QString title, QString description, QString currency,
                                                       double startingPrice, qint64 categoryId,
                                                       std::optional<QString> serviceArea) const
{
    // Takes the owner from the current session, not from a parameter, and throws before the insert
    // when there is none.
    backend::Json row =
        newListingRow(*m_client, "provider_id", title, description, "starting_price", startingPrice, currency);
    row["category_id"] = categoryId;
    if (serviceArea)
        row["service_area"] = *serviceArea;
    QCoro::Task<QString> inserting = insertApproved(m_client->from(kTable), std::move(row));
    co_return co_await std::move(inserting);
}

QCoro::Task<void> ServicesRepository::updateService(QString id, backend::Json changes) const
{
    // Not a coroutine itself: the arguments are moved into updateRow's by-value parameters, which
    // that coroutine keeps for as long as it runs.
    return updateRow(m_client->from(kTable), std::move(id), std::move(changes));
}

} // namespace kavri::data
