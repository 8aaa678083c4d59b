#pragma once

// A transport that hands every request on to another one (the real network unless told otherwise)
// and keeps the list of what was sent, in order, so a test can assert the exact requests a screen
// sends on its first load, on a re-visit and on a refresh.
//
//   auto counter = std::make_shared<CountingTransport>(localBackendUrl());
//   dependencies.transport = counter;                  // the client sends through it
//   ... open the screen ...
//   QVERIFY(counter->waitIdle());                      // nothing in flight for 300 ms
//   QCOMPARE(counter->take(), QStringList{"GET products?select=*&status=eq.approved"});
//
// A line is the method, then the address after the backend's base ("rest/v1/" left off too, so
// tables and "rpc/<name>" read as the review notes write them; "auth/v1/...", "storage/v1/..." stay),
// then the query decoded, in the order sent, without the key. An address elsewhere is written whole.

#include "core/backend/transport.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>

namespace kavri::test {

struct SentRequest
{
    QByteArray method;
    QUrl url;
    int status = 0;         // 0 while in flight, or when no answer came
    qint64 startedMs = 0;   // since the transport was made
    qint64 durationMs = -1; // -1 while in flight
};

class CountingTransport : public backend::Transport
{
public:
    // `base`: the backend's address, left off the lines. `inner`: where requests go (a new
    // NetworkTransport when null).
    explicit CountingTransport(QUrl base, std::shared_ptr<backend::Transport> inner = nullptr);

    QCoro::Task<backend::HttpResponse> send(backend::HttpRequest request) override;

    // The lines of the requests sent since the last take, which are then forgotten.
    QStringList take();
    QList<SentRequest> takeRequests();
    // The same, without forgetting them.
    QStringList lines() const;
    QList<SentRequest> requests() const;

    int count() const { return int(m_sent.size()); } // since the last take
    int total() const { return m_total; }            // since the transport was made
    int inFlight() const { return m_inFlight; }

    // Spins the event loop until no request has been in flight for `quiet`; false when that has not
    // happened within `timeout`.
    bool waitIdle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    // The same for a coroutine: waits on the caller's event loop instead of spinning one.
    QCoro::Task<bool> idle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    QString line(const SentRequest &request) const { return requestLine(request.method, request.url, m_base); }
    static QString requestLine(const QByteArray &method, const QUrl &url, const QUrl &base);

private:
    bool quietFor(std::chrono::milliseconds quiet) const;

    QUrl m_base;
    std::shared_ptr<backend::Transport> m_inner;
    // Shared with the send in flight, which fills in the answer after a take too.
    std::deque<std::shared_ptr<SentRequest>> m_sent;
    QElapsedTimer m_clock;
    qint64 m_lastActivityMs = 0;
    int m_inFlight = 0;
    int m_total = 0;
};

} // namespace kavri::test
