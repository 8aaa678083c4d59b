/*
 * Reads the administrators' tables through the backend client and turns each result into a plain
 * value. The load functions catch their own failures, log them and return false, zeros, null or an
 * empty list, so a provider built on them gets a value even when the backend refuses. Replies are
 * checked for shape first, and a wrong shape is thrown into the same catch as a network failure.
 * Resolving an alert is the exception: its failure passes to the caller, and only a successful
 * update invalidates the alert list.
 */
#include "features/admin/providers/admin_providers.h"

#include "core/logging.h"
#include "data/models/row_reader.h"
#include "data/repositories/repository_support.h"

#include <optional>

namespace kavri::admin {

namespace {

// Each caller is inside a catch block, so the failure being described is still the one in hand.
void logFallback(const char *what)
{
    qCInfo(lcFeatures) << what << "fell back after a failure:" << currentFailureText();
}

// A count that fails is 0 by itself, so the other counts keep their numbers.
QCoro::Task<qint64> countOrZero(backend::QueryBuilder query)
{
    try {
        co_return co_await query.count();
    } catch (...) {
        logFallback("A platform count");
    }
    co_return 0;
}

// Deliberately usable with a temporary table name: this is a plain function, not a coroutine, so
// both references are finished with when it returns. The query itself moves by value into
// countOrZero(), whose frame keeps it while the request runs.
QCoro::Task<qint64> countRows(const backend::BackendClient &client, const QString &table)
{
    backend::QueryBuilder query = client.from(table);
    query.select();
    return countOrZero(std::move(query));
}

// The newest row of a maybe-single read; null when there is none.
QCoro::Task<backend::Json> newestRow(backend::QueryBuilder query, const char *what)
{
    try {
        backend::Json row = co_await query.maybeSingle();
        // Null is a valid answer here and passes through. An array or a bare value is thrown to
        // the catch below, so callers get either an object or null.
        if (!row.is_null() && !row.is_object())
            throw data::RecordFormatError("A row must be an object");
        co_return row;
    } catch (...) {
        logFallback(what);
    }
    co_return backend::Json();
}

} // namespace

QCoro::Task<bool> loadIsAdmin(const backend::BackendClient &client)
{
    const std::optional<QString> userId = data::currentUserId(client);
    // The signed-out case leaves before a query is built, because there is no id to filter by.
    if (!userId)
        co_return false;
    try {
        backend::QueryBuilder query = client.from(QStringLiteral("profiles"));
        query.select(QStringLiteral("is_admin")).eq(QStringLiteral("id"), *userId);
        const backend::Json row = co_await query.maybeSingle();
        if (row.is_null())
            co_return false;
        const auto flag = row.find("is_admin");
        if (flag == row.end() || flag->is_null())
            co_return false;
        // No conversion is tried: a flag stored as 1 or "true" throws here and ends as false, so
        // only a real JSON true grants the flag.
        if (!flag->is_boolean())
            throw data::RecordFormatError("is_admin must be a boolean");
        co_return flag->get<bool>();
    } catch (...) {
        logFallback("The administrator flag");
    }
    co_return false;
}

QCoro::Task<LiveStats> loadLiveStats(const backend::BackendClient &client)
{
    // All three are in flight before the first is awaited.
    QCoro::Task<qint64> products = countRows(client, QStringLiteral("products"));
    QCoro::Task<qint64> services = countRows(client, QStringLiteral("services"));
    QCoro::Task<qint64> users = countRows(client, QStringLiteral("profiles"));
    LiveStats stats;
    // Awaiting in turn does not make the requests wait for each other. With 120 products, a failed
    // services count and 45 users, the result is 120, 0 and 45, since countOrZero() absorbs the
    // failure before it reaches this function.
    stats.products = co_await std::move(products);
    stats.services = co_await std::move(services);
    stats.users = co_await std::move(users);
    co_return stats;
}

QCoro::Task<AiUsage> loadAiUsage(const backend::BackendClient &client)
{
    try {
        backend::QueryBuilder query = client.from(QStringLiteral("ai_usage"));
        query.select(QStringLiteral("cost_estimate, total_tokens")).limit(2000);
        const backend::Json rows = co_await query.execute();
        if (!rows.is_array())
            throw data::RecordFormatError("The usage must be a list of rows");
        // The sums live inside the try block, so one malformed row discards everything added so
        // far and the fresh AiUsage at the end is returned instead of a partial total.
        AiUsage usage;
        for (const backend::Json &row : rows) {
            if (!row.is_object())
                throw data::RecordFormatError("A usage row must be an object");
            const auto cost = row.find("cost_estimate");
            // A missing or null cost adds nothing, but the row still counts as a call. Rows with
            // cost 0.5 and 100 tokens, then null and 50 tokens, give 2 calls, 0.5 and 150.
            if (cost != row.end() && !cost->is_null()) {
                if (!cost->is_number())
                    throw data::RecordFormatError("cost_estimate must be a number");
                usage.cost += cost->get<double>();
            }
            const auto tokens = row.find("total_tokens");
            if (tokens != row.end() && !tokens->is_null()) {
                // Stricter than the cost check, which takes whole and fractional numbers: a token
                // count written as 12.0 is a floating-point value in JSON and is refused.
                if (!tokens->is_number_integer())
                    throw data::RecordFormatError("total_tokens must be an integer");
                usage.tokens += tokens->get<qint64>();
            }
            ++usage.calls;
        }
        co_return usage;
    } catch (...) {
        logFallback("The generator usage");
    }
    co_return AiUsage();
}

QCoro::Task<backend::Json> loadLatestInsight(const backend::BackendClient &client)
{
    backend::QueryBuilder query = client.from(QStringLiteral("ai_insights"));
    // The limit keeps the reply within the single row that newestRow() can accept, however many
    // days are stored.
    query.select().eq(QStringLiteral("kind"), "ceo_daily").order(QStringLiteral("insight_date")).limit(1);
    return newestRow(std::move(query), "The daily insight");
}

QCoro::Task<backend::Json> loadLatestMarketReport(const backend::BackendClient &client)
{
    backend::QueryBuilder query = client.from(QStringLiteral("market_reports"));
    query.select().order(QStringLiteral("created_at")).limit(1);
    return newestRow(std::move(query), "The market report");
}

QCoro::Task<QList<backend::Json>> loadOpenAlerts(const backend::BackendClient &client)
{
    try {
        backend::QueryBuilder query = client.from(QStringLiteral("admin_alerts"));
        query.select().eq(QStringLiteral("is_resolved"), false).order(QStringLiteral("created_at")).limit(50);
        const backend::Json rows = co_await query.execute();
        if (!rows.is_array())
            throw data::RecordFormatError("The alerts must be a list of rows");
        QList<backend::Json> alerts;
        alerts.reserve(qsizetype(rows.size()));
        for (const backend::Json &row : rows) {
            // One entry that is not an object empties the whole list, so the screen's model can
            // rely on looking up keys in each alert.
            if (!row.is_object())
                throw data::RecordFormatError("An alert must be an object");
            alerts.append(row);
        }
        co_return alerts;
    } catch (...) {
        logFallback("The open alerts");
    }
    co_return QList<backend::Json>();
}

QCoro::Task<void> IntelligenceActions::resolveAlert(QString id)
{
    const backend::BackendClient *client = m_container.read(backendClientProvider);
    backend::QueryBuilder query = client->from(QStringLiteral("admin_alerts"));
    // The id filter confines the update to one alert; without it the change would address the
    // whole table.
    query.update(backend::Json{{"is_resolved", true}}).eq(QStringLiteral("id"), id);
    co_await query.execute();
    // Reached only when the update did not throw. The members are used after a suspension, so this
    // object and its container must outlive the call.
    m_container.invalidate(openAlertsProvider);
}

} // namespace kavri::admin
