/*
 * Shows a picked photo as a thumbnail. setPhoto() drops the old picture and schedules a load,
 * load() starts a decode for the present pixel size, and the decode's callback keeps the image and
 * repaints.
 */
#include "features/listings/widgets/photo_thumb_image.h"

#include "core/logging.h"

namespace kavri::listings {

PhotoThumbImage::PhotoThumbImage(QQuickItem *parent) : shared::PictureItem(parent) {}

PhotoThumbImage::~PhotoThumbImage() = default;

void PhotoThumbImage::setPhoto(const QVariant &photo)
{
    const posting::PickedPhoto next = photo.value<posting::PickedPhoto>();
    if (next.key() == m_photo.key())
        return;
    m_photo = next;
    emit photoChanged();
    // ready() is derived from m_image, so it has to be asked before the image is cleared.
    const bool wasReady = ready();
    m_image = QImage();
    // Forgetting the decoded size lets load() run for the new photo even when the thumbnail has
    // not grown.
    m_decodedFor = QSize();
    m_shownKey.clear();
    newGeneration();
    if (wasReady)
        emit readyChanged();
    update();
    scheduleLoad();
}

void PhotoThumbImage::setRadius(qreal radius)
{
    if (setRadiusValue(radius))
        emit radiusChanged();
}

void PhotoThumbImage::load()
{
    const QSize target = pixelTarget();
    if (target.isEmpty() || m_photo.file().bytes.isEmpty())
        return;
    // A decode at least as large both ways is reused: after 200x200, a target of 150x150 returns
    // here, while 200x240 decodes again.
    if (!m_decodedFor.isEmpty() && target.width() <= m_decodedFor.width() && target.height() <= m_decodedFor.height())
        return;
    // Noted when the decode starts, not when it ends, so that further calls at this size start no
    // second one, even if the bytes prove to be no picture.
    m_decodedFor = target;
    newGeneration();
    const QString key = m_photo.key();
    decodeLater(m_photo.file().bytes, target, [this, key](QImage image) {
        if (image.isNull()) {
            // Stays the grey box; the photo still counts for the form.
            qCDebug(lcFeatures) << "a picked photo is no picture:" << m_photo.name();
            return;
        }
        const bool wasReady = ready();
        m_image = std::move(image);
        m_shownKey = key;
        if (!wasReady)
            emit readyChanged();
        update();
    });
}

} // namespace kavri::listings
