/*
 * Loads the top sellers, the platform figures and the signed-in seller's own row. Each loader
 * awaits its query inside a try block, and a failure there is logged and answered with an empty or
 * zero result, so the log is where a failed read differs from an empty one.
 */
#include "features/analytics/providers/analytics_providers.h"

#include "core/logging.h"
#include "data/repositories/repository_support.h"

#include <optional>

namespace kavri::analytics {

namespace {
const QString kSellerMetrics = QStringLiteral("seller_metrics");
const QString kSellerId = QStringLiteral("seller_id");

// Takes no exception argument, so call it inside a catch block, while the failure is still the
// current one.
void logFallback(const char *what)
{
    qCInfo(lcFeatures) << what << "fell back after a failure:" << currentFailureText();
}
} // namespace

QCoro::Task<QList<SellerMetrics>> loadTopSellers(const backend::BackendClient &client)
{
    try {
        backend::QueryBuilder query = client.from(kSellerMetrics);
        // The chain's result is dropped because the calls change the query itself. No direction is
        // passed, so highest-first rests on the default of order().
        query.select().order(QStringLiteral("total_revenue")).limit(10);
        QList<SellerMetrics> sellers = co_await data::readList<SellerMetrics>(query);
        co_return sellers;
    } catch (...) {
        logFallback("Top sellers");
    }
    co_return QList<SellerMetrics>();
}

QCoro::Task<AnalyticsMetrics> loadPlatformAnalytics(const backend::BackendClient &client)
{
    try {
        backend::QueryBuilder query = client.from(QStringLiteral("analytics_metrics"));
        query.select().order(QStringLiteral("last_updated")).limit(1);
        const backend::Json rows = co_await query.execute();
        // Thrown into the handler below, so a reply of the wrong shape is logged and gives the
        // zero figures too.
        if (!rows.is_array())
            throw data::RecordFormatError("The platform figures must be a list of rows");
        // front() must not be called on an empty array.
        if (rows.empty())
            co_return AnalyticsMetrics::zero();
        co_return AnalyticsMetrics::fromJson(rows.front());
    } catch (...) {
        logFallback("Platform figures");
    }
    co_return AnalyticsMetrics::zero();
}

QCoro::Task<SellerMetrics> loadMyAnalytics(const backend::BackendClient &client)
{
    // Without a user id there is nothing to filter by, so this returns before a request is built.
    const std::optional<QString> userId = data::currentUserId(client);
    if (!userId)
        co_return SellerMetrics();
    try {
        backend::QueryBuilder query = client.from(kSellerMetrics);
        query.select().eq(kSellerId, *userId);
        const backend::Json row = co_await query.single();
        co_return SellerMetrics::fromJson(row);
    } catch (...) {
        logFallback("Seller metrics");
    }
    co_return SellerMetrics();
}

} // namespace kavri::analytics
