#pragma once

#include "core/backend/transport.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kavri::backend {

// A failure of the auth service, or one the client raises about auth itself. Its text (what(),
// toString()) is what screens show after their own prefix:
//   AuthException(message: <message>, statusCode: <status>, code: <code>)
// with "null" for a missing status or code.
class AuthException : public std::exception
{
public:
    explicit AuthException(QString message, std::optional<int> status = std::nullopt,
                           QString code = QString());

    // From a non-2xx answer: the message from "msg", "message", "error_description" or "error",
    // the code from "error_code" or a text "code".
    static AuthException fromResponse(const HttpResponse &response);

    const QString &message() const { return m_message; }
    // HTTP status, none for failures the client raises itself.
    std::optional<int> status() const { return m_status; }
    // The service's error code ("invalid_credentials"), empty when it gave none.
    const QString &code() const { return m_code; }
    // The service was there but could not answer (5xx): worth trying again later.
    bool isRetryable() const { return m_status && *m_status >= 500; }
    // The auth service itself turned the request down: a JSON error answer with 400, 401 or 403. A
    // proxy's or captive portal's page, a rate limit or a 5xx is no verdict on the credentials.
    bool isRefusal() const;

    QString toString() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    std::optional<int> m_status;
    bool m_jsonAnswer = false;
    QString m_code;
    QString m_text;
    QByteArray m_utf8;
};

} // namespace kavri::backend
