#pragma once

#include "plugin_registry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <optional>

namespace kavri::test {

// In-memory stand-ins for the host's plugins, answering on the real channel names with the
// documented methods and arguments (docs/platform-channels.md), for App's tests. Calls with missing
// or wrongly typed arguments fail with "bad-arguments" and unknown methods with "unimplemented", as
// the host's plugins do, so a wrapper that passes here speaks the host's protocol. Every call is
// recorded; the state of each plugin can be read and scripted.
class InMemoryPlatform
{
public:
    explicit InMemoryPlatform(kavri::engine::PluginRegistry &registry);
    ~InMemoryPlatform();
    InMemoryPlatform(const InMemoryPlatform &) = delete;
    InMemoryPlatform &operator=(const InMemoryPlatform &) = delete;

    struct Call
    {
        QString channel;
        QString method;
        QVariant arguments;
    };
    // Every call in arrival order (also the ones that failed).
    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsOn(const QString &channel) const;

    // From now on every call of `method` on `channel` fails with this code and message.
    void failCalls(const QString &channel, const QString &method, const QString &code, const QString &message);
    void clearFailures() { m_failures.clear(); }

    // Key-value store: texts, booleans and doubles.
    QVariantMap &preferences() { return m_preferences; }
    // Secure credential store.
    QHash<QString, QString> &secrets() { return m_secrets; }

    struct Location
    {
        bool serviceEnabled = true;
        QString permission = QStringLiteral("whileInUse"); // denied, deniedForever, whileInUse, always
        std::optional<QString> permissionAfterRequest;      // what a request turns "denied" into
        int permissionRequests = 0;
        std::optional<double> latitude;                     // no fix: "position-unavailable"
        std::optional<double> longitude;
        std::optional<double> accuracy;
        qint64 timestamp = 1700000000000;
        QList<qint64> requestedTimeouts;
    };
    Location &location() { return m_location; }

    struct PickedFile
    {
        QString path;
        QString name;
        QByteArray bytes;
    };
    struct FilePanels
    {
        bool cancel = false;
        QList<PickedFile> files;       // what the user chooses (one only on a single pick)
        QList<bool> requests;          // the "multiple" flag of each panel shown
    };
    FilePanels &filePanels() { return m_filePanels; }

    struct Urls
    {
        QSet<QString> openableSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                      QStringLiteral("tel"), QStringLiteral("sms")};
        bool launchSucceeds = true;
        QStringList launched;
    };
    Urls &urls() { return m_urls; }

    struct SharedText
    {
        QString text;
        std::optional<QString> subject;
    };
    QList<SharedText> &sharedTexts() { return m_shared; }

    QString &version() { return m_version; }
    QString &buildNumber() { return m_buildNumber; }

    // The standard directories: subdirectories of one temporary directory.
    QString directory(const QString &kind) const;

    // Sends a link to App as the host does when the program is opened with it.
    void emitDeepLink(const QString &link);

    // SQLite: statements are recorded, not run; a query answers what `queryAnswer` gives.
    struct Sqlite
    {
        struct Statement
        {
            QString method; // "execute" or "query"
            int handle = 0;
            QString sql;
            QVariantList arguments;
        };
        QStringList openedPaths;
        QList<Statement> statements;
        QSet<int> openHandles;
        std::function<QVariantList(const QString &sql, const QVariantList &arguments)> queryAnswer;
        qint64 rowsAffected = 1;
        qint64 nextInsertId = 1;
    };
    Sqlite &sqlite() { return m_sqlite; }

private:
    using Handler = std::function<QVariant(const QString &method, const QVariantMap &arguments)>;
    void serve(const QString &channel, Handler handler);

    QVariant preferencesCall(const QString &method, const QVariantMap &args);
    QVariant secureCall(const QString &method, const QVariantMap &args);
    QVariant locationCall(const QString &method, const QVariantMap &args);
    QVariant filePanelsCall(const QString &method, const QVariantMap &args);
    QVariant urlCall(const QString &method, const QVariantMap &args);
    QVariant sharingCall(const QString &method, const QVariantMap &args);
    QVariant packageInfoCall(const QString &method, const QVariantMap &args);
    QVariant directoriesCall(const QString &method, const QVariantMap &args);
    QVariant sqliteCall(const QString &method, const QVariantMap &args);

    kavri::engine::PluginRegistry &m_registry;
    QStringList m_channels;
    QList<Call> m_calls;
    struct Failure
    {
        QString channel;
        QString method;
        QString code;
        QString message;
    };
    QList<Failure> m_failures;

    QVariantMap m_preferences;
    QHash<QString, QString> m_secrets;
    Location m_location;
    FilePanels m_filePanels;
    Urls m_urls;
    QList<SharedText> m_shared;
    QString m_version = QStringLiteral("1.0.0");
    QString m_buildNumber = QStringLiteral("1");
    QTemporaryDir m_directories;
    Sqlite m_sqlite;
};

} // namespace kavri::test
