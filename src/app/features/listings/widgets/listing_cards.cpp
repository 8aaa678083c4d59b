/*
 * Chooses the texts and page locations that listing cards show for products and services. The
 * choices are made in the static functions of CardTexts, which work on typed records; ListingCards
 * unwraps the QVariant a view passes and forwards to them.
 */
#include "features/listings/widgets/listing_cards.h"

#include "data/models/record_format.h"
#include "features/home/providers/home_provider.h"

#include <QUrl>

namespace kavri::listings {

QString CardTexts::sellerLine(const data::Product &product)
{
    return product.sellerName().value_or(QString());
}

QString CardTexts::providerName(const data::Service &service)
{
    return service.providerName().value_or(QStringLiteral("Provider"));
}

QString CardTexts::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("P");
    // A character outside the basic plane is two UTF-16 units; keep it whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // The cut counts UTF-16 units: "ann" gives "A", while a surrogate pair needs a length of 2, as
    // half of one is not a character.
    return name.left(length).toUpper();
}

QString CardTexts::ratingLine(const data::Service &service)
{
    return QStringLiteral("%1 (%2)").arg(data::formatFixed(service.rating(), 1)).arg(service.reviewCount());
}

namespace {
QString under(const char *prefix, const QString &id)
{
    // The encoding covers "/" as well, so the id "a/b" becomes "a%2Fb" and cannot add a path
    // segment. Its result is plain ASCII, which Latin-1 reads without loss.
    return QLatin1String(prefix) + QString::fromLatin1(QUrl::toPercentEncoding(id));
}
} // namespace

QString CardTexts::productLocation(const QString &id)
{
    return under("/product/", id);
}

QString CardTexts::sellerLocation(const QString &sellerId)
{
    return under("/seller/", sellerId);
}

QString CardTexts::serviceLocation(const QString &id)
{
    return under("/service/", id);
}

bool CardTexts::savable(const data::Product &product)
{
    return !home::isSampleProduct(product);
}

QString ListingCards::sellerLine(const QVariant &product) const
{
    // value() yields a default-constructed record when the variant holds some other type, so the
    // text then comes from an empty product.
    return CardTexts::sellerLine(product.value<data::Product>());
}

QString ListingCards::providerName(const QVariant &service) const
{
    return CardTexts::providerName(service.value<data::Service>());
}

QString ListingCards::ratingLine(const QVariant &service) const
{
    return CardTexts::ratingLine(service.value<data::Service>());
}

bool ListingCards::savable(const QVariant &product) const
{
    return CardTexts::savable(product.value<data::Product>());
}

} // namespace kavri::listings
