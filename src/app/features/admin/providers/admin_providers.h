#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace kavri::admin {

// The administrators' data. Rows stay the backend's own objects. Every read falls back to a neutral
// value instead of failing: whether a user may read these tables is the backend's row rules' call, and
// a refused read looks the same as an empty one.

// Whole-table counts of the marketplace.
struct LiveStats
{
    qint64 products = 0;
    qint64 services = 0;
    qint64 users = 0;
    bool operator==(const LiveStats &) const = default;
};

// What the insight generator has cost so far (over the rows the backend returns, at most 2,000).
struct AiUsage
{
    qint64 calls = 0;
    double cost = 0;
    qint64 tokens = 0;
    bool operator==(const AiUsage &) const = default;
};

// Whether the signed-in user is an administrator: false signed out (nothing sent), without a profile
// row, with a flag that is not a boolean, or after any failure.
QCoro::Task<bool> loadIsAdmin(const backend::BackendClient &client);
// The three counts are sent together; one that fails is 0 on its own.
QCoro::Task<LiveStats> loadLiveStats(const backend::BackendClient &client);
// Zeros after any failure, a cost or token count of the wrong kind included; nulls count 0.
QCoro::Task<AiUsage> loadAiUsage(const backend::BackendClient &client);
// The newest "ceo_daily" insight row; null when there is none or anything fails.
QCoro::Task<backend::Json> loadLatestInsight(const backend::BackendClient &client);
// The newest market report row; null when there is none or anything fails.
QCoro::Task<backend::Json> loadLatestMarketReport(const backend::BackendClient &client);
// The newest 50 unresolved alerts, newest first; empty after any failure.
QCoro::Task<QList<backend::Json>> loadOpenAlerts(const backend::BackendClient &client);

// Follows the signed-in user's id (not every token renewal): a sign-in, sign-out or account switch
// reads the flag again.
inline const state::FutureProvider<bool> isAdminProvider{
    QStringLiteral("isAdminProvider"),
    [](state::Ref &ref) -> QCoro::Task<bool> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadIsAdmin(*client);
    },
    {.userScoped = true}};

inline const state::FutureProvider<LiveStats> liveStatsProvider{
    QStringLiteral("liveStatsProvider"), [](state::Ref &ref) -> QCoro::Task<LiveStats> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadLiveStats(*client);
    }};

inline const state::FutureProvider<AiUsage> aiUsageProvider{
    QStringLiteral("aiUsageProvider"), [](state::Ref &ref) -> QCoro::Task<AiUsage> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadAiUsage(*client);
    }};

// A row, or null.
inline const state::FutureProvider<backend::Json> latestInsightProvider{
    QStringLiteral("latestInsightProvider"), [](state::Ref &ref) -> QCoro::Task<backend::Json> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadLatestInsight(*client);
    }};

// A row, or null.
inline const state::FutureProvider<backend::Json> latestMarketReportProvider{
    QStringLiteral("latestMarketReportProvider"), [](state::Ref &ref) -> QCoro::Task<backend::Json> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadLatestMarketReport(*client);
    }};

inline const state::FutureProvider<QList<backend::Json>> openAlertsProvider{
    QStringLiteral("openAlertsProvider"), [](state::Ref &ref) -> QCoro::Task<QList<backend::Json>> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadOpenAlerts(*client);
    }};

// The one action on the administrators' data. Keeps the container it was made in, to reload the
// alert list after a change.
class IntelligenceActions
{
public:
    explicit IntelligenceActions(state::ProviderContainer &container) : m_container(container) {}

    // Stores the alert as resolved, then reloads the open alerts. A failed update reaches the caller
    // and leaves the list as it is.
    QCoro::Task<void> resolveAlert(QString id);

private:
    state::ProviderContainer &m_container;
};

inline const state::Provider<std::shared_ptr<IntelligenceActions>> intelligenceActionsProvider{
    QStringLiteral("intelligenceActionsProvider"),
    [](state::Ref &ref) { return std::make_shared<IntelligenceActions>(ref.container()); }};

} // namespace kavri::admin
