/*
 * Turns session events into the one token the realtime connection should use and passes it on when
 * it changes. The token is tracked even with nothing attached, so attach() can hand over the
 * current one whenever it comes.
 */
#include "core/backend/realtime_auth.h"

namespace kavri::backend {

// m_token copies the member, not the moved-from argument, which relies on m_publishableKey being
// declared first.
RealtimeTokenFollower::RealtimeTokenFollower(QString publishableKey)
    : m_publishableKey(std::move(publishableKey))
    , m_token(m_publishableKey)
{
}

void RealtimeTokenFollower::onAuthEvent(const AuthEvent &event)
{
    switch (event.event) {
    case AuthChangeEvent::initialSession:
    case AuthChangeEvent::signedIn:
    case AuthChangeEvent::tokenRefreshed:
        // An initial session event may carry no session.
        setToken(event.session ? event.session->accessToken() : m_publishableKey);
        break;
    case AuthChangeEvent::signedOut:
        setToken(m_publishableKey);
        break;
    case AuthChangeEvent::userUpdated:
    case AuthChangeEvent::passwordRecovery:
        break;
    }
}

void RealtimeTokenFollower::attach(RealtimeAuth *realtime)
{
    m_realtime = realtime;
    if (m_realtime)
        m_realtime->setAuth(m_token);
}

void RealtimeTokenFollower::setToken(const QString &token)
{
    // Every change is sent to each joined channel, so an unchanged token is not passed on.
    if (token == m_token)
        return;
    m_token = token;
    if (m_realtime)
        m_realtime->setAuth(m_token);
}

} // namespace kavri::backend
