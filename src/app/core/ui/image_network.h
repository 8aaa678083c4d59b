#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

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
    static void install(QQmlEngine *engine, const QString &cacheDirectory = standardDirectory());

private:
    QString m_directory;
    qint64 m_maximumBytes;
};

} // namespace kavri::ui
