/*
 * Serves the version and build number on the package-info channel in reply to getAll; another
 * method name fails as unknown. Both values are build-time constants, so the handler needs no
 * plugin object.
 */
#include "package_info_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

namespace kavri::host {

QString PackageInfoPlugin::version()
{
    // The macro must expand to a quoted string literal, because QStringLiteral does not accept a
    // bare number.
    return QStringLiteral(KAVRI_VERSION);
}

QString PackageInfoPlugin::buildNumber()
{
    return QStringLiteral(KAVRI_BUILD_NUMBER);
}

void PackageInfoPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setSyncHandler(registrar, kavri::channels::PackageInfo, [](const QString &method, const QVariant &) {
        if (method != QLatin1String("getAll"))
            plugin::failUnknownMethod(kavri::channels::PackageInfo, method);
        QVariantMap info;
        info.insert(QStringLiteral("version"), version());
        info.insert(QStringLiteral("buildNumber"), buildNumber());
        return QVariant(info);
    });
}

void registerPackageInfoPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    PackageInfoPlugin::registerWith(registrar);
}

} // namespace kavri::host
