#pragma once

#include "plugin_registry.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::platform {

// A number no other picked file made in this run has.
quint64 newPickedFileSerial();

// A picked image file: where it lies, its file name, and its bytes as read when it was picked.
// `serial` tells one pick from another (the same file picked twice gives two); copies share it, so
// a view can stay bound to its file while the list around it changes.
struct PickedFile
{
    QString path;
    QString name;
    QByteArray bytes;
    quint64 serial = newPickedFileSerial();
};

// Picking pictures from the user's files (never the camera). The desktop's panel offers image files
// only and returns them unchanged: nothing is scaled or re-encoded.
class ImagePicker
{
public:
    explicit ImagePicker(kavri::engine::PluginRegistry *registry = nullptr);

    // None when the user cancels.
    QCoro::Task<std::optional<PickedFile>> pickImage() const;
    // Empty when the user cancels.
    QCoro::Task<QList<PickedFile>> pickMultiImage() const;

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
