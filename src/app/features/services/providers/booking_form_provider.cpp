/*
 * Keeps what a client chose for one booking and turns it into a single request. The setters fill a
 * Changes with the fields they touch and hand it to change(), which stores a merged copy of the
 * current state. submit() works on a snapshot of the form: it checks the day against the clock's
 * local date, marks the form as submitting and awaits send(), which hands a failure back as text
 * instead of throwing. After the wait it writes to the form only if the same user is still signed
 * in.
 */
#include "features/services/providers/booking_form_provider.h"

#include "core/logging.h"
#include "core/ui/clock.h"
#include "features/services/providers/service_providers.h"

namespace kavri::services {

namespace {

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kLastDaySeconds = 7776000; // 90 days

// Empty on success, else the failure's text; kept apart from the notifier so no catch-all wraps it.
QCoro::Task<std::optional<QString>> send(std::shared_ptr<data::BookingsRepository> repository, QString serviceId,
                                         QString providerId, QDateTime day, std::optional<QString> time,
                                         std::optional<QString> notes)
{
    try {
        // Named: g++ 12 destroys a task made inside a co_await expression twice.
        QCoro::Task<QString> creating = repository->createBooking(std::move(serviceId), std::move(providerId), day,
                                                                  std::move(time), std::move(notes));
        co_await std::move(creating);
    } catch (...) {
        // The text is taken inside the handler, while the exception is still the current one; the
        // caller then sees a value and needs no try of its own.
        co_return currentFailureText();
    }
    co_return std::nullopt;
}

} // namespace

std::optional<QDate> BookingFormState::bookableDate(const QDate &today) const
{
    // The day must be strictly later than today: with today 7 March, a kept 7 March gives none and
    // 8 March is returned.
    if (!m_selectedDate || !m_selectedDate->isValid() || *m_selectedDate <= today)
        return std::nullopt;
    return m_selectedDate;
}

BookingFormState BookingFormState::copyWith(const Changes &changes) const
{
    // Starting from a full copy keeps each field that `changes` leaves out, the service and
    // provider ids among them.
    BookingFormState next = *this;
    if (changes.packageId)
        next.m_packageId = changes.packageId;
    if (changes.packageName)
        next.m_packageName = changes.packageName;
    if (changes.selectedDate)
        next.m_selectedDate = changes.selectedDate;
    if (changes.selectedTime)
        next.m_selectedTime = changes.selectedTime;
    // Notes are a plain string, so an empty text that is given does replace the old notes; only an
    // absent one keeps them.
    if (changes.notes)
        next.m_notes = *changes.notes;
    if (changes.isSubmitting)
        next.m_isSubmitting = *changes.isSubmitting;
    if (changes.error)
        next.m_error = changes.error;
    return next;
}

const QStringList &bookingTimeLabels()
{
    static const QStringList labels{QStringLiteral("Morning"), QStringLiteral("Afternoon"), QStringLiteral("Evening"),
                                    QStringLiteral("Flexible")};
    return labels;
}

BookingDays BookingDays::at(const QDateTime &now)
{
    // The seconds are added to the moment and the local date is read afterwards. From 1 March
    // 10:00 local, with no clock change between, `first` is 2 March and `last` is 30 May.
    return BookingDays{now.toLocalTime().date(), now.addSecs(kDaySeconds).toLocalTime().date(),
                       now.addSecs(kLastDaySeconds).toLocalTime().date()};
}

BookingFormState BookingFormNotifier::build()
{
    return BookingFormState(m_key.first, m_key.second);
}

void BookingFormNotifier::change(const BookingFormState::Changes &changes)
{
    setState(state().copyWith(changes));
}

void BookingFormNotifier::selectPackage(const QString &packageId, const QString &packageName)
{
    BookingFormState::Changes changes;
    // Id and name go into one change, so no state pairs the id of one package with the name of
    // another.
    changes.packageId = packageId;
    changes.packageName = packageName;
    change(changes);
}

void BookingFormNotifier::selectDate(const QDate &date)
{
    BookingFormState::Changes changes;
    changes.selectedDate = date;
    change(changes);
}

void BookingFormNotifier::selectTime(const QString &label)
{
    BookingFormState::Changes changes;
    changes.selectedTime = label;
    change(changes);
}

void BookingFormNotifier::setNotes(const QString &notes)
{
    BookingFormState::Changes changes;
    changes.notes = notes;
    change(changes);
}

QCoro::Task<bool> BookingFormNotifier::submit()
{
    state::ProviderContainer &container = ref().container();
    const BookingDays days = BookingDays::at(container.read(ui::clockProvider).now());
    // A copy, so edits made during the wait don't alter what is sent.
    const BookingFormState form = state();
    const std::optional<QDate> day = form.bookableDate(days.today);
    if (!day || form.isSubmitting())
        co_return false;

    BookingFormState::Changes starting;
    starting.isSubmitting = true;
    // Set before the first wait: a second submit() on this form then stops at the isSubmitting()
    // check instead of sending the booking twice.
    change(starting);

    // Remembered before the wait, to be compared with the user key after it.
    const QString user = container.userKey();
    const QString notes = form.notes().trimmed();
    const auto repository = container.read(bookingsRepoProvider);
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QString>> sending =
        send(repository, form.serviceId(), form.providerId(), QDateTime(*day, QTime(0, 0)), form.selectedTime(),
             notes.isEmpty() ? std::nullopt : std::optional<QString>(notes));
    const std::optional<QString> failure = co_await std::move(sending);
    // Done before the user check, so a booking that went through marks the list stale even when
    // the user has changed meanwhile.
    if (!failure)
        container.invalidate(myBookingsProvider);
    // Another account's form is not this submission's to change.
    if (container.userKey() != user)
        co_return !failure;

    BookingFormState::Changes ended;
    ended.isSubmitting = false;
    ended.error = failure;
    change(ended);
    if (failure)
        qCInfo(lcFeatures) << "booking not sent:" << *failure;
    co_return !failure;
}

const state::NotifierProviderFamily<BookingFormNotifier, std::pair<QString, QString>> bookingFormProvider{
    QStringLiteral("bookingFormProvider"), {.userScoped = true}};

} // namespace kavri::services
