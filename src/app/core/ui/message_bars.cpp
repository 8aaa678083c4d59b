/*
 * Holds the one current message bar, its action and the timer that hides it. Showing, hiding and
 * using the action all go through the same state, and views follow it by currentChanged.
 */
#include "core/ui/message_bars.h"

#include "core/theme/app_theme.h"

namespace kavri::ui {

MessageBar MessageBar::plain(QString text)
{
    MessageBar bar;
    bar.text = std::move(text);
    return bar;
}

MessageBar MessageBar::failure(QString text)
{
    MessageBar bar = plain(std::move(text));
    bar.background = QColor::fromRgb(theme::palette::error);
    return bar;
}

MessageBar MessageBar::success(QString text)
{
    MessageBar bar = plain(std::move(text));
    bar.background = QColor::fromRgb(theme::palette::success);
    bar.icon = QStringLiteral("check_circle");
    return bar;
}

MessageBars::MessageBars(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBars::hide);
}

void MessageBars::show(MessageBar bar, std::function<void()> action)
{
    // Without this stop, a bar with duration 0 that replaces a timed one would be hidden by the
    // old bar's timer.
    m_timer.stop();
    m_current = std::move(bar);
    m_action = std::move(action);
    m_shown = true;
    ++m_serial;
    if (m_current.durationMs > 0)
        m_timer.start(m_current.durationMs);
    Q_EMIT currentChanged();
}

void MessageBars::hide()
{
    m_timer.stop();
    m_action = {};
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT currentChanged();
}

void MessageBars::triggerAction()
{
    // Taken out first because hide() clears m_action. Running it after hide() lets the action show
    // a new bar without losing it.
    std::function<void()> action = std::move(m_action);
    hide();
    if (action)
        action();
}

} // namespace kavri::ui
