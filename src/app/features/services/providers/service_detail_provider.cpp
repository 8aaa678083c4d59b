/*
 * Loads one service and its reviews, each through a provider family keyed by the service id.
 * Neither loader catches anything, so a failed read reaches the entry as its error.
 */
#include "features/services/providers/service_detail_provider.h"

#include "core/providers/backend_client_provider.h"
#include "data/repositories/reviews_repository.h"
#include "features/services/providers/service_providers.h"

namespace kavri::services {

namespace {
// Passed to the repository as the limit of the read.
constexpr int kReviewsShown = 5;
}

const state::FutureProviderFamily<std::optional<data::Service>, QString> serviceDetailProvider{
    QStringLiteral("serviceDetailProvider"),
    [](state::Ref &ref, QString id) -> QCoro::Task<std::optional<data::Service>> {
        const auto repository = ref.read(servicesRepoProvider);
        co_return co_await repository->getById(id);
    }};

const state::FutureProviderFamily<QList<data::Review>, QString> serviceReviewsProvider{
    QStringLiteral("serviceReviewsProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<QList<data::Review>> {
        // Made for this one read; the local pointer keeps the repository alive in the coroutine
        // until the read ends.
        const auto repository = std::make_shared<data::ReviewsRepository>(*ref.read(backendClientProvider));
        co_return co_await repository->getForEntity(data::ReviewEntityType::service, id, kReviewsShown);
    }};

} // namespace kavri::services
