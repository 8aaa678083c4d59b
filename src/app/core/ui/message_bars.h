#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kavri::ui {

// One message bar: a floating bar at the bottom of the app column. Built with the helpers below
// and adjusted with the fluent setters.
class MessageBar
{
    Q_GADGET
    QML_VALUE_TYPE(messageBar)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor detailColor MEMBER detailColor CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(int iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(int iconGap MEMBER iconGap CONSTANT)
    Q_PROPERTY(int radius MEMBER radius CONSTANT)
    Q_PROPERTY(bool boldText MEMBER boldText CONSTANT)
    Q_PROPERTY(int textSize MEMBER textSize CONSTANT)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel CONSTANT)
    Q_PROPERTY(QColor actionColor MEMBER actionColor CONSTANT)
    Q_PROPERTY(int durationMs MEMBER durationMs CONSTANT)
    Q_PROPERTY(bool beneathModals MEMBER beneathModals CONSTANT)
public:
    static constexpr int kDefaultDurationMs = 4000;

    // The standard bar: light text on the dark grey of the component set.
    static MessageBar plain(QString text);
    // A failure: white on red.
    static MessageBar failure(QString text);
    // A success: white on green, with the white check-circle icon.
    static MessageBar success(QString text);

    MessageBar &withRadius(int value) { radius = value; return *this; }
    MessageBar &withIcon(QString name, int size = 20, int gap = 8)
    {
        icon = std::move(name);
        iconSize = size;
        iconGap = gap;
        return *this;
    }
    MessageBar &withDetail(QString value) { detail = std::move(value); return *this; }
    MessageBar &withBackground(QColor value) { background = value; return *this; }
    MessageBar &withAction(QString label, QColor color) { actionLabel = std::move(label); actionColor = color; return *this; }
    // 0: the bar stays until dismissed or replaced.
    MessageBar &withDuration(int ms) { durationMs = ms; return *this; }
    MessageBar &withBoldText(int size) { boldText = true; textSize = size; return *this; }
    // Drawn with the pages, beneath any open sheet or dialog (a bar that stays a long time must not
    // cover their buttons); other bars float above everything.
    MessageBar &drawnBeneathModals() { beneathModals = true; return *this; }

    QString text;
    QString detail;
    QColor background = QColor::fromRgb(0xFF323232);
    QColor foreground = QColor::fromRgb(0xFFFFFFFF);
    // The second line: the foreground at 85 %.
    QColor detailColor = QColor::fromRgba(0xD9FFFFFF);
    QString icon;
    int iconSize = 20;
    int iconGap = 8;
    int radius = 4;
    bool boldText = false;
    int textSize = 14;
    QString actionLabel;
    QColor actionColor = QColor::fromRgb(0xFF7C3AED);
    int durationMs = kDefaultDurationMs;
    bool beneathModals = false;
};

// The program's message bars: one bar at a time; showing a new one replaces the bar on screen.
// MessageBarHost draws the current bar inside the app column.
class MessageBars : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program has one set of message bars.")
    Q_PROPERTY(bool shown READ shown NOTIFY currentChanged)
    Q_PROPERTY(kavri::ui::MessageBar current READ current NOTIFY currentChanged)
    // Grows with every bar shown, so a view can restart its entrance for a replacing bar.
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
public:
    explicit MessageBars(QObject *parent = nullptr);

    // Hides the bar on screen, if any, and shows this one. The action runs when its button is used.
    void show(MessageBar bar, std::function<void()> action = {});
    void showFailure(const QString &text) { show(MessageBar::failure(text)); }
    void showSuccess(const QString &text) { show(MessageBar::success(text)); }

    // Swiped away, timed out, or hidden by the program.
    Q_INVOKABLE void hide();
    // The bar's action button: hides the bar, then runs the action.
    Q_INVOKABLE void triggerAction();

    bool shown() const { return m_shown; }
    const MessageBar &current() const { return m_current; }
    int serial() const { return m_serial; }
    // Milliseconds until the current bar goes; -1 when it stays.
    int remainingMs() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }

Q_SIGNALS:
    void currentChanged();

private:
    MessageBar m_current;
    std::function<void()> m_action;
    bool m_shown = false;
    int m_serial = 0;
    QTimer m_timer;
};

} // namespace kavri::ui

Q_DECLARE_METATYPE(kavri::ui::MessageBar)
