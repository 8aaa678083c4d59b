#pragma once

#include "core/backend/json.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::orders {

inline constexpr char kOrdersTable[] = "product_orders";
inline constexpr char kBookingsTable[] = "service_bookings";

// A button of a card: its label, the colour it is drawn in ("accent", "danger" or "success"; the
// view maps them to the theme) and the status it writes.
struct CardButton
{
    QString label;
    QString tone;
    QString status;

    bool operator==(const CardButton &) const = default;
};

// The mark before a status ("🆕" for pending ...); empty for a status it does not know.
QString statusMark(const QString &status);
// The state an order moves on to; none after delivered, cancelled or an unknown status.
std::optional<QString> nextOrderStatus(const QString &status);
// The buttons of an order and of a booking in the given status, for the side the row was loaded for.
QList<CardButton> orderButtons(const QString &status, bool sellingSide);
QList<CardButton> bookingButtons(const QString &status, bool sellingSide);

// One card of the list: a product order or a service booking, its texts decided from the backend's
// row and the side it was loaded for. Values are the row's as they came, in text form; a missing
// or null value is an empty text.
class OrdersCard
{
    Q_GADGET
    // "o:" or "b:" and the row's id: the list's key.
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    // The table the row lives in, which its buttons update.
    Q_PROPERTY(QString table READ table CONSTANT)
    Q_PROPERTY(bool isOrder READ isOrder CONSTANT)
    // The list's first row, which holds the side selector, the spinner and the empty text rather
    // than a card (it scrolls with the cards).
    Q_PROPERTY(bool isTop READ isTop CONSTANT)
    // The heading above the card: "Product orders" over the first order, "Service bookings" over
    // the first booking, else empty.
    Q_PROPERTY(QString heading READ heading CONSTANT)
    // The bold first line.
    Q_PROPERTY(QString headline READ headline CONSTANT)
    // The amount (orders) or the date and time (bookings).
    Q_PROPERTY(QString detail READ detail CONSTANT)
    // The buyer's contact, for the seller only; empty otherwise.
    Q_PROPERTY(QString contact READ contact CONSTANT)
    // The order's note between quotation marks; empty without a note.
    Q_PROPERTY(QString note READ note CONSTANT)
    // The buttons as maps {label, tone, status}, in their order.
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)
public:
    OrdersCard() = default;
    static OrdersCard order(const backend::Json &row, bool sellingSide);
    static OrdersCard booking(const backend::Json &row, bool sellingSide);
    static OrdersCard top();

    const QString &key() const { return m_key; }
    const QString &id() const { return m_id; }
    const QString &table() const { return m_table; }
    bool isOrder() const { return m_isOrder; }
    bool isTop() const { return m_isTop; }
    const QString &heading() const { return m_heading; }
    // The same card under a heading.
    OrdersCard withHeading(const QString &heading) const;
    const QString &headline() const { return m_headline; }
    const QString &detail() const { return m_detail; }
    const QString &contact() const { return m_contact; }
    const QString &note() const { return m_note; }
    QVariantList buttons() const;
    const QList<CardButton> &buttonList() const { return m_buttons; }

    bool operator==(const OrdersCard &) const = default;

private:
    QString m_key;
    QString m_id;
    QString m_table;
    bool m_isOrder = true;
    bool m_isTop = false;
    QString m_heading;
    QString m_headline;
    QString m_detail;
    QString m_contact;
    QString m_note;
    QList<CardButton> m_buttons;
};

// The top row and then the cards.
class OrdersCardModel : public kavri::ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit OrdersCardModel(QObject *parent = nullptr);
    void setCards(const QList<OrdersCard> &cards);
    // The cards, without the top row.
    QList<OrdersCard> cards() const;
};

// The orders screen: the signed-in user's product orders and service bookings as seller or as
// buyer, read by the screen itself on every load (no provider, nothing kept after it closes).
// Loads may overlap (a pull, a side change, a status change); only the latest one writes the
// cards and ends the spinner, and each card keeps the side its load was for, so its buttons always
// belong to its rows. A failed load is silent and leaves the cards as they were.
class OrdersScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sellingSide READ sellingSide WRITE setSellingSide NOTIFY sellingSideChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // A pull started the load under way; the pull indicator stays until it ends.
    Q_PROPERTY(bool pulling READ pulling NOTIFY loadingChanged)
    // The text shown when there is nothing to list, for the selected side; empty while loading or
    // while there are cards.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *cards READ cards CONSTANT)
public:
    explicit OrdersScreenState(QObject *parent = nullptr);
    ~OrdersScreenState() override;

    static QString ordersSelect() { return QStringLiteral("*, product:products(title)"); }
    static QString bookingsSelect() { return QStringLiteral("*, service:services(title)"); }
    static QString sellingEmptyText() { return QStringLiteral("No orders or booking requests yet."); }
    static QString buyingEmptyText() { return QStringLiteral("You haven't ordered or booked anything yet."); }
    static QString updateFailedPrefix() { return QStringLiteral("Could not update: "); }

    bool sellingSide() const { return m_sellingSide; }
    // Choosing the other side loads that side.
    void setSellingSide(bool selling);
    bool loading() const { return m_loading; }
    bool pulling() const { return m_pulling; }
    QString emptyText() const;
    OrdersCardModel *cards() const { return m_cards; }
    // What the list shows below its top row.
    QList<OrdersCard> shownCards() const { return m_cards->cards(); }

    // A pull of the list: loads again.
    Q_INVOKABLE void refresh();
    // Writes `status` to the row `id` of `table`, then loads again; a failure says why.
    Q_INVOKABLE void setStatus(const QString &table, const QString &id, const QString &status);

Q_SIGNALS:
    void sellingSideChanged();
    void loadingChanged();
    void emptyTextChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runSetStatus(QString table, QString id, QString status);
    void setLoading(bool loading);

    bool m_sellingSide = true;
    bool m_loading = true;
    bool m_pulling = false;
    quint64 m_generation = 0;
    OrdersCardModel *m_cards;
};

} // namespace kavri::orders

Q_DECLARE_METATYPE(kavri::orders::OrdersCard)
