#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace kavri::sales {

// How many of the seller's products are sold and what they brought in. The default is (0, 0.0).
struct SalesSummary
{
    qint64 count = 0;
    double revenue = 0;

    bool operator==(const SalesSummary &) const = default;
};

} // namespace kavri::sales

Q_DECLARE_METATYPE(kavri::sales::SalesSummary)
