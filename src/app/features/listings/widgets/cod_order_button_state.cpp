/*
 * Takes an order for a listing in three steps: read the price the backend holds now, show it in a
 * sheet, and insert a row into product_orders from what the buyer typed. order() does the checks
 * that need no waiting and launches runOrder(), which checks the account again once the sheet has
 * closed. m_viewer is the remembered account and decides whether the button shows, while ordering
 * asks the backend client afresh. m_busy and m_ordered make order() return early during a backend
 * call and after a successful order.
 */
#include "features/listings/widgets/cod_order_button_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/listings/widgets/current_price.h"

#include <QLocale>
#include <QQuickItem>
#include <QVariantMap>

#include <cmath>

namespace kavri::listings {

namespace {

using backend::Json;

// The failure's text, empty when the row was inserted. Apart from the State: a guarded await must
// not sit inside a catch-all.
QCoro::Task<QString> insertOrder(backend::BackendClient *client, Json row)
{
    try {
        // A named local lives in the coroutine until execute() has finished.
        backend::QueryBuilder query = client->from(QStringLiteral("product_orders"));
        query.insert(std::move(row));
        co_await query.execute();
        co_return QString();
    } catch (...) {
        // An empty result means success to the caller, so a failure without a text must get one
        // here, or it would pass for a placed order.
        const QString text = currentFailureText();
        co_return text.isEmpty() ? QStringLiteral("Unknown error") : text;
    }
}

// Built outside the coroutine: g++ 12 cannot compile such initializers inside one.
Json orderRow(const QString &productId, const QString &sellerId, const QString &buyerId, qint64 quantity,
              double total, const QString &currency, const QString &phone, const QString &location,
              const QString &note)
{
    // An empty note is stored as null, not as empty text. The row carries the total only, not the
    // price of one item.
    return Json{{"product_id", productId},
                {"seller_id", sellerId},
                {"buyer_id", buyerId},
                {"quantity", quantity},
                {"total", total},
                {"currency", currency},
                {"phone", phone},
                {"location", location},
                {"note", note.isEmpty() ? Json(nullptr) : Json(note)}};
}

} // namespace

CodOrderButtonState::CodOrderButtonState(QObject *parent) : ScreenState(parent) {}

void CodOrderButtonState::setSellerId(const QString &id)
{
    if (m_sellerId == id)
        return;
    m_sellerId = id;
    emit sellerIdChanged();
    // shown() compares the viewer with the seller, so a new seller id can change its answer just
    // as a new viewer can.
    emit viewerChanged();
}

bool CodOrderButtonState::shown() const
{
    // Signed-out visitors see the button too, and order() answers them with the sign-in text. Only
    // the seller doesn't see it.
    return m_viewer.isEmpty() || m_viewer != m_sellerId;
}

// Falls back to 1 instead of refusing: " 3 " gives 3, while "", "0", "-2", "2.5" and a number too
// large for qint64 all give 1.
qint64 CodOrderButtonState::parseQuantity(const QString &text)
{
    bool whole = false;
    const qint64 quantity = text.trimmed().toLongLong(&whole);
    return whole && quantity >= 1 ? quantity : 1;
}

QString CodOrderButtonState::viewerId() const
{
    const auto user = container().read(backendClientProvider)->currentUser();
    return user ? user->id() : QString();
}

void CodOrderButtonState::started()
{
    // Set before listening starts, so followViewer() has an account to compare with from its first
    // call.
    m_viewer = viewerId();
    emit viewerChanged();
    m_userWatch = container().listen(currentUserProvider, [this] { followViewer(); });
}

void CodOrderButtonState::followViewer()
{
    const QString viewer = viewerId();
    // The provider may notify while the account stays the same; only a different id is passed on.
    if (viewer == m_viewer)
        return;
    m_viewer = viewer;
    emit viewerChanged();
}

void CodOrderButtonState::order(QQuickItem *page)
{
    if (!isAttached() || m_busy || m_ordered)
        return;
    const QString viewer = viewerId();
    if (viewer.isEmpty()) {
        messages().show(ui::MessageBar::plain(signInText()));
        return;
    }
    // Ends without a message, as shown() already hides the button from the seller.
    if (viewer == m_sellerId)
        return;
    launch(runOrder(page));
}

QString CodOrderButtonState::priceLine(const QString &currency, double price)
{
    // Exact, not the page's short form: this is what each item will cost.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Whole amounts go without decimals: 1500 reads "1,500" and 1500.5 reads "1,500.50". The fixed
    // locale keeps this the same whatever the device's language.
    const bool whole = std::trunc(price) == price;
    return QStringLiteral("Price: ") + currency + QLatin1Char(' ') + english.toString(price, 'f', whole ? 0 : 2);
}

QCoro::Task<void> CodOrderButtonState::runOrder(QQuickItem *page)
{
    // The order is placed at the price the row holds now, which the sheet shows.
    setBusy(true);
    const CurrentPrice current =
        co_await guard(readCurrentPrice(container().read(backendClientProvider), m_productId));
    // Lowered before the sheet opens: the flag covers the backend calls, not the time the buyer
    // spends typing.
    setBusy(false);
    if (!current.failure.isEmpty()) {
        messages().show(ui::MessageBar::plain(failedPrefix() + current.failure));
        co_return;
    }
    // No failure and yet no price means the read worked but found nothing to sell, so this gets a
    // message of its own.
    if (!current.price) {
        messages().show(ui::MessageBar::plain(goneText()));
        co_return;
    }
    // The sheet's text and the total below both use this one value, so the buyer is charged what
    // the sheet showed even if the listing's price changes meanwhile.
    const double price = *current.price;
    const QString currency = current.currency;
    emit currentPriceRead(price, currency);

    QVariantMap properties;
    properties.insert(QStringLiteral("heading"), QString(QStringLiteral("Order: ") + m_title));
    properties.insert(QStringLiteral("priceText"), priceLine(currency, price));
    const std::optional<QVariant> answer = co_await guard(
        ui::showModal(page, QStringLiteral("features/listings/widgets/OrderSheet.qml"), properties));
    if (!answer)
        co_return;
    // A missing key reads as an empty text and is then treated like a field left blank.
    const QVariantMap typed = answer->toMap();
    const QString phone = typed.value(QStringLiteral("phone")).toString().trimmed();
    const QString address = typed.value(QStringLiteral("address")).toString().trimmed();
    const QString note = typed.value(QStringLiteral("note")).toString().trimmed();
    // Whoever is signed in now is the buyer; a sign-out while the sheet was open orders nothing.
    const QString buyer = viewerId();
    if (buyer.isEmpty()) {
        messages().show(ui::MessageBar::plain(signInText()));
        co_return;
    }
    // The check in order() was made before the sheet opened; the seller may have signed in since.
    if (buyer == m_sellerId)
        co_return;
    // Both texts are trimmed by now, so a field with only spaces counts as empty.
    if (phone.isEmpty() || address.isEmpty()) {
        messages().show(ui::MessageBar::plain(missingContactText()));
        co_return;
    }
    // With a price of 12.5, a typed "3" gives a total of 37.5, and an unreadable quantity orders
    // one item for 12.5.
    const qint64 quantity = parseQuantity(typed.value(QStringLiteral("quantity")).toString());
    Json row = orderRow(m_productId, m_sellerId, buyer, quantity, price * double(quantity), currency, phone, address,
                        note);
    setBusy(true);
    // insertOrder() hands a failed insert back as text instead of throwing, so the busy flag is
    // lowered after that as well.
    const QString failure = co_await guard(insertOrder(container().read(backendClientProvider), std::move(row)));
    setBusy(false);
    if (!failure.isEmpty()) {
        messages().show(ui::MessageBar::plain(failedPrefix() + failure));
        co_return;
    }
    // Set only after the insert went through. A failure leaves it down, so the buyer can press
    // again.
    m_ordered = true;
    emit orderedChanged();
    messages().show(ui::MessageBar::plain(placedText()));
}

void CodOrderButtonState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace kavri::listings
