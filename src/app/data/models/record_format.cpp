/*
 * Produces the number, price, place and picture texts that the records share. formatFixed is the
 * base of the price texts: it lets snprintf print the double with all its digits and then rounds
 * the decimal text by hand, so a half is judged on the exact stored value. The place and picture
 * functions only join strings.
 */
#include "data/models/record_format.h"

#include <cmath>
#include <cstdio>
#include <string>

#ifndef KAVRI_PLACEHOLDER_IMAGE_URL
#define KAVRI_PLACEHOLDER_IMAGE_URL "https://picsum.photos"
#endif

namespace kavri::data {

namespace {
// Enough digits to print any double exactly in fixed notation (glibc prints exact digits).
constexpr int kExactDigits = 1100;
// The build's KAVRI_PLACEHOLDER_IMAGE_URL.
constexpr const char *kPlaceholderHost = KAVRI_PLACEHOLDER_IMAGE_URL;
} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = std::signbit(value) && value != 0;
    // The largest double has 309 digits before the point, so 309 + 1 + 1100 characters and the
    // final zero byte fit in these 1500.
    std::string exact(kExactDigits + 400, '\0');
    const int length = std::snprintf(exact.data(), exact.size(), "%.*f", kExactDigits, std::fabs(value));
    exact.resize(std::size_t(length));

    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, std::size_t(decimals));
    // As the digits are exact, the first dropped one decides alone: 5 or more means at least a
    // half.
    const bool roundUp = exact[point + 1 + std::size_t(decimals)] >= '5';
    if (roundUp) {
        // Carries from the right: 9.96 with one decimal gives the digits "99", both turn to 0, and
        // the '1' put in front makes "100", so "10.0".
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[std::size_t(i)] == '9') {
                digits[std::size_t(i)] = '0';
            } else {
                ++digits[std::size_t(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string out = digits.substr(0, digits.size() - std::size_t(decimals));
    if (decimals > 0)
        out += '.' + digits.substr(digits.size() - std::size_t(decimals));
    // Keeps the minus off a result that rounded to zero: -0.4 without decimals gives "0".
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !isZero)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString formatListingPrice(const QString &currency, double price)
{
    if (currency != QLatin1String("UGX"))
        return currency + QLatin1Char(' ') + formatFixed(price, 0);
    const double n = std::trunc(price);
    // 1,250,000 becomes 1.25 and so "UGX 1.3M"; 25,400 falls through to "UGX 25K".
    if (n >= 1'000'000)
        return QLatin1String("UGX ") + formatFixed(n / 1'000'000, 1) + QLatin1Char('M');
    if (n < 1'000)
        return QLatin1String("UGX ") + formatFixed(n, 0);
    return QLatin1String("UGX ") + formatFixed(n / 1'000, 0) + QLatin1Char('K');
}

QString joinPlace(const std::optional<QString> &city, const std::optional<QString> &country)
{
    QString out;
    for (const auto *part : {&city, &country}) {
        if (!part->has_value() || (*part)->isEmpty())
            continue;
        // The separator waits for a second part, so a lone country gets no leading comma.
        if (!out.isEmpty())
            out += QLatin1String(", ");
        out += **part;
    }
    return out;
}

QString placeholderImageUrl(const QString &id)
{
    return QString::fromLatin1(kPlaceholderHost) + QLatin1String("/seed/") + id + QLatin1String("/400/400");
}

} // namespace kavri::data
