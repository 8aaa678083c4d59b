/*
 * Drives the two booking lists, from stored bookings to finished cards and from a tapped button
 * back to a stored status. Each BookingCardsModel listens to the provider that listOf() picks for
 * its tab and rebuilds its rows from each value that holds a list. A button carries a status name,
 * which changeStatus() turns back into a status and writeStatus() saves. The save doesn't edit the
 * card: it invalidates the provider, and the reloaded list reaches the model through its
 * subscription.
 */
#include "features/services/screens/bookings_screen_state.h"

#include "core/logging.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/relative_time.h"
#include "features/services/providers/service_providers.h"

#include <QVariantMap>

namespace kavri::services {

using data::Booking;
using data::BookingStatus;

namespace {

const state::FutureProvider<QList<Booking>> &listOf(bool incoming)
{
    // Listening, refreshing and reloading after a write all choose through here, so a tab can't
    // listen to one list and reload the other.
    return incoming ? incomingBookingsProvider : myBookingsProvider;
}

std::optional<BookingStatus> statusNamed(const QString &name)
{
    // The inverse of BookingStatusX::name(), found by trying each status. A status missing from
    // this list would have buttons that do nothing, as changeStatus() ignores a name it can't
    // resolve.
    for (const BookingStatus status : {BookingStatus::pending, BookingStatus::accepted, BookingStatus::rejected,
                                       BookingStatus::rescheduled, BookingStatus::completed, BookingStatus::cancelled}) {
        if (data::BookingStatusX::name(status) == name)
            return status;
    }
    return std::nullopt;
}

// Runs apart from the screen, so a change that ends after the screen went still loads the list
// again. A refused update is logged and leaves the list as it is.
QCoro::Task<void> writeStatus(state::ProviderContainer *container, QString bookingId, BookingStatus status,
                              bool incoming)
{
    // Works through the container and not the screen, so the container must outlive this task.
    const auto repository = container->read(bookingsRepoProvider);
    try {
        auto update = repository->updateStatus(bookingId, status);
        co_await std::move(update);
    } catch (...) {
        qCWarning(lcFeatures) << "booking" << bookingId << "status not changed:" << currentFailureText();
        co_return;
    }
    // Reached only after a successful update.
    container->invalidate(listOf(incoming));
}

} // namespace

StatusChipLook statusChipLook(BookingStatus status)
{
    // There is no default case, which lets the compiler warn when a new status is not handled.
    switch (status) {
    case BookingStatus::pending:
        return {QStringLiteral("Pending"), QColor::fromRgb(0xFF92400E), QColor::fromRgb(0xFFFEF3C7)};
    case BookingStatus::accepted:
        return {QStringLiteral("Accepted"), QColor::fromRgb(0xFF065F46), QColor::fromRgb(0xFFD1FAE5)};
    case BookingStatus::rejected:
        return {QStringLiteral("Rejected"), QColor::fromRgb(0xFF991B1B), QColor::fromRgb(0xFFFEE2E2)};
    case BookingStatus::rescheduled:
        return {QStringLiteral("Rescheduled"), QColor::fromRgb(0xFF5B21B6), QColor::fromRgb(0xFFEDE9FE)};
    case BookingStatus::completed:
        return {QStringLiteral("Completed"), QColor::fromRgb(0xFF1E40AF), QColor::fromRgb(0xFFDBEAFE)};
    case BookingStatus::cancelled:
        return {QStringLiteral("Cancelled"), QColor::fromRgb(0xFF991B1B), QColor::fromRgb(0xFFFEE2E2)};
    }
    // Reached only by a value outside the listed cases, which then looks like a pending booking.
    return {QStringLiteral("Pending"), QColor::fromRgb(0xFF92400E), QColor::fromRgb(0xFFFEF3C7)};
}

QList<BookingAction> bookingActions(BookingStatus status, bool incoming)
{
    // A pending booking is answered by the provider and can be withdrawn by the client; once
    // accepted, only the client has a button, to complete it. The list order is the order on the
    // card.
    if (incoming && status == BookingStatus::pending)
        return {{QStringLiteral("Decline"), QStringLiteral("decline"), BookingStatus::rejected},
                {QStringLiteral("Accept"), QStringLiteral("accept"), BookingStatus::accepted}};
    if (!incoming && status == BookingStatus::pending)
        return {{QStringLiteral("Cancel Request"), QStringLiteral("cancel"), BookingStatus::cancelled}};
    if (!incoming && status == BookingStatus::accepted)
        return {{QStringLiteral("Mark as Completed"), QStringLiteral("complete"), BookingStatus::completed}};
    return {};
}

QString bookingDayText(const QDateTime &date)
{
    // The date is read in the value's own time zone, with no conversion to local time.
    const QDate day = date.date();
    return QString::number(day.day()) + QLatin1Char('/') + QString::number(day.month()) + QLatin1Char('/')
           + QString::number(day.year());
}

BookingCard BookingCard::of(const Booking &booking, bool incoming, const QDateTime &now)
{
    BookingCard card;
    card.id = booking.id();
    card.title = booking.serviceTitle().value_or(QStringLiteral("Service"));
    card.otherParty = incoming ? booking.clientName() : booking.providerName();
    card.dateText = bookingDayText(booking.bookingDate());
    if (booking.createdAt().isValid())
        card.ageText = ui::timeAgo(booking.createdAt(), now);
    card.notes = booking.notes().value_or(QString());
    const StatusChipLook chip = statusChipLook(booking.status());
    card.statusLabel = chip.label;
    card.statusForeground = chip.foreground;
    card.statusBackground = chip.background;
    // The status goes out as its stored name because the card hands it back as text: "Accept"
    // carries the name of `accepted`, and changeStatus() resolves that name to `accepted` again.
    for (const BookingAction &action : bookingActions(booking.status(), incoming))
        card.actions.append(QVariantMap{{QStringLiteral("label"), action.label},
                                        {QStringLiteral("kind"), action.kind},
                                        {QStringLiteral("status"), data::BookingStatusX::name(action.writes)}});
    return card;
}

BookingCardsModel::BookingCardsModel(state::ProviderContainer &container, bool incoming, QObject *parent)
    : ui::KeyedListModel(BookingCard::staticMetaObject, parent), m_container(container), m_incoming(incoming)
{
    // Captures the container and the flag, not the model.
    m_refresh = [&container, incoming] { container.invalidate(listOf(incoming)); };
    // update() reads m_container and m_incoming, so both are set in the initialiser list, before
    // listening starts.
    m_subscription = container.listen(
        listOf(incoming), [this](const state::AsyncValue<QList<Booking>> &value) { update(value); }, true);
}

void BookingCardsModel::update(const state::AsyncValue<QList<Booking>> &value)
{
    // A value without a list leaves the rows alone; a reload or error that still carries the
    // earlier list keeps its cards on show.
    if (const auto &list = value.valueOrNull()) {
        // Read once per update, so the ages of all cards are measured from the same moment.
        const QDateTime now = m_container.read(ui::clockProvider).now();
        QList<Row> rows;
        rows.reserve(list->size());
        for (const Booking &booking : *list)
            rows.append(Row{booking.id(), QVariant::fromValue(BookingCard::of(booking, m_incoming, now))});
        applyRows(std::move(rows));
    }
    // The three arguments are first load, reload and error text. Loading with no list gives true,
    // false and no text; loading over a list gives false, true and no text; an error counts only
    // once loading has ended.
    applyState(value.isLoading() && !value.hasValue(), value.isLoading() && value.hasValue(),
               !value.isLoading() && value.hasError() ? value.errorMessage() : QString());
}

BookingsScreenState::BookingsScreenState(QObject *parent) : ui::ScreenState(parent) {}

BookingsScreenState::~BookingsScreenState() = default;

void BookingsScreenState::started()
{
    // Parented to the screen, which deletes the model with itself.
    m_mine = new BookingCardsModel(container(), false, this);
    emit listsChanged();
    // "Incoming" may have been chosen before the screen was attached, when showTab() could only
    // note the tab. Calling it again now creates the model without a second tabChanged().
    if (m_tab == 1)
        showTab(1);
}

void BookingsScreenState::showTab(int index)
{
    // Any other index is ignored and the current tab stays.
    if (index != 0 && index != 1)
        return;
    if (m_tab != index) {
        m_tab = index;
        emit tabChanged();
    }
    // "Incoming" is read the first time it is shown.
    if (index == 1 && isAttached() && m_incoming == nullptr) {
        // Created once and then kept, so going back and forth between the tabs doesn't build it
        // again.
        m_incoming = new BookingCardsModel(container(), true, this);
        emit listsChanged();
    }
}

void BookingsScreenState::refresh(bool incoming)
{
    if (isAttached())
        container().invalidate(listOf(incoming));
}

void BookingsScreenState::changeStatus(const QString &bookingId, const QString &status, bool incoming)
{
    // An unknown status name gives none and ends below without a write, as do an empty id and a
    // screen that is not attached.
    const std::optional<BookingStatus> next = statusNamed(status);
    if (!isAttached() || bookingId.isEmpty() || !next)
        return;
    // The id and the status are copied into the task, so nothing in it points back to the card or
    // this screen.
    launch(writeStatus(&container(), bookingId, *next, incoming));
}

} // namespace kavri::services
