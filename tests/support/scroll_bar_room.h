#pragma once

#include "support/view_harness.h"

#include <QQuickItem>

namespace kavri::test {

// Whether the page's scroll bar keeps clear of the item named `content` with `margin` around it
// (the page's margin beside its cards): their rectangles in the window share no point.
inline bool clearOfScrollBar(const ViewHarness &view, const QString &content, qreal margin = 0)
{
    QQuickItem *bar = view.find(QStringLiteral("pageScrollBar"));
    QQuickItem *item = view.find(content);
    if (!bar || !item || bar->width() <= 0)
        return false;
    const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QRectF itemRect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                .adjusted(-margin, -margin, margin, margin);
    return !barRect.intersects(itemRect);
}

} // namespace kavri::test
