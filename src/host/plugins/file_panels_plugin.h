#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kavri::host {

// Picking images through the desktop's file-open panel. The panel offers image files only and
// returns the chosen files unchanged (no scaling or re-encoding); their bytes are read here.
class FilePanelsPlugin : public QObject
{
    Q_OBJECT
public:
    // Shows the panel and yields the chosen paths, or none when the user cancels. Tests replace it.
    using Chooser = std::function<QCoro::Task<std::optional<QStringList>>(bool multiple)>;

    explicit FilePanelsPlugin(Chooser chooser = {}, QObject *parent = nullptr);

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

    // The panel's filter: the image types the app can upload.
    static QString imageNameFilter();
    // The files as the channel returns them: a list of {path, name, bytes}.
    static QVariantList readFiles(const QStringList &paths);

private:
    Chooser m_chooser;
};

} // namespace kavri::host
