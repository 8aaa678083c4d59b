/*
 * Builds services and their packages from backend rows and prepares values for QML. Each fromJson
 * wraps its source in a RowReader and passes it to a read template, and Service::read calls
 * ServicePackage::read for every embedded package row. A value of the wrong kind inside one
 * package therefore fails the whole service.
 */
#include "data/models/service.h"

#include "data/models/record_format.h"

namespace kavri::data {

template<typename View>
ServicePackage ServicePackage::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    row.requiredText("service_id");
    f.packageName = row.text("package_name");
    f.price = row.real("price");
    f.deliveryTime = row.optionalText("delivery_time");
    f.description = row.optionalText("description");
    return ServicePackage(std::move(f));
}

ServicePackage ServicePackage::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "ServicePackage"));
}

ServicePackage ServicePackage::fromJson(SimdView row)
{
    return read(RowReader(row, "ServicePackage"));
}

template<typename View>
Service Service::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.providerId = row.requiredText("provider_id");
    // Read for its kind and then dropped: null passes, but a number sent as text fails the row.
    row.optionalInteger("category_id");
    f.title = row.text("title");
    f.description = row.optionalText("description");
    f.startingPrice = row.real("starting_price");
    // text() returns this fallback on null and overwrites the default set in Fields, so the two
    // must stay equal.
    f.currency = row.text("currency", QStringLiteral("UGX"));
    f.serviceArea = row.optionalText("service_area");
    f.experienceYears = row.optionalInteger("experience_years");
    row.flag("availability_enabled");
    f.status = row.text("status", QStringLiteral("approved"));
    f.rating = row.real("rating");
    f.reviewCount = row.integer("review_count");
    f.isSponsored = row.flag("is_sponsored");
    row.lenientTime("created_at");
    f.images = row.imageList("service_images");
    // The `template` keyword is needed because the type of `row` depends on View; without it the
    // `<` would parse as less-than.
    f.packages = row.template objectList<ServicePackage>(
        "service_packages", [](const RowReader<View> &package) { return ServicePackage::read(package); });
    // Without a provider the name and photo stay none and the level stays 0.
    if (const auto provider = row.object("provider")) {
        f.providerName = provider->personName();
        f.providerPhoto = provider->optionalText("profile_photo");
        f.providerVerificationLevel = provider->integer("verification_level");
    }
    return Service(std::move(f));
}

Service Service::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Service"));
}

Service Service::fromJson(SimdView row)
{
    return read(RowReader(row, "Service"));
}

QString Service::formattedPrice() const
{
    return QLatin1String("From ") + formatListingPrice(m.currency, m.startingPrice);
}

QVariantList Service::packagesValue() const
{
    QVariantList out;
    out.reserve(m.packages.size());
    for (const ServicePackage &package : m.packages)
        out.append(QVariant::fromValue(package));
    return out;
}

} // namespace kavri::data
