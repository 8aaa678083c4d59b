#include "core/ui/image_network.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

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
    return manager;
}

QString CachingNetworkFactory::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

void CachingNetworkFactory::install(QQmlEngine *engine, const QString &cacheDirectory)
{
    auto *factory = new CachingNetworkFactory(cacheDirectory);
    engine->setNetworkAccessManagerFactory(factory);
    QObject::connect(engine, &QObject::destroyed, [factory] { delete factory; });
}

} // namespace kavri::ui
