#pragma once

// The columns of a business page that the create form and the edit sheet write themselves, beside
// the repository: type and category, opening hours, delivery areas and the logo photo.

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "core/platform/image_picker.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace kavri::businesses {

struct BusinessType
{
    QString label;
    QString category;
};

// Every business type with its category, in the table's own order (83 types).
const QList<BusinessType> &businessTypeCategories();
// The type labels as the drop-downs list them: sorted by character codes, so upper-case letters
// come before lower-case ones ("DJ Services" before "Dental Clinic").
const QStringList &sortedBusinessTypes();
// None for a type the table lacks.
std::optional<QString> categoryForType(const QString &type);

// The day keys of the opening hours, Monday first.
const QStringList &weekDayKeys();

// One opening and one closing time shared by the open days of the week.
struct WeekHours
{
    QStringList openDays; // day keys, always in week order
    QTime open{9, 0};
    QTime close{18, 0};

    // Monday to Saturday, 09:00 to 18:00.
    static WeekHours defaults();
    // A stored value read as well as it can be: null or anything but an object gives the defaults;
    // in an object, a day is open when its value is an object whose "open" and "close" are both
    // times ("H:M", whole numbers), and the last open day's times are kept. Anything else (another
    // client's "9", a number, a missing time) counts as a closed day.
    static WeekHours fromStored(const backend::Json &value);

    bool isOpen(const QString &day) const { return openDays.contains(day); }
    // Opens a closed day, closes an open one; the days stay in week order.
    void toggle(const QString &day);
    // The stored form: "mon" to "sun" in this order, null for a closed day, otherwise
    // {"open": "HH:mm", "close": "HH:mm"}.
    backend::Json toJson() const;

    bool operator==(const WeekHours &) const = default;
};

// "HH:mm", 24-hour.
QString timeText(QTime time);
// A time typed as "H:M" (whole numbers, 0-23 and 0-59); an invalid QTime otherwise.
QTime parseTime(const QString &text);

// "<owner>/biz-<business>-<ms>.jpg": the photo's object name in the listing pictures' bucket,
// whatever the picked file's format.
QString businessPhotoObjectName(const QString &ownerId, const QString &businessId, qint64 msSinceEpoch);

// Uploads the picked photo (the bytes read when it was picked, typed by the file's own extension),
// adds it to the page's pictures and makes it the page's logo and cover. Throws on the first
// failure; what was done before it stays.
QCoro::Task<void> storeBusinessPhoto(backend::BackendClient &client, QString ownerId, QString businessId,
                                     platform::PickedFile photo, qint64 msSinceEpoch);

// The extras of a newly created page: "business_type" and "category" when a type is chosen, the
// opening hours, and "delivery_areas" (trimmed) when it is not blank.
backend::Json newBusinessExtras(const QString &businessType, const WeekHours &hours, const QString &deliveryAreas);

// What the create form writes after the page's row exists: the photo when one was picked (its
// failure ends that step only), then the extras (a failure is not reported either: the page exists).
QCoro::Task<void> writeNewBusinessExtras(backend::BackendClient &client, QString businessId, QString ownerId,
                                         std::optional<platform::PickedFile> photo, backend::Json extras,
                                         qint64 msSinceEpoch);

} // namespace kavri::businesses
