#include "shared/widgets/picture_item.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace kavri::shared {

PictureItem::PictureItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

PictureItem::~PictureItem() = default;

QImage PictureItem::decode(QByteArray bytes, QSize target, bool cover)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && !target.isEmpty()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            target.transpose();
        const QSize scaled = natural.scaled(target, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        if (scaled.width() < natural.width() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

bool PictureItem::setRadiusValue(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return false;
    m_radius = radius;
    update();
    return true;
}

void PictureItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    scheduleLoad();
}

void PictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        scheduleLoad();
}

void PictureItem::scheduleLoad()
{
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QMetaObject::invokeMethod(this, &PictureItem::runLoad, Qt::QueuedConnection);
}

void PictureItem::runLoad()
{
    m_loadScheduled = false;
    if (isComponentComplete())
        load();
}

QSize PictureItem::pixelTarget() const
{
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void PictureItem::decodeLater(QByteArray bytes, QSize target, std::function<void(QImage)> done)
{
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, done = std::move(done)] {
        watcher->deleteLater();
        if (generation == m_generation)
            done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&PictureItem::decode, std::move(bytes), target, m_cover));
}

void PictureItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal w = width(), h = height();
    const qreal iw = m_image.width(), ih = m_image.height();
    const qreal scale = m_cover ? std::max(w / iw, h / ih) : std::min(w / iw, h / ih);
    const QRectF drawn((w - iw * scale) / 2, (h - ih * scale) / 2, iw * scale, ih * scale);
    const QRectF area = drawn.intersected(QRectF(0, 0, w, h));
    const qreal r = std::min({m_radius, area.width() / 2, area.height() / 2});
    QPainterPath path;
    if (r <= 0) {
        path.addRect(area);
    } else if (m_topOnly) {
        path.moveTo(area.left(), area.bottom());
        path.lineTo(area.left(), area.top() + r);
        path.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(area.right() - r, area.top());
        path.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
    } else {
        path.addRoundedRect(area, r, r);
    }
    QBrush brush(m_image);
    QTransform transform;
    transform.translate(drawn.x(), drawn.y());
    transform.scale(scale, scale);
    brush.setTransform(transform);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->fillPath(path, brush);
}

} // namespace kavri::shared
