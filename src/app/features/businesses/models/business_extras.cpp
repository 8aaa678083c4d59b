/*
 * Turns business types, weekly hours and a picked photo into the values stored for a business. The
 * type table is built once, and both the sorted labels and the category lookup read from it. Hours
 * go through one model: fromStored reads the saved object, toggle edits the days and toJson writes
 * the object back, all walking the same weekday keys. For a new business, newBusinessExtras
 * prepares the row, then writeNewBusinessExtras stores the photo first and that row second, each
 * with its own failure handling.
 */
#include "features/businesses/models/business_extras.h"

#include "core/logging.h"

#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <vector>

namespace kavri::businesses {

using backend::Json;

namespace {

const char *const kBucket = "product-images";

// Groups are only a compact way to write the table. The result is flat, one entry per type, so
// "Jewelry Store" and "Watch Store" each carry their own copy of "Fashion & Accessories".
QList<BusinessType> buildTypeTable()
{
    struct Group
    {
        const char *category;
        std::vector<const char *> types;
    };
    const Group groups[] = {
        {"Fashion & Apparel", {"Clothing Store", "Shoe Store", "Luxury Fashion Brand"}},
        {"Fashion & Accessories", {"Jewelry Store", "Watch Store", "Handbag Store"}},
        {"Beauty & Fragrance", {"Perfume Store"}},
        {"Beauty & Personal Care", {"Cosmetics Shop", "Barber Shop", "Hair Salon"}},
        {"Beauty & Wellness", {"Spa & Wellness Center"}},
        {"Electronics & Gadgets", {"Electronics Store", "Mobile Phone Shop", "Computer Store", "Camera Store"}},
        {"Electronics & Gaming", {"Gaming Store"}},
        {"Home Appliances", {"Appliance Store"}},
        {"Home & Living", {"Furniture Store", "Interior Design Business", "Home Decor Store", "Lighting Store"}},
        {"Food & Dining", {"Restaurant", "Fast Food Outlet", "Bakery", "Coffee Shop", "Catering Service"}},
        {"Supermarket & Grocery", {"Grocery Store", "Organic Food Store"}},
        {"Health & Medical", {"Pharmacy", "Clinic", "Hospital", "Dental Clinic", "Optical Store"}},
        {"Fitness & Sports", {"Gym", "Personal Trainer", "Sports Equipment Store"}},
        {"Travel & Tourism", {"Travel Agency", "Tour Operator"}},
        {"Travel & Accommodation", {"Hotel"}},
        {"Automotive",
         {"Car Rental Service", "Car Dealership", "Motorcycle Dealer", "Car Accessories Store", "Car Repair Garage"}},
        {"Property & Real Estate", {"Real Estate Agent", "Property Developer", "Rental Property Manager"}},
        {"Professional Services", {"Law Firm", "Accounting Firm", "Business Consultant", "Marketing Agency"}},
        {"Technology Services", {"Software Company", "Web Developer"}},
        {"Creative Services", {"Graphic Designer", "Photographer", "Videographer"}},
        {"Printing & Branding", {"Printing Company", "Signage Company"}},
        {"Events & Entertainment", {"Event Planner", "Wedding Planner", "DJ Services", "Music Studio"}},
        {"Digital Creators", {"Influencer", "YouTuber"}},
        {"Education & Training", {"Online Course Creator", "Tutor", "School", "University"}},
        {"Books & Stationery", {"Bookstore"}},
        {"Pets & Animals", {"Pet Shop", "Veterinary Clinic"}},
        {"Agriculture", {"Agricultural Supplier", "Farm Produce Seller"}},
        {"Construction & Industrial", {"Construction Company", "Hardware Store"}},
        {"Security Services", {"Security Company"}},
        {"Home Services", {"Cleaning Company", "Laundry Service", "Plumbing Service", "Electrical Service"}},
        {"Logistics & Transport", {"Moving Company", "Courier Service", "Freight Company"}},
    };
    QList<BusinessType> table;
    for (const auto &[category, types] : groups) {
        for (const char *type : types)
            table.append({QString::fromUtf8(type), QString::fromUtf8(category)});
    }
    return table;
}

} // namespace

const QList<BusinessType> &businessTypeCategories()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<BusinessType> table = buildTypeTable();
    return table;
}

const QStringList &sortedBusinessTypes()
{
    static const QStringList sorted = [] {
        QStringList labels;
        for (const BusinessType &type : businessTypeCategories())
            labels.append(type.label);
        // QString's operator< compares UTF-16 code units: character codes, not the locale's order.
        std::sort(labels.begin(), labels.end());
        return labels;
    }();
    return sorted;
}

std::optional<QString> categoryForType(const QString &type)
{
    // The match is exact and case-sensitive: "Bakery" gives "Food & Dining", while "bakery" or
    // "Bakery " gives nothing.
    for (const BusinessType &entry : businessTypeCategories()) {
        if (entry.label == type)
            return entry.category;
    }
    return std::nullopt;
}

const QStringList &weekDayKeys()
{
    // The order matters beyond display: defaults() takes the first six keys, fromStored() keeps
    // the times of the last open day in this order, and toggle() sorts by it.
    static const QStringList keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                  QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                  QStringLiteral("sun")};
    return keys;
}

WeekHours WeekHours::defaults()
{
    WeekHours hours;
    // The first six keys are "mon" to "sat", which leaves Sunday closed; the times come from the
    // member initialisers.
    hours.openDays = weekDayKeys().mid(0, 6);
    return hours;
}

QTime parseTime(const QString &text)
{
    // One or two digits on each side, so toInt() below cannot fail or overflow. "9:5" becomes
    // 09:05; "24:00" passes this pattern but yields an invalid QTime, which callers must test with
    // isValid().
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    return QTime(match.captured(1).toInt(), match.captured(2).toInt()); // invalid beyond 23:59
}

WeekHours WeekHours::fromStored(const Json &value)
{
    // Null and an empty object differ: null gives Monday to Saturday, while {} runs through the
    // loop without a match and gives a week with no open day.
    if (!value.is_object())
        return defaults();
    WeekHours hours;
    for (const QString &day : weekDayKeys()) {
        const auto entry = value.find(day.toStdString());
        if (entry == value.end() || !entry->is_object())
            continue;
        const auto open = entry->find("open");
        const auto close = entry->find("close");
        // The type checks come before get<std::string>(), which throws on a value that is not a
        // string. One malformed day is skipped and the rest of the week is still read.
        if (open == entry->end() || close == entry->end() || !open->is_string() || !close->is_string())
            continue;
        const QTime openTime = parseTime(QString::fromStdString(open->get<std::string>()));
        const QTime closeTime = parseTime(QString::fromStdString(close->get<std::string>()));
        if (!openTime.isValid() || !closeTime.isValid())
            continue;
        hours.openDays.append(day);
        // The model has one pair of times for the whole week, so each open day overwrites the
        // last. With "mon" 08:00 to 17:00 and "sat" 10:00 to 14:00, both days end up open from
        // 10:00 to 14:00.
        hours.open = openTime;
        hours.close = closeTime;
    }
    return hours;
}

void WeekHours::toggle(const QString &day)
{
    if (!weekDayKeys().contains(day))
        return;
    // Rebuilt from the week's keys instead of appended to: opening "tue" in "mon", "wed" gives
    // "mon", "tue", "wed". The defaulted operator== compares the lists in order, so the same days
    // in another order would count as a different week.
    QStringList next;
    const bool wasOpen = openDays.contains(day);
    for (const QString &key : weekDayKeys()) {
        const bool open = key == day ? !wasOpen : openDays.contains(key);
        if (open)
            next.append(key);
    }
    openDays = next;
}

Json WeekHours::toJson() const
{
    // All seven keys are written, even when no day is open. That week is stored as an object of
    // nulls, which fromStored() reads back as fully closed and not as the defaults.
    Json week = Json::object();
    for (const QString &day : weekDayKeys()) {
        if (openDays.contains(day))
            week[day.toStdString()] = Json{{"open", timeText(open)}, {"close", timeText(close)}};
        else
            week[day.toStdString()] = nullptr;
    }
    return week;
}

QString timeText(QTime time)
{
    // An invalid time gives an empty string, which parseTime() turns back into an invalid time.
    return time.toString(QStringLiteral("HH:mm"));
}

QString businessPhotoObjectName(const QString &ownerId, const QString &businessId, qint64 msSinceEpoch)
{
    // The time stamp gives photos of one business different names when they are stored at
    // different milliseconds: owner "u1", business "b7" and 1000 give "u1/biz-b7-1000.jpg".
    return ownerId + QStringLiteral("/biz-") + businessId + QLatin1Char('-') + QString::number(msSinceEpoch)
        + QStringLiteral(".jpg");
}

// The strings and the photo are taken by value, so the coroutine owns them across its suspensions.
// The client is a reference and must outlive the task.
QCoro::Task<void> storeBusinessPhoto(backend::BackendClient &client, QString ownerId, QString businessId,
                                     platform::PickedFile photo, qint64 msSinceEpoch)
{
    const QString objectName = businessPhotoObjectName(ownerId, businessId, msSinceEpoch);
    backend::FileOptions options;
    // The content type follows the picked file's own extension, though the name ends in ".jpg".
    options.contentType = QMimeDatabase().mimeTypeForFile(photo.name, QMimeDatabase::MatchExtension).name();
    const backend::StorageBucket bucket = client.storage().from(QString::fromLatin1(kBucket));
    // The upload comes first, so neither table row is written with the URL of a picture whose
    // upload threw.
    co_await bucket.upload(objectName, photo.bytes, options);
    const QString url = bucket.getPublicUrl(objectName);
    backend::QueryBuilder image = client.from(QStringLiteral("business_images"));
    image.insert(Json{{"business_id", businessId}, {"image_url", url}});
    co_await image.execute();
    backend::QueryBuilder logo = client.from(QStringLiteral("businesses"));
    // Logo and cover are set in one update, limited to this business by its id. If it throws, the
    // picture's row from the previous step remains.
    logo.update(Json{{"logo_url", url}, {"cover_image_url", url}}).eq(QStringLiteral("id"), Json(businessId));
    co_await logo.execute();
}

Json newBusinessExtras(const QString &businessType, const WeekHours &hours, const QString &deliveryAreas)
{
    Json row = Json::object();
    // Without a type both keys are left out of the row. A type the table lacks is still written,
    // with an explicit null as its category.
    if (!businessType.isEmpty()) {
        row["business_type"] = businessType;
        const std::optional<QString> category = categoryForType(businessType);
        row["category"] = category ? Json(*category) : Json(nullptr);
    }
    row["opening_hours"] = hours.toJson();
    // Text made only of spaces counts as blank and adds no key.
    if (!deliveryAreas.trimmed().isEmpty())
        row["delivery_areas"] = deliveryAreas.trimmed();
    return row;
}

// The photo and the extras have separate try blocks, so a failed upload does not keep the opening
// hours and type from being written. Exceptions derived from std::exception end here as log
// warnings, so the caller cannot tell from the result whether something was lost.
QCoro::Task<void> writeNewBusinessExtras(backend::BackendClient &client, QString businessId, QString ownerId,
                                         std::optional<platform::PickedFile> photo, Json extras, qint64 msSinceEpoch)
{
    if (photo) {
        try {
            // The photo's bytes are moved, not copied, into the inner task; the optional is not
            // read again afterwards.
            co_await storeBusinessPhoto(client, ownerId, businessId, std::move(*photo), msSinceEpoch);
        } catch (const std::exception &e) {
            qCWarning(lcFeatures) << "the new business's photo was not stored:" << e.what();
        }
    }
    try {
        backend::QueryBuilder update = client.from(QStringLiteral("businesses"));
        update.update(std::move(extras)).eq(QStringLiteral("id"), Json(businessId));
        co_await update.execute();
    } catch (const std::exception &e) {
        qCWarning(lcFeatures) << "the new business's extras were not stored:" << e.what();
    }
}

} // namespace kavri::businesses
