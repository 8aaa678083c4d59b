/*
 * Keeps the values of the posting form and turns them into one createProduct call. Each setter
 * builds a set of changes and passes it to `change`, and copyWith makes the next state from the
 * old one, so a state is replaced and not edited. On submit, listingOf takes a snapshot of the
 * form, post parses the price and sends it, and the lists that could show the new listing are
 * invalidated.
 */
#include "features/listings/providers/post_listing_provider.h"

#include "core/app_exception.h"
#include "core/logging.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/my_listings_provider.h"

namespace kavri::listings {

namespace {

// Everything a post sends, taken from the form before the first wait.
struct Listing
{
    QString title;
    QString description;
    QString priceText;
    QString currency;
    qint64 categoryId = 0;
    QString condition;
    QString location;
    std::optional<qint64> stockQuantity;
    QList<platform::PickedFile> images;
};

Listing listingOf(const PostListingState &form)
{
    return Listing{form.title().trimmed(),
                   form.description().trimmed(),
                   form.price(),
                   form.currency(),
                   form.categoryId().value_or(0),
                   form.condition(),
                   form.location().trimmed(),
                   stockQuantityOf(form.stock()),
                   form.images()};
}

// Both parameters are taken by value: the coroutine keeps them in its frame, so they outlive the
// caller and later edits of the form do not reach a running post.
QCoro::Task<void> post(std::shared_ptr<data::ProductsRepository> repository, Listing listing)
{
    // Parsed before the repository is called, so an exception from here ends the task with nothing
    // sent.
    const double price = PriceInput::required(listing.priceText);
    co_await repository->createProduct(listing.title, listing.description, listing.currency, listing.condition,
                                       listing.location, price, listing.categoryId, listing.stockQuantity,
                                       listing.images);
}

} // namespace

bool PostListingState::isValid() const
{
    return basicsFilled() && !m_images.isEmpty();
}

PostListingState PostListingState::copyWith(const Changes &changes) const
{
    // applyChanges comes from the base class and takes the fields every posting form shares; the
    // ones below exist only here. A field counts as given when its optional is set, so an empty
    // text does replace the old one: a stock of "" clears it.
    PostListingState next = *this;
    next.applyChanges(changes);
    if (changes.categoryName)
        next.m_categoryName = *changes.categoryName;
    if (changes.images)
        next.m_images = *changes.images;
    if (changes.condition)
        next.m_condition = *changes.condition;
    if (changes.location)
        next.m_location = *changes.location;
    if (changes.stock)
        next.m_stock = *changes.stock;
    return next;
}

const QStringList &postCurrencies()
{
    static const QStringList currencies{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                        QStringLiteral("CAD"), QStringLiteral("AUD")};
    return currencies;
}

const QStringList &postConditions()
{
    // "Used" is also the default in PostListingState, and ListingTexts::conditionColor compares
    // with "New" and "Refurbished", so a renamed condition has to change there too.
    static const QStringList conditions{QStringLiteral("New"), QStringLiteral("Used"), QStringLiteral("Refurbished")};
    return conditions;
}

std::optional<qint64> stockQuantityOf(const QString &stock)
{
    const QString trimmed = stock.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Base 10 is fixed, so " 010 " gives 10 and "-3" gives -3, while "1.5", "0x10" and a number
    // too large for qint64 clear `ok` and give none.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

void PostListingNotifier::setCondition(const QString &condition)
{
    change({.condition = condition});
}

void PostListingNotifier::setLocation(const QString &location)
{
    change({.location = location});
}

void PostListingNotifier::setStock(const QString &stock)
{
    change({.stock = stock});
}

void PostListingNotifier::setCategory(qint64 id, const QString &name)
{
    // Id and name go in one change, so no state pairs the new id with the old name.
    change({.categoryId = id, .categoryName = name});
}

void PostListingNotifier::addImage(const platform::PickedFile &file)
{
    QList<platform::PickedFile> images = state().images();
    if (images.size() >= kMaxImages)
        return;
    images.append(file);
    change({.images = images});
}

void PostListingNotifier::removeImage(int index)
{
    QList<platform::PickedFile> images = state().images();
    if (index < 0 || index >= images.size())
        return;
    images.removeAt(index);
    change({.images = images});
}

QCoro::Task<bool> PostListingNotifier::submit()
{
    const auto send = [this](const PostListingState &form) {
        return post(ref().container().read(home::productsRepositoryProvider), listingOf(form));
    };
    // Uses just the container it is handed and captures nothing, so it does not depend on the
    // notifier.
    const auto reload = [](state::ProviderContainer &container) {
        container.invalidate(home::trendingProductsProvider);
        container.invalidate(home::justListedProvider);
        container.invalidate(profile::myListingsProvider);
    };
    // submit is not a coroutine: both lambdas go out of scope as it returns, so the task needs its
    // own copies to call them after a wait.
    return sendForm(send, reload, WhenSent::Reset);
}

} // namespace kavri::listings
