/*
 * Turns failed REST and storage answers into one exception type with a fixed text form. Each
 * factory reads the JSON fields its service uses, falls back to the raw body or status when they
 * are missing, and passes the parts to the constructor, which renders the text once.
 */
#include "core/backend/backend_error.h"

namespace kavri::backend {

namespace {
// Only an absent value prints "null"; a present but empty one prints as nothing.
QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QString::fromLatin1("null");
}

// A JSON field as optional text: absent or null -> none; a string -> itself; anything else -> its JSON.
std::optional<QString> field(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return jsonText(*it);
}

std::optional<Json> objectBody(const QByteArray &body)
{
    try {
        Json parsed = parseJson(body);
        if (parsed.is_object())
            return parsed;
    } catch (const JsonFormatError &) {
        // Not JSON (a proxy's page): the caller falls back to the status and text.
    }
    // Also reached by valid JSON of another kind, such as an array, and by an empty body, which
    // parses as null.
    return std::nullopt;
}

QString fallbackMessage(const HttpResponse &response)
{
    // A body of blanks counts as empty, so a 502 with no content reads "Request failed with status
    // 502".
    const QByteArray text = response.body.trimmed();
    if (!text.isEmpty())
        return QString::fromUtf8(text);
    return QString::fromLatin1("Request failed with status %1").arg(response.status);
}
} // namespace

BackendError::BackendError(Service service, Parts parts)
    : m_service(service)
    , m_parts(std::move(parts))
{
    if (m_service == Service::Rest) {
        // The multi-argument arg() substitutes in one pass, so a "%2" inside a server message
        // stays literal; chained calls would replace it.
        m_text = QString::fromLatin1("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
                     .arg(m_parts.message, orNull(m_parts.code), orNull(m_parts.details),
                          orNull(m_parts.hint));
    } else {
        m_text = QString::fromLatin1("StorageException(message: %1, statusCode: %2, error: %3)")
                     .arg(m_parts.message, orNull(m_parts.statusCode), orNull(m_parts.code));
    }
    // Kept as a member because what() returns a pointer into it.
    m_utf8 = m_text.toUtf8();
}

BackendError BackendError::fromRestResponse(const HttpResponse &response)
{
    Parts parts;
    parts.status = response.status;
    if (const auto body = objectBody(response.body)) {
        // An object without "message" shows its whole body text, so {"code":"23505"} becomes the
        // message as well as supplying the code.
        parts.message = field(*body, "message").value_or(fallbackMessage(response));
        parts.code = field(*body, "code");
        parts.details = field(*body, "details");
        parts.hint = field(*body, "hint");
    } else {
        parts.message = fallbackMessage(response);
    }
    return BackendError(Service::Rest, std::move(parts));
}

BackendError BackendError::fromStorageResponse(const HttpResponse &response)
{
    Parts parts;
    parts.status = response.status;
    parts.statusCode = QString::number(response.status);
    if (const auto body = objectBody(response.body)) {
        parts.message = field(*body, "message").value_or(QString::fromStdString(body->dump()));
        parts.code = field(*body, "error");
        // The body's own value replaces the HTTP one set above: status 400 with "statusCode":"404"
        // gives statusCode() "404" while status() stays 400.
        if (auto statusCode = field(*body, "statusCode"))
            parts.statusCode = std::move(statusCode);
    } else {
        parts.message = fallbackMessage(response);
    }
    return BackendError(Service::Storage, std::move(parts));
}

BackendError BackendError::notSingleRow(qsizetype rows)
{
    Parts parts;
    // No answer carried this status; it is set so that callers can handle the failure like one
    // reported by the service.
    parts.status = 406;
    parts.code = QString::fromLatin1("PGRST116");
    parts.message = QString::fromLatin1("JSON object requested, multiple (or no) rows returned");
    parts.details = QString::fromLatin1(
                        "Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row")
                        .arg(rows);
    return BackendError(Service::Rest, std::move(parts));
}

} // namespace kavri::backend
