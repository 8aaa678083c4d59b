/*
 * Holds one product listing as a value that C++ code and Qt's meta-object system can both read. A
 * product comes either from a row through fromJson or from a Fields filled by hand, and both ways
 * end in the constructor that moves the Fields into m. The plain getters return what m holds,
 * while price text, picture and stock label are worked out anew on each call. With no setter, a
 * changed listing is a new object, as withPrice makes it.
 */
#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kavri::data {

// A product listing of the table `products`, with its photos and its seller's public profile. Immutable.
class Product
{
    // A gadget gives a plain value type properties without QObject, so products can be copied and
    // have no change signals; CONSTANT fits that. READ names a getter that returns the property's
    // own type, so each std::optional member needs a second, private getter returning QVariant.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString sellerId READ sellerId CONSTANT)
    Q_PROPERTY(QVariant shopId READ shopIdValue CONSTANT)
    Q_PROPERTY(QVariant categoryId READ categoryIdValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
    Q_PROPERTY(QVariant condition READ conditionValue CONSTANT)
    Q_PROPERTY(bool negotiable READ negotiable CONSTANT)
    Q_PROPERTY(bool deliveryAvailable READ deliveryAvailable CONSTANT)
    Q_PROPERTY(QVariant stockQuantity READ stockQuantityValue CONSTANT)
    Q_PROPERTY(QVariant location READ locationValue CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QStringList images READ images CONSTANT)
    Q_PROPERTY(bool isSponsored READ isSponsored CONSTANT)
    Q_PROPERTY(bool isFeatured READ isFeatured CONSTANT)
    Q_PROPERTY(qint64 viewCount READ viewCount CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QVariant sellerName READ sellerNameValue CONSTANT)
    Q_PROPERTY(QVariant sellerPhoto READ sellerPhotoValue CONSTANT)
    Q_PROPERTY(qint64 sellerVerificationLevel READ sellerVerificationLevel CONSTANT)
    Q_PROPERTY(double sellerRating READ sellerRating CONSTANT)
    Q_PROPERTY(QVariant sellerTrustBadge READ sellerTrustBadgeValue CONSTANT)
    Q_PROPERTY(QString formattedPrice READ formattedPrice CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QString stockLabel READ stockLabel CONSTANT)
public:
    // The field values of a product built directly (the home feed's samples), with the table's defaults.
    struct Fields
    {
        QString id;
        QString sellerId;
        // Optional members keep a missing value apart from an empty text or a 0, which the plain
        // members cannot do.
        std::optional<QString> shopId;
        std::optional<qint64> categoryId;
        QString title;
        std::optional<QString> description;
        double price = 0;
        // The same fallback stands in Product::read, as does "approved" for the status; change
        // both places together or built and read products will differ.
        QString currency = QStringLiteral("UGX");
        std::optional<QString> condition;
        bool negotiable = false;
        bool deliveryAvailable = false;
        std::optional<qint64> stockQuantity;
        std::optional<QString> location;
        QString status = QStringLiteral("approved");
        QStringList images;
        bool isSponsored = false;
        bool isFeatured = false;
        qint64 viewCount = 0;
        QDateTime createdAt; // invalid: none
        // From here on read takes the values from the row's nested seller object and leaves these
        // defaults when it has none.
        std::optional<QString> sellerName;
        std::optional<QString> sellerPhoto;
        qint64 sellerVerificationLevel = 0;
        double sellerRating = 0;
        std::optional<QString> sellerTrustBadge;
    };

    // Gives a product with empty id and title, price 0, "UGX" and "approved"; Q_DECLARE_METATYPE
    // below needs a public default constructor.
    Product() = default;
    explicit Product(Fields fields) : m(std::move(fields)) {}

    // One products row read with the product select. Throws RecordFormatError.
    static Product fromJson(const backend::Json &row);
    static Product fromJson(SimdView row);

    // The getters that return a reference point into this object, so the result must not outlive
    // it; on a temporary product, copy the value first.
    const QString &id() const { return m.id; }
    const QString &sellerId() const { return m.sellerId; }
    const std::optional<QString> &shopId() const { return m.shopId; }
    std::optional<qint64> categoryId() const { return m.categoryId; }
    const QString &title() const { return m.title; }
    const std::optional<QString> &description() const { return m.description; }
    double price() const { return m.price; }
    const QString &currency() const { return m.currency; }
    const std::optional<QString> &condition() const { return m.condition; }
    bool negotiable() const { return m.negotiable; }
    bool deliveryAvailable() const { return m.deliveryAvailable; }
    // None: stock is not tracked.
    std::optional<qint64> stockQuantity() const { return m.stockQuantity; }
    const std::optional<QString> &location() const { return m.location; }
    // "approved" (live), "paused" or "sold".
    const QString &status() const { return m.status; }
    const QStringList &images() const { return m.images; }
    bool isSponsored() const { return m.isSponsored; }
    bool isFeatured() const { return m.isFeatured; }
    qint64 viewCount() const { return m.viewCount; }
    // Invalid when the row has none.
    const QDateTime &createdAt() const { return m.createdAt; }
    // None without a seller object; may be empty.
    const std::optional<QString> &sellerName() const { return m.sellerName; }
    const std::optional<QString> &sellerPhoto() const { return m.sellerPhoto; }
    qint64 sellerVerificationLevel() const { return m.sellerVerificationLevel; }
    double sellerRating() const { return m.sellerRating; }
    const std::optional<QString> &sellerTrustBadge() const { return m.sellerTrustBadge; }

    // This listing at another price, as read again from its row.
    Product withPrice(double price, const QString &currency) const
    {
        // The copy keeps all other fields, seller and images included; formattedPrice follows the
        // new values, as it is computed on demand. Neither argument is checked.
        Product changed = *this;
        changed.m.price = price;
        changed.m.currency = currency;
        return changed;
    }

    // "UGX 1.3M", "UGX 25K", "UGX 999"; other currencies "USD 1500".
    QString formattedPrice() const;
    // The first image, else a placeholder picture chosen by the id.
    QString imageUrl() const;
    // Empty when stock is not tracked; "Out of stock" at 0 or less; else "5 in stock".
    QString stockLabel() const;

private:
    // Defined in product.cpp beside its two callers, so a call from another source file would find
    // no body to instantiate.
    template<typename View>
    static Product read(const RowReader<View> &row);

    QVariant shopIdValue() const { return optionalToVariant(m.shopId); }
    QVariant categoryIdValue() const { return optionalToVariant(m.categoryId); }
    QVariant descriptionValue() const { return optionalToVariant(m.description); }
    QVariant conditionValue() const { return optionalToVariant(m.condition); }
    QVariant stockQuantityValue() const { return optionalToVariant(m.stockQuantity); }
    QVariant locationValue() const { return optionalToVariant(m.location); }
    QVariant sellerNameValue() const { return optionalToVariant(m.sellerName); }
    QVariant sellerPhotoValue() const { return optionalToVariant(m.sellerPhoto); }
    QVariant sellerTrustBadgeValue() const { return optionalToVariant(m.sellerTrustBadge); }

    // The whole state. A new column needs a member in Fields, a line in read and, to be readable
    // by name, a Q_PROPERTY.
    Fields m;
};

} // namespace kavri::data

// Lets a Product travel in a QVariant; it must stand outside the namespace and name the type in
// full.
Q_DECLARE_METATYPE(kavri::data::Product)
