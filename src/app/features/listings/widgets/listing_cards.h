#pragma once

#include "data/models/product.h"
#include "data/models/service.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kavri::listings {

// The texts the listing cards choose from a record: which seller line shows, the provider's name
// and initial, the rating line, and where a tap leads. Views read them through the singleton
// ListingCards.
struct CardTexts
{
    // The seller's name when the product has one that is not empty; empty means no seller line.
    static QString sellerLine(const data::Product &product);
    // The provider's name, "Provider" when the service has none (an empty name stays empty).
    static QString providerName(const data::Service &service);
    // The first character of the name, upper-cased; "P" for an empty name.
    static QString avatarLetter(const QString &name);
    // "4.5 (12)": the rating with one decimal and the review count.
    static QString ratingLine(const data::Service &service);
    // The pages a card opens; the id is one path segment, percent-encoded.
    static QString productLocation(const QString &id);
    static QString sellerLocation(const QString &sellerId);
    static QString serviceLocation(const QString &id);
    // Whether the heart is shown: not on the built-in samples, which have no row to save.
    static bool savable(const data::Product &product);
};

class ListingCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString sellerLine(const QVariant &product) const;
    Q_INVOKABLE QString providerName(const QVariant &service) const;
    Q_INVOKABLE QString avatarLetter(const QString &name) const { return CardTexts::avatarLetter(name); }
    Q_INVOKABLE QString ratingLine(const QVariant &service) const;
    Q_INVOKABLE QString productLocation(const QString &id) const { return CardTexts::productLocation(id); }
    Q_INVOKABLE QString sellerLocation(const QString &id) const { return CardTexts::sellerLocation(id); }
    Q_INVOKABLE QString serviceLocation(const QString &id) const { return CardTexts::serviceLocation(id); }
    Q_INVOKABLE bool savable(const QVariant &product) const;
};

} // namespace kavri::listings
