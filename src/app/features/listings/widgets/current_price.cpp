/*
 * Reads the price and currency of one `products` row and folds every outcome into one value: both
 * fields filled, a failure text, or neither when no row matches.
 */
#include "features/listings/widgets/current_price.h"

#include "core/logging.h"

namespace kavri::listings {

using backend::Json;

QCoro::Task<CurrentPrice> readCurrentPrice(backend::BackendClient *client, QString productId)
{
    CurrentPrice current;
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("products"));
        query.select(QStringLiteral("price,currency")).eq(QStringLiteral("id"), Json(productId));
        const Json row = co_await query.maybeSingle();
        if (row.is_object()) {
            const auto price = row.find("price");
            const auto currency = row.find("currency");
            // A missing or wrongly typed field becomes a failure, so that no price together with
            // no failure still means the row is gone.
            if (price == row.end() || !price->is_number() || currency == row.end() || !currency->is_string()) {
                current.failure = QStringLiteral("the listing's price cannot be read");
                co_return current;
            }
            current.price = price->get<double>();
            current.currency = QString::fromStdString(currency->get<std::string>());
        }
    } catch (...) {
        // An empty failure would read as a missing row, so a failure without words gets some.
        const QString text = currentFailureText();
        current.failure = text.isEmpty() ? QStringLiteral("Unknown error") : text;
    }
    co_return current;
}

} // namespace kavri::listings
