/*
 * Drives the sign-in page: password sign-in and sign-up, Google sign-in through the browser,
 * password reset and the guest visit. The actions that talk to the backend start in a plain method
 * that checks the screen is attached and then launches a coroutine. Password actions go through
 * authProvider, which supplies the busy state and holds the failure; the Google and reset actions
 * use the client or repository directly and report a plain boolean. Results reach the user as
 * message bars, and a finished password sign-in or a guest visit moves on to the home page.
 */
#include "features/auth/screens/simple_login_screen_state.h"

#include "features/auth/providers/auth_providers.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/ui/app_context.h"
#include "core/ui/modals.h"

#include <QCoro/QCoroTimer>
#include <QQuickItem>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kavri::auth {

namespace {

// Texts are built here, outside the coroutines (g++ 12 cannot take QStringLiteral inside them).
QString termsMessage()
{
    return QStringLiteral("Please agree to our Terms & Conditions and Privacy Policy");
}

QString wrongCredentialsMessage()
{
    return QStringLiteral("Wrong email or password.");
}

QString awaitingConfirmationMessage()
{
    return QStringLiteral("Account created. Please check your email to confirm, then log in.");
}

QString accountCreatedMessage()
{
    return QStringLiteral("Account created! Welcome to KAVRI!");
}

QString welcomeBackMessage()
{
    return QStringLiteral("Welcome back!");
}

QString googleFailedMessage()
{
    return QStringLiteral("Google sign in failed. Please try again.");
}

QString resetSentMessage(const QString &email)
{
    return QStringLiteral("Password reset link sent to ") + email;
}

QString resetFailedMessage()
{
    return QStringLiteral("Could not send reset email. Try again.");
}

QString homeLocation()
{
    return QStringLiteral("/home");
}

// The first rule the form breaks, in the order the user should fix them.
std::optional<QString> formProblem(const QString &email, const QString &password, bool signUp, bool agreed)
{
    // The first broken rule wins, so an empty form is told to fill in the fields, not that its
    // email lacks an "@".
    if (email.isEmpty() || password.isEmpty())
        return QStringLiteral("Please fill in all fields");
    // Only the presence of "@" is tested, so "a@" passes here and is left to the backend to judge.
    if (!email.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email");
    // Five characters such as "abcde" are refused and "abcdef" passes. The rule applies to logging
    // in as well as to signing up.
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    // The agreement matters only for a new account; logging in passes with the box unticked.
    if (signUp && !agreed)
        return termsMessage();
    return std::nullopt;
}

// What the user is told about a failed sign-in or sign-up, from the failure's text.
QString failureMessage(const QString &errorText)
{
    // Lower-casing makes the search ignore case, which also means each phrase looked for below
    // must be written in lower case. Text that matches none of them ends in the general message,
    // so the raw reason is not shown.
    const QString text = errorText.toLower();
    if (text.contains(QLatin1String("email not confirmed")))
        return QStringLiteral("Please confirm your email first, then try logging in.");
    if (text.contains(QLatin1String("invalid login")))
        return wrongCredentialsMessage();
    if (text.contains(QLatin1String("already registered")))
        return QStringLiteral("Email already registered. Try logging in instead.");
    return QStringLiteral("Something went wrong. Please try again.");
}

// The failure authProvider holds right after an action, if any.
std::optional<QString> heldFailure(state::ProviderContainer &container)
{
    // Must be read straight after the action: the next action or auth event replaces what the
    // provider holds.
    const auto outcome = container.read(authProvider);
    if (!outcome.hasError())
        return std::nullopt;
    return outcome.errorMessage();
}

// Opens Google's sign-in in the browser; false when the address or the browser fails.
QCoro::Task<bool> openGoogleSignIn(backend::BackendClient *client, std::shared_ptr<platform::UrlLauncher> launcher)
{
    try {
        const QUrl address = co_await client->auth().getGoogleSignInUrl();
        // Awaited inside the try block, so a failure while launching the browser is caught here as
        // well as one while fetching the address.
        co_return co_await launcher->launch(address);
    } catch (...) {
        // The user is told the sign-in failed; the reason goes to the log only.
        qCInfo(lcFeatures) << "Google sign-in could not open:" << currentFailureText();
        co_return false;
    }
}

// The repository and address are taken by value, so the coroutine keeps its own copies while it is
// suspended. Exceptions become false, which leaves the caller a single result to test.
QCoro::Task<bool> sendReset(std::shared_ptr<data::AuthRepository> repository, QString email)
{
    try {
        co_await repository->sendPasswordReset(email);
        co_return true;
    } catch (...) {
        // The user is told the mail could not be sent; the reason goes to the log only.
        qCInfo(lcFeatures) << "reset mail not sent:" << currentFailureText();
        co_return false;
    }
}

} // namespace

SimpleLoginScreenState::SimpleLoginScreenState(QObject *parent)
    : ui::ScreenState(parent)
{
}

// Attaches during construction, unlike the constructor above, which leaves the screen unattached.
// That is why the other methods test isAttached() before they use the container or router.
SimpleLoginScreenState::SimpleLoginScreenState(ui::AppContext &context, QObject *parent)
    : ui::ScreenState(parent)
{
    attach(context);
}

SimpleLoginScreenState::~SimpleLoginScreenState() = default;

void SimpleLoginScreenState::started()
{
    // Every visit to the sign-in page ends a guest visit.
    guestMode = false;
    m_auth = container().listen(authProvider, this, &SimpleLoginScreenState::busyChanged);
    // busy() answers false until the screen is attached, so the view has to be told to read it
    // again now.
    Q_EMIT busyChanged();
}

void SimpleLoginScreenState::setEmail(const QString &email)
{
    // An unchanged value sends no signal; the other setters keep the same rule.
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void SimpleLoginScreenState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void SimpleLoginScreenState::setAgreedToTerms(bool agreed)
{
    if (agreed == m_agreedToTerms)
        return;
    m_agreedToTerms = agreed;
    Q_EMIT agreedToTermsChanged();
}

void SimpleLoginScreenState::setSignUp(bool signUp)
{
    if (signUp == m_signUp)
        return;
    m_signUp = signUp;
    Q_EMIT signUpChanged();
}

// Derived from authProvider on every call, so there is no flag to keep in step. The attachment
// test comes first so that container() is not used before there is one. Google sign-in and the
// reset mail do not run through authProvider and do not set it by themselves.
bool SimpleLoginScreenState::busy() const
{
    return isAttached() && container().read(authProvider).isLoading();
}

QString SimpleLoginScreenState::title() const
{
    return m_signUp ? QStringLiteral("Create Account") : QStringLiteral("Welcome Back");
}

QString SimpleLoginScreenState::subtitle() const
{
    return m_signUp ? QStringLiteral("Join KAVRI \u2014 Buy & Sell Anything") : QStringLiteral("Sign in to continue");
}

QString SimpleLoginScreenState::submitLabel() const
{
    return m_signUp ? QStringLiteral("Create Account") : QStringLiteral("Log In");
}

QString SimpleLoginScreenState::switchPrompt() const
{
    return m_signUp ? QStringLiteral("Already have an account? ") : QStringLiteral("Don't have an account? ");
}

QString SimpleLoginScreenState::switchAction() const
{
    return m_signUp ? QStringLiteral("Log In") : QStringLiteral("Sign Up");
}

void SimpleLoginScreenState::togglePasswordVisibility()
{
    m_showPassword = !m_showPassword;
    Q_EMIT showPasswordChanged();
}

// Switching by hand empties both fields but leaves the terms agreement as it was. Code that must
// keep the fields calls setSignUp() alone, as runSubmit() does after an unconfirmed sign-up.
void SimpleLoginScreenState::toggleMode()
{
    setSignUp(!m_signUp);
    setEmail(QString());
    setPassword(QString());
}

void SimpleLoginScreenState::showFailure(const QString &text)
{
    messages().show(ui::MessageBar::failure(text).withRadius(10));
}

void SimpleLoginScreenState::showSuccess(const QString &text)
{
    messages().show(ui::MessageBar::success(text).withRadius(10));
}

void SimpleLoginScreenState::submit()
{
    if (!isAttached())
        return;
    // The email loses surrounding blanks, while the password goes on exactly as typed, since
    // blanks may be part of it. Fields and mode are handed over as copies, so edits made during
    // the request do not change the running attempt.
    launch(runSubmit(m_email.trimmed(), m_password, m_signUp));
}

// Checks the form before any request, then takes the sign-up or log-in branch; a branch that did
// not sign the user in shows its message and returns, so only a signed-in user reaches the
// navigation at the end.
QCoro::Task<void> SimpleLoginScreenState::runSubmit(QString email, QString password, bool signUp)
{
    if (const auto problem = formProblem(email, password, signUp, m_agreedToTerms)) {
        showFailure(*problem);
        co_return;
    }
    AuthNotifier &notifier = container().read(authProvider.notifier);

    if (signUp) {
        const bool signedIn = co_await guard(notifier.signUpWithPassword(email, password));
        if (!signedIn) {
            // False from the sign-up has two meanings, and the held failure tells them apart: with
            // one the request failed, without one the account waits for its confirmation.
            if (const auto failure = heldFailure(container())) {
                showFailure(failureMessage(*failure));
            } else {
                // The address awaits confirmation: the fields stay filled for "Log In" later.
                showFailure(awaitingConfirmationMessage());
                setSignUp(false);
            }
            co_return;
        }
        showSuccess(accountCreatedMessage());
        co_await guard(QCoro::sleepFor(std::chrono::milliseconds(800)));
    } else {
        const bool signedIn = co_await guard(notifier.signInWithPassword(email, password));
        if (!signedIn) {
            const auto failure = heldFailure(container());
            // No user and no held failure means the request itself went through, so the
            // credentials are named as the cause.
            showFailure(failure ? failureMessage(*failure) : wrongCredentialsMessage());
            co_return;
        }
        showSuccess(welcomeBackMessage());
    }

    // Leaves the success message time to be read. After a sign-up this adds to the 800 ms above,
    // 1300 ms in total; after a log-in it is the only pause.
    co_await guard(QCoro::sleepFor(std::chrono::milliseconds(500)));
    router().go(homeLocation());
}

void SimpleLoginScreenState::signInWithGoogle()
{
    if (!isAttached())
        return;
    launch(runGoogleSignIn());
}

QCoro::Task<void> SimpleLoginScreenState::runGoogleSignIn()
{
    // Asked for in both modes, unlike the form, which needs the agreement only for a sign-up.
    if (!m_agreedToTerms) {
        showFailure(termsMessage());
        co_return;
    }
    // True means only that the browser was opened, not that anyone is signed in, so there is no
    // success message and no navigation here.
    const bool opened = co_await guard(
        openGoogleSignIn(container().read(backendClientProvider), container().read(urlLauncherProvider)));
    // The browser returns to the program by its link; the client completes the sign-in from there.
    if (!opened)
        showFailure(googleFailedMessage());
}

void SimpleLoginScreenState::askPasswordReset(QQuickItem *page)
{
    if (isAttached())
        launch(runAskPasswordReset(page));
}

QCoro::Task<void> SimpleLoginScreenState::runAskPasswordReset(QQuickItem *page)
{
    const QString view = QStringLiteral("features/auth/screens/ResetPasswordDialog.qml");
    QVariantMap properties;
    properties.insert(QStringLiteral("email"), resetEmail());
    const std::optional<QVariant> address = co_await guard(ui::showModal(page, view, properties));
    // Without a returned address the request ends here and the user sees no message.
    if (address)
        sendPasswordReset(address->toString());
}

void SimpleLoginScreenState::sendPasswordReset(const QString &email)
{
    if (!isAttached())
        return;
    const QString address = email.trimmed();
    // An address without "@" is dropped silently: no mail is requested and no message appears.
    if (!address.contains(QLatin1Char('@')))
        return;
    launch(runPasswordReset(address));
}

// The address is held by value because the success message still needs it after the await.
QCoro::Task<void> SimpleLoginScreenState::runPasswordReset(QString email)
{
    const bool sent = co_await guard(sendReset(container().read(authRepositoryProvider), email));
    if (sent)
        showSuccess(resetSentMessage(email));
    else
        showFailure(resetFailedMessage());
}

void SimpleLoginScreenState::skip()
{
    // Set before navigating because the router reads this flag. It stays set until the sign-in
    // page is started again, which clears it.
    guestMode = true;
    if (isAttached())
        router().go(homeLocation());
}

void SimpleLoginScreenState::openTerms()
{
    if (isAttached())
        router().pushScreen(QStringLiteral("TermsScreen"));
}

void SimpleLoginScreenState::openPrivacyPolicy()
{
    if (isAttached())
        router().pushScreen(QStringLiteral("PrivacyPolicyScreen"));
}

} // namespace kavri::auth
