#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "data/models/service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Reads and writes the table `services`: the home feed's featured services, search, one service, the
// provider's own list, and creating and editing a service.
class ServicesRepository
{
public:
    explicit ServicesRepository(backend::BackendClient &client) : m_client(&client) {}

    // The newest approved services, at most 8.
    QCoro::Task<QList<Service>> getFeatured() const;
    // The current user's services of every status, newest first; empty (nothing sent) when signed out.
    QCoro::Task<QList<Service>> getMyServices() const;
    QCoro::Task<std::optional<Service>> getById(QString id) const;
    // Approved services whose title contains `query` (case-insensitive; "%" and "_" are wildcards),
    // at most 30, in the backend's order.
    QCoro::Task<QList<Service>> search(QString query) const;
    // The new service's id. Fails with "Not authenticated" before anything is sent when signed out.
    // Packages and images are written elsewhere.
    QCoro::Task<QString> createService(QString title, QString description, QString currency,
                                       double startingPrice, qint64 categoryId,
                                       std::optional<QString> serviceArea) const;
    // Sets the given columns (a JSON object: column -> value) of the service `id`.
    QCoro::Task<void> updateService(QString id, backend::Json changes) const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
