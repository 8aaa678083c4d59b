#include "deep_links_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace kavri::host {

namespace {
constexpr qsizetype MaxLinkLength = 8 * 1024;
constexpr qsizetype MaxPendingBytes = 64 * 1024;
constexpr int WriteTimeoutMs = 2000;
// Check-and-listen takes milliseconds; a holder that keeps the lock longer is stuck.
constexpr int LockWaitMs = 5000;
// How long a later start keeps trying while the running program's backlog is full (it is busy).
constexpr int BusyWaitMs = 10000;
constexpr int BusyRetryMs = 25;

// The one instance of the running program (see handOffToRunningInstance).
QPointer<DeepLinksPlugin> programInstance;
} // namespace

DeepLinksPlugin::DeepLinksPlugin(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

DeepLinksPlugin::~DeepLinksPlugin() = default;

QString DeepLinksPlugin::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QStringLiteral("kavriapp-links-%1").arg(qEnvironmentVariable("USER"));
    return QDir(runtime).filePath(QStringLiteral("kavriapp-links"));
}

QString DeepLinksPlugin::lockFilePath(const QString &serverName)
{
    // Beside the socket file, which a plain name puts in the temporary directory.
    const QString socketPath =
        QDir::isAbsolutePath(serverName) ? serverName : QDir(QDir::tempPath()).filePath(serverName);
    return socketPath + QStringLiteral(".lock");
}

bool DeepLinksPlugin::isAppLink(const QString &text)
{
    if (text.isEmpty() || text.size() > MaxLinkLength)
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("kavriapp"), Qt::CaseInsensitive) == 0
           && (!url.host().isEmpty() || !url.path().isEmpty());
}

QStringList DeepLinksPlugin::linksIn(const QStringList &arguments)
{
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isAppLink(arguments.at(i)))
            links.append(arguments.at(i));
    }
    return links;
}

DeepLinksPlugin::Peer DeepLinksPlugin::connectTo(QLocalSocket &socket) const
{
    socket.abort();
    // A local connect completes at once unless the listener's backlog is full.
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    switch (socket.state()) {
    case QLocalSocket::ConnectedState:
        return Peer::Connected;
    case QLocalSocket::ConnectingState:
        return Peer::Busy;
    default:
        break;
    }
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
        return Peer::Absent;
    case QLocalSocket::ConnectionRefusedError:
        return Peer::Stale; // the file is there and nothing listens on it
    default:
        return Peer::Unreachable;
    }
}

bool DeepLinksPlugin::handOff(const QStringList &arguments)
{
    const QStringList links = linksIn(arguments);
    if (m_serverName.isEmpty())
        return false;
    if (sendLinks(links))
        return true;
    for (const QString &link : links)
        deliver(link);
    return false;
}

// True when a running program took the links (or is there but never answers); false when this
// process now listens, or cannot.
bool DeepLinksPlugin::sendLinks(const QStringList &links)
{
    QLocalSocket socket;
    Peer peer = Peer::Absent;
    for (int round = 0; round < 3; ++round) {
        QLockFile lock(lockFilePath(m_serverName));
        lock.setStaleLockTime(0); // only a lock whose process has ended is stale
        const bool locked = lock.tryLock(LockWaitMs);
        if (!locked)
            qWarning("Another start holds %s; going on without it", qPrintable(lock.fileName()));
        peer = connectTo(socket);
        if (peer == Peer::Stale && locked) {
            QLocalServer::removeServer(m_serverName);
            peer = Peer::Absent;
        }
        if (peer == Peer::Absent || peer == Peer::Unreachable) {
            if (listen() || peer == Peer::Unreachable || !locked)
                return false;
            continue; // something listens after all (a start that took no lock): ask it again
        }
        if (locked)
            lock.unlock();

        QDeadlineTimer deadline(BusyWaitMs);
        while (peer == Peer::Busy && !deadline.hasExpired()) {
            QThread::msleep(BusyRetryMs);
            peer = connectTo(socket);
        }
        if (peer == Peer::Connected)
            break;
        if (peer == Peer::Busy) {
            qWarning("The running program takes no links; %lld not handed over", qint64(links.size()));
            return true;
        }
        // The running program ended meanwhile: start over.
    }
    if (peer != Peer::Connected)
        return false;

    for (const QString &link : links)
        socket.write(link.toUtf8() + '\n');
    if (links.isEmpty())
        socket.write("\n"); // a start without links still asks for the window
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(WriteTimeoutMs)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(WriteTimeoutMs);
    return true;
}

bool DeepLinksPlugin::isListening() const
{
    return m_server != nullptr && m_server->isListening();
}

bool DeepLinksPlugin::listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &DeepLinksPlugin::accept);
    if (m_server->listen(m_serverName))
        return true;
    // A socket file in the way is removed only after a connect was refused, never here: a busy
    // program's live socket looks the same to listen().
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        qWarning("Links from later starts cannot be received: %s", qPrintable(m_server->errorString()));
    return false;
}

void DeepLinksPlugin::accept()
{
    // Beyond the cap, senders wait in the backlog until one of the open ones ends.
    while (m_connections.size() < MaxConnections) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (socket == nullptr)
            return;
        m_connections.insert(socket, false);
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] { finish(socket); });
        timer->start(m_readTimeout);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLinks(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readLinks(socket, true);
            finish(socket);
        });
        if (socket->state() != QLocalSocket::ConnectedState) {
            readLinks(socket, true);
            finish(socket);
        } else {
            readLinks(socket, false);
        }
    }
}

void DeepLinksPlugin::readLinks(QLocalSocket *socket, bool final)
{
    if (!m_connections.contains(socket))
        return;
    bool valid = false;
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        valid |= line.isEmpty() || deliver(line); // an empty line: a start that brought no link
    }
    if (final) {
        const QString rest = QString::fromUtf8(socket->readAll()).trimmed();
        if (!rest.isEmpty())
            valid |= deliver(rest);
    }
    if (valid && !std::exchange(m_connections[socket], true))
        emit anotherStart();
    if (!final && socket->bytesAvailable() > MaxPendingBytes)
        finish(socket); // not a link sender
}

void DeepLinksPlugin::finish(QLocalSocket *socket)
{
    if (!m_connections.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (m_server != nullptr && m_server->hasPendingConnections())
        QMetaObject::invokeMethod(this, &DeepLinksPlugin::accept, Qt::QueuedConnection);
}

bool DeepLinksPlugin::deliver(const QString &link)
{
    if (!isAppLink(link))
        return false;
    emit linkReceived(link);
    if (m_registry)
        m_registry->sendEvent(kavri::channels::DeepLinks, link);
    else
        m_held.append(link);
    return true;
}

void DeepLinksPlugin::attach(const kavri::engine::PluginRegistrar &registrar)
{
    m_registry = &registrar.registry();
    // The channel carries events only; calls are answered "unimplemented".
    plugin::setSyncHandler(registrar, kavri::channels::DeepLinks, [](const QString &method, const QVariant &) -> QVariant {
        plugin::failUnknownMethod(kavri::channels::DeepLinks, method);
    });
    const QStringList held = std::exchange(m_held, {});
    for (const QString &link : held)
        m_registry->sendEvent(kavri::channels::DeepLinks, link);
}

bool handOffToRunningInstance(const QStringList &arguments)
{
    auto *plugin = new DeepLinksPlugin(DeepLinksPlugin::defaultServerName(), QCoreApplication::instance());
    if (plugin->handOff(arguments)) {
        delete plugin;
        return true;
    }
    programInstance = plugin;
    return false;
}

void onAnotherStart(QObject *context, std::function<void()> callback)
{
    if (programInstance)
        QObject::connect(programInstance, &DeepLinksPlugin::anotherStart, context, std::move(callback));
}

void registerDeepLinksPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    DeepLinksPlugin *plugin = programInstance;
    if (plugin == nullptr)
        plugin = new DeepLinksPlugin(QString(), &registrar.registry());
    plugin->attach(registrar);
}

} // namespace kavri::host
