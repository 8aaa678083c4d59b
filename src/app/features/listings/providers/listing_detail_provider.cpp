/*
 * Loads a product, its similar listings and its reviews through repositories taken from the
 * container, one awaited query per load. A failed product or similar-listings query reaches the
 * follower as an exception, while a failed review query is logged and answered with an empty list,
 * so the page can show the product without its reviews.
 */
#include "features/listings/providers/listing_detail_provider.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "features/home/providers/home_provider.h"

#include <exception>

namespace kavri::listings {

using data::Product;
using data::Review;

namespace {
// One more than the five the page shows, so five still remain after the page drops the viewed
// listing from the answer.
constexpr int kSimilarCount = 6;
}

const state::FutureProviderFamily<std::optional<Product>, QString> listingDetailProvider{
    QStringLiteral("listingDetailProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<std::optional<Product>> {
        const auto repository = ref.watch(home::productsRepositoryProvider);
        co_return co_await repository->getById(id);
    }};

const state::FutureProviderFamily<QList<Product>, std::optional<qint64>> similarListingsProvider{
    QStringLiteral("similarListingsProvider"),
    [](state::Ref &ref, std::optional<qint64> categoryId) -> QCoro::Task<QList<Product>> {
        const auto repository = ref.watch(home::productsRepositoryProvider);
        co_return co_await repository->getTrending(categoryId, kSimilarCount);
    }};

const state::Provider<std::shared_ptr<data::ReviewsRepository>> reviewsRepoProvider{
    QStringLiteral("reviewsRepoProvider"), [](state::Ref &ref) {
        return std::make_shared<data::ReviewsRepository>(*ref.read(backendClientProvider));
    }};

const state::FutureProviderFamily<QList<Review>, QString> productReviewsProvider{
    QStringLiteral("productReviewsProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<QList<Review>> {
        const auto repository = ref.read(reviewsRepoProvider);
        try {
            co_return co_await repository->getForEntity(data::ReviewEntityType::product, id);
        } catch (const std::exception &error) {
            // This log line is the only trace of the failure: a follower cannot tell this empty
            // answer from a product without reviews.
            qCWarning(lcFeatures) << "reviews of" << id << "not loaded:" << error.what();
        }
        co_return QList<Review>{};
    }};

} // namespace kavri::listings
