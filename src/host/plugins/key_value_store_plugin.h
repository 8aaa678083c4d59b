#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QSettings>
#include <QVariant>

namespace kavri::host {

// The persistent key-value store of small settings: texts, booleans and doubles in one INI file.
// Each value is written with its type so that it reads back as the same type (plain INI would read
// every value back as text).
class KeyValueStorePlugin : public QObject
{
    Q_OBJECT
public:
    explicit KeyValueStorePlugin(const QString &filePath, QObject *parent = nullptr);

    // The store's file in the user's configuration directory.
    static QString defaultFilePath();

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QVariant handle(const QString &method, const QVariant &arguments);

    // The stored form of one value; exposed for the store's own tests.
    static QString encode(const QVariant &value);
    // The value, or an invalid QVariant when the text is not in the stored form.
    static QVariant decode(const QString &stored);

private:
    QVariantMap readAll();
    void write(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

    QSettings m_settings;
};

} // namespace kavri::host
