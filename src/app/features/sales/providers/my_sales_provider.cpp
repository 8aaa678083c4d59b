/*
 * Counts a seller's sold products and adds up their revenue. loadMySales finds the user, reads the
 * rows up to twice and passes them to summarizeSoldRows. readSoldRows turns a failure into an
 * empty optional, which keeps it apart from an empty list of sales, while an amount of the wrong
 * type leaves as an exception.
 */
#include "features/sales/providers/my_sales_provider.h"

#include "core/logging.h"
#include "data/models/row_reader.h"
#include "data/repositories/repository_support.h"

#include <optional>

namespace kavri::sales {

namespace {

// The sold rows of one seller, selecting `columns`; none when the read fails for any reason.
QCoro::Task<std::optional<backend::Json>> readSoldRows(const backend::BackendClient &client, QString userId,
                                                       QString columns)
{
    try {
        backend::QueryBuilder query = client.from(QStringLiteral("products"));
        query.select(columns).eq(QStringLiteral("seller_id"), userId).eq(QStringLiteral("status"), "sold");
        backend::Json rows = co_await query.execute();
        co_return rows;
    } catch (...) {
        qCInfo(lcFeatures) << "Sold products read failed:" << currentFailureText();
    }
    co_return std::nullopt;
}

} // namespace

SalesSummary summarizeSoldRows(const backend::Json &rows)
{
    if (!rows.is_array())
        throw data::RecordFormatError("The sold products must be a list of rows");
    SalesSummary summary;
    for (const backend::Json &row : rows) {
        const data::RowReader reader(data::JsonView(&row), "Sold product");
        const std::optional<double> soldPrice = reader.optionalReal("sold_price");
        const std::optional<double> price = reader.optionalReal("price");
        // Presence decides, not the value, so a sold_price of 0 counts as 0. Rows with (price 100,
        // sold_price 80), (price 50) and neither amount give 130 and a count of 3.
        summary.revenue += soldPrice ? *soldPrice : price.value_or(0.0);
        ++summary.count;
    }
    return summary;
}

QCoro::Task<SalesSummary> loadMySales(const backend::BackendClient &client)
{
    const std::optional<QString> userId = data::currentUserId(client);
    if (!userId)
        co_return SalesSummary{};
    std::optional<backend::Json> rows = co_await readSoldRows(client, *userId, QStringLiteral("price,sold_price"));
    // Any failure leads here, not just an absent column. A seller without sales has an empty list,
    // which is a value and is not asked for again.
    if (!rows)
        rows = co_await readSoldRows(client, *userId, QStringLiteral("price"));
    if (!rows)
        co_return SalesSummary{};
    co_return summarizeSoldRows(*rows);
}

} // namespace kavri::sales
