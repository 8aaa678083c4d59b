#include "features/profile/providers/my_profile_provider.h"

#include "core/providers/auth_providers.h"

namespace kavri::profile {

const state::FutureProvider<std::optional<data::Profile>> myProfileProvider{
    QStringLiteral("myProfileProvider"), [](state::Ref &ref) -> QCoro::Task<std::optional<data::Profile>> {
        const std::optional<backend::AuthUser> user = ref.watch(currentUserProvider);
        if (!user)
            co_return std::nullopt;
        const auto repository = ref.watch(profileRepositoryProvider);
        co_return co_await repository->getOrCreateProfile(user->id());
    }};

} // namespace kavri::profile
