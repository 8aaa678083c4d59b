/*
 * Loads the saved products for the signed-in user, turning a failed read into an empty list.
 */
#include "features/saved/providers/saved_listings_provider.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/signed_in_user_id.h"

namespace kavri::saved {

namespace {
// The pointer is taken by value, so the coroutine's frame keeps the repository alive until the
// answer arrives.
QCoro::Task<QList<data::Product>> readFavorites(std::shared_ptr<data::ProductsRepository> repository)
{
    try {
        co_return co_await repository->getFavorites();
    } catch (...) {
        qCWarning(lcFeatures) << "saved listings could not be read:" << failureText(std::current_exception());
        co_return QList<data::Product>();
    }
}
} // namespace

const state::FutureProvider<QList<data::Product>> savedListingsProvider{
    QStringLiteral("savedListingsProvider"), [](state::Ref &ref) -> QCoro::Task<QList<data::Product>> {
        // The id is watched even when it is empty, so signing in runs this again.
        if (profile::watchSignedInUserId(ref).isEmpty())
            co_return QList<data::Product>();
        co_return co_await readFavorites(ref.watch(home::productsRepositoryProvider));
    }};

} // namespace kavri::saved
