#pragma once

#include "core/backend/backend_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavri::listings {

// A listing's price and currency as its row holds them now (the seller may have changed them since
// the page loaded): none when the row is gone, or the failure's text.
struct CurrentPrice
{
    std::optional<double> price;
    QString currency;
    QString failure;
};

// One read of the row's price and currency; never throws.
QCoro::Task<CurrentPrice> readCurrentPrice(backend::BackendClient *client, QString productId);

} // namespace kavri::listings
