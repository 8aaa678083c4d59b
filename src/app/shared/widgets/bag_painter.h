#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kavri::shared {

// The stand-by picture of the logo: a violet shopping bag with two dark handles and a white "k".
// The drawing depends only on the item's size.
class BagPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BagPainter(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    // Draws the bag into the box (0, 0, width, height); also used to render the logo asset.
    static void paintBag(QPainter *painter, qreal width, qreal height);
};

} // namespace kavri::shared
