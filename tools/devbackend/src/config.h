#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace kavri::devbackend {

// Settings of one server run: the config file (JSON) first, then command-line options on top.
// Nothing secret is built in: the JWT secret and the keys come from the file or the options.
struct Config {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 54321;
    QByteArray dbConnInfo;          // libpq conninfo of the database
    QString storageDir;             // where storage objects live
    QByteArray jwtSecret;           // HS256 secret for access tokens
    QByteArray publishableKey;      // the "apikey" the client sends; maps to role anon
    QByteArray serviceRoleKey;      // optional; maps to role service_role
    bool mailConfirmation = false;  // sign-up needs e-mail confirmation before a session
    int jwtExpirySeconds = 3600;
    QString siteUrl = QStringLiteral("http://127.0.0.1:3000");
    // Redirect targets /authorize and the mails may send the visitor to (besides loopback addresses).
    QStringList redirectAllowList = {QStringLiteral("kavriapp://login-callback")};

    // Reads `--port N --db CONNINFO --config FILE --storage-dir DIR --jwt-secret S` and the file.
    // Returns false with a readable reason on bad input or when a required value is missing.
    static bool fromArguments(const QStringList &arguments, Config *out, QString *error);
    // Applies one JSON config file (keys: port, db, storage_dir, jwt_secret, publishable_key,
    // service_role_key, mail_confirmation, jwt_expiry, site_url, redirect_allow_list).
    bool applyFile(const QString &path, QString *error);
};

} // namespace kavri::devbackend
