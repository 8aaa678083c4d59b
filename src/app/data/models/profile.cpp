/*
 * Reads a profiles row into a Profile, writes part of it back to JSON and derives the name and
 * place to show. Both fromJson overloads share the template read, which fills a Fields and moves
 * it into the result. toJson leaves out the rating, review count, verification level, offerings
 * and contact accounts, so a profile read again from its output does not get those back.
 */
#include "data/models/profile.h"

#include "data/models/record_format.h"

namespace kavri::data {

template<typename View>
Profile Profile::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.text("id");
    // The id has to be read first, as it is the fallback for user_id.
    f.userId = row.text("user_id", f.id);
    f.firstName = row.optionalText("first_name");
    f.lastName = row.optionalText("last_name");
    f.profilePhoto = row.optionalText("profile_photo");
    f.coverPhoto = row.optionalText("cover_photo");
    f.bio = row.optionalText("bio");
    f.country = row.optionalText("country");
    f.city = row.optionalText("city");
    f.address = row.optionalText("address");
    f.rating = row.real("rating");
    f.reviewCount = row.integer("review_count");
    f.verificationLevel = row.integer("verification_level");
    f.sellerOfferings = row.textElements("seller_offerings");
    f.contactPhone = row.optionalText("contact_phone");
    f.whatsapp = row.optionalText("whatsapp");
    f.website = row.optionalText("website");
    f.instagram = row.optionalText("instagram");
    f.facebook = row.optionalText("facebook");
    f.tiktok = row.optionalText("tiktok");
    f.youtube = row.optionalText("youtube");
    f.twitter = row.optionalText("twitter");
    row.lenientTime("member_since");
    return Profile(std::move(f));
}

Profile Profile::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Profile"));
}

Profile Profile::fromJson(SimdView row)
{
    return read(RowReader(row, "Profile"));
}

backend::Json Profile::toJson() const
{
    backend::Json json = backend::Json::object();
    json["id"] = m.id;
    json["user_id"] = m.userId;
    // The entries point into m, so no text is copied to build this table.
    const std::pair<const char *, const std::optional<QString> *> optionals[] = {
        {"first_name", &m.firstName}, {"last_name", &m.lastName}, {"profile_photo", &m.profilePhoto},
        {"cover_photo", &m.coverPhoto}, {"bio", &m.bio},          {"country", &m.country},
        {"city", &m.city},              {"address", &m.address},
    };
    for (const auto &[key, value] : optionals) {
        // Only none is skipped; an empty text is still written. The first star gives the optional,
        // the second its text.
        if (*value)
            json[key] = **value;
    }
    return json;
}

QString Profile::displayName() const
{
    const QString first = m.firstName.value_or(QString());
    const QString last = m.lastName.value_or(QString());
    QString joined = first;
    if (!last.isEmpty())
        joined = joined.isEmpty() ? last : joined + QLatin1Char(' ') + last;
    // Names made of blanks shrink to nothing here, so the fallback applies to them too; "Ann" with
    // an empty last name stays "Ann".
    joined = joined.trimmed();
    return joined.isEmpty() ? QStringLiteral("KAVRI User") : joined;
}

QString Profile::location() const
{
    return joinPlace(m.city, m.country);
}

} // namespace kavri::data
