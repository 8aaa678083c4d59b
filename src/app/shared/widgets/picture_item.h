#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kavri::shared {

// What the items that draw a picture share: decoding on a worker thread at the size shown, one load
// per turn of the event loop, and drawing cropped to cover (or fitted) with rounded corners.
// Subclasses say where the bytes come from (`load`).
class PictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PictureItem(QQuickItem *parent = nullptr);
    ~PictureItem() override;

    QSize decodedSize() const { return m_image.size(); }

    // The picture in `bytes` decoded to the smallest size that still covers `target` (or, without
    // `cover`, fits in it), upright; a null image when the bytes are no picture. Phone photos are
    // 12 MP: JPEG readers then decode at a fraction of the size, which is what keeps this quick.
    static QImage decode(QByteArray bytes, QSize target, bool cover);

    void paint(QPainter *painter) override;

protected:
    // Starts what the picture, the size or the completion of the item asks for; called at most once
    // a turn, after the item is complete.
    virtual void load() = 0;
    // Several changes in one turn (the picture, then the size from the layout) make one load.
    void scheduleLoad();
    // The item's size in device pixels.
    QSize pixelTarget() const;

    // A new load: what the earlier ones still deliver is dropped.
    quint64 newGeneration() { return ++m_generation; }
    quint64 generation() const { return m_generation; }
    // Decodes `bytes` off the UI thread and hands the image (null when no picture) to `done`,
    // unless a new generation began meanwhile.
    void decodeLater(QByteArray bytes, QSize target, std::function<void(QImage)> done);

    bool setRadiusValue(qreal radius);
    qreal radiusValue() const { return m_radius; }

    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    QImage m_image;
    bool m_cover = true;
    bool m_topOnly = false;

private:
    void runLoad();

    qreal m_radius = 0;
    quint64 m_generation = 0;
    bool m_loadScheduled = false;
};

} // namespace kavri::shared
