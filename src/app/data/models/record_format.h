#pragma once

// Texts that several records derive from their fields.

#include <QString>

#include <optional>

namespace kavri::data {

// `value` in fixed-point with `decimals` digits after the point, rounded from the exact value of the
// double to the nearest such text, halves away from zero (1.25 -> "1.3", 2.5 -> "3", but 1.15, which a
// double holds as slightly less, -> "1.1").
QString formatFixed(double value, int decimals);

// A price as the cards show it: "UGX " + the whole amount in M (one decimal), K (none) or plain below
// 1,000; any other currency (compared exactly) as the code and the price without decimals.
QString formatListingPrice(const QString &currency, double price);

// City, then country, each kept when neither null nor empty, joined with ", ".
QString joinPlace(const std::optional<QString> &city, const std::optional<QString> &country);

// A stable 400 by 400 placeholder picture chosen by the listing's id, from the build's placeholder
// service (KAVRI_PLACEHOLDER_IMAGE_URL, "<base>/seed/<id>/400/400").
QString placeholderImageUrl(const QString &id);

} // namespace kavri::data
