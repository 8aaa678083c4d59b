#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kavri::platform {

// The persistent key-value store of small settings (texts, booleans, doubles). Opening it reads
// every entry once; reads then answer at once from memory. A change updates memory first, so a
// read right after it sees the new value, and then writes through to the platform; when that write
// fails the new value stays in memory for this run and the failure reaches the caller.
class PreferencesStore
{
public:
    // Fails with the platform's ChannelError when the entries cannot be read.
    static QCoro::Task<std::shared_ptr<PreferencesStore>> open(kavri::engine::PluginRegistry *registry = nullptr);

    // Each getter gives none when the key is missing or holds a value of another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    bool containsKey(const QString &key) const;
    QStringList keys() const;

    QCoro::Task<void> setString(QString key, QString value);
    QCoro::Task<void> setBool(QString key, bool value);
    QCoro::Task<void> setDouble(QString key, double value);
    QCoro::Task<void> remove(QString key);

private:
    PreferencesStore(kavri::engine::Channel channel, QVariantMap entries);
    QCoro::Task<void> set(QString method, QString key, QVariant value);

    kavri::engine::Channel m_channel;
    QVariantMap m_entries;
};

} // namespace kavri::platform
