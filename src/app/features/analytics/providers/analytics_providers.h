#pragma once

#include "core/backend/backend_client.h"
#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"
#include "features/analytics/models/analytics_metrics.h"
#include "features/analytics/models/seller_metrics.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kavri::analytics {

// Each read below falls back instead of failing: a screen cannot tell a refused read from an empty one.

// The ten sellers with the highest revenue, highest first (rows without a revenue last); empty on any
// failure, of the request or of one row.
QCoro::Task<QList<SellerMetrics>> loadTopSellers(const backend::BackendClient &client);

// The newest platform figures; the all-zero figures when there is no row or anything fails.
QCoro::Task<AnalyticsMetrics> loadPlatformAnalytics(const backend::BackendClient &client);

// The signed-in seller's own metrics row; the empty metrics when signed out (nothing sent), when there
// is no such row, or when anything fails.
QCoro::Task<SellerMetrics> loadMyAnalytics(const backend::BackendClient &client);

inline const state::FutureProvider<QList<SellerMetrics>> topSellersProvider{
    QStringLiteral("topSellersProvider"), [](state::Ref &ref) -> QCoro::Task<QList<SellerMetrics>> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadTopSellers(*client);
    }};

inline const state::FutureProvider<AnalyticsMetrics> platformAnalyticsProvider{
    QStringLiteral("platformAnalyticsProvider"), [](state::Ref &ref) -> QCoro::Task<AnalyticsMetrics> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadPlatformAnalytics(*client);
    }};

// Kept for the run; the seller analytics' refresh invalidates it.
inline const state::FutureProvider<SellerMetrics> myAnalyticsProvider{
    QStringLiteral("myAnalyticsProvider"),
    [](state::Ref &ref) -> QCoro::Task<SellerMetrics> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadMyAnalytics(*client);
    },
    {.userScoped = true}};

} // namespace kavri::analytics
