#pragma once

#include "core/backend/auth_types.h"

#include <QString>

namespace kavri::backend {

// What the realtime connection offers the client: the token it authorises its channels with.
class RealtimeAuth
{
public:
    virtual ~RealtimeAuth() = default;
    virtual void setAuth(const QString &accessToken) = 0;
};

// Makes the realtime token follow the session: the session's access token after an initial
// session, a sign-in or a renewal; the publishable key while nobody is signed in.
class RealtimeTokenFollower
{
public:
    explicit RealtimeTokenFollower(QString publishableKey);

    void onAuthEvent(const AuthEvent &event);
    // Hands the current token to `realtime` at once and every changed token later; null detaches.
    void attach(RealtimeAuth *realtime);

    const QString &token() const { return m_token; }

private:
    void setToken(const QString &token);

    QString m_publishableKey;
    QString m_token;
    RealtimeAuth *m_realtime = nullptr;
};

} // namespace kavri::backend
