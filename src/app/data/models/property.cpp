/*
 * Builds a Property from a properties row and derives its place, picture and price texts. The two
 * fromJson overloads differ only in the view they wrap; the template read does the work for both
 * and moves the filled Fields into the result. The price text has its own steps instead of
 * formatListingPrice, as it shortens other currencies as well and knows billions for UGX.
 */
#include "data/models/property.h"

#include "data/models/record_format.h"

#include <cmath>

namespace kavri::data {

template<typename View>
Property Property::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.brokerId = row.requiredText("broker_id");
    f.propertyType = row.optionalText("property_type");
    f.title = row.text("title");
    f.description = row.optionalText("description");
    f.price = row.real("price");
    f.currency = row.text("currency", QStringLiteral("USD"));
    f.country = row.optionalText("country");
    f.city = row.optionalText("city");
    f.address = row.optionalText("address");
    // Nothing uses these results, yet the calls are what checks the two columns; removing them as
    // dead code would drop that check.
    row.optionalReal("latitude");
    row.optionalReal("longitude");
    f.bedrooms = row.optionalInteger("bedrooms");
    f.bathrooms = row.optionalInteger("bathrooms");
    f.parkingSpaces = row.optionalInteger("parking_spaces");
    f.squareFeet = row.optionalReal("square_feet");
    f.status = row.text("status", QStringLiteral("approved"));
    f.images = row.imageList("property_images");
    f.isSponsored = row.flag("is_sponsored");
    row.lenientTime("created_at");
    if (const auto broker = row.object("broker")) {
        f.brokerName = broker->personName();
        f.brokerPhoto = broker->optionalText("profile_photo");
        f.brokerVerificationLevel = broker->integer("verification_level");
    }
    return Property(std::move(f));
}

Property Property::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Property"));
}

Property Property::fromJson(SimdView row)
{
    return read(RowReader(row, "Property"));
}

QString Property::location() const
{
    return joinPlace(m.city, m.country);
}

QString Property::imageUrl() const
{
    return m.images.isEmpty() ? placeholderImageUrl(m.id) : m.images.constFirst();
}

QString Property::formattedPrice() const
{
    // The fraction is cut before a step is chosen, so 999.99 counts as 999 and stays plain: "USD
    // 999".
    const double n = std::trunc(m.price);
    const QString prefix = m.currency + QLatin1Char(' ');
    if (m.currency == QLatin1String("UGX")) {
        // The largest step comes first, since each test has only a lower bound: 2,500,000,000
        // gives "UGX 2.5B".
        if (n >= 1'000'000'000)
            return prefix + formatFixed(n / 1'000'000'000, 1) + QLatin1Char('B');
        if (n >= 1'000'000)
            return prefix + formatFixed(n / 1'000'000, 1) + QLatin1Char('M');
        return prefix + formatFixed(n / 1'000, 0) + QLatin1Char('K');
    }
    if (n >= 1'000'000)
        return prefix + formatFixed(n / 1'000'000, 1) + QLatin1Char('M');
    if (n < 1'000)
        return prefix + formatFixed(n, 0);
    // Rounded to whole thousands, a half going up: 1,500 gives "USD 2K".
    return prefix + formatFixed(n / 1'000, 0) + QLatin1Char('K');
}

} // namespace kavri::data
