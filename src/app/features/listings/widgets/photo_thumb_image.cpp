#include "features/listings/widgets/photo_thumb_image.h"

#include "core/logging.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace kavri::listings {

PhotoThumbImage::PhotoThumbImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

PhotoThumbImage::~PhotoThumbImage() = default;

QImage PhotoThumbImage::decodeCovering(const QByteArray &bytes, QSize target)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && !target.isEmpty()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            target.transpose();
        const QSize scaled = natural.scaled(target, Qt::KeepAspectRatioByExpanding);
        // JPEG readers then decode at a fraction of the size, which is what keeps this quick.
        if (scaled.width() < natural.width() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

void PhotoThumbImage::setPhoto(const QVariant &photo)
{
    const PickedPhoto next = photo.value<PickedPhoto>();
    if (next.key() == m_photo.key())
        return;
    m_photo = next;
    emit photoChanged();
    const bool wasReady = ready();
    m_image = QImage();
    m_decodedFor = QSize();
    m_shownKey.clear();
    ++m_generation;
    if (wasReady)
        emit readyChanged();
    update();
    scheduleDecode();
}

void PhotoThumbImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void PhotoThumbImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    scheduleDecode();
}

void PhotoThumbImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        scheduleDecode();
}

// The photo and the size from the layout arrive in one turn: one decode.
void PhotoThumbImage::scheduleDecode()
{
    if (m_decodeScheduled)
        return;
    m_decodeScheduled = true;
    QMetaObject::invokeMethod(this, &PhotoThumbImage::startDecode, Qt::QueuedConnection);
}

QSize PhotoThumbImage::pixelTarget() const
{
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void PhotoThumbImage::startDecode()
{
    m_decodeScheduled = false;
    const QSize target = pixelTarget();
    if (!isComponentComplete() || target.isEmpty() || m_photo.file().bytes.isEmpty())
        return;
    if (!m_decodedFor.isEmpty() && target.width() <= m_decodedFor.width() && target.height() <= m_decodedFor.height())
        return;
    m_decodedFor = target;
    const quint64 generation = ++m_generation;
    const QString key = m_photo.key();
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        QImage image = watcher->result();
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
    watcher->setFuture(QtConcurrent::run(&PhotoThumbImage::decodeCovering, m_photo.file().bytes, target));
}

void PhotoThumbImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal w = width(), h = height();
    const qreal iw = m_image.width(), ih = m_image.height();
    const qreal scale = std::max(w / iw, h / ih);
    const QRectF drawn((w - iw * scale) / 2, (h - ih * scale) / 2, iw * scale, ih * scale);
    const QRectF area(0, 0, w, h);
    const qreal r = std::min({m_radius, w / 2, h / 2});
    QPainterPath path;
    if (r <= 0)
        path.addRect(area);
    else
        path.addRoundedRect(area, r, r);
    QBrush brush(m_image);
    QTransform transform;
    transform.translate(drawn.x(), drawn.y());
    transform.scale(scale, scale);
    brush.setTransform(transform);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->fillPath(path, brush);
}

} // namespace kavri::listings
