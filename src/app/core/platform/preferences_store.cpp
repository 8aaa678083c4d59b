/*
 * Keeps a copy in memory of the platform's stored settings and writes changes through to it.
 * open() fetches all entries with one call, filters them by type and then builds the store, so a
 * store is never seen before its entries are loaded. Getters look at the memory copy alone; the
 * setters share set(), which, like remove(), changes memory before it calls the platform.
 */
#include "core/platform/preferences_store.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

namespace {

// Only the three kinds the store holds; anything else is left out.
QVariantMap readEntries(const QVariant &answer)
{
    const QVariantMap all = detail::answerMap(kavri::channels::SharedPreferences, answer);
    QVariantMap entries;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        const int type = it.value().typeId();
        // The match is on the exact type: a double 5.0 is kept, while an integer 5 is dropped and
        // its key then counts as missing.
        if (type == QMetaType::QString || type == QMetaType::Bool || type == QMetaType::Double)
            entries.insert(it.key(), it.value());
    }
    return entries;
}

QVariantMap keyArguments(const QString &key)
{
    return {{QStringLiteral("key"), key}};
}

QVariantMap entryArguments(const QString &key, const QVariant &value)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

} // namespace

PreferencesStore::PreferencesStore(kavri::engine::Channel channel, QVariantMap entries)
    : m_channel(std::move(channel))
    , m_entries(std::move(entries))
{
}

QCoro::Task<std::shared_ptr<PreferencesStore>> PreferencesStore::open(kavri::engine::PluginRegistry *registry)
{
    kavri::engine::Channel channel(kavri::channels::SharedPreferences, registry);
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("getAll"));
    // The constructor is private, so make_shared could not call it.
    co_return std::shared_ptr<PreferencesStore>(new PreferencesStore(channel, readEntries(answer)));
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QVariant value = m_entries.value(key);
    // Compares the type instead of converting, since toString() would turn a stored true into
    // "true". A missing key gives an invalid QVariant, which fails the same test.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const QVariant value = m_entries.value(key);
    // A stored false comes back as an optional holding false, which differs from none; callers
    // with a default must test for a value, not for truth.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const QVariant value = m_entries.value(key);
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    return value.toDouble();
}

bool PreferencesStore::containsKey(const QString &key) const
{
    return m_entries.contains(key);
}

QStringList PreferencesStore::keys() const
{
    return m_entries.keys();
}

QCoro::Task<void> PreferencesStore::setString(QString key, QString value)
{
    return set(QStringLiteral("setString"), std::move(key), std::move(value));
}

QCoro::Task<void> PreferencesStore::setBool(QString key, bool value)
{
    return set(QStringLiteral("setBool"), std::move(key), value);
}

QCoro::Task<void> PreferencesStore::setDouble(QString key, double value)
{
    return set(QStringLiteral("setDouble"), std::move(key), value);
}

QCoro::Task<void> PreferencesStore::set(QString method, QString key, QVariant value)
{
    // Runs before the first suspension, and a QCoro task starts at once, so memory already holds
    // the value when the setter returns its task, awaited or not.
    m_entries.insert(key, value);
    // The channel is copied into the call, so the write completes even if the store goes first.
    const kavri::engine::Channel channel = m_channel;
    co_await channel.invoke(method, entryArguments(key, value));
}

QCoro::Task<void> PreferencesStore::remove(QString key)
{
    // Memory forgets the key first; if the platform call then fails, the key stays gone for this
    // run.
    m_entries.remove(key);
    // A copy in the frame, for the same reason as in set().
    const kavri::engine::Channel channel = m_channel;
    co_await channel.invoke(QString::fromLatin1("remove"), keyArguments(key));
}

} // namespace kavri::platform
