#include "features/auth/screens/splash_screen_state.h"

#include "core/providers/auth_providers.h"
#include "core/ui/app_context.h"

namespace kavri {

SplashScreenState::SplashScreenState(QObject *parent) : QObject(parent)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(kWait);
    connect(&m_wait, &QTimer::timeout, this, &SplashScreenState::finishWait);
}

SplashScreenState::SplashScreenState(ui::AppContext &context, std::chrono::milliseconds wait, QObject *parent)
    : SplashScreenState(parent)
{
    m_wait.setInterval(wait);
    start(context);
}

SplashScreenState::~SplashScreenState() = default;

void SplashScreenState::componentComplete()
{
    if (ui::AppContext *context = ui::AppContext::of(this))
        start(*context);
}

void SplashScreenState::start(ui::AppContext &context)
{
    m_context = &context;
    m_authEvents = context.container().listen(authStateProvider, this, &SplashScreenState::authEvent);
    m_wait.start();
}

void SplashScreenState::finishWait()
{
    m_wait.stop();
    if (m_done || !m_context)
        return;
    m_done = true;
    backend::BackendClient *client = m_context->container().read(backendClientProvider);
    const bool signedIn = client && client->currentSession().has_value();
    m_context->router()->go(signedIn ? QStringLiteral("/home") : QStringLiteral("/login"));
}

} // namespace kavri
