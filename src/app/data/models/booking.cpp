/*
 * Turns a bookings row into a Booking. Both fromJson() overloads wrap their form of JSON in a
 * RowReader and share read(), which collects the columns in a Fields and moves it into the record.
 * The status texts come from the enum's member names, so renaming a member also changes which
 * stored text is recognised.
 */
#include "data/models/booking.h"

#include <QMetaEnum>

namespace kavri::data {

namespace BookingStatusX {

BookingStatus fromString(const QString &text)
{
    // pending is not listed because it is the fallback: "accepted" matches the first entry, while
    // "Accepted" matches none and ends as pending.
    for (const BookingStatus status : {BookingStatus::accepted, BookingStatus::rejected, BookingStatus::rescheduled,
                                       BookingStatus::completed, BookingStatus::cancelled}) {
        if (text == name(status))
            return status;
    }
    return BookingStatus::pending;
}

QString name(BookingStatus status)
{
    // valueToKey() gives null for a number outside the enum, which makes the name empty.
    return QString::fromLatin1(QMetaEnum::fromType<BookingStatus>().valueToKey(int(status)));
}

} // namespace BookingStatusX

namespace {

// The name of an embedded client or provider; the system's fallback when the profile is missing.
template<typename View>
QString partyName(const RowReader<View> &row, const char *key)
{
    // The fallback covers only a missing object; a profile that is present supplies whatever
    // personName() returns.
    const auto party = row.object(key);
    return party ? party->personName() : QStringLiteral("KAVRI User");
}

} // namespace

template<typename View>
Booking Booking::read(const RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.bookingDate = row.strictTime("booking_date");
    f.notes = row.optionalText("notes");
    // A row without a status becomes the empty text, which fromString() reads as pending.
    f.status = BookingStatusX::fromString(row.optionalText("status").value_or(QString()));
    f.createdAt = row.lenientTime("created_at");
    // Without the object the title stays nullopt; unlike the party names it gets no substitute
    // text.
    if (const auto service = row.object("service"))
        f.serviceTitle = service->optionalText("title");
    f.clientName = partyName(row, "client");
    f.providerName = partyName(row, "provider");
    // Read for their kinds only.
    row.requiredText("service_id");
    row.requiredText("client_id");
    row.requiredText("provider_id");
    row.optionalText("start_time");
    row.optionalText("end_time");
    return Booking(std::move(f));
}

Booking Booking::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Booking"));
}

Booking Booking::fromJson(SimdView row)
{
    return read(RowReader(row, "Booking"));
}

} // namespace kavri::data
