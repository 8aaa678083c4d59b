#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace kavri::host {

// Links of the "kavriapp" scheme. The desktop starts the program with such a link as an argument;
// when the program already runs, the new process hands its links over a per-user local socket to
// the running one and ends. Every link, the start-up ones and each handed over later, reaches App
// as an event (the link's text) on the deep-links channel. A lock file beside the socket makes
// "is one running, else listen" one step, so two starts never both listen.
class DeepLinksPlugin : public QObject
{
    Q_OBJECT
public:
    // `serverName` is the local socket both processes meet on; empty for a plugin that neither
    // listens nor hands over (it only answers the channel).
    explicit DeepLinksPlugin(QString serverName, QObject *parent = nullptr);
    ~DeepLinksPlugin() override;

    // A socket in the user's private runtime directory.
    static QString defaultServerName();
    // The lock file guarding check-and-listen on `serverName`.
    static QString lockFilePath(const QString &serverName);
    // At most this many senders are read at once; later ones wait in the socket's backlog.
    static constexpr int MaxConnections = 8;
    // The "kavriapp" links among a process's arguments (the program's own path excluded).
    static QStringList linksIn(const QStringList &arguments);
    static bool isAppLink(const QString &text);

    // When another instance listens on the server name, sends it the links among `arguments` and
    // returns true. Otherwise starts listening, keeps those links for App and returns false.
    bool handOff(const QStringList &arguments);
    bool isListening() const;
    // A sender that has not finished within this time is dropped.
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }

    // From now on links go to App as events through `registrar`; links kept so far go first.
    void attach(const kavri::engine::PluginRegistrar &registrar);

signals:
    void linkReceived(const QString &link);
    // Another start of the program handed over a valid link (once per start).
    void anotherStart();

private:
    enum class Peer { Connected, Busy, Stale, Absent, Unreachable };
    Peer connectTo(QLocalSocket &socket) const;
    bool sendLinks(const QStringList &links);
    bool listen();
    void accept();
    void readLinks(QLocalSocket *socket, bool final);
    void finish(QLocalSocket *socket);
    bool deliver(const QString &link);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    // Open senders, and whether each has brought a valid link yet.
    QHash<QLocalSocket *, bool> m_connections;
    std::chrono::milliseconds m_readTimeout{2000};
    QPointer<kavri::engine::PluginRegistry> m_registry;
    QStringList m_held;
};

} // namespace kavri::host
