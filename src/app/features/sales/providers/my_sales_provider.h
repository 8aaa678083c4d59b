#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"
#include "features/sales/models/sales_summary.h"

#include <QCoro/QCoroTask>

namespace kavri::sales {

// Sums the sold rows of `products`: each row counts its sold_price, else its price, else 0. Throws
// data::RecordFormatError when either amount holds something other than a number (or the answer is
// not a list of rows).
SalesSummary summarizeSoldRows(const backend::Json &rows);

// The signed-in seller's sold products and their revenue. Signed out: (0, 0.0), nothing sent. A failed
// read is tried once more asking for the price alone (a backend without sold_price); when that fails
// too, (0, 0.0). Fails only on an amount that is not a number.
QCoro::Task<SalesSummary> loadMySales(const backend::BackendClient &client);

// Kept for the run; the seller analytics' refresh and the listing owner's status changes invalidate it.
inline const state::FutureProvider<SalesSummary> mySalesProvider{
    QStringLiteral("mySalesProvider"),
    [](state::Ref &ref) -> QCoro::Task<SalesSummary> {
        const backend::BackendClient *client = ref.watch(backendClientProvider);
        co_return co_await loadMySales(*client);
    },
    {.userScoped = true}};

} // namespace kavri::sales
