/*
 * Keeps small settings in an INI file and serves them on the shared-preferences channel. The
 * constructor prepares the folder and file before QSettings gets the path, and handle then maps
 * each method to a read or a change. Values pass through encode on the way in and decode on the
 * way out, so a type tag travels with each. A change is synced to disk before handle replies true,
 * and a failed sync becomes a channel error instead of a reply.
 */
#include "key_value_store_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace kavri::host {

using kavri::engine::ChannelError;

namespace {
// Stored form: a one-letter type tag, a colon, and the value.
constexpr QLatin1StringView TextTag("s:");
constexpr QLatin1StringView BoolTag("b:");
constexpr QLatin1StringView DoubleTag("d:");

// The file holds remembered e-mail addresses and the user's place: the folder and the file are
// the user's alone, also when an earlier version made them readable to others. Writes replace the
// file keeping its permissions, so it is made here before the first one.
QString ownerOnly(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir().mkpath(folder);
    // The execute bit on a folder is what lets its owner open the files inside it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(filePath);
    const QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!info.exists()) {
        QFile file(filePath);
        // The permissions are given at creation, so a new file does not exist for a moment with
        // wider default rights.
        file.open(QIODevice::WriteOnly, userOnly);
    } else if (info.isFile()) {
        QFile::setPermissions(filePath, userOnly);
    }
    return filePath;
}
} // namespace

KeyValueStorePlugin::KeyValueStorePlugin(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(ownerOnly(filePath), QSettings::IniFormat)
{
}

QString KeyValueStorePlugin::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.ini"));
}

void KeyValueStorePlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setSyncHandler(registrar, kavri::channels::SharedPreferences,
                           [this](const QString &method, const QVariant &arguments) { return handle(method, arguments); });
}

QVariant KeyValueStorePlugin::handle(const QString &method, const QVariant &arguments)
{
    const QVariantMap args = plugin::argumentMap(arguments);
    // Reading gives one map of all entries; there is no call for a single key.
    if (method == QLatin1String("getAll"))
        return readAll();
    if (method == QLatin1String("setString")) {
        write(plugin::requireString(args, QStringLiteral("key")), plugin::requireString(args, QStringLiteral("value")));
        return true;
    }
    if (method == QLatin1String("setBool")) {
        write(plugin::requireString(args, QStringLiteral("key")), plugin::requireBool(args, QStringLiteral("value")));
        return true;
    }
    if (method == QLatin1String("setDouble")) {
        write(plugin::requireString(args, QStringLiteral("key")), plugin::requireDouble(args, QStringLiteral("value")));
        return true;
    }
    if (method == QLatin1String("remove")) {
        remove(plugin::requireString(args, QStringLiteral("key")));
        return true;
    }
    plugin::failUnknownMethod(kavri::channels::SharedPreferences, method);
}

// The tag keeps look-alikes apart: true becomes "b:true", while the text "true" becomes "s:true".
// The double 0.1 becomes "d:0.1". A type other than bool or double is stored as its text form.
QString KeyValueStorePlugin::encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return BoolTag + (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Double:
        // The shortest text that reads back to the same double.
        return DoubleTag + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return TextTag + value.toString();
    }
}

QVariant KeyValueStorePlugin::decode(const QString &stored)
{
    // Just the first tag is cut off, so a text that itself looks tagged survives: "s:b:true" gives
    // back the text "b:true".
    if (stored.startsWith(TextTag))
        return stored.mid(TextTag.size());
    if (stored == BoolTag + QLatin1String("true"))
        return true;
    if (stored == BoolTag + QLatin1String("false"))
        return false;
    if (stored.startsWith(DoubleTag)) {
        bool ok = false;
        const double number = QStringView(stored).mid(DoubleTag.size()).toDouble(&ok);
        // A number that does not parse, such as "d:abc", falls through to the invalid result.
        if (ok)
            return number;
    }
    return {};
}

QVariantMap KeyValueStorePlugin::readAll()
{
    QVariantMap entries;
    const QStringList keys = m_settings.allKeys();
    for (const QString &key : keys) {
        const QVariant raw = m_settings.value(key);
        // QSettings returns a string list, not a string, for an unquoted INI value with commas.
        if (raw.typeId() != QMetaType::QString)
            continue; // not written by this store
        const QVariant value = decode(raw.toString());
        // Entries that cannot be decoded are left out of the reply but stay in the file.
        if (value.isValid())
            entries.insert(key, value);
    }
    return entries;
}

void KeyValueStorePlugin::write(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        plugin::failBadArguments(QStringLiteral("the key must not be empty"));
    m_settings.setValue(key, encode(value));
    sync();
}

void KeyValueStorePlugin::remove(const QString &key)
{
    // The check matters here: QSettings takes an empty key as the whole group, so remove("") would
    // erase every setting.
    if (key.isEmpty())
        plugin::failBadArguments(QStringLiteral("the key must not be empty"));
    // QSettings also removes keys nested below this one: removing "a" drops "a/b" too.
    m_settings.remove(key);
    sync();
}

// Writes pending changes now instead of at QSettings' own later time, so that a failure can still
// be reported to the call that caused it.
void KeyValueStorePlugin::sync()
{
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw ChannelError(QStringLiteral("write-failed"),
                           QStringLiteral("Could not write the settings file %1").arg(m_settings.fileName()));
}

void registerKeyValueStorePlugin(const kavri::engine::PluginRegistrar &registrar)
{
    auto *plugin = new KeyValueStorePlugin(KeyValueStorePlugin::defaultFilePath(), &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
