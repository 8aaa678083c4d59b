/*
 * Answers the single method "share" by checking the text and the optional subject, handing the
 * text to a clipboard function and reporting where it went.
 */
#include "sharing_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kavri::host {

SharingPlugin::SharingPlugin(Clipboard clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(std::move(clipboard))
{
    // The application's clipboard is looked up at each share and not here, so a QGuiApplication
    // must exist by the first call but not yet at construction.
    if (!m_clipboard)
        m_clipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
}

void SharingPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    plugin::setSyncHandler(registrar, kavri::channels::Sharing,
                           [this](const QString &method, const QVariant &arguments) { return handle(method, arguments); });
}

QVariant SharingPlugin::handle(const QString &method, const QVariant &arguments)
{
    if (method != QLatin1String("share"))
        plugin::failUnknownMethod(kavri::channels::Sharing, method);
    const QVariantMap args = plugin::argumentMap(arguments);
    const QString text = plugin::requireString(args, QStringLiteral("text"));
    // The subject only titles a message where a share sheet sends one; a copied text needs none.
    const QVariant subject = args.value(QStringLiteral("subject"));
    // A missing or null subject is fine, but a number, for example, fails the call before the
    // clipboard is touched.
    if (subject.isValid() && !subject.isNull() && subject.typeId() != QMetaType::QString)
        plugin::failBadArguments(QStringLiteral("argument \"subject\" must be a text"));
    m_clipboard(text);
    QVariantMap answer;
    answer.insert(QStringLiteral("sharedVia"), QStringLiteral("clipboard"));
    return answer;
}

void registerSharingPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // The empty first argument selects the system clipboard; the registry, as parent, owns the
    // plugin.
    auto *plugin = new SharingPlugin({}, &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
