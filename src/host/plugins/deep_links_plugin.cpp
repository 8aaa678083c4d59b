#include "deep_links_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

namespace kavri::host {

namespace {
constexpr qsizetype MaxLinkLength = 8 * 1024;
constexpr qsizetype MaxPendingBytes = 64 * 1024;
constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 2000;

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

bool DeepLinksPlugin::handOff(const QStringList &arguments)
{
    const QStringList links = linksIn(arguments);
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (socket.waitForConnected(ConnectTimeoutMs)) {
        for (const QString &link : links)
            socket.write(link.toUtf8() + '\n');
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(WriteTimeoutMs)) {
        }
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(WriteTimeoutMs);
        return true;
    }
    listen();
    for (const QString &link : links)
        deliver(link);
    return false;
}

bool DeepLinksPlugin::isListening() const
{
    return m_server != nullptr && m_server->isListening();
}

void DeepLinksPlugin::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &DeepLinksPlugin::accept);
    if (m_server->listen(m_serverName))
        return;
    // Nobody answered, so a socket file left by a program that ended abruptly is stale.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName))
            return;
    }
    qWarning("Links from later starts cannot be received: %s", qPrintable(m_server->errorString()));
}

void DeepLinksPlugin::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        emit anotherStart();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLinks(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readLinks(socket, true);
            socket->deleteLater();
        });
        readLinks(socket, socket->state() != QLocalSocket::ConnectedState);
    }
}

void DeepLinksPlugin::readLinks(QLocalSocket *socket, bool final)
{
    while (socket->canReadLine())
        deliver(QString::fromUtf8(socket->readLine()).trimmed());
    if (final) {
        const QString rest = QString::fromUtf8(socket->readAll()).trimmed();
        if (!rest.isEmpty())
            deliver(rest);
    } else if (socket->bytesAvailable() > MaxPendingBytes) {
        socket->abort(); // not a link sender
    }
}

void DeepLinksPlugin::deliver(const QString &link)
{
    if (!isAppLink(link))
        return;
    emit linkReceived(link);
    if (m_registry)
        m_registry->sendEvent(kavri::channels::DeepLinks, link);
    else
        m_held.append(link);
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
