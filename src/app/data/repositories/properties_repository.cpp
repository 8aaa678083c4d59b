#include "data/repositories/properties_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

namespace {
const QString kTable = QStringLiteral("properties");
const QString kSelect = QStringLiteral(
    "*, property_images(image_url, sort_order), "
    "broker:profiles(first_name, last_name, profile_photo, verification_level, rating)");
const QString kStatus = QStringLiteral("status");
const QString kApproved = QStringLiteral("approved");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kTitle = QStringLiteral("title");
const QString kId = QStringLiteral("id");
const QString kBrokerId = QStringLiteral("broker_id");
const QString kPropertyType = QStringLiteral("property_type");
const QString kPercent = QStringLiteral("%");
} // namespace

QCoro::Task<QList<Property>> PropertiesRepository::search(QString query, std::optional<QString> propertyType) const
{
    backend::QueryBuilder request = m_client->from(kTable);
    request.select(kSelect).eq(kStatus, kApproved).ilike(kTitle, kPercent + query + kPercent);
    if (propertyType)
        request.eq(kPropertyType, *propertyType);
    request.limit(30);
    co_return co_await readList<Property>(request);
}

QCoro::Task<QList<Property>> PropertiesRepository::getMyProperties() const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect);
    co_return co_await readOwnList<Property>(*m_client, query, kBrokerId, kCreatedAt);
}

QCoro::Task<std::optional<Property>> PropertiesRepository::getById(QString id) const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect).eq(kId, id);
    co_return co_await readOptional<Property>(query);
}

QCoro::Task<QString> PropertiesRepository::createProperty(QString title, QString description, QString currency,
                                                          QString propertyType, QString city, QString country,
                                                          double price, std::optional<QString> address,
                                                          std::optional<qint64> bedrooms,
                                                          std::optional<qint64> bathrooms) const
{
    const QString userId = requireUserId(*m_client);
    backend::Json row = backend::Json::object();
    row["broker_id"] = userId;
    row["title"] = title;
    row["description"] = description;
    row["price"] = price;
    row["currency"] = currency;
    row["property_type"] = propertyType;
    row["city"] = city;
    row["country"] = country;
    if (address)
        row["address"] = *address;
    if (bedrooms)
        row["bedrooms"] = *bedrooms;
    if (bathrooms)
        row["bathrooms"] = *bathrooms;
    row["status"] = kApproved;
    backend::QueryBuilder query = m_client->from(kTable);
    query.insert(std::move(row)).select();
    const backend::Json inserted = co_await query.single();
    co_return insertedId(inserted);
}

QCoro::Task<void> PropertiesRepository::updateProperty(QString id, backend::Json changes) const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.update(std::move(changes)).eq(kId, id);
    co_await query.execute();
}

} // namespace kavri::data
