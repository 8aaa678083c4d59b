#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace kavri::backend {

class BackendError;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request as the backend client builds it. Header names compare case-insensitively.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    // Replaces any header of that name.
    void setHeader(const QByteArray &name, const QByteArray &value);
    // Sets the header only when the caller has not set it already.
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);
};

struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// The request never got an HTTP answer (host unreachable, connection refused, timed out).
// what() is what a user may read after a screen's prefix ("Could not send: "): the problem in plain
// words, never an address, method or path; those stay in detail() and the log.
class TransportError : public std::runtime_error
{
public:
    enum class Reason { Unreachable, TimedOut, ConnectionLost, InsecureConnection, RedirectRefused, Other };

    // A failure described by `text` alone (fakes and tests; the text is shown as it is).
    explicit TransportError(const std::string &text);
    TransportError(Reason reason, QString detail);

    // What the network layer reported: `method` and `url` (its query dropped) go to the log only.
    // `error` is a QNetworkReply::NetworkError.
    static TransportError noAnswer(const QByteArray &method, const QUrl &url, int error, const QString &reason);
    static TransportError redirectRefused(const QByteArray &method, const QUrl &url, const QUrl &target);

    // The words for a reason, e.g. "the server cannot be reached".
    static QString plainText(Reason reason);

    Reason reason() const { return m_reason; }
    const QString &detail() const { return m_detail; }

private:
    Reason m_reason;
    QString m_detail;
};

// The body of a REST, storage or auth answer may be at most this large; nothing the program asks
// of the backend comes near it (pictures are fetched elsewhere, with their own limit).
inline constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

// The server's answer passed kMaxAnswerBytes and was cut off.
class AnswerTooLarge : public TransportError
{
public:
    AnswerTooLarge() : TransportError("The server's answer is too large") {}
};

// The one seam all network I/O of the backend client goes through; tests put a fake in its place.
class Transport
{
public:
    virtual ~Transport() = default;
    // Completes with whatever status the server answered; throws TransportError without an answer.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// What REST and storage requests need of the client: where to send them, and the headers that carry
// the key and the current access token (renewing an expired token first).
class RequestContext
{
public:
    virtual ~RequestContext() = default;
    virtual Transport &transport() = 0;
    virtual QUrl restUrl() const = 0;    // base address + "/rest/v1"
    virtual QUrl storageUrl() const = 0; // base address + "/storage/v1"
    // Adds "apikey", "Authorization" and "X-Client-Info" unless the request already has them.
    virtual QCoro::Task<HttpRequest> authorize(HttpRequest request) = 0;
};

// Authorizes `request` through `context` and sends it. An answer outside 2xx is thrown as
// `toError(response)`, the service's own reading of its failure body.
QCoro::Task<HttpResponse> sendAuthorized(RequestContext &context, HttpRequest request,
                                         BackendError (*toError)(const HttpResponse &));

// `url` encoded, without trailing slashes, ready for a path to be appended.
QByteArray encodedBase(const QUrl &url);

} // namespace kavri::backend
