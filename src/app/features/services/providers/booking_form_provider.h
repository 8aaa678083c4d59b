#pragma once

// The booking form of one service: the package, day, time and notes a client chose, and sending the
// request. One form per (service, provider) lives for the run, so a sheet opened again starts from
// what was chosen; it starts afresh when the signed-in user changes.

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kavri::services {

// One immutable value of the booking form.
class BookingFormState
{
public:
    // Each field that is given replaces its value; nothing can be set back to none.
    struct Changes
    {
        std::optional<QString> packageId;
        std::optional<QString> packageName;
        std::optional<QDate> selectedDate;
        std::optional<QString> selectedTime;
        std::optional<QString> notes;
        std::optional<bool> isSubmitting;
        std::optional<QString> error;
    };

    BookingFormState() = default;
    BookingFormState(QString serviceId, QString providerId)
        : m_serviceId(std::move(serviceId)), m_providerId(std::move(providerId)) {}

    const QString &serviceId() const { return m_serviceId; }
    const QString &providerId() const { return m_providerId; }
    const std::optional<QString> &packageId() const { return m_packageId; }
    const std::optional<QString> &packageName() const { return m_packageName; }
    // The local day chosen, as it was chosen (see `bookableDate`).
    const std::optional<QDate> &selectedDate() const { return m_selectedDate; }
    // "Morning", "Afternoon", "Evening" or "Flexible".
    const std::optional<QString> &selectedTime() const { return m_selectedTime; }
    // As typed.
    const QString &notes() const { return m_notes; }
    bool isSubmitting() const { return m_isSubmitting; }
    // The text of the last failed submission.
    const std::optional<QString> &error() const { return m_error; }

    // The chosen day while it is still tomorrow or later (`today` is the local day of now); a day
    // kept from an earlier opening that has since come or passed counts as not chosen.
    std::optional<QDate> bookableDate(const QDate &today) const;

    BookingFormState copyWith(const Changes &changes) const;

private:
    QString m_serviceId;
    QString m_providerId;
    std::optional<QString> m_packageId;
    std::optional<QString> m_packageName;
    std::optional<QDate> m_selectedDate;
    std::optional<QString> m_selectedTime;
    QString m_notes;
    bool m_isSubmitting = false;
    std::optional<QString> m_error;
};

// The time labels offered, in the order shown.
const QStringList &bookingTimeLabels();

// The days a booking may be made for, from the program's clock: tomorrow to 90 days ahead, local.
struct BookingDays
{
    QDate today;
    QDate first;
    QDate last;
    static BookingDays at(const QDateTime &now);
};

class BookingFormNotifier : public state::Notifier<BookingFormState>
{
public:
    // (service id, provider id)
    explicit BookingFormNotifier(std::pair<QString, QString> key) : m_key(std::move(key)) {}

    BookingFormState build() override;

    void selectPackage(const QString &packageId, const QString &packageName);
    void selectDate(const QDate &date);
    void selectTime(const QString &label);
    void setNotes(const QString &notes);

    // Sends the booking request: false at once (nothing changed, nothing sent) without a day that is
    // still bookable. The notes go trimmed, and only when something is left; the package is not sent.
    // Success loads the client's bookings again on their next use. A failure ends in false with its
    // text in `error`. A user change while it runs leaves the new user's form alone.
    QCoro::Task<bool> submit();

private:
    void change(const BookingFormState::Changes &changes);

    std::pair<QString, QString> m_key;
};

extern const state::NotifierProviderFamily<BookingFormNotifier, std::pair<QString, QString>> bookingFormProvider;

} // namespace kavri::services
