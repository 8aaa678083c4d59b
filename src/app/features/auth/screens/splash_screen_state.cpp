/*
 * Starts a single-shot timer once the screen is attached and, when it ends, reads the backend
 * session once to choose the route.
 */
#include "features/auth/screens/splash_screen_state.h"

#include "features/auth/providers/auth_providers.h"
#include "core/ui/app_context.h"

namespace kavri {

SplashScreenState::SplashScreenState(QObject *parent) : ui::ScreenState(parent)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(kWait);
    connect(&m_wait, &QTimer::timeout, this, &SplashScreenState::finishWait);
}

SplashScreenState::SplashScreenState(ui::AppContext &context, std::chrono::milliseconds wait, QObject *parent)
    : SplashScreenState(parent)
{
    // Set before attach(), because started() runs the timer with the interval it finds.
    m_wait.setInterval(wait);
    attach(context);
}

SplashScreenState::~SplashScreenState() = default;

void SplashScreenState::started()
{
    m_authEvents = container().listen(authStateProvider, this, &SplashScreenState::authEvent);
    m_wait.start();
}

void SplashScreenState::finishWait()
{
    m_wait.stop();
    // A second call, whether direct or from the timer, must not navigate again, and without an
    // attached context there is no container or router to use.
    if (m_done || !isAttached())
        return;
    m_done = true;
    backend::BackendClient *client = container().read(backendClientProvider);
    const bool signedIn = client && client->currentSession().has_value();
    router().go(signedIn ? QStringLiteral("/home") : QStringLiteral("/login"));
}

} // namespace kavri
