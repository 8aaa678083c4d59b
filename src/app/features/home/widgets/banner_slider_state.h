#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kavri::home {

// The banner carousel's state: the page in the middle and the autoplay. Every `interval` the
// carousel asks to move one page on (advance()), except while it is hovered or pressed (the wait
// starts again when that ends) and except while another page covers it (that tick moves nothing).
class BannerSliderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY pauseChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pauseChanged)
    Q_PROPERTY(bool covered MEMBER m_covered NOTIFY coveredChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY pauseChanged)
public:
    static constexpr int kInterval = 4000;

    explicit BannerSliderState(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    int current() const { return m_current; }
    void setCurrent(int current);
    int interval() const { return m_timer.interval(); }
    void setInterval(int interval);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    // Whether the autoplay wait runs.
    bool playing() const { return m_timer.isActive(); }

    // The size of a page `distance` pages from the middle, as a share of full size: the ease-out
    // curve of 1 - 0.05 * distance, kept within 0..1.
    Q_INVOKABLE static double pageFactor(double distance);
    // The page after `index`, endless.
    Q_INVOKABLE int nextIndex(int index) const { return m_count > 0 ? (index + 1) % m_count : 0; }

    // One autoplay tick (the timer's; tests call it directly).
    void tick();

Q_SIGNALS:
    void countChanged();
    void currentChanged();
    void intervalChanged();
    void pauseChanged();
    void coveredChanged();
    // Move the carousel one page on.
    void advance();

private:
    void updateTimer();

    QTimer m_timer;
    int m_count = 0;
    int m_current = 0;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_covered = false;
};

} // namespace kavri::home
