#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "data/models/property.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Reads and writes the table `properties`: the property feed and its filter, one property, the
// broker's own list, and creating and editing a property.
class PropertiesRepository
{
public:
    explicit PropertiesRepository(backend::BackendClient &client) : m_client(&client) {}

    // Approved properties whose title contains `query` (an empty query matches every title), of the
    // given type when one is given; at most 30, in the backend's order.
    QCoro::Task<QList<Property>> search(QString query, std::optional<QString> propertyType) const;
    // The current user's properties of every status, newest first; empty (nothing sent) when signed out.
    QCoro::Task<QList<Property>> getMyProperties() const;
    QCoro::Task<std::optional<Property>> getById(QString id) const;
    // The new property's id. Fails with "Not authenticated" before anything is sent when signed out.
    // Address, bedrooms and bathrooms are written only when given.
    QCoro::Task<QString> createProperty(QString title, QString description, QString currency,
                                        QString propertyType, QString city, QString country, double price,
                                        std::optional<QString> address, std::optional<qint64> bedrooms,
                                        std::optional<qint64> bathrooms) const;
    // Sets the given columns (a JSON object: column -> value) of the property `id`.
    QCoro::Task<void> updateProperty(QString id, backend::Json changes) const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
