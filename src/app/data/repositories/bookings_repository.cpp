/*
 * Turns booking calls into queries on the bookings table: two list reads that differ only in the
 * column matched against the signed-in user, one insert and one status update. The lists share
 * bookingsOfUser, so both carry the same service title and the names of both sides. A new booking
 * takes its client from the session, not from the caller, and starts as pending. The status update
 * sends no user id, only the booking's id and the new state.
 */
#include "data/repositories/bookings_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

using backend::Json;

namespace {

const QString kTable = QStringLiteral("bookings");
// bookings refers to profiles twice, so each embed names its foreign key.
const QString kSelect = QStringLiteral(
    "*, service:services(title), "
    "client:profiles!bookings_client_id_fkey(first_name, last_name, profile_photo), "
    "provider:profiles!bookings_provider_id_fkey(first_name, last_name, profile_photo)");
const QString kClientId = QStringLiteral("client_id");
const QString kProviderId = QStringLiteral("provider_id");
const QString kBookingDate = QStringLiteral("booking_date");
const QString kId = QStringLiteral("id");

// The day as the value stands. Its date part, since a local midnight that a clock change skips is no
// valid time and would print as nothing.
QString dayText(const QDateTime &date)
{
    // A value of 9 March 23:30 in a zone behind UTC gives 2025-03-09 for that year, where a
    // conversion to UTC could move it to the 10th.
    return date.date().toString(Qt::ISODate);
}

Json bookingRow(const QString &serviceId, const QString &clientId, const QString &providerId, const QDateTime &date,
                const std::optional<QString> &startTime, const std::optional<QString> &notes)
{
    Json row = Json::object();
    row["service_id"] = serviceId;
    row["client_id"] = clientId;
    row["provider_id"] = providerId;
    row["booking_date"] = dayText(date);
    // An absent start time or note leaves its key out of the row; a given but empty text is still
    // sent.
    if (startTime)
        row["start_time"] = *startTime;
    if (notes)
        row["notes"] = *notes;
    row["status"] = BookingStatusX::name(BookingStatus::pending);
    return row;
}

Json statusChange(BookingStatus status)
{
    // Only status is in the values, so an update leaves the booking's other columns as they are.
    Json values = Json::object();
    values["status"] = BookingStatusX::name(status);
    return values;
}

} // namespace

QCoro::Task<QList<Booking>> BookingsRepository::bookingsOfUser(QString column) const
{
    backend::QueryBuilder query = m_client->from(kTable);
    query.select(kSelect);
    co_return co_await readOwnList<Booking>(*m_client, query, column, kBookingDate);
}

QCoro::Task<QList<Booking>> BookingsRepository::getMyBookings() const
{
    return bookingsOfUser(kClientId);
}

QCoro::Task<QList<Booking>> BookingsRepository::getIncomingBookings() const
{
    return bookingsOfUser(kProviderId);
}

QCoro::Task<QString> BookingsRepository::createBooking(QString serviceId, QString providerId, QDateTime bookingDate,
                                                       std::optional<QString> startTime,
                                                       std::optional<QString> notes) const
{
    const QString userId = requireUserId(*m_client);
    const Json row = bookingRow(serviceId, userId, providerId, bookingDate, startTime, notes);
    // select() after insert asks for the stored row back, which insertedId needs to find the id.
    const backend::QueryBuilder query = m_client->from(kTable).insert(row).select();
    const Json inserted = co_await query.single();
    co_return insertedId(inserted);
}

QCoro::Task<void> BookingsRepository::updateStatus(QString id, BookingStatus status) const
{
    const backend::QueryBuilder query = m_client->from(kTable).update(statusChange(status)).eq(kId, id);
    co_await query.execute();
}

} // namespace kavri::data
