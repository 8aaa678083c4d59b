#pragma once

#include "core/platform/image_picker.h"

#include <QImage>
#include <QMetaType>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kavri::listings {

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

// A square thumbnail of a picked photo: its bytes decoded on a worker thread at the size shown
// (a 12-megapixel picture is never decoded whole), drawn cropped to fill, with rounded corners.
// `ready` stays false while decoding and for bytes that are no picture.
class PhotoThumbImage : public QQuickPaintedItem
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
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool ready() const { return !m_image.isNull(); }
    // The key of the photo whose picture is drawn (empty before one is).
    QString shownKey() const { return ready() ? m_shownKey : QString(); }
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

    // The picture in `bytes` decoded to the smallest size that still covers `target`, upright; a
    // null image when the bytes are no picture.
    static QImage decodeCovering(const QByteArray &bytes, QSize target);

Q_SIGNALS:
    void photoChanged();
    void radiusChanged();
    void readyChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void scheduleDecode();
    void startDecode();
    QSize pixelTarget() const;

    PickedPhoto m_photo;
    QString m_shownKey;
    QSize m_decodedFor;
    QImage m_image;
    qreal m_radius = 0;
    quint64 m_generation = 0;
    bool m_decodeScheduled = false;
};

} // namespace kavri::listings

Q_DECLARE_METATYPE(kavri::listings::PickedPhoto)
