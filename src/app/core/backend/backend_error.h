#pragma once

#include "core/backend/json.h"
#include "core/backend/transport.h"

#include <QString>

#include <exception>
#include <optional>

namespace kavri::backend {

// A request that the REST or storage service answered with a failure (any status outside 2xx), or
// an answer the client itself refuses (a singular read that did not find exactly one row).
//
// Text form (what() / toString(), the text screens show after their own prefix), the same as the
// official Dart client prints these failures; a missing part reads "null":
//   REST:    PostgrestException(message: <message>, code: <code>, details: <details>, hint: <hint>)
//   storage: StorageException(message: <message>, statusCode: <statusCode>, error: <error>)
// For storage, statusCode is the service's own "statusCode" field (a text such as "404"), or the
// HTTP status when the body has none, and error is its "error" field (returned by code()).
class BackendError : public std::exception
{
public:
    enum class Service { Rest, Storage };

    struct Parts
    {
        QString message;
        std::optional<QString> code;    // SQLSTATE ("23505"), PostgREST code ("PGRST116") or storage "error"
        std::optional<QString> details;
        std::optional<QString> hint;
        int status = 0;                 // HTTP status
        std::optional<QString> statusCode; // storage only: the body's "statusCode"
    };

    BackendError(Service service, Parts parts);

    // From a PostgREST failure: body {"code","details","hint","message"}; a body that is not a JSON
    // object becomes the message.
    static BackendError fromRestResponse(const HttpResponse &response);
    // From a storage failure: body {"statusCode","error","message"}.
    static BackendError fromStorageResponse(const HttpResponse &response);
    // The failure PostgREST reports for a singular read, built on the client for `rows` rows.
    static BackendError notSingleRow(qsizetype rows);

    Service service() const { return m_service; }
    QString message() const { return m_parts.message; }
    QString code() const { return m_parts.code.value_or(QString()); }
    QString details() const { return m_parts.details.value_or(QString()); }
    QString hint() const { return m_parts.hint.value_or(QString()); }
    int status() const { return m_parts.status; }
    QString statusCode() const { return m_parts.statusCode.value_or(QString()); }
    bool hasCode() const { return m_parts.code.has_value(); }
    bool hasDetails() const { return m_parts.details.has_value(); }
    bool hasHint() const { return m_parts.hint.has_value(); }

    QString toString() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Service m_service;
    Parts m_parts;
    QString m_text;
    QByteArray m_utf8;
};

} // namespace kavri::backend
