#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "data/models/booking.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::services {

// A status chip: its fixed English label and colours.
struct StatusChipLook
{
    QString label;
    QColor foreground;
    QColor background;
};
StatusChipLook statusChipLook(data::BookingStatus status);

// One button of a booking card: what it says, how it looks ("decline", "accept", "cancel",
// "complete") and the status it writes.
struct BookingAction
{
    QString label;
    QString kind;
    data::BookingStatus writes;
};
// The buttons a card offers for its status on its tab; none for any other pair.
QList<BookingAction> bookingActions(data::BookingStatus status, bool incoming);

// "7/3/2026": the day, the month and the full year of the value's own fields, without leading zeros.
QString bookingDayText(const QDateTime &date);

// What one booking card shows, every text decided here.
class BookingCard
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString otherParty MEMBER otherParty CONSTANT)
    Q_PROPERTY(QString dateText MEMBER dateText CONSTANT)
    // Empty without a creation time.
    Q_PROPERTY(QString ageText MEMBER ageText CONSTANT)
    // Empty without notes.
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel CONSTANT)
    Q_PROPERTY(QColor statusForeground MEMBER statusForeground CONSTANT)
    Q_PROPERTY(QColor statusBackground MEMBER statusBackground CONSTANT)
    // {label, kind, status} per button, in their order (left to right).
    Q_PROPERTY(QVariantList actions MEMBER actions CONSTANT)
public:
    // `incoming`: the card is on "Incoming" (names the client) or on "My Bookings" (the provider).
    static BookingCard of(const data::Booking &booking, bool incoming, const QDateTime &now);

    bool operator==(const BookingCard &) const = default;

    QString id;
    QString title;
    QString otherParty;
    QString dateText;
    QString ageText;
    QString notes;
    QString statusLabel;
    QColor statusForeground;
    QColor statusBackground;
    QVariantList actions;
};

// One tab's cards over its bookings provider, keyed by booking id.
class BookingCardsModel : public ui::KeyedListModel
{
    Q_OBJECT
public:
    BookingCardsModel(state::ProviderContainer &container, bool incoming, QObject *parent = nullptr);

private:
    void update(const state::AsyncValue<QList<data::Booking>> &value);

    state::ProviderContainer &m_container;
    bool m_incoming;
    state::ProviderSubscription m_subscription;
};

// The bookings screen: "My Bookings" (the user as client) and "Incoming" (as provider). A tab's
// list is read when the tab is first shown; a status change acts on the booking whose card was
// tapped, by its id, and then loads that tab's list again.
class BookingsScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *mine READ mine NOTIFY listsChanged)
    // None until "Incoming" is first shown.
    Q_PROPERTY(kavri::ui::KeyedListModel *incoming READ incoming NOTIFY listsChanged)
public:
    explicit BookingsScreenState(QObject *parent = nullptr);
    ~BookingsScreenState() override;

    int tab() const { return m_tab; }
    ui::KeyedListModel *mine() const { return m_mine; }
    ui::KeyedListModel *incoming() const { return m_incoming; }

    // 0 "My Bookings", 1 "Incoming".
    Q_INVOKABLE void showTab(int index);
    // A pull on a tab's list: that tab's list loads again.
    Q_INVOKABLE void refresh(bool incoming);
    // A card's button: writes `status` (a stored status name) to the booking `bookingId`, then
    // loads the tab's list again. A failure changes nothing and says nothing.
    Q_INVOKABLE void changeStatus(const QString &bookingId, const QString &status, bool incoming);

Q_SIGNALS:
    void tabChanged();
    void listsChanged();

protected:
    void started() override;

private:
    int m_tab = 0;
    BookingCardsModel *m_mine = nullptr;
    BookingCardsModel *m_incoming = nullptr;
};

} // namespace kavri::services

Q_DECLARE_METATYPE(kavri::services::BookingCard)
