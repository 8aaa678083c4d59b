#pragma once

#include "shared/posting/picked_photos.h"
#include "shared/widgets/picture_item.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kavri::listings {

// A square thumbnail of a picked photo: its bytes decoded on a worker thread at the size shown
// (a 12-megapixel picture is never decoded whole), drawn cropped to fill, with rounded corners.
// `ready` stays false while decoding and for bytes that are no picture.
class PhotoThumbImage : public kavri::shared::PictureItem
{
    Q_OBJECT
    QML_ELEMENT
    // A PickedPhoto; a photo with the key already shown decodes nothing again.
    Q_PROPERTY(QVariant photo READ photo WRITE setPhoto NOTIFY photoChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString shownKey READ shownKey NOTIFY readyChanged)
public:
    explicit PhotoThumbImage(QQuickItem *parent = nullptr);
    ~PhotoThumbImage() override;

    QVariant photo() const { return QVariant::fromValue(m_photo); }
    void setPhoto(const QVariant &photo);
    qreal radius() const { return radiusValue(); }
    void setRadius(qreal radius);
    bool ready() const { return !m_image.isNull(); }
    // The key of the photo whose picture is drawn (empty before one is).
    QString shownKey() const { return ready() ? m_shownKey : QString(); }

Q_SIGNALS:
    void photoChanged();
    void radiusChanged();
    void readyChanged();

protected:
    void load() override;

private:
    posting::PickedPhoto m_photo;
    QString m_shownKey;
    QSize m_decodedFor;
};

} // namespace kavri::listings
