#pragma once

#include "core/backend/auth_events.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QNetworkAccessManager;
class QQmlEngine;

namespace kavri::backend {
class BackendClient;
}

namespace kavri::ui {

// Gives a QML engine network managers that keep what they fetch in a disk cache, so a picture
// shown once is read from disk afterwards. Every manager of the engine shares the folder.
class CachingNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit CachingNetworkFactory(QString cacheDirectory, qint64 maximumBytes = defaultMaximumBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    const QString &cacheDirectory() const { return m_directory; }

    static constexpr qint64 defaultMaximumBytes = 200LL * 1024 * 1024;

    // "images" in the program's standard cache folder.
    static QString standardDirectory();

    // Installs a factory on the engine (before the engine's first network use); the engine does
    // not own factories, so the factory lives as long as the engine.
    static CachingNetworkFactory *install(QQmlEngine *engine, const QString &cacheDirectory = standardDirectory());

    // Forgets everything its managers fetched: the files of the disk cache and what the managers
    // keep in memory (connections, credentials). Waits for managers on other threads.
    void clear();

private:
    QString m_directory;
    qint64 m_maximumBytes;
    QMutex m_mutex; // managers are made on the engine's threads
    QList<QPointer<QNetworkAccessManager>> m_managers;
};

// Pictures fetched for one user (private chat pictures, their signed links) must not outlive the
// session: when that user signs out, or another user takes over, the engine's picture caches are
// cleared. Keep the subscription as long as the engine.
[[nodiscard]] backend::Subscription clearPicturesOnUserChange(QQmlEngine *engine, backend::BackendClient &client);

} // namespace kavri::ui
