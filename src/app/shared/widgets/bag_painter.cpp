#include "shared/widgets/bag_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace kavri::shared {

namespace {
// QPainterPath angles are degrees, counter-clockwise positive as seen on screen; a clockwise turn on
// screen is a negative angle.
qreal clockwiseDegrees(qreal radians) { return -radians * 180.0 / std::numbers::pi; }
} // namespace

BagPainter::BagPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void BagPainter::paint(QPainter *painter)
{
    paintBag(painter, width(), height());
}

void BagPainter::paintBag(QPainter *painter, qreal w, qreal h)
{
    if (w <= 0 || h <= 0)
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // Body: square top corners rounded on the right, a curved bottom swinging out to the left.
    const qreal r = 0.14 * w;
    QPainterPath body;
    body.moveTo(0.22 * w, 0.22 * h);
    body.lineTo(0.78 * w, 0.22 * h);
    // Clockwise quarter turns around the corners' centres, from the top to the right side and from
    // the right side to the bottom.
    body.arcTo(QRectF(0.78 * w - r, 0.22 * h, 2 * r, 2 * r), 90, -90);
    body.lineTo(0.92 * w, 0.86 * h - r);
    body.arcTo(QRectF(0.78 * w - r, 0.86 * h - 2 * r, 2 * r, 2 * r), 0, -90);
    body.quadTo(QPointF(0.3 * w, 0.95 * h), QPointF(0.02 * w, 0.78 * h));
    body.lineTo(0.22 * w, 0.22 * h);
    body.closeSubpath();

    const QRectF gradientBox(0.08 * w, 0.22 * h, 0.84 * w, 0.72 * h);
    QLinearGradient gradient(gradientBox.topLeft(), gradientBox.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(0xFF8B5CF6));
    gradient.setColorAt(1, QColor::fromRgba(0xFF4C1D95));
    gradient.setSpread(QGradient::PadSpread);
    painter->fillPath(body, gradient);

    // Handles: the upper halves of two ellipses, from the left end over the top to the right end.
    // The sweep is 3.14 radians, a hair short of a half turn.
    const qreal start = clockwiseDegrees(3.14);
    const qreal sweep = clockwiseDegrees(3.14);
    QPen handlePen(QColor::fromRgba(0xFF1A1A2E), 0.07 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(handlePen);
    painter->setBrush(Qt::NoBrush);
    for (const qreal centreX : {0.35 * w, 0.65 * w}) {
        const QRectF oval(centreX - 0.11 * w, 0.22 * h - 0.11 * h, 0.22 * w, 0.22 * h);
        QPainterPath handle;
        handle.arcMoveTo(oval, start);
        handle.arcTo(oval, start, sweep);
        painter->drawPath(handle);
    }

    // The initial, centred and set a little low on the body.
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(0.45 * h))));
    font.setItalic(true);
    font.setWeight(QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    const QString letter = QStringLiteral("k");
    const qreal textWidth = metrics.horizontalAdvance(letter);
    const qreal textHeight = metrics.height();
    const qreal left = (w - textWidth) / 2;
    const qreal top = (h - textHeight) / 2 + 0.08 * h;
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(QPointF(left, top + metrics.ascent()), letter);

    painter->restore();
}

} // namespace kavri::shared
