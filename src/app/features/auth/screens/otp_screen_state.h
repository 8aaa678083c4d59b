#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The one-time-code screen: six one-digit boxes, the check of the code, and a new code after a
// countdown. The view draws the boxes from `digits` and moves the keyboard focus to `focusIndex`.
class OtpScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument: the number the code was sent to.
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged REQUIRED)
    Q_PROPERTY(QString maskedPhone READ maskedPhone NOTIFY phoneChanged)
    // The masked number escaped for the rich-text sentence it is shown in.
    Q_PROPERTY(QString maskedPhoneHtml READ maskedPhoneHtml NOTIFY phoneChanged)
    Q_PROPERTY(QStringList digits READ digits NOTIFY digitsChanged)
    // The box that has (or should get) the keyboard focus; the view reports clicks into a box here.
    Q_PROPERTY(int focusIndex READ focusIndex WRITE setFocusIndex NOTIFY focusIndexChanged)
    // A sign-in action is running: the boxes and "Verify" are disabled.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY canVerifyChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
public:
    static constexpr int kCodeLength = 6;
    static constexpr int kCountdownSeconds = 60;

    explicit OtpScreenState(QObject *parent = nullptr);
    // Starts at once (tests drive the screen without a view).
    OtpScreenState(ui::AppContext &context, QString phone, QObject *parent = nullptr);
    ~OtpScreenState() override;

    // The number with the three characters before its last four hidden; shorter than 7 unchanged.
    static QString maskPhone(const QString &phone);

    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString maskedPhone() const { return maskPhone(m_phone); }
    QString maskedPhoneHtml() const { return maskedPhone().toHtmlEscaped(); }
    QStringList digits() const { return m_digits; }
    QString code() const { return m_digits.join(QString()); }
    int focusIndex() const { return m_focusIndex; }
    void setFocusIndex(int index);
    bool loading() const { return m_loading; }
    bool canVerify() const { return !m_loading && code().size() >= kCodeLength; }
    int countdown() const { return m_countdown; }

    // A box's text changed through typing: keep it (one digit or nothing), move the focus and
    // check the code once all six boxes are filled.
    Q_INVOKABLE void onDigitChanged(int index, const QString &text);
    // Backspace pressed in a box. In an empty box (not the first) the focus moves back one box and
    // that box is emptied; returns whether the key was used so.
    Q_INVOKABLE bool onKeyDown(int index);
    Q_INVOKABLE void verify();
    // A new code, only once the countdown has reached 0.
    Q_INVOKABLE void resend();

    // One second of the countdown (what the timer runs every second).
    void tick();
    const QTimer &countdownTimer() const { return m_timer; }

Q_SIGNALS:
    void phoneChanged();
    void digitsChanged();
    void focusIndexChanged();
    void loadingChanged();
    void canVerifyChanged();
    void countdownChanged();

protected:
    void started() override;

private:
    void startCountdown();
    void setLoading(bool loading);
    void clearDigits();
    QCoro::Task<void> runVerify(QString code);
    QCoro::Task<void> runResend();

    QString m_phone;
    QStringList m_digits;
    int m_focusIndex = 0;
    bool m_loading = false;
    int m_countdown = kCountdownSeconds;
    QTimer m_timer;
    state::ProviderSubscription m_auth;
};

} // namespace kavri
