#pragma once

#include "core/backend/backend_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace kavri::data {

// The application for the verified badge: documents go into the user's folder of the private
// "verification-docs" bucket, then `kavri_apply_verification` files one request naming them. The
// backend checks the names (normal paths in the caller's own folder, objects that exist) and
// refuses with a message meant for the user.
class VerificationRepository
{
public:
    static constexpr char kBucket[] = "verification-docs";

    explicit VerificationRepository(backend::BackendClient &client) : m_client(&client) {}

    QCoro::Task<void> uploadDocument(QString path, QByteArray bytes) const;
    // Empty business name and note are sent as null. Throws the backend's error.
    QCoro::Task<void> apply(QString legalName, QString businessName, QString note, QStringList documents) const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
