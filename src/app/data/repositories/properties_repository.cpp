/*
 * Builds the requests for property listings on one table and leaves the session check, the
 * decoding and the row writes to the helpers of repository_support. The reads share one select, so
 * a property found by search, by id or in the broker's own list carries the same embedded images
 * and broker profile. Creating first builds the common listing row, which fails when signed out,
 * then adds the property's columns and inserts the row as approved.
 */
#include "data/repositories/properties_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

namespace {
const QString kTable = QStringLiteral("properties");
const QString kSelect = QStringLiteral(
    "*, property_images(image_url, sort_order), "
    "broker:profiles(first_name, last_name, profile_photo, verification_level, rating)");
} // namespace

QCoro::Task<QList<Property>> PropertiesRepository::search(QString query, std::optional<QString> propertyType) const
{
    backend::QueryBuilder request = m_client->from(kTable);
    // The builder is changed in place, so the returned reference can be dropped and the optional
    // type filter and the limit still land on the same request.
    approvedWithTitle(request.select(kSelect), query);
    if (propertyType)
        request.eq(QStringLiteral("property_type"), *propertyType);
    request.limit(30);
    co_return co_await readList<Property>(request);
}

QCoro::Task<QList<Property>> PropertiesRepository::getMyProperties() const
{
    return readOwnList<Property>(*m_client, m_client->from(kTable).select(kSelect), QStringLiteral("broker_id"),
                                 kCreatedAtColumn);
}

QCoro::Task<std::optional<Property>> PropertiesRepository::getById(QString id) const
{
    return readById<Property>(m_client->from(kTable), kSelect, std::move(id));
}

QCoro::Task<QString> PropertiesRepository::createProperty(QString title, QString description, QString currency,
                                                          QString propertyType, QString city, QString country,
                                                          double price, std::optional<QString> address,
                                                          std::optional<qint64> bedrooms,
                                                          std::optional<qint64> bathrooms) const
{
    // Throws when signed out; as this is a coroutine, the failure reaches the caller when the task
    // is awaited, not at the call itself.
    backend::Json row = newListingRow(*m_client, "broker_id", title, description, "price", price, currency);
    row["property_type"] = propertyType;
    row["city"] = city;
    row["country"] = country;
    // An absent value leaves its column out of the row instead of sending a null.
    if (address)
        row["address"] = *address;
    if (bedrooms)
        row["bedrooms"] = *bedrooms;
    if (bathrooms)
        row["bathrooms"] = *bathrooms;
    QCoro::Task<QString> inserting = insertApproved(m_client->from(kTable), std::move(row));
    co_return co_await std::move(inserting);
}

QCoro::Task<void> PropertiesRepository::updateProperty(QString id, backend::Json changes) const
{
    return updateRow(m_client->from(kTable), std::move(id), std::move(changes));
}

} // namespace kavri::data
