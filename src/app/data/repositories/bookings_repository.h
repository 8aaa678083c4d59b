#pragma once

#include "core/backend/backend_client.h"
#include "data/models/booking.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Bookings of services: the ones the user made, the ones the user's services received, making one and
// moving one to another state.
class BookingsRepository
{
public:
    explicit BookingsRepository(backend::BackendClient &client) : m_client(&client) {}

    // The user's bookings as client, latest booking date first; empty (nothing sent) when signed out.
    QCoro::Task<QList<Booking>> getMyBookings() const;
    // The same as provider.
    QCoro::Task<QList<Booking>> getIncomingBookings() const;
    // The new booking's id. Only the day of `bookingDate` is stored, as it stands (no zone conversion);
    // the time of day travels in `startTime`. Throws AppException("Not authenticated") when signed out,
    // before anything is sent.
    QCoro::Task<QString> createBooking(QString serviceId, QString providerId, QDateTime bookingDate,
                                       std::optional<QString> startTime, std::optional<QString> notes) const;
    QCoro::Task<void> updateStatus(QString id, BookingStatus status) const;

private:
    // The bookings whose `column` is the current user's id.
    QCoro::Task<QList<Booking>> bookingsOfUser(QString column) const;

    backend::BackendClient *m_client;
};

} // namespace kavri::data
