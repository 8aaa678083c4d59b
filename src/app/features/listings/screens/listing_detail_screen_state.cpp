/*
 * Drives the product page: it follows the listing, its reviews and the similar listings through
 * providers, and turns what arrives into texts, colours and rows. The base class calls the hooks
 * (started, recordShown, reviewsUpdated, viewerUpdated), which update the members and emit the
 * signals the properties are bound to. The saved flag is shared by a lookup and a toggle that both
 * wait on the backend; m_savedBusy keeps taps out meanwhile, and m_userTurn makes an answer for a
 * former user count for nothing. A price-drop notification for this listing makes the page read
 * the current price.
 */
#include "features/listings/screens/listing_detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/theme/app_theme.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "core/ui/relative_time.h"
#include "data/models/record_format.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/listings/widgets/listing_cards.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/listings/widgets/current_price.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/notifications/providers/notification_providers.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "features/saved/providers/saved_state_provider.h"

#include <QUrl>

namespace kavri::listings {

using data::Product;
using data::Review;

namespace {
constexpr int kReviewsShown = 5;
// Has to stay below the number similarListingsProvider asks for (6), or dropping the viewed
// listing could leave the row one short.
constexpr int kSimilarShown = 5;

// Keeps an id within one path segment: "a/b" becomes "a%2Fb" and cannot add a level to the route.
// The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QVariantMap row(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The outcomes without the State (a guarded await must not sit inside a catch-all).
QCoro::Task<std::optional<bool>> lookUpSaved(state::ProviderContainer *container, QString productId)
{
    try {
        // Named: g++ 12 destroys temporaries of a co_await expression twice.
        const auto repository = container->read(home::productsRepositoryProvider);
        co_return co_await repository->isFavorited(productId);
    } catch (...) {
        // None means "not known", which differs from false: loadSavedState then leaves the heart
        // as it is and remembers nothing.
        qCInfo(lcFeatures) << "saved state not read:" << currentFailureText();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> storeToggle(state::ProviderContainer *container, QString productId, bool nowSaved)
{
    // Read before the wait, so the result is remembered for the user who tapped even when another
    // one is signed in by the time the backend answers.
    const QString userKey = container->userKey();
    try {
        const auto repository = container->read(home::productsRepositoryProvider);
        co_await repository->toggleFavorite(productId);
    } catch (...) {
        qCInfo(lcFeatures) << "favourite not stored:" << currentFailureText();
        co_return false;
    }
    // Reached only after the backend took the change; a failure has returned above, so neither the
    // remembered state nor the saved list is touched by it.
    saved::rememberSaved(*container, userKey, productId, nowSaved);
    container->invalidate(saved::savedListingsProvider);
    co_return true;
}

} // namespace

ProductListModel::ProductListModel(QObject *parent) : KeyedListModel(Product::staticMetaObject, parent) {}

void ProductListModel::setProducts(const QList<Product> &products)
{
    QList<Row> rows;
    rows.reserve(products.size());
    // The product id is the key of its row.
    for (const Product &product : products)
        rows.append(Row{product.id(), QVariant::fromValue(product)});
    applyRows(std::move(rows));
}

QStringList ListingTexts::images(const Product &product)
{
    if (!product.images().isEmpty())
        return product.images();
    return {data::placeholderImageUrl(product.id())};
}

QString ListingTexts::badge(const Product &product)
{
    if (product.isSponsored())
        return QStringLiteral("Sponsored");
    if (product.isFeatured())
        return QStringLiteral("Featured");
    return {};
}

QColor ListingTexts::conditionColor(const QString &condition)
{
    if (condition == QLatin1String("New"))
        return QColor::fromRgb(theme::palette::success);
    if (condition == QLatin1String("Refurbished"))
        return QColor::fromRgb(theme::palette::warning);
    // "Used", an unknown condition and the empty text of a product without one all end here.
    return QColor::fromRgb(theme::palette::muted);
}

QString ListingTexts::sellerName(const Product &product)
{
    return product.sellerName().value_or(QStringLiteral("Seller"));
}

QString ListingTexts::avatarLetter(const QString &shownName)
{
    // Happens while no product is loaded, as sellerName() is then empty. A loaded product without
    // a seller name is shown as "Seller" and so gets "S".
    if (shownName.isEmpty())
        return QStringLiteral("U");
    return CardTexts::avatarLetter(shownName);
}

QColor ListingTexts::trustColor(const QString &badge)
{
    if (badge == QLatin1String("Top Provider"))
        return QColor::fromRgb(theme::palette::premium);
    if (badge == QLatin1String("Verified Professional"))
        return QColor::fromRgb(theme::palette::accent);
    // Any other badge, the empty text included, gets this colour, and trustIcon gives it the
    // shield; a new badge needs a case in both methods.
    return QColor::fromRgb(theme::palette::success);
}

QString ListingTexts::trustIcon(const QString &badge)
{
    if (badge == QLatin1String("Top Provider"))
        return QStringLiteral("workspace_premium");
    if (badge == QLatin1String("Verified Professional"))
        return QStringLiteral("verified_user");
    return QStringLiteral("shield");
}

QString ListingTexts::description(const Product &product)
{
    const QString text = product.description().value_or(QString());
    // Tests the text and not the optional, so a stored but empty description also falls back to
    // the title.
    return text.isEmpty() ? product.title() : text;
}

QVariantList ListingTexts::details(const Product &product, const QDateTime &now)
{
    const QString dash = QStringLiteral("—");
    // Missing and empty are folded together here, so both show the dash.
    const QString location = product.location().value_or(QString());
    return {
        row(QStringLiteral("Condition"), product.condition().value_or(dash)),
        row(QStringLiteral("Location"), location.isEmpty() ? dash : location),
        row(QStringLiteral("Currency"), product.currency()),
        row(QStringLiteral("Negotiable"), product.negotiable() ? QStringLiteral("Yes") : QStringLiteral("No")),
        row(QStringLiteral("Delivery"),
            product.deliveryAvailable() ? QStringLiteral("Available") : QStringLiteral("Not available")),
        row(QStringLiteral("Listed"), ui::timeAgo(product.createdAt(), now)),
    };
}

QString ListingTexts::shareText(const Product &product)
{
    return product.title() + QStringLiteral(" — ") + product.formattedPrice() + QStringLiteral("\nFind it on KAVRI");
}

QUrl ListingTexts::whatsAppLink(const Product &product)
{
    const QString message = QStringLiteral("Check out \"") + product.title() + QStringLiteral("\" on KAVRI — ") +
                            product.formattedPrice();
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    link.setHost(QStringLiteral("wa.me"));
    // A wa.me link without a phone number in its path leaves the choice of the recipient to the
    // user.
    link.setPath(QStringLiteral("/"));
    // Encoded whole, so no character of the title can add or end a query item.
    link.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(message)), QUrl::StrictMode);
    return link;
}

QList<Product> ListingTexts::similar(const QList<Product> &answer, const QString &shownId)
{
    QList<Product> shown;
    // The answer's order is kept. With six products and the viewed one second, the other five are
    // returned; when the viewed one is not among them, the loop stops after five and the sixth is
    // unused.
    for (const Product &product : answer) {
        if (product.id() == shownId)
            continue;
        shown.append(product);
        if (shown.size() == kSimilarShown)
            break;
    }
    return shown;
}

QVariantList ListingTexts::reviewRows(const QList<Review> &reviews)
{
    QVariantList rows;
    // mid() stops at the end of a shorter list, so two reviews give two rows.
    for (const Review &review : reviews.mid(0, kReviewsShown)) {
        const QString comment = review.comment().value_or(QString());
        rows.append(QVariantMap{
            {QStringLiteral("id"), review.id()},
            {QStringLiteral("name"), review.reviewerName().value_or(QStringLiteral("User"))},
            {QStringLiteral("rating"), review.rating()},
            {QStringLiteral("comment"), comment},
        });
    }
    return rows;
}

// The model is a child of this object, which deletes it; the pointer stays the same for the life
// of the page, as the CONSTANT property requires.
ListingDetailScreenState::ListingDetailScreenState(QObject *parent)
    : DetailScreenState(parent), m_similar(new ProductListModel(this))
{
}

ListingDetailScreenState::~ListingDetailScreenState() = default;

void ListingDetailScreenState::started()
{
    // m_product is handed over here to be filled by the base class, which is why nothing else in
    // this class assigns a loaded product; showCurrentPrice only replaces the price in it.
    followRecord(listingDetailProvider, m_product, &Product::sellerId, productReviewsProvider,
                 QStringLiteral("Failed to load listing: "));
    launch(loadSavedState());
    followPriceDrops();
}

void ListingDetailScreenState::viewerUpdated()
{
    // Must come before loadSavedState, which notes the new number. Lookups and toggles still
    // waiting for the former user then see a different number and return without touching the
    // heart.
    ++m_userTurn;
    // Those abandoned tasks no longer clear the flag themselves, so it is cleared here.
    m_savedBusy = false;
    setSaved(false);
    launch(loadSavedState());
    // The viewer decides ordersShown, reportShown and actionBarShown, and all of them are notified
    // by this signal.
    emit listingChanged();
}

void ListingDetailScreenState::followPriceDrops()
{
    // The shell already follows the user's newest notification; a page opened alone starts nothing
    // (that stream would first read every notification of the user).
    if (!container().exists(notifications::latestNotificationProvider))
        return;
    using Latest = state::AsyncValue<std::optional<notifications::NotificationModel>>;
    // Set before listening, so the callback has a user to compare its first value with.
    m_latestNoteUser = container().userKey();
    m_latestNote = container().listen(
        notifications::latestNotificationProvider, this,
        [](ListingDetailScreenState *self, const std::optional<Latest> &previous, const Latest &next) {
            // A value still being loaded is skipped before the user is compared, so
            // m_latestNoteUser changes only with a settled value.
            if (next.isLoading() || !next.hasValue())
                return;
            // The first value for another user is that user's past, not news.
            const QString user = self->container().userKey();
            // The exchange stands first because || stops at the first true operand: the new user
            // is stored whichever test ends the callback. Without a previous value there is
            // nothing to compare with, so the first value is taken as already known.
            if (std::exchange(self->m_latestNoteUser, user) != user || !previous || !previous->hasValue())
                return;
            const std::optional<notifications::NotificationModel> note = *next.valueOrNull();
            const std::optional<notifications::NotificationModel> before = *previous->valueOrNull();
            // The same id again means the stream repeated itself. An empty previous value followed
            // by a notification does count as news.
            if (!note || (before && before->id() == note->id()))
                return;
            // A notification without an entity type is taken to be about a product; one that names
            // another type is ignored even when its id matches.
            if (note->type() != QLatin1String("price_drop") || note->entityId() != self->itemId()
                || note->entityType().value_or(QStringLiteral("product")) != QLatin1String("product"))
                return;
            // The seller lowered this listing's price: show what the row holds now.
            if (self->m_product)
                self->launch(self->runShowCurrentPrice());
        });
}

QCoro::Task<void> ListingDetailScreenState::runShowCurrentPrice()
{
    const CurrentPrice current =
        co_await guard(readCurrentPrice(container().read(backendClientProvider), itemId()));
    // An answer with neither a price nor a failure text changes nothing and logs nothing.
    if (current.price)
        showCurrentPrice(*current.price, current.currency);
    else if (!current.failure.isEmpty())
        qCInfo(lcFeatures) << "current price not read:" << current.failure;
}

void ListingDetailScreenState::recordShown()
{
    // A reload can bring fewer pictures: with index 3 and two pictures left, the gallery goes back
    // to the first.
    if (m_currentImage >= images().size())
        setCurrentImage(0);
    watchSimilar();
}

void ListingDetailScreenState::recordSettled(bool again)
{
    if (again)
        emit listingReloaded();
}

void ListingDetailScreenState::watchSimilar()
{
    // Needs m_product to be set; it is called from recordShown, once there is a listing to show.
    const std::optional<qint64> category = m_product->categoryId();
    // The flag is needed beside the category because a product may have none: at first
    // m_similarCategory is also none, and comparing alone would skip the first listen.
    if (m_similarWatched && category == m_similarCategory)
        return;
    m_similarWatched = true;
    // Stored before listening, since onSimilar and similarState use it to find the entry to read.
    m_similarCategory = category;
    // Entries are kept for the run, so an earlier failure of this category is dropped first to let
    // it be asked again.
    shared::forgetFailure(container(), similarListingsProvider(category));
    m_similarWatch = container().listen(similarListingsProvider(category), [this] { onSimilar(); }, true);
}

void ListingDetailScreenState::reviewsUpdated()
{
    // reviewsHeading and reviewRows both read this copy, so the count and the rows belong to the
    // same answer.
    m_reviews = reviews();
    emit reviewsChanged();
}

void ListingDetailScreenState::onSimilar()
{
    const auto value = container().read(similarListingsProvider(m_similarCategory));
    // A failed or unfinished load without a value counts as an empty list, which clears the model;
    // similarState then reports "none" for the failure.
    m_similar->setProducts(ListingTexts::similar(value.valueOr({}), itemId()));
    emit similarChanged();
}

bool ListingDetailScreenState::ordersShown() const
{
    // Only a listing for sale can be ordered.
    return reportShown() && m_product->status() == QLatin1String("approved");
}

bool ListingDetailScreenState::reportShown() const
{
    // Visitors and guests both pass. The test of m_product comes first, and ordersShown relies on
    // it when it reads the status.
    return m_product && viewer() != QLatin1String("owner");
}

QStringList ListingDetailScreenState::images() const
{
    return m_product ? ListingTexts::images(*m_product) : QStringList();
}

void ListingDetailScreenState::setCurrentImage(int index)
{
    // Returning on an equal index keeps a two-way binding from signalling back and forth. The
    // range is not checked here.
    if (m_currentImage == index)
        return;
    m_currentImage = index;
    emit currentImageChanged();
}

QString ListingDetailScreenState::badgeText() const
{
    return m_product ? ListingTexts::badge(*m_product) : QString();
}

QColor ListingDetailScreenState::conditionColor() const
{
    return ListingTexts::conditionColor(m_product ? m_product->condition().value_or(QString()) : QString());
}

QString ListingDetailScreenState::ageText() const
{
    // The clock comes from the container, which is only asked for while the page is attached.
    if (!m_product || !isAttached())
        return {};
    return ui::timeAgo(m_product->createdAt(), container().read(ui::clockProvider).now());
}

QString ListingDetailScreenState::viewsText() const
{
    return m_product ? QString::number(m_product->viewCount()) + QStringLiteral(" views") : QString();
}

QString ListingDetailScreenState::sellerName() const
{
    return m_product ? ListingTexts::sellerName(*m_product) : QString();
}

QString ListingDetailScreenState::avatarLetter() const
{
    return ListingTexts::avatarLetter(sellerName());
}

QColor ListingDetailScreenState::trustColor() const
{
    return ListingTexts::trustColor(m_product ? m_product->sellerTrustBadge().value_or(QString()) : QString());
}

QString ListingDetailScreenState::trustIcon() const
{
    return ListingTexts::trustIcon(m_product ? m_product->sellerTrustBadge().value_or(QString()) : QString());
}

QString ListingDetailScreenState::ratingText() const
{
    return m_product ? data::formatFixed(m_product->sellerRating(), 1) : QString();
}

QString ListingDetailScreenState::descriptionText() const
{
    return m_product ? ListingTexts::description(*m_product) : QString();
}

QString ListingDetailScreenState::descToggleText() const
{
    return m_descExpanded ? QStringLiteral("Show less") : QStringLiteral("Read more");
}

QVariantList ListingDetailScreenState::detailRows() const
{
    if (!m_product || !isAttached())
        return {};
    return ListingTexts::details(*m_product, container().read(ui::clockProvider).now());
}

QString ListingDetailScreenState::reviewsHeading() const
{
    // Counts every loaded review while reviewRows shows at most five, so 20 reviews give "Reviews
    // (20)" above five rows.
    return QStringLiteral("Reviews (%1)").arg(m_reviews.size());
}

QVariantList ListingDetailScreenState::reviewRows() const
{
    return ListingTexts::reviewRows(m_reviews);
}

QString ListingDetailScreenState::similarState() const
{
    // Before the listing has arrived its category is unknown and no entry can be read, so the
    // section waits.
    if (!isAttached() || !m_similarWatched)
        return QStringLiteral("loading");
    const auto value = container().read(similarListingsProvider(m_similarCategory));
    // A reload that still holds its old value is not "loading", so the similar listings stay in
    // place meanwhile.
    if (value.isLoading() && !value.hasValue())
        return QStringLiteral("loading");
    return m_similar->rowCount() > 0 ? QStringLiteral("shown") : QStringLiteral("none");
}

void ListingDetailScreenState::toggleDescription()
{
    m_descExpanded = !m_descExpanded;
    emit descExpandedChanged();
}

void ListingDetailScreenState::setSaved(bool saved)
{
    if (m_saved == saved)
        return;
    m_saved = saved;
    emit savedChanged();
}

QCoro::Task<void> ListingDetailScreenState::loadSavedState()
{
    const int turn = m_userTurn;
    // Taps are ignored until the lookup ends; otherwise its answer could overwrite a toggle made
    // in between.
    m_savedBusy = true;
    const QString userKey = container().userKey();
    const std::optional<bool> answer = co_await guard(lookUpSaved(&container(), itemId()));
    // The user changed during the wait. The flag now belongs to the lookup viewerUpdated started,
    // so it is left alone.
    if (turn != m_userTurn)
        co_return;
    // Cleared before the answer is tested, so a failed lookup does not leave the heart locked.
    m_savedBusy = false;
    if (!answer)
        co_return;
    // Without a user key there is nobody to remember the answer for; the heart still takes it.
    if (!userKey.isEmpty())
        saved::rememberSaved(container(), userKey, itemId(), *answer);
    setSaved(*answer);
}

void ListingDetailScreenState::toggleSaved()
{
    if (!isAttached() || m_savedBusy)
        return;
    if (!viewerId()) {
        // Nothing can be stored for a guest: the heart stays as it is.
        messages().show(ui::MessageBar::plain(signInToSaveText()));
        return;
    }
    // Flipped before anything is sent; taps meanwhile are ignored.
    m_savedBusy = true;
    setSaved(!m_saved);
    // m_saved is already flipped, so negating it gives the value from before the tap. From false,
    // the heart turns true, `before` is false, and storeToggle is told !false, that is true.
    launch(runToggleSaved(!m_saved));
}

QCoro::Task<void> ListingDetailScreenState::runToggleSaved(bool before)
{
    const int turn = m_userTurn;
    const bool stored = co_await guard(storeToggle(&container(), itemId(), !before));
    // After a user change the old result must not roll back the new user's heart.
    if (turn != m_userTurn)
        co_return;
    m_savedBusy = false;
    // The toggle was not stored, so the early flip is undone.
    if (!stored)
        setSaved(before);
}

void ListingDetailScreenState::share()
{
    if (isAttached() && m_product)
        shareText(ListingTexts::shareText(*m_product), shareCopiedText());
}

void ListingDetailScreenState::shareWhatsApp()
{
    if (isAttached() && m_product)
        openLink(ListingTexts::whatsAppLink(*m_product));
}

void ListingDetailScreenState::openChat()
{
    if (isAttached() && m_product)
        chatWith(messaging::getOrCreateConversationProvider,
                 {m_product->sellerId(), m_product->sellerName().value_or(QStringLiteral("Seller")),
                  m_product->sellerPhoto(), QStringLiteral("seller")});
}

void ListingDetailScreenState::openShop()
{
    // A listing without a shop has no page to open, and the call does nothing.
    if (isAttached() && m_product && m_product->shopId())
        router().push(QStringLiteral("/business/") + encodedSegment(*m_product->shopId()));
}

void ListingDetailScreenState::showCurrentPrice(double price, const QString &currency)
{
    // An unchanged price and currency send no signal, so the page does not read all its listing
    // properties again for nothing.
    if (!m_product || (m_product->price() == price && m_product->currency() == currency))
        return;
    // Only the page's own copy gets the price; nothing is written to the provider's entry here.
    m_product = m_product->withPrice(price, currency);
    emit listingChanged();
}

void ListingDetailScreenState::openSeller()
{
    if (isAttached() && m_product)
        router().push(CardTexts::sellerLocation(m_product->sellerId()));
}

void ListingDetailScreenState::writeReview(QQuickItem *page)
{
    // canWriteReview is asked again at the call, so the rule holds even when the page calls this
    // without checking it.
    if (isAttached() && m_product && canWriteReview())
        launch(showWriteReviewDialog(page, itemId(), data::ReviewEntityType::product, reloadAfterReview()));
}

} // namespace kavri::listings
