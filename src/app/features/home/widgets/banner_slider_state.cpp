/*
 * Decides when a carousel should move on by itself. Changes to the count, hover and press states
 * go through updateTimer(), which starts or stops the one timer, and each timeout reaches tick(),
 * which emits advance() unless the carousel is covered. A tick leaves m_current alone: that
 * changes only through setCurrent().
 */
#include "features/home/widgets/banner_slider_state.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace kavri::home {

BannerSliderState::BannerSliderState(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &BannerSliderState::tick);
}

void BannerSliderState::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateTimer();
    Q_EMIT countChanged();
}

void BannerSliderState::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    Q_EMIT currentChanged();
}

void BannerSliderState::setInterval(int interval)
{
    if (interval == m_timer.interval())
        return;
    m_timer.setInterval(interval);
    Q_EMIT intervalChanged();
}

void BannerSliderState::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    updateTimer();
}

void BannerSliderState::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    updateTimer();
}

void BannerSliderState::updateTimer()
{
    const bool play = m_count > 1 && !m_hovered && !m_pressed;
    // The timer's own state serves as the playing flag. Going from 3 pages to 5 stops here, since
    // another start() would begin the wait again.
    if (play == m_timer.isActive())
        return;
    if (play)
        m_timer.start(); // a full wait again after a touch
    else
        m_timer.stop();
    Q_EMIT pauseChanged();
}

void BannerSliderState::tick()
{
    if (m_covered || !m_timer.isActive())
        return;
    Q_EMIT advance();
}

double BannerSliderState::pageFactor(double distance)
{
    // The standard ease-out: a cubic from (0, 0) through (0.58, 1) to (1, 1).
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // Distance 10 gives progress 0.5; from 20 on the size is 0.
    return easeOut.valueForProgress(std::clamp(1.0 - 0.05 * distance, 0.0, 1.0));
}

} // namespace kavri::home
