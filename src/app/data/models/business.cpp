/*
 * Reads a businesses row into a Business. The two fromJson() overloads differ only in the view
 * they hand to RowReader; read() does the work for both, so a column added there is read alike
 * from either form. Columns the record does not keep are read as well and their values dropped.
 */
#include "data/models/business.h"

#include "data/models/record_format.h"

namespace kavri::data {

template<typename View>
Business Business::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.ownerId = row.requiredText("owner_id");
    f.businessName = row.text("business_name");
    f.description = row.optionalText("description");
    f.logoUrl = row.optionalText("logo_url");
    f.coverImageUrl = row.optionalText("cover_image_url");
    f.website = row.optionalText("website");
    f.email = row.optionalText("email");
    f.phone = row.optionalText("phone");
    f.country = row.optionalText("country");
    f.city = row.optionalText("city");
    f.address = row.optionalText("address");
    f.latitude = row.optionalReal("latitude");
    f.longitude = row.optionalReal("longitude");
    // The fallback must stay the exact text isVerified() compares with, as any other spelling
    // would count as verified.
    f.verifiedStatus = row.text("verified_status", QStringLiteral("unverified"));
    // Read for their kinds only: a bad image row or link still fails the page.
    row.imageList("business_images");
    row.optionalText("whatsapp");
    row.lenientTime("created_at");
    for (const char *link : {"instagram", "facebook", "youtube", "tiktok", "twitter", "linkedin", "telegram"})
        row.optionalText(link);
    return Business(std::move(f));
}

Business Business::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Business"));
}

Business Business::fromJson(SimdView row)
{
    return read(RowReader(row, "Business"));
}

QString Business::location() const
{
    // Built anew on each call from the two stored optionals, so it has no field to keep in step.
    return joinPlace(m.city, m.country);
}

} // namespace kavri::data
