#pragma once

#include "core/backend/transport.h"

#include <QObject>

#include <chrono>

class QNetworkAccessManager;

namespace kavri::backend {

// The real transport: QNetworkAccessManager on the thread that created it. Any HTTP status is an
// answer (the caller decides what a failure is); no answer at all (refused, unreachable, TLS failure,
// nothing received for `transferTimeout`) throws TransportError. Redirects are followed only within
// the request's origin; one to another origin throws TransportError without contacting it. An answer
// whose body is larger than `maxAnswerBytes` (by its Content-Length or by what arrives) is cut off there
// and throws AnswerTooLarge; what it had sent is dropped.
class NetworkTransport : public QObject, public Transport
{
    Q_OBJECT

public:
    explicit NetworkTransport(QObject *parent = nullptr);
    // Uses `manager` (not owned) instead of a manager of its own.
    explicit NetworkTransport(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~NetworkTransport() override;

    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds transferTimeout() const { return m_timeout; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    QNetworkAccessManager *m_manager;
    std::chrono::milliseconds m_timeout{30000};
    qint64 m_maxAnswerBytes = kMaxAnswerBytes;
};

} // namespace kavri::backend
