/*
 * Turns a failed HTTP answer into an exception whose display text is composed once, in the
 * constructor. fromResponse picks a message and code out of the body and passes them on. It then
 * records whether the body was a JSON object, which isRefusal needs beside the status.
 */
#include "core/backend/auth_exception.h"

#include "core/backend/json.h"

namespace kavri::backend {

AuthException::AuthException(QString message, std::optional<int> status, QString code)
    : m_message(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
{
    const QString null = QString::fromLatin1("null");
    // This arg() overload fills all places in one pass, so a message that itself contains "%2"
    // stays intact.
    m_text = QString::fromLatin1("AuthException(message: %1, statusCode: %2, code: %3)")
                 .arg(m_message, m_status ? QString::number(*m_status) : null,
                      m_code.isEmpty() ? null : m_code);
    m_utf8 = m_text.toUtf8();
}

AuthException AuthException::fromResponse(const HttpResponse &response)
{
    Json body;
    try {
        body = parseJson(response.body);
    } catch (const JsonFormatError &) {
        // Not JSON (a proxy's page): the text itself becomes the message below.
    }
    QString message;
    QString code;
    if (body.is_object()) {
        for (const char *key : {"msg", "message", "error_description", "error"}) {
            const auto it = body.find(key);
            if (it != body.end() && it->is_string() && !it->get_ref<const std::string &>().empty()) {
                message = it->get<QString>();
                break;
            }
        }
        // A numeric "code" is skipped: {"code": 400, "msg": "x"} leaves the code empty, shown as
        // null.
        const auto errorCode = body.find("error_code");
        const auto textCode = body.find("code");
        if (errorCode != body.end() && errorCode->is_string())
            code = errorCode->get<QString>();
        else if (textCode != body.end() && textCode->is_string())
            code = textCode->get<QString>();
    }
    // An object without a usable message, such as {}, yields "Request failed with status 500"; raw
    // text is used only for other bodies.
    if (message.isEmpty()) {
        const QByteArray text = response.body.trimmed();
        message = !text.isEmpty() && !body.is_object()
                      ? QString::fromUtf8(text)
                      : QString::fromLatin1("Request failed with status %1").arg(response.status);
    }
    AuthException error(message, response.status, code);
    error.m_jsonAnswer = body.is_object();
    return error;
}

bool AuthException::isRefusal() const
{
    return m_jsonAnswer && m_status && (*m_status == 400 || *m_status == 401 || *m_status == 403);
}

} // namespace kavri::backend
