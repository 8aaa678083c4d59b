#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kavri::host {

// Sharing a text. A Linux desktop has no system share sheet, so the closest it offers is used:
// the text goes to the clipboard, and the answer says so ({"sharedVia": "clipboard"}), so App can
// tell the user where it went.
class SharingPlugin : public QObject
{
    Q_OBJECT
public:
    using Clipboard = std::function<void(const QString &text)>;

    explicit SharingPlugin(Clipboard clipboard = {}, QObject *parent = nullptr);

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QVariant handle(const QString &method, const QVariant &arguments);

private:
    Clipboard m_clipboard;
};

} // namespace kavri::host
