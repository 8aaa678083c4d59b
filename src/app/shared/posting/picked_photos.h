#pragma once

// The photos a form picks before it posts: picking several, and the list its thumbnails show.

#include "core/platform/image_picker.h"
#include "core/ui/provider_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

namespace kavri::posting {

// One picked photo as views see it: its file, and a key that stays with the file (not with its
// place in a list), so a thumbnail keeps showing its own picture when photos before it go.
class PickedPhoto
{
    Q_GADGET
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    PickedPhoto() = default;
    explicit PickedPhoto(platform::PickedFile file) : m_file(std::move(file)) {}

    QString key() const { return QString::number(m_file.serial); }
    QString name() const { return m_file.name; }
    const platform::PickedFile &file() const { return m_file; }

private:
    platform::PickedFile m_file;
};

// The photos of a form as a list keyed by each photo's file (PickedPhoto records), so removing
// one moves the others' thumbnails instead of showing other pictures in them.
class PickedPhotoModel : public ui::KeyedListModel
{
    Q_OBJECT
public:
    explicit PickedPhotoModel(QObject *parent = nullptr);
    void setPhotos(const QList<platform::PickedFile> &files);
};

// The photos the picker for several pictures hands back, in their order; none when it failed (no
// message: the user simply picks again).
QCoro::Task<QList<platform::PickedFile>> pickPhotos(std::shared_ptr<platform::ImagePicker> picker);

} // namespace kavri::posting

Q_DECLARE_METATYPE(kavri::posting::PickedPhoto)
