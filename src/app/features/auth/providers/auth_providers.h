#pragma once

// Who is signed in, for the whole client: the sign-in repositories, the auth event stream, the
// current user and the sign-in actions behind `authProvider`; the guest flag comes with them
// (core/providers/guest_mode.h, which the router reads).
//
// Signed in means the backend client holds a current session; nothing here keeps a second copy.

#include "core/backend/auth_types.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/guest_mode.h"
#include "core/state/state.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/profile_repository.h"

#include <memory>
#include <optional>

namespace kavri {

inline const state::Provider<std::shared_ptr<data::AuthRepository>> authRepositoryProvider{
    QStringLiteral("authRepositoryProvider"), [](state::Ref &ref) {
        return std::make_shared<data::AuthRepository>(*ref.watch(backendClientProvider));
    }};

inline const state::Provider<std::shared_ptr<data::ProfileRepository>> profileRepositoryProvider{
    QStringLiteral("profileRepositoryProvider"), [](state::Ref &ref) {
        return std::make_shared<data::ProfileRepository>(*ref.watch(backendClientProvider));
    }};

// The latest auth event (the client hands its most recent one to a new listener).
extern const state::StreamProvider<backend::AuthEvent> authStateProvider;

// The signed-in user, recomputed on every auth event.
extern const state::Provider<std::optional<backend::AuthUser>> currentUserProvider;

// The sign-in actions. They never fail to their caller: the outcome is a boolean (or nothing) and a
// failure stays in the state until the next action or auth event. Only signOut passes its failure on.
class AuthNotifier : public state::AsyncNotifier<std::optional<backend::AuthUser>>
{
public:
    QCoro::Task<std::optional<backend::AuthUser>> build() override;

    // Sends a one-time code by SMS.
    QCoro::Task<void> signInWithPhone(QString phone);
    // True when the code signed a user in and their profile row exists.
    QCoro::Task<bool> verifyPhoneOtp(QString phone, QString code);
    QCoro::Task<bool> signInWithPassword(QString email, QString password);
    // False both on failure (held in the state) and when the address awaits confirmation (no user,
    // no failure).
    QCoro::Task<bool> signUpWithPassword(QString email, QString password);
    // The failure reaches the caller; the device is signed out all the same.
    QCoro::Task<void> signOut();

private:
    std::shared_ptr<data::AuthRepository> repo() const;
};

inline const state::AsyncNotifierProvider<AuthNotifier> authProvider{QStringLiteral("authProvider")};

} // namespace kavri
