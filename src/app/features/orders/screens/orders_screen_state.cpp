/*
 * Loads the signed-in user's product orders and service bookings, turns each row into a card and
 * writes the status a card's button carries. A load runs from load() through readBoth() to
 * OrdersCard::order() and booking(), and setCards() lists the result behind a fixed top row. A
 * button press comes back through setStatus(), and a write that succeeds launches another load, so
 * the cards show what the backend answers rather than a local edit. The loads share m_generation,
 * which drops outdated answers, and each copies m_sellingSide before it waits.
 */
#include "features/orders/screens/orders_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/user_text.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <utility>

namespace kavri::orders {

using backend::Json;

namespace {

const QString kPending = QStringLiteral("pending");

// The value's text form as the backend sent it (a number as written, "950000.0"); empty for a
// missing key or null.
QString valueText(const Json &row, const char *key)
{
    if (!row.is_object())
        return {};
    const auto it = row.find(key);
    // The end test must come first, since an end iterator must not be dereferenced.
    if (it == row.end() || it->is_null())
        return {};
    return backend::jsonText(*it);
}

// valueText as a view shows it: the buyers and sellers wrote these, so a long one is cut.
QString shownText(const Json &row, const char *key)
{
    return ui::user_text::shown(valueText(row, key));
}

// A row without a status is a pending one.
QString statusOf(const Json &row)
{
    if (!row.is_object())
        return kPending;
    const auto it = row.find("status");
    if (it == row.end() || it->is_null())
        return kPending;
    return backend::jsonText(*it);
}

// The title of the embedded product or service, `fallback` without one.
QString embeddedTitle(const Json &row, const char *embed, const QString &fallback)
{
    if (!row.is_object())
        return fallback;
    const auto it = row.find(embed);
    // An embed that is null or no object gives the fallback, and so does a title that is missing
    // or null.
    if (it == row.end() || !it->is_object())
        return fallback;
    const auto title = it->find("title");
    if (title == it->end() || title->is_null())
        return fallback;
    return backend::jsonText(*title);
}

CardButton cancelButton()
{
    return CardButton{QStringLiteral("Cancel"), QStringLiteral("danger"), QStringLiteral("cancelled")};
}

// The two lists travel together, so a failure of either read drops both and new orders are never
// listed beside old bookings.
struct Answers
{
    Json orders;
    Json bookings;
};

// Both lists of one side, the orders first and the bookings once they have answered; none when
// either read failed. Apart from the State: a guarded await must not sit inside a catch-all.
QCoro::Task<std::optional<Answers>> readBoth(backend::BackendClient *client, QString userId, bool selling)
{
    try {
        // userId is taken by value because the bookings query reads it again after the first
        // co_await, when a caller's string could be gone.
        backend::QueryBuilder orders = client->from(QString::fromLatin1(kOrdersTable));
        // The side only changes which column must hold the user's id. Each list stops at 100 rows,
        // so one load makes at most 200 cards.
        orders.select(OrdersScreenState::ordersSelect())
            .eq(selling ? QStringLiteral("seller_id") : QStringLiteral("buyer_id"), Json(userId))
            .order(QStringLiteral("created_at"))
            .limit(100);
        Answers answers;
        answers.orders = co_await orders.execute();
        backend::QueryBuilder bookings = client->from(QString::fromLatin1(kBookingsTable));
        bookings.select(OrdersScreenState::bookingsSelect())
            .eq(selling ? QStringLiteral("provider_id") : QStringLiteral("customer_id"), Json(userId))
            .order(QStringLiteral("created_at"))
            .limit(100);
        answers.bookings = co_await bookings.execute();
        co_return answers;
    } catch (...) {
        qCInfo(lcFeatures) << "orders and bookings were not read:" << currentFailureText();
    }
    co_return std::nullopt;
}

// The failure's text; empty when the row was updated.
QCoro::Task<QString> updateStatus(backend::BackendClient *client, QString table, QString id, QString status)
{
    try {
        Json values = Json::object();
        values["status"] = status;
        backend::QueryBuilder query = client->from(table);
        query.update(std::move(values)).eq(QStringLiteral("id"), Json(id));
        co_await query.execute();
        co_return QString();
    } catch (...) {
        const QString text = currentFailureText();
        co_return text.isEmpty() ? QStringLiteral("Unknown error") : text;
    }
}

} // namespace

QString statusMark(const QString &status)
{
    // A status that is not listed gets the hash's default, an empty string.
    static const QHash<QString, QString> marks{
        {QStringLiteral("pending"), QStringLiteral("🆕")},   {QStringLiteral("confirmed"), QStringLiteral("✅")},
        {QStringLiteral("delivering"), QStringLiteral("🚚")}, {QStringLiteral("delivered"), QStringLiteral("🎉")},
        {QStringLiteral("accepted"), QStringLiteral("✅")},   {QStringLiteral("declined"), QStringLiteral("✖")},
        {QStringLiteral("completed"), QStringLiteral("🎉")},  {QStringLiteral("cancelled"), QStringLiteral("✖")},
    };
    return marks.value(status);
}

std::optional<QString> nextOrderStatus(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QStringLiteral("confirmed");
    if (status == QLatin1String("confirmed"))
        return QStringLiteral("delivering");
    if (status == QLatin1String("delivering"))
        return QStringLiteral("delivered");
    return std::nullopt;
}

// For a "confirmed" order the seller gets "Mark delivering" and "Cancel", the buyer "Cancel"
// alone. "delivered" and "cancelled" leave both sides without buttons. An unknown status has no
// next step but can still be cancelled.
QList<CardButton> orderButtons(const QString &status, bool sellingSide)
{
    QList<CardButton> buttons;
    if (sellingSide)
        if (const auto next = nextOrderStatus(status))
            buttons.append(CardButton{QStringLiteral("Mark ") + *next, QStringLiteral("accent"), *next});
    if (status != QLatin1String("delivered") && status != QLatin1String("cancelled"))
        buttons.append(cancelButton());
    return buttons;
}

// Unlike an order, a booking offers the seller no "Cancel": a pending one is accepted or declined,
// an accepted one can only be marked completed. The customer may cancel in either state. Any other
// status, an unknown one included, gives no buttons.
QList<CardButton> bookingButtons(const QString &status, bool sellingSide)
{
    if (sellingSide && status == QLatin1String("pending"))
        return {CardButton{QStringLiteral("Accept"), QStringLiteral("success"), QStringLiteral("accepted")},
                CardButton{QStringLiteral("Decline"), QStringLiteral("danger"), QStringLiteral("declined")}};
    if (sellingSide && status == QLatin1String("accepted"))
        return {CardButton{QStringLiteral("Mark completed"), QStringLiteral("accent"), QStringLiteral("completed")}};
    if (!sellingSide && (status == QLatin1String("pending") || status == QLatin1String("accepted")))
        return {cancelButton()};
    return {};
}

OrdersCard OrdersCard::order(const Json &row, bool sellingSide)
{
    OrdersCard card;
    // The raw status picks the mark and the buttons. Only the copy in the headline goes through
    // shown(), since a cut text would no longer match the known statuses.
    const QString status = statusOf(row);
    card.m_id = valueText(row, "id");
    // The prefix keeps an order and a booking with the same id apart: id 7 gives "o:7" here and
    // "b:7" in booking().
    card.m_key = QStringLiteral("o:") + card.m_id;
    card.m_table = QString::fromLatin1(kOrdersTable);
    card.m_isOrder = true;
    card.m_headline = statusMark(status) + QLatin1Char(' ') + ui::user_text::shown(status) + QStringLiteral(" · ")
                      + shownText(row, "quantity") + QStringLiteral("× ")
                      + ui::user_text::isolated(embeddedTitle(row, "product", QStringLiteral("Product")));
    card.m_detail = shownText(row, "total") + QLatin1Char(' ') + shownText(row, "currency")
                    + QStringLiteral(" · cash on delivery");
    // The side decides whether contact details enter the card at all, so a buyer's card holds none
    // for the view to hide.
    if (sellingSide)
        card.m_contact = QStringLiteral("📞 ") + shownText(row, "phone") + QStringLiteral(" · 📍 ")
                         + ui::user_text::isolated(valueText(row, "location"));
    // An empty note reads like none: two quotation marks alone would say nothing.
    const QString note = valueText(row, "note");
    if (!note.isEmpty())
        card.m_note = QStringLiteral("“") + ui::user_text::isolated(note) + QStringLiteral("”");
    card.m_buttons = orderButtons(status, sellingSide);
    return card;
}

OrdersCard OrdersCard::booking(const Json &row, bool sellingSide)
{
    OrdersCard card;
    const QString status = statusOf(row);
    card.m_id = valueText(row, "id");
    card.m_key = QStringLiteral("b:") + card.m_id;
    card.m_table = QString::fromLatin1(kBookingsTable);
    card.m_isOrder = false;
    card.m_headline = statusMark(status) + QLatin1Char(' ') + ui::user_text::shown(status) + QStringLiteral(" · ")
                      + ui::user_text::isolated(embeddedTitle(row, "service", QStringLiteral("Service")));
    card.m_detail = QStringLiteral("📅 ") + shownText(row, "booking_date") + QStringLiteral(" at ")
                    + shownText(row, "booking_time");
    if (sellingSide)
        card.m_contact = QStringLiteral("📞 ") + shownText(row, "phone");
    card.m_buttons = bookingButtons(status, sellingSide);
    return card;
}

OrdersCard OrdersCard::top()
{
    OrdersCard card;
    card.m_key = QStringLiteral("top");
    card.m_isTop = true;
    return card;
}

OrdersCard OrdersCard::withHeading(const QString &heading) const
{
    OrdersCard card = *this;
    card.m_heading = heading;
    return card;
}

QVariantList OrdersCard::buttons() const
{
    QVariantList out;
    out.reserve(m_buttons.size());
    for (const CardButton &button : m_buttons)
        out.append(QVariantMap{{QStringLiteral("label"), button.label},
                               {QStringLiteral("tone"), button.tone},
                               {QStringLiteral("status"), button.status}});
    return out;
}

OrdersCardModel::OrdersCardModel(QObject *parent) : KeyedListModel(OrdersCard::staticMetaObject, parent)
{
    // The top row exists from the start, so the side selector has its place before the first load
    // answers.
    setCards({});
}

void OrdersCardModel::setCards(const QList<OrdersCard> &cards)
{
    QList<Row> rows;
    rows.reserve(cards.size() + 1);
    const OrdersCard top = OrdersCard::top();
    rows.append(Row{top.key(), QVariant::fromValue(top)});
    // Seeding the set with "top" reserves that key. Card keys start with "o:" or "b:", so they
    // cannot collide with it.
    QSet<QString> keys{top.key()};
    for (const OrdersCard &card : cards) {
        // Keys must be unique; a repeated id (which a primary key rules out) is listed once.
        if (keys.contains(card.key()))
            continue;
        keys.insert(card.key());
        rows.append(Row{card.key(), QVariant::fromValue(card)});
    }
    applyRows(std::move(rows));
}

QList<OrdersCard> OrdersCardModel::cards() const
{
    QList<OrdersCard> out;
    // Row 0 is the top row, so the cards start at row 1.
    for (int row = 1; row < rowCount(); ++row)
        out.append(data(index(row), RecordRole).value<OrdersCard>());
    return out;
}

OrdersScreenState::OrdersScreenState(QObject *parent) : ScreenState(parent), m_cards(new OrdersCardModel(this))
{
    // emptyText() depends on the row count as well as on the loading flag and the side, so a
    // change of the count has to announce it too.
    connect(m_cards, &OrdersCardModel::countChanged, this, &OrdersScreenState::emptyTextChanged);
}

OrdersScreenState::~OrdersScreenState() = default;

void OrdersScreenState::started()
{
    // m_loading is already true at this point, so the setLoading(true) of this first load changes
    // nothing and emits nothing.
    launch(load());
}

QString OrdersScreenState::emptyText() const
{
    // The top row always counts as one, so only a count above 1 means there are cards.
    if (m_loading || m_cards->rowCount() > 1)
        return {};
    return m_sellingSide ? sellingEmptyText() : buyingEmptyText();
}

void OrdersScreenState::setSellingSide(bool selling)
{
    if (m_sellingSide == selling)
        return;
    m_sellingSide = selling;
    emit sellingSideChanged();
    emit emptyTextChanged();
    // Before the screen is attached the side is just stored, and the load launched by started()
    // picks it up.
    if (isAttached())
        launch(load());
}

void OrdersScreenState::refresh()
{
    if (!isAttached())
        return;
    // Set before the launch because setLoading(true) reads it to tell a pull from any other load.
    m_pulling = true;
    launch(load());
}

void OrdersScreenState::setLoading(bool loading)
{
    // A pull lasts no longer than its loading: setLoading(false) always clears it, while a newer
    // load that overtakes a pulled one keeps it set.
    const bool pulling = loading && m_pulling;
    if (m_loading == loading && m_pulling == pulling)
        return;
    m_loading = loading;
    m_pulling = pulling;
    emit loadingChanged();
    emit emptyTextChanged();
}

QCoro::Task<void> OrdersScreenState::load()
{
    // Every load takes a number; only the latest one may write the cards or end the spinner.
    const quint64 generation = ++m_generation;
    backend::BackendClient *client = container().read(backendClientProvider);
    const auto user = client->currentUser();
    if (!user) {
        // Signed out, nothing is sent and the cards stay, but the spinner still has to end. The
        // number taken above also makes any load still waiting outdated.
        setLoading(false);
        co_return;
    }
    // Copied before the wait, so the query, the texts and the buttons all use one side even if the
    // selector moves meanwhile.
    const bool selling = m_sellingSide;
    setLoading(true);
    const std::optional<Answers> answers = co_await guard(readBoth(client, user->id(), selling));
    // An outdated load leaves the spinner alone as well, because the newer load still needs it.
    if (generation != m_generation)
        co_return;
    if (answers) {
        QList<OrdersCard> cards;
        if (answers->orders.is_array())
            for (const Json &row : answers->orders)
                cards.append(OrdersCard::order(row, selling));
        // The first card of each kind carries the heading, and setCards() cannot drop it as a
        // repeat because no card before it shares its prefix.
        if (!cards.isEmpty())
            cards.first() = cards.first().withHeading(QStringLiteral("Product orders"));
        // With three orders the first booking lands at index 3. Without bookings the size stays 3
        // and no heading is set.
        const qsizetype firstBooking = cards.size();
        if (answers->bookings.is_array())
            for (const Json &row : answers->bookings)
                cards.append(OrdersCard::booking(row, selling));
        if (cards.size() > firstBooking)
            cards[firstBooking] = cards[firstBooking].withHeading(QStringLiteral("Service bookings"));
        // The cards go in before loading ends, otherwise the empty text could show for a moment
        // above a list about to be filled.
        m_cards->setCards(cards);
    }
    setLoading(false);
}

void OrdersScreenState::setStatus(const QString &table, const QString &id, const QString &status)
{
    // Only the two tables of the cards are ever written.
    if (!isAttached() || (table != QLatin1String(kOrdersTable) && table != QLatin1String(kBookingsTable)))
        return;
    launch(runSetStatus(table, id, status));
}

QCoro::Task<void> OrdersScreenState::runSetStatus(QString table, QString id, QString status)
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const QString failure = co_await guard(updateStatus(client, table, id, status));
    // After a failure the cards are not reloaded and keep the status they had.
    if (!failure.isEmpty()) {
        messages().show(ui::MessageBar::plain(updateFailedPrefix() + failure));
        co_return;
    }
    // Launched as a load of its own, it takes a new number and reads whichever side is selected by
    // then.
    launch(load());
}

} // namespace kavri::orders
