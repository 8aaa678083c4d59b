#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

namespace kavri::devbackend::test {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Response {
    int status = 0;
    QByteArray body;
    Headers headers;

    QByteArray header(const QByteArray &name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QJsonObject object() const { return json().object(); }
    QJsonArray array() const { return json().array(); }
    QString describe() const;  // status and body, for failure messages
};

// Talks HTTP to the fixture server (KAVRI_TEST_BACKEND_URL) with the publishable key.
class BackendClient
{
public:
    BackendClient();

    static QByteArray publishableKey();
    QString baseUrl() const { return m_base; }

    // pathAndQuery is already percent-encoded (use enc() for values). bearer: a user token, or
    // empty for the key itself. withKey=false leaves the apikey header out.
    Response request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                     const Headers &headers = {}, const QString &bearer = {}, bool withKey = true);
    Response get(const QString &p, const Headers &h = {}, const QString &bearer = {})
    {
        return request("GET", p, {}, h, bearer);
    }
    Response head(const QString &p, const Headers &h = {}, const QString &bearer = {})
    {
        return request("HEAD", p, {}, h, bearer);
    }
    Response post(const QString &p, const QByteArray &body, const Headers &h = {}, const QString &bearer = {})
    {
        return request("POST", p, body, h, bearer);
    }
    Response patch(const QString &p, const QByteArray &body, const Headers &h = {}, const QString &bearer = {})
    {
        return request("PATCH", p, body, h, bearer);
    }
    Response del(const QString &p, const Headers &h = {}, const QString &bearer = {})
    {
        return request("DELETE", p, {}, h, bearer);
    }

    // A new confirmed account with a unique e-mail address; returns its session JSON.
    QJsonObject signUpFresh(const QString &prefix, const QString &password = QStringLiteral("test-password-1"));
    QJsonObject signIn(const QString &email, const QString &password);

    // A fresh address no other test run uses.
    static QString uniqueEmail(const QString &prefix);

private:
    QNetworkAccessManager m_nam;
    QString m_base;
};

// Percent-encodes a query value (also "+", "," and friends).
QString enc(const QString &value);
QByteArray toJson(const QJsonObject &o);
QByteArray toJson(const QJsonArray &a);

// The access token / user id of a session JSON.
QString accessToken(const QJsonObject &session);
QString userId(const QJsonObject &session);

// Runs one SQL statement as the database owner (for checks that a request changed nothing).
// Returns the first column of the first row, or a null QByteArray on failure.
QByteArray sqlScalar(const QByteArray &sql, const QList<QByteArray> &params = {});

// The fixture server's log (KAVRI_TEST_DEVBACKEND_LOG), for codes a local service writes there.
QString serverLog();

} // namespace kavri::devbackend::test
