#include "data/repositories/services_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

namespace {
const QString kTable = QStringLiteral("services");
const QString kSelect = QStringLiteral(
    "*, service_images(image_url, sort_order), service_packages(*), "
    "provider:profiles(first_name, last_name, profile_photo, verification_level, rating)");
const QString kStatus = QStringLiteral("status");
const QString kApproved = QStringLiteral("approved");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kTitle = QStringLiteral("title");
const QString kId = QStringLiteral("id");
const QString kProviderId = QStringLiteral("provider_id");
const QString kPercent = QStringLiteral("%");
} // namespace

QCoro::Task<QList<Service>> ServicesRepository::getFeatured() const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect).eq(kStatus, kApproved).order(kCreatedAt).limit(8);
    co_return co_await readList<Service>(query);
}

QCoro::Task<QList<Service>> ServicesRepository::getMyServices() const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect);
    co_return co_await readOwnList<Service>(*m_client, query, kProviderId, kCreatedAt);
}

QCoro::Task<std::optional<Service>> ServicesRepository::getById(QString id) const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect).eq(kId, id);
    co_return co_await readOptional<Service>(query);
}

QCoro::Task<QList<Service>> ServicesRepository::search(QString query) const
{
    backend::QueryBuilder request = m_client->from(kTable);
    request.select(kSelect).eq(kStatus, kApproved).ilike(kTitle, kPercent + query + kPercent).limit(30);
    co_return co_await readList<Service>(request);
}

QCoro::Task<QString> ServicesRepository::createService(QString title, QString description, QString currency,
                                                       double startingPrice, qint64 categoryId,
                                                       std::optional<QString> serviceArea) const
{
    const QString userId = requireUserId(*m_client);
    backend::Json row = backend::Json::object();
    row["provider_id"] = userId;
    row["title"] = title;
    row["description"] = description;
    row["starting_price"] = startingPrice;
    row["currency"] = currency;
    row["category_id"] = categoryId;
    if (serviceArea)
        row["service_area"] = *serviceArea;
    row["status"] = kApproved;
    backend::QueryBuilder query = m_client->from(kTable);
    query.insert(std::move(row)).select();
    const backend::Json inserted = co_await query.single();
    co_return insertedId(inserted);
}

QCoro::Task<void> ServicesRepository::updateService(QString id, backend::Json changes) const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.update(std::move(changes)).eq(kId, id);
    co_await query.execute();
}

} // namespace kavri::data
