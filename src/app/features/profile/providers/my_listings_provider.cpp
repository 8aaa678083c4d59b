/*
 * Provides the signed-in user's own products by watching the user id and then the repository, with
 * readMyProducts() turning a failed read into a logged warning and an empty list.
 */
#include "features/profile/providers/my_listings_provider.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/signed_in_user_id.h"

namespace kavri::profile {

namespace {
// The shared pointer is held by value, so the repository outlives the wait.
QCoro::Task<QList<data::Product>> readMyProducts(std::shared_ptr<data::ProductsRepository> repository)
{
    try {
        co_return co_await repository->getMyProducts();
    } catch (...) {
        qCWarning(lcFeatures) << "own listings could not be read:" << failureText(std::current_exception());
        co_return QList<data::Product>();
    }
}
} // namespace

const state::FutureProvider<QList<data::Product>> myListingsProvider{
    QStringLiteral("myListingsProvider"), [](state::Ref &ref) -> QCoro::Task<QList<data::Product>> {
        // Checked before the repository is watched, so being signed out depends on the user id
        // alone.
        if (profile::watchSignedInUserId(ref).isEmpty())
            co_return QList<data::Product>();
        co_return co_await readMyProducts(ref.watch(home::productsRepositoryProvider));
    }};

} // namespace kavri::profile
