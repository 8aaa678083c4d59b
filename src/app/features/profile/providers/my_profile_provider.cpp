/*
 * Provides the signed-in user's profile, or none while signed out, by watching the user id first
 * and the repository only once there is an id; a failure is not caught here but leaves the
 * coroutine.
 */
#include "features/profile/providers/my_profile_provider.h"

#include "features/auth/providers/auth_providers.h"
#include "features/profile/providers/signed_in_user_id.h"

namespace kavri::profile {

const state::FutureProvider<std::optional<data::Profile>> myProfileProvider{
    QStringLiteral("myProfileProvider"), [](state::Ref &ref) -> QCoro::Task<std::optional<data::Profile>> {
        const QString userId = watchSignedInUserId(ref);
        if (userId.isEmpty())
            co_return std::nullopt;
        const auto repository = ref.watch(profileRepositoryProvider);
        co_return co_await repository->getOrCreateProfile(userId);
    }};

} // namespace kavri::profile
