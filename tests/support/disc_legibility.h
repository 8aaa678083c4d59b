#pragma once

#include "support/view_harness.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtMath>

namespace kavri::test {

// Whether the round buttons floating over a page's pictures stay legible while the page scrolls
// under them: at every scroll position where the pictures (the item named `pictures`; none: any
// position but the top) no longer reach from the top to the bottom of a button, a ring between the button's icon and
// its edge shows one and the same colour, so nothing of the page shows through. Empty when they do,
// otherwise what showed through.
inline QString discsHideThePageBeneath(ViewHarness &view, const QString &scroller, const QStringList &buttons,
                                       const QString &pictures = QString())
{
    QQuickItem *flick = view.find(scroller);
    if (!flick)
        return QStringLiteral("no scroller ") + scroller;
    const qreal end = flick->property("contentHeight").toReal() - flick->height();
    if (end < 200)
        return QStringLiteral("the page is too short to scroll");
    QMap<QString, QSet<QRgb>> seen;
    int checked = 0;
    for (qreal y = 0; y <= end; y += 16) {
        flick->setProperty("contentY", y);
        view.settle(0);
        const QImage shot = view.window()->grabWindow();
        for (const QString &name : buttons) {
            QQuickItem *button = view.find(name);
            if (!button || !button->isVisible())
                return QStringLiteral("no button ") + name;
            const QRectF rect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            if (pictures.isEmpty() ? y <= 0 : [&] {
                    QQuickItem *item = view.find(pictures);
                    if (!item)
                        return false;
                    const QRectF under = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    return under.top() <= rect.top() && under.bottom() >= rect.bottom();
                }())
                continue;
            ++checked;
            // Between the 20-pixel icon in the middle and the rounded edge.
            const qreal radius = 0.4 * button->width();
            for (int degrees = 0; degrees < 360; degrees += 30) {
                const QPointF at = rect.center() + radius * QPointF(qCos(qDegreesToRadians(degrees)),
                                                                    qSin(qDegreesToRadians(degrees)));
                seen[name].insert(shot.pixel((at * view.window()->effectiveDevicePixelRatio()).toPoint()));
            }
        }
    }
    flick->setProperty("contentY", 0);
    if (checked == 0)
        return QStringLiteral("the pictures never left the buttons");
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value().size() > 1)
            return QStringLiteral("%1 shows %2 colours").arg(it.key()).arg(it.value().size());
    }
    return QString();
}

} // namespace kavri::test
