#include "features/listings/providers/post_listing_provider.h"

#include "core/app_exception.h"
#include "core/logging.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/providers/my_listings_provider.h"

#include <cmath>
#include <exception>

namespace kavri::listings {

namespace {

constexpr int kMinTitleLength = 3;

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

// The listing's id, or the failure's text; nothing here throws.
struct Outcome
{
    bool created = false;
    QString failure;
};

QCoro::Task<Outcome> post(std::shared_ptr<data::ProductsRepository> repository, Listing listing)
{
    try {
        const double price = PriceInput::required(listing.priceText);
        co_await repository->createProduct(listing.title, listing.description, listing.currency, listing.condition,
                                           listing.location, price, listing.categoryId, listing.stockQuantity,
                                           listing.images);
        co_return Outcome{true, QString()};
    } catch (...) {
        const QString text = currentFailureText();
        co_return Outcome{false, text.isEmpty() ? QStringLiteral("Unknown error") : text};
    }
}

PostListingState::Changes submitting()
{
    PostListingState::Changes changes;
    changes.isSubmitting = true;
    return changes;
}

PostListingState::Changes ended(const std::optional<QString> &error)
{
    PostListingState::Changes changes;
    changes.isSubmitting = false;
    changes.error = error;
    return changes;
}

} // namespace

bool PostListingState::isValid() const
{
    return m_categoryId.has_value() && !m_images.isEmpty() && m_title.trimmed().size() >= kMinTitleLength
           && !m_price.isEmpty();
}

PostListingState PostListingState::copyWith(const Changes &changes) const
{
    PostListingState next = *this;
    if (changes.categoryId)
        next.m_categoryId = changes.categoryId;
    if (changes.categoryName)
        next.m_categoryName = *changes.categoryName;
    if (changes.images)
        next.m_images = *changes.images;
    if (changes.title)
        next.m_title = *changes.title;
    if (changes.description)
        next.m_description = *changes.description;
    if (changes.price)
        next.m_price = *changes.price;
    if (changes.currency)
        next.m_currency = *changes.currency;
    if (changes.condition)
        next.m_condition = *changes.condition;
    if (changes.location)
        next.m_location = *changes.location;
    if (changes.stock)
        next.m_stock = *changes.stock;
    if (changes.isSubmitting)
        next.m_isSubmitting = *changes.isSubmitting;
    if (changes.error)
        next.m_error = changes.error;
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
    static const QStringList conditions{QStringLiteral("New"), QStringLiteral("Used"), QStringLiteral("Refurbished")};
    return conditions;
}

std::optional<qint64> stockQuantityOf(const QString &stock)
{
    const QString trimmed = stock.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

PostListingState PostListingNotifier::build()
{
    static const PostListingState initial;
    return initial;
}

void PostListingNotifier::change(const PostListingState::Changes &changes)
{
    setState(state().copyWith(changes));
}

void PostListingNotifier::setTitle(const QString &title)
{
    change({.title = title});
}

void PostListingNotifier::setDescription(const QString &description)
{
    change({.description = description});
}

void PostListingNotifier::setPrice(const QString &price)
{
    change({.price = price});
}

void PostListingNotifier::setCurrency(const QString &currency)
{
    change({.currency = currency});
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

void PostListingNotifier::reset()
{
    static const PostListingState initial;
    setState(initial);
}

QCoro::Task<bool> PostListingNotifier::submit()
{
    if (!state().isValid())
        co_return false;
    change(submitting());
    state::ProviderContainer &container = ref().container();
    const QString user = container.userKey();
    const Listing listing = listingOf(state());
    const Outcome outcome = co_await post(container.read(home::productsRepositoryProvider), listing);

    if (outcome.created) {
        container.invalidate(home::trendingProductsProvider);
        container.invalidate(home::justListedProvider);
        container.invalidate(profile::myListingsProvider);
    }
    // Another account's form is not this post's to change.
    if (container.userKey() != user)
        co_return outcome.created;
    if (outcome.created) {
        // Sent: a form left as it was would post the same listing again.
        reset();
        co_return true;
    }
    change(ended(outcome.failure));
    co_return false;
}

} // namespace kavri::listings
