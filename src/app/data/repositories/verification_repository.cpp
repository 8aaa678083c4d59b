/*
 * Sends verification documents to storage one call at a time, and files the application that names
 * them through a single remote procedure call.
 */
#include "data/repositories/verification_repository.h"

namespace kavri::data {

using backend::Json;

namespace {

// Turns an empty optional field into JSON null, so "" is never sent for it.
Json textOrNull(const QString &text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text);
}

} // namespace

QCoro::Task<void> VerificationRepository::uploadDocument(QString path, QByteArray bytes) const
{
    const backend::StorageBucket bucket = m_client->storage().from(QString::fromLatin1(kBucket));
    QCoro::Task<backend::UploadResult> upload = bucket.upload(path, bytes, backend::FileOptions());
    co_await std::move(upload);
}

QCoro::Task<void> VerificationRepository::apply(QString legalName, QString businessName, QString note,
                                                QStringList documents) const
{
    // Starting from an array rather than a default value, which would be null, sends an empty
    // document list as [].
    Json paths = Json::array();
    for (const QString &path : documents)
        paths.push_back(Json(path));
    Json params = Json::object();
    params["p_legal_name"] = legalName;
    params["p_business_name"] = textOrNull(businessName);
    params["p_note"] = textOrNull(note);
    params["p_documents"] = std::move(paths);
    // The arguments are moved into the call, so params must not be read after this point.
    QCoro::Task<Json> call = m_client->rpc(QStringLiteral("kavri_apply_verification"), std::move(params));
    co_await std::move(call);
}

} // namespace kavri::data
