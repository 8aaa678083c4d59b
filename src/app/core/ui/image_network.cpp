/*
 * Builds disk-caching network managers for a QML engine and empties them when the signed-in user
 * changes. The factory remembers each manager it creates through a guarded pointer, in a list
 * behind a mutex. The auth subscription finds the factory through the engine and calls clear(),
 * which visits each living manager on that manager's own thread.
 */
#include "core/ui/image_network.h"

#include "core/backend/backend_client.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QThread>

namespace kavri::ui {

CachingNetworkFactory::CachingNetworkFactory(QString cacheDirectory, qint64 maximumBytes)
    : m_directory(std::move(cacheDirectory))
    , m_maximumBytes(maximumBytes)
{
}

QNetworkAccessManager *CachingNetworkFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(m_maximumBytes);
    manager->setCache(cache);
    QMutexLocker lock(&m_mutex);
    m_managers.append(manager);
    return manager;
}

void CachingNetworkFactory::clear()
{
    // Work goes on a copy taken under the lock. Holding the lock through the blocking calls below
    // could deadlock with a thread waiting for it in create().
    QList<QPointer<QNetworkAccessManager>> managers;
    {
        QMutexLocker lock(&m_mutex);
        m_managers.removeAll(nullptr);
        managers = m_managers;
    }
    for (const QPointer<QNetworkAccessManager> &manager : managers) {
        const auto forget = [manager] {
            if (!manager)
                return;
            if (QAbstractNetworkCache *cache = manager->cache())
                cache->clear();
            manager->clearAccessCache();
        };
        // A manager may only be touched on its own thread. The direct call is needed for the
        // current thread, where a blocking queued call would wait for itself forever.
        if (manager && manager->thread() == QThread::currentThread())
            forget();
        else if (manager)
            QMetaObject::invokeMethod(manager, forget, Qt::BlockingQueuedConnection);
    }
}

QString CachingNetworkFactory::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

CachingNetworkFactory *CachingNetworkFactory::install(QQmlEngine *engine, const QString &cacheDirectory)
{
    auto *factory = new CachingNetworkFactory(cacheDirectory);
    engine->setNetworkAccessManagerFactory(factory);
    // The destroyed signal comes after the engine's own destructor has run, so the factory
    // outlasts it.
    QObject::connect(engine, &QObject::destroyed, [factory] { delete factory; });
    return factory;
}

backend::Subscription clearPicturesOnUserChange(QQmlEngine *engine, backend::BackendClient &client)
{
    auto lastUser = std::make_shared<QString>();
    QPointer<QQmlEngine> guarded(engine);
    return client.onAuthStateChange([guarded, lastUser](const backend::AuthEvent &event) {
        const QString user = event.session ? event.session->user().id() : QString();
        // Only a known user being replaced counts. For the ids "", "a", "a", "", "b" in turn, the
        // cache is cleared once, at the step from "a" to "".
        const bool leaving = !lastUser->isEmpty() && user != *lastUser;
        *lastUser = user;
        if (!leaving || !guarded)
            return;
        if (auto *factory = dynamic_cast<CachingNetworkFactory *>(guarded->networkAccessManagerFactory()))
            factory->clear();
    });
}

} // namespace kavri::ui
