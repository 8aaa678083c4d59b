/*
 * Builds the settings of a server run from a JSON file and command-line options. fromArguments
 * works on a local Config that starts from the defaults, passes it to applyFile when --config is
 * present, then lays the options over it. Required values are checked last, once both sources have
 * been merged. Both functions stop at the first problem and return false with a message, so error
 * must point to a real string.
 */
#include "config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri::devbackend {

// Overwrites only the fields whose key is present; absent keys keep what the object already holds.
// Both failure exits come before the first assignment, so a false return leaves the object
// unchanged.
bool Config::applyFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read config file %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("config file %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    const auto o = doc.object();
    // A value that is not a JSON number falls back to the current one, so "80" in quotes leaves
    // the default 54321 in place.
    if (o.contains(u"port"))
        port = quint16(o.value(u"port").toInt(port));
    if (o.contains(u"db"))
        dbConnInfo = o.value(u"db").toString().toUtf8();
    if (o.contains(u"storage_dir"))
        storageDir = o.value(u"storage_dir").toString();
    if (o.contains(u"jwt_secret"))
        jwtSecret = o.value(u"jwt_secret").toString().toUtf8();
    if (o.contains(u"publishable_key"))
        publishableKey = o.value(u"publishable_key").toString().toUtf8();
    if (o.contains(u"service_role_key"))
        serviceRoleKey = o.value(u"service_role_key").toString().toUtf8();
    if (o.contains(u"mail_confirmation"))
        mailConfirmation = o.value(u"mail_confirmation").toBool();
    if (o.contains(u"jwt_expiry"))
        jwtExpirySeconds = o.value(u"jwt_expiry").toInt(jwtExpirySeconds);
    if (o.contains(u"site_url"))
        siteUrl = o.value(u"site_url").toString();
    if (o.contains(u"redirect_allow_list")) {
        // The file's list replaces the built-in entry instead of adding to it, so an empty array
        // leaves no entries.
        redirectAllowList.clear();
        for (const auto &v : o.value(u"redirect_allow_list").toArray())
            redirectAllowList << v.toString();
    }
    return true;
}

bool Config::fromArguments(const QStringList &arguments, Config *out, QString *error)
{
    // Work goes into a local object so that *out stays untouched unless the whole run succeeds.
    Config c;
    // The config file goes first so that options given beside it win.
    const auto configAt = arguments.indexOf(QStringLiteral("--config"));
    if (configAt >= 0) {
        if (configAt + 1 >= arguments.size()) {
            *error = QStringLiteral("--config needs a file");
            return false;
        }
        if (!c.applyFile(arguments.at(configAt + 1), error))
            return false;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const auto &a = arguments.at(i);
        // Moves i onto the option's value, and the loop's own ++i then reaches the next option.
        // With "--port 8080" at positions 1 and 2, i becomes 2 here and 3 afterwards.
        auto next = [&](QString *value) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *value = arguments.at(++i);
            return true;
        };
        QString v;
        // The file was applied before the loop, so only its name is stepped over.
        if (a == u"--config") {
            ++i;
        } else if (a == u"--port") {
            if (!next(&v))
                return false;
            bool ok = false;
            const auto p = v.toUInt(&ok);
            if (!ok || p > 65535) {  // 0: any free port (the log line names it)
                *error = QStringLiteral("bad port %1").arg(v);
                return false;
            }
            c.port = quint16(p);
        } else if (a == u"--db") {
            if (!next(&v))
                return false;
            c.dbConnInfo = v.toUtf8();
        } else if (a == u"--storage-dir") {
            if (!next(&v))
                return false;
            c.storageDir = v;
        } else if (a == u"--jwt-secret") {
            if (!next(&v))
                return false;
            c.jwtSecret = v.toUtf8();
        } else if (a == u"--mail-confirmation") {
            if (!next(&v))
                return false;
            // Any other word, such as "yes", turns confirmation off without an error.
            c.mailConfirmation = (v == u"on" || v == u"true" || v == u"1");
        } else {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    if (c.dbConnInfo.isEmpty()) {
        *error = QStringLiteral("no database given (--db or \"db\" in the config file)");
        return false;
    }
    // The size counts UTF-8 bytes: 31 ASCII characters fail, 32 pass.
    if (c.jwtSecret.size() < 32) {
        *error = QStringLiteral("the JWT secret must be at least 32 characters (--jwt-secret or \"jwt_secret\")");
        return false;
    }
    if (c.publishableKey.isEmpty()) {
        *error = QStringLiteral("no publishable key (\"publishable_key\" in the config file)");
        return false;
    }
    *out = c;
    return true;
}

} // namespace kavri::devbackend
