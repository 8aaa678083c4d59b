#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kavri::data {

namespace BookingStatusX {
Q_NAMESPACE

// The state of a booking. The stored form is the member's name.
enum class BookingStatus { pending, accepted, rejected, rescheduled, completed, cancelled };
Q_ENUM_NS(BookingStatus)

// The stored texts of the five later states, compared exactly; every other text is pending.
BookingStatus fromString(const QString &text);
// The stored form: "pending", "accepted", ...
QString name(BookingStatus status);

} // namespace BookingStatusX

using BookingStatus = BookingStatusX::BookingStatus;

// A request to book a service, a row of the table `bookings`, with the service's title and the client's
// and provider's names. Immutable; the times of day are not kept.
class Booking
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QDateTime bookingDate READ bookingDate CONSTANT)
    Q_PROPERTY(QVariant notes READ notesValue CONSTANT)
    Q_PROPERTY(kavri::data::BookingStatusX::BookingStatus status READ status CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QVariant serviceTitle READ serviceTitleValue CONSTANT)
    Q_PROPERTY(QString clientName READ clientName CONSTANT)
    Q_PROPERTY(QString providerName READ providerName CONSTANT)
public:
    struct Fields
    {
        QString id;
        QDateTime bookingDate;
        std::optional<QString> notes;
        BookingStatus status = BookingStatus::pending;
        QDateTime createdAt; // invalid: none
        std::optional<QString> serviceTitle;
        QString clientName;
        QString providerName;
    };

    Booking() = default;
    explicit Booking(Fields fields) : m(std::move(fields)) {}

    // One bookings row read with the booking select. Throws RecordFormatError.
    static Booking fromJson(const backend::Json &row);
    static Booking fromJson(SimdView row);

    const QString &id() const { return m.id; }
    // A stored date alone reads as the start of that local day (midnight, unless a clock change skips it).
    const QDateTime &bookingDate() const { return m.bookingDate; }
    const std::optional<QString> &notes() const { return m.notes; }
    BookingStatus status() const { return m.status; }
    // Invalid when the row has none.
    const QDateTime &createdAt() const { return m.createdAt; }
    // None without a service object.
    const std::optional<QString> &serviceTitle() const { return m.serviceTitle; }
    // "KAVRI User" without the embedded profile; may be empty.
    const QString &clientName() const { return m.clientName; }
    const QString &providerName() const { return m.providerName; }

private:
    template<typename View>
    static Booking read(const RowReader<View> &row);

    QVariant notesValue() const { return optionalToVariant(m.notes); }
    QVariant serviceTitleValue() const { return optionalToVariant(m.serviceTitle); }

    Fields m;
};

} // namespace kavri::data

Q_DECLARE_METATYPE(kavri::data::Booking)
