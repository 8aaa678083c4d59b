/*
 * Runs the one-time-code screen: collects digits, checks the code and limits how often a new one
 * can be asked for. A typed digit enters through onDigitChanged(), which stores it, moves the
 * focus and calls verify() once the code is complete; the answer leads either to the home page or
 * to emptied boxes. The loading flag mirrors authProvider, while a one-second timer drives the
 * countdown that holds back resend().
 */
#include "features/auth/screens/otp_screen_state.h"

#include "features/auth/providers/auth_providers.h"
#include "core/ui/app_context.h"

#include <algorithm>

namespace kavri {

namespace {
// The size test comes first because front() must not be called on an empty string. Only ASCII 0 to
// 9 pass, whereas QChar::isDigit() would accept digits of other scripts too.
bool isDigitText(const QString &text)
{
    return text.size() == 1 && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}
} // namespace

OtpScreenState::OtpScreenState(QObject *parent) : ui::ScreenState(parent), m_digits(kCodeLength, QString())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &OtpScreenState::tick);
}

OtpScreenState::OtpScreenState(ui::AppContext &context, QString phone, QObject *parent) : OtpScreenState(parent)
{
    m_phone = std::move(phone);
    attach(context);
}

OtpScreenState::~OtpScreenState() = default;

void OtpScreenState::started()
{
    // The value handed over, not a read: the listener may run while authProvider is rebuilding.
    m_auth = container().listen(
        authProvider, [this](const state::AsyncValue<std::optional<backend::AuthUser>> &next) {
            setLoading(next.isLoading());
        },
        true);
    startCountdown();
}

// "+31612345678" has 12 characters: the first 5 stay, the next 3 are replaced and the last 4 stay,
// giving "+3161 *** 5678". With exactly 7 characters the left part is empty.
QString OtpScreenState::maskPhone(const QString &phone)
{
    if (phone.size() < 7)
        return phone;
    return phone.left(phone.size() - 7) + QStringLiteral(" *** ") + phone.right(4);
}

void OtpScreenState::setPhone(const QString &phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    Q_EMIT phoneChanged();
}

void OtpScreenState::setFocusIndex(int index)
{
    index = std::clamp(index, 0, kCodeLength - 1);
    if (index == m_focusIndex)
        return;
    m_focusIndex = index;
    Q_EMIT focusIndexChanged();
}

void OtpScreenState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
    // canVerify() depends on the loading flag as well as on the digits, so it is announced from
    // both places.
    Q_EMIT canVerifyChanged();
}

void OtpScreenState::onDigitChanged(int index, const QString &text)
{
    if (index < 0 || index >= kCodeLength)
        return;
    if (!text.isEmpty() && !isDigitText(text)) {
        // Refused: the box shows what it held before.
        Q_EMIT digitsChanged();
        return;
    }
    if (m_digits[index] != text) {
        m_digits[index] = text;
        Q_EMIT digitsChanged();
        Q_EMIT canVerifyChanged();
    }
    if (text.size() == 1 && index < kCodeLength - 1)
        setFocusIndex(index + 1);
    else if (text.isEmpty() && index > 0)
        setFocusIndex(index - 1);
    // A box holds at most one character, so a length of 6 means that no box is empty, whichever
    // was filled last. With 1, 2, blank, 4, 5, 6 the length is 5 and the check waits.
    if (code().size() == kCodeLength)
        verify();
}

// A filled box returns false, so the key is not used up here. With box 3 empty and "7" in box 2,
// the focus moves to box 2, the "7" is cleared and the result is true.
bool OtpScreenState::onKeyDown(int index)
{
    if (index <= 0 || index >= kCodeLength || !m_digits[index].isEmpty())
        return false;
    setFocusIndex(index - 1);
    if (!m_digits[index - 1].isEmpty()) {
        m_digits[index - 1].clear();
        Q_EMIT digitsChanged();
        Q_EMIT canVerifyChanged();
    }
    return true;
}

void OtpScreenState::verify()
{
    const QString entered = code();
    if (entered.size() < kCodeLength || !isAttached())
        return;
    launch(runVerify(entered));
}

QCoro::Task<void> OtpScreenState::runVerify(QString code)
{
    // False covers every kind of failure, a missing profile row included, so the user reads the
    // same message for all of them.
    const bool ok = co_await guard(container().read(authProvider.notifier).verifyPhoneOtp(m_phone, code));
    if (ok) {
        router().go(QString::fromLatin1("/home"));
        co_return;
    }
    messages().show(ui::MessageBar::failure(QString::fromLatin1("Invalid code. Please try again.")));
    clearDigits();
    // Set even when it is already the first box, so the view puts the focus back there.
    m_focusIndex = 0;
    Q_EMIT focusIndexChanged();
}

void OtpScreenState::clearDigits()
{
    m_digits = QStringList(kCodeLength, QString());
    Q_EMIT digitsChanged();
    Q_EMIT canVerifyChanged();
}

void OtpScreenState::resend()
{
    if (m_countdown != 0 || !isAttached())
        return;
    launch(runResend());
}

QCoro::Task<void> OtpScreenState::runResend()
{
    // The outcome is not shown: a failed request leaves no message.
    co_await guard(container().read(authProvider.notifier).signInWithPhone(m_phone));
    // Runs once the request has ended, successful or not, so a failed request also costs a full
    // wait.
    startCountdown();
}

void OtpScreenState::startCountdown()
{
    m_timer.stop();
    m_countdown = kCountdownSeconds;
    Q_EMIT countdownChanged();
    m_timer.start();
}

// Sixty ticks take the countdown from 60 to 0, which already allows resend(); the tick after that
// only stops the timer.
void OtpScreenState::tick()
{
    if (m_countdown > 0) {
        --m_countdown;
        Q_EMIT countdownChanged();
    } else {
        m_timer.stop();
    }
}

} // namespace kavri
