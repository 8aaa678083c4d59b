#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kavri::host {

// Links of the "kavriapp" scheme. The desktop starts the program with such a link as an argument;
// when the program already runs, the new process hands its links over a per-user local socket to
// the running one and ends. Every link, the start-up ones and each handed over later, reaches App
// as an event (the link's text) on the deep-links channel.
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
    // The "kavriapp" links among a process's arguments (the program's own path excluded).
    static QStringList linksIn(const QStringList &arguments);
    static bool isAppLink(const QString &text);

    // When another instance listens on the server name, sends it the links among `arguments` and
    // returns true. Otherwise starts listening, keeps those links for App and returns false.
    bool handOff(const QStringList &arguments);
    bool isListening() const;

    // From now on links go to App as events through `registrar`; links kept so far go first.
    void attach(const kavri::engine::PluginRegistrar &registrar);

signals:
    void linkReceived(const QString &link);
    // Another start of the program reached this one (with or without links).
    void anotherStart();

private:
    void listen();
    void accept();
    void readLinks(QLocalSocket *socket, bool final);
    void deliver(const QString &link);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    QPointer<kavri::engine::PluginRegistry> m_registry;
    QStringList m_held;
};

} // namespace kavri::host
