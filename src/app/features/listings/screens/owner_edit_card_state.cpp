/*
 * Turns the status of one listing into the owner's card (text, icon, colours, buttons) and a
 * pressed button into a backend change. run() checks the key against the buttons of the present
 * status, copies the product and hands the copy to a coroutine or to the edit sheet. The writes
 * are free functions that take the provider container instead of the card, and they share one
 * order: repository call first, then invalidation of the providers that may show the listing. The
 * success bars for status changes and sales come last, from the card's own coroutines.
 */
#include "features/listings/screens/owner_edit_card_state.h"

#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/profile/providers/my_listings_provider.h"
#include "features/sales/providers/my_sales_provider.h"

#include <QPointer>
#include <QQuickItem>

namespace kavri::listings {

using data::Product;

namespace {

// Written as AARRGGBB: the leading FF is the alpha, so all three are opaque.
const QColor kGreen = QColor::fromRgba(0xFF10B981);
const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
const QColor kAccent = QColor::fromRgba(0xFF7C3AED);

const QString kListingDropText =
    QStringLiteral("Listing updated — buyers who saved it will be notified of the price drop.");

// The listing page and every list that may show the listing; the sales figures only after a status
// change.
void invalidateFeeds(state::ProviderContainer &container, const QString &productId, bool sales)
{
    // Keyed by product id, so only this listing's page is dropped; the lists below are dropped
    // whole.
    container.invalidate(listingDetailProvider(productId));
    container.invalidate(home::trendingProductsProvider);
    container.invalidate(home::justListedProvider);
    container.invalidate(profile::myListingsProvider);
    if (sales)
        container.invalidate(sales::mySalesProvider);
}

// Not tied to the card: once the backend took the change, the lists load again even when the page has
// gone meanwhile. A failure passes on (and nothing is invalidated).
QCoro::Task<void> setStatus(state::ProviderContainer *container, QString productId, QString status)
{
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    const auto repository = container->read(home::productsRepositoryProvider);
    co_await repository->setProductStatus(productId, status);
    // Relisting comes through here too and takes a listing out of "sold", so the sales load again
    // as they do after a sale.
    invalidateFeeds(*container, productId, true);
}

// The price is what the listing sold for, which may differ from the price asked. Id and price are
// taken by value, so they live in the coroutine while it waits.
QCoro::Task<void> markSold(state::ProviderContainer *container, QString productId, double price)
{
    const auto repository = container->read(home::productsRepositoryProvider);
    co_await repository->markSold(productId, price);
    invalidateFeeds(*container, productId, true);
}

// Sends title, description and price together, changed or not. The currency is not among them, and
// since the status stays as it was, the sales are left alone.
QCoro::Task<void> saveEdit(state::ProviderContainer *container, QString productId, QString title,
                           QString description, double price)
{
    backend::Json changes = backend::Json::object();
    changes["title"] = title.toStdString();
    changes["description"] = description.toStdString();
    changes["price"] = price;
    const auto repository = container->read(home::productsRepositoryProvider);
    co_await repository->updateProduct(productId, std::move(changes));
    invalidateFeeds(*container, productId, false);
}

// Looks the key up in a small table; an unknown key gives an empty map. A key added to
// buttonKeysOf() needs a row here too, or the card gets a button without key, label or icon.
QVariantMap button(const QString &key)
{
    struct Look
    {
        const char *key;
        const char *label;
        const char *icon;
        QColor color;
    };
    static const Look looks[] = {
        {"edit", "Edit", "edit", kAccent},         {"pause", "Pause", "pause", kAmber},
        {"activate", "Activate", "play_arrow", kGreen}, {"markSold", "Mark sold", "local_offer", kGreen},
        {"relist", "Relist", "refresh", kGreen},
    };
    for (const Look &look : looks) {
        if (key == QLatin1String(look.key))
            return {{QStringLiteral("key"), key},
                    {QStringLiteral("label"), QString::fromUtf8(look.label)},
                    {QStringLiteral("icon"), QString::fromLatin1(look.icon)},
                    {QStringLiteral("color"), look.color}};
    }
    return {};
}

} // namespace

OwnerEditCardState::OwnerEditCardState(QObject *parent) : ScreenState(parent) {}

void OwnerEditCardState::started()
{
    // Whether the card shows follows who is signed in.
    m_userWatch = container().listen(currentUserProvider, this, &OwnerEditCardState::productChanged);
    // Before the card is attached shown() answers false, so bindings read that early have to be
    // read again now.
    emit productChanged();
}

// The match is exact, case included: "approved" becomes "live", and so would "Paused".
QString OwnerEditCardState::kindOf(const QString &status)
{
    if (status == QLatin1String("sold") || status == QLatin1String("paused"))
        return status;
    return QStringLiteral("live");
}

QString OwnerEditCardState::statusTextOf(const QString &kind)
{
    if (kind == QLatin1String("sold"))
        return QStringLiteral("Sold — removed from the marketplace and added to revenue.");
    if (kind == QLatin1String("paused"))
        return QStringLiteral("Paused — hidden from buyers. Activate to relist.");
    return QStringLiteral("This is your listing — edit, pause, or mark it sold.");
}

// Both the card's button list and the check in run() use this, so a key left out here is neither
// offered nor run. A sold listing has no "markSold", and gets "relist" where a paused one gets
// "activate".
QStringList OwnerEditCardState::buttonKeysOf(const QString &kind)
{
    if (kind == QLatin1String("sold"))
        return {QStringLiteral("edit"), QStringLiteral("relist")};
    if (kind == QLatin1String("paused"))
        return {QStringLiteral("edit"), QStringLiteral("activate"), QStringLiteral("markSold")};
    return {QStringLiteral("edit"), QStringLiteral("pause"), QStringLiteral("markSold")};
}

// An invalid QVariant stands for "no product", and setProduct() takes it back the same way.
QVariant OwnerEditCardState::productValue() const
{
    return m_product ? QVariant::fromValue(*m_product) : QVariant();
}

// A value that holds no Product, such as undefined from QML, clears the card, so the former
// listing's buttons don't stay behind. There is no comparison with the old value: setting an equal
// product notifies as well.
void OwnerEditCardState::setProduct(const QVariant &product)
{
    if (product.canConvert<Product>() && product.isValid())
        m_product = product.value<Product>();
    else
        m_product.reset();
    emit productChanged();
}

bool OwnerEditCardState::shown() const
{
    // The attached check has to come before container() is used below.
    if (!isAttached() || !m_product)
        return false;
    // Asked anew on each call, so run() judges by who is signed in at the press, not at the last
    // signal.
    const auto user = container().read(backendClientProvider)->currentUser();
    return user && user->id() == m_product->sellerId();
}

// Without a product this says "live", so text, icon and colour still have a value; shown() is
// false then.
QString OwnerEditCardState::statusKind() const
{
    return m_product ? kindOf(m_product->status()) : QStringLiteral("live");
}

QString OwnerEditCardState::statusIcon() const
{
    const QString kind = statusKind();
    if (kind == QLatin1String("sold"))
        return QStringLiteral("check_circle");
    if (kind == QLatin1String("paused"))
        return QStringLiteral("pause_circle_outline");
    return QStringLiteral("storefront");
}

// The colour of the status line, not of the buttons: a paused listing is amber here while its
// "Activate" button is green.
QColor OwnerEditCardState::statusColor() const
{
    const QString kind = statusKind();
    if (kind == QLatin1String("sold"))
        return kGreen;
    if (kind == QLatin1String("paused"))
        return kAmber;
    return kAccent;
}

QVariantList OwnerEditCardState::buttons() const
{
    // Built anew on each read, in the order of the keys: a paused listing gives the maps for edit,
    // activate and markSold.
    QVariantList out;
    for (const QString &key : buttonKeysOf(statusKind()))
        out.append(button(key));
    return out;
}

void OwnerEditCardState::run(const QString &key, QQuickItem *page)
{
    // The status may have changed since the button was drawn. If the listing has become paused
    // meanwhile, a late "pause" is no longer among its keys and does nothing.
    if (!shown() || !buttonKeysOf(statusKind()).contains(key))
        return;
    // A copy, because setProduct() may replace or clear m_product while a coroutine waits; the
    // change then still goes to the listing that was pressed.
    const Product product = *m_product;
    if (key == QLatin1String("edit"))
        edit(product, page);
    else if (key == QLatin1String("pause") || key == QLatin1String("activate"))
        launch(runTogglePause(product));
    else if (key == QLatin1String("relist"))
        launch(runRelist(product));
    else if (key == QLatin1String("markSold") && page)
        launch(runMarkSold(product, page));
}

// Uses the same PriceInput::salePrice() that runMarkSold() applies to the dialog's answer, so both
// agree on what a usable price is. The test is whether a price came out, not how large it is.
bool OwnerEditCardState::acceptsSalePrice(const QString &text)
{
    if (PriceInput::salePrice(text))
        return true;
    if (isAttached())
        messages().show(ui::MessageBar::failure(PriceInput::invalidPriceText()));
    return false;
}

// A sold listing doesn't get here, as its keys hold neither "pause" nor "activate". That leaves
// two cases: paused goes to "approved", live goes to "paused".
QCoro::Task<void> OwnerEditCardState::runTogglePause(Product product)
{
    // The target comes from the status shown when the button was pressed.
    const bool activating = kindOf(product.status()) == QLatin1String("paused");
    co_await guard(setStatus(&container(), product.id(),
                             activating ? QStringLiteral("approved") : QStringLiteral("paused")));
    messages().show(ui::MessageBar::success(
        activating ? QStringLiteral("Listing is live again on the marketplace.")
                   : QStringLiteral("Listing paused — hidden from the marketplace (still in My Listings).")));
}

// Writes the same "approved" status as activating does; only the starting point, a sold listing,
// and the message differ.
QCoro::Task<void> OwnerEditCardState::runRelist(Product product)
{
    co_await guard(setStatus(&container(), product.id(), QStringLiteral("approved")));
    messages().show(ui::MessageBar::success(QStringLiteral("Relisted — live on the marketplace again.")));
}

QCoro::Task<void> OwnerEditCardState::runMarkSold(Product product, QQuickItem *page)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("currency"), product.currency());
    properties.insert(QStringLiteral("priceText"), PriceInput::fieldText(product.price()));
    // Lets the dialog call acceptsSalePrice() on this object while it is open. The cast stores a
    // plain QObject pointer in the variant.
    properties.insert(QStringLiteral("owner"), QVariant::fromValue(static_cast<QObject *>(this)));
    const std::optional<QVariant> answer =
        co_await guard(ui::showModal(page, QStringLiteral("features/listings/screens/MarkSoldDialog.qml"), properties));
    // The dialog closed without an answer: nothing is sent and no message shows.
    if (!answer)
        co_return;
    // The dialog lets only a usable price through; anything else sends nothing.
    const std::optional<double> price = PriceInput::salePrice(answer->toString());
    if (!price) {
        messages().show(ui::MessageBar::failure(PriceInput::invalidPriceText()));
        co_return;
    }
    // Sends the price from the dialog, not product.price(), which was only handed to the dialog as
    // its starting text.
    co_await guard(markSold(&container(), product.id(), *price));
    messages().show(ui::MessageBar::success(QStringLiteral("Marked as sold — added to your revenue.")));
}

void OwnerEditCardState::edit(const Product &product, QQuickItem *page)
{
    EditListingValues values;
    values.title = product.title();
    // The description is optional in the model but plain text in the sheet, so a missing one opens
    // as an empty field.
    values.description = product.description().value_or(QString());
    values.price = product.price();
    values.currency = product.currency();
    values.priceDropText = kListingDropText;
    // The callback below holds the container and the id, not the card or the product, so a save
    // doesn't depend on the card still being there. The container must outlive the sheet.
    state::ProviderContainer *providers = &container();
    const QString id = product.id();
    showEditListingSheet(page, std::move(values), [providers, id](QString title, QString description, double price) {
        // The task goes back to the sheet, which runs the save; the card itself shows no message
        // for an edit, unlike for the other changes.
        return saveEdit(providers, id, std::move(title), std::move(description), price);
    });
}

} // namespace kavri::listings
