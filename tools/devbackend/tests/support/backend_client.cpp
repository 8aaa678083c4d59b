/*
 * Sends HTTP requests to the fixture server and waits for each answer, so tests read as
 * straight-line code. The verb and account helpers all go through request(), which runs a local
 * event loop and therefore needs a running QCoreApplication. The free functions unpack session
 * JSON and look behind the HTTP surface, into the database and the server log.
 */
#include "backend_client.h"

#include "db.h"
#include "fixture.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

namespace kavri::devbackend::test {

QByteArray Response::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated, and a missing one gives a null array.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString Response::describe() const
{
    return QStringLiteral("HTTP %1: %2").arg(status).arg(QString::fromUtf8(body.left(600)));
}

BackendClient::BackendClient()
    : m_base(fixtureUrl())
{
}

QByteArray BackendClient::publishableKey()
{
    return qEnvironmentVariable("KAVRI_TEST_PUBLISHABLE_KEY", QStringLiteral("sb_publishable_kavriLocalDevelopmentKey0000001"))
        .toUtf8();
}

Response BackendClient::request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                const Headers &headers, const QString &bearer, bool withKey)
{
    QNetworkRequest req(QUrl::fromEncoded((m_base + pathAndQuery).toUtf8(), QUrl::StrictMode));
    // Redirects are not followed, so tests can check the 302 or 303 and its Location themselves.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (withKey) {
        req.setRawHeader("apikey", publishableKey());
        req.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? publishableKey() : bearer.toUtf8()));
    }
    if (!body.isEmpty())
        req.setRawHeader("Content-Type", "application/json");
    // Set after the defaults, so a caller's header replaces one of the same name, such as
    // Content-Type.
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply *reply = m_nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 30 seconds. If no status line has arrived by then, the status attribute
    // is unset and the response carries status 0.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A reply that had already finished would not emit the signal again, and the loop would sit
    // until the timeout.
    if (!reply->isFinished())
        loop.exec();
    Response r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        r.headers << pair;
    reply->deleteLater();
    return r;
}

QString BackendClient::uniqueEmail(const QString &prefix)
{
    // The counter separates calls within one process even when the millisecond and the random
    // number agree; the other two separate processes.
    static QAtomicInt counter;
    return QStringLiteral("%1-%2-%3-%4@test.kavri.local")
        .arg(prefix)
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->bounded(1000000))
        .arg(counter.fetchAndAddRelaxed(1));
}

QJsonObject BackendClient::signUpFresh(const QString &prefix, const QString &password)
{
    const auto r = post(QStringLiteral("/auth/v1/signup"),
                        toJson(QJsonObject{{u"email"_qs, uniqueEmail(prefix)}, {u"password"_qs, password}}));
    return r.object();
}

QJsonObject BackendClient::signIn(const QString &email, const QString &password)
{
    return post(QStringLiteral("/auth/v1/token?grant_type=password"),
                toJson(QJsonObject{{u"email"_qs, email}, {u"password"_qs, password}}))
        .object();
}

QString enc(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray toJson(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray toJson(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QString accessToken(const QJsonObject &session)
{
    return session.value(u"access_token").toString();
}

QString userId(const QJsonObject &session)
{
    return session.value(u"user").toObject().value(u"id").toString();
}

QByteArray sqlScalar(const QByteArray &sql, const QList<QByteArray> &params)
{
    // One connection object serves the whole test process. The environment variable is read on the
    // first call only, so later changes to it have no effect.
    static Db db(qEnvironmentVariable("KAVRI_TEST_DB_CONNINFO").toUtf8());
    QList<DbValue> values;
    for (const auto &p : params)
        values << DbValue(p);
    DbRows rows;
    DbError error;
    // The statement's own result is the lambda's return value, and a false result from the
    // transaction ends in the warning and a null array.
    if (!db.ownerTransaction([&](DbTransaction &tx) { return tx.exec(sql, values, &rows); }, &error)) {
        qWarning("sqlScalar failed: %s", qPrintable(error.message));
        return {};
    }
    return rows.text(0, 0);
}

QString serverLog()
{
    QFile f(qEnvironmentVariable("KAVRI_TEST_DEVBACKEND_LOG"));
    // An unreadable log looks the same as an empty one, so a search in it finds nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace kavri::devbackend::test
