#pragma once

#include <QString>

#include <stdexcept>

namespace kavri {

// A failure the client raises itself with a message ("Not authenticated"). Where a screen shows it,
// its text reads "Exception: " followed by the message.
class AppException : public std::runtime_error
{
public:
    explicit AppException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString &message() const { return m_message; }
    QString text() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

} // namespace kavri
