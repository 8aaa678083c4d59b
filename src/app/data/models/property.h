/*
 * Gives a property listing as a copyable value whose fields are readable from C++ and, by name,
 * through Qt's meta-object system. Rows enter through fromJson, hand-made listings through the
 * Fields constructor, and both end up in the single member m. Place, picture and price text are
 * not stored but computed from m at each call. Once built, a listing has no setter to alter its
 * fields.
 */
#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kavri::data {

// A real-estate listing of the table `properties`, with its photos and its broker's public profile.
// Its coordinates are checked but not kept. Immutable.
class Property
{
    // Every property is CONSTANT, since a gadget has no change signals and no setter exists; a
    // reader sees new data only when it is given another Property.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString brokerId READ brokerId CONSTANT)
    Q_PROPERTY(QVariant propertyType READ propertyTypeValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
    Q_PROPERTY(QVariant country READ countryValue CONSTANT)
    Q_PROPERTY(QVariant city READ cityValue CONSTANT)
    Q_PROPERTY(QVariant address READ addressValue CONSTANT)
    Q_PROPERTY(QVariant bedrooms READ bedroomsValue CONSTANT)
    Q_PROPERTY(QVariant bathrooms READ bathroomsValue CONSTANT)
    Q_PROPERTY(QVariant parkingSpaces READ parkingSpacesValue CONSTANT)
    Q_PROPERTY(QVariant squareFeet READ squareFeetValue CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QStringList images READ images CONSTANT)
    Q_PROPERTY(bool isSponsored READ isSponsored CONSTANT)
    Q_PROPERTY(QVariant brokerName READ brokerNameValue CONSTANT)
    Q_PROPERTY(QVariant brokerPhoto READ brokerPhotoValue CONSTANT)
    Q_PROPERTY(qint64 brokerVerificationLevel READ brokerVerificationLevel CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QString formattedPrice READ formattedPrice CONSTANT)
public:
    // The field values with the table's defaults (note: USD, unlike products and services).
    struct Fields
    {
        QString id;
        QString brokerId;
        std::optional<QString> propertyType;
        QString title;
        std::optional<QString> description;
        double price = 0;
        // Property::read repeats this fallback and the "approved" below; keep each pair equal.
        QString currency = QStringLiteral("USD");
        std::optional<QString> country;
        std::optional<QString> city;
        std::optional<QString> address;
        // None means that no number was given, which a plain 0 would hide: a studio may truly have
        // 0 bedrooms.
        std::optional<qint64> bedrooms;
        std::optional<qint64> bathrooms;
        std::optional<qint64> parkingSpaces;
        std::optional<double> squareFeet;
        QString status = QStringLiteral("approved");
        QStringList images;
        bool isSponsored = false;
        // read sets this and the two members below only when the row has a broker object;
        // otherwise the defaults stay.
        std::optional<QString> brokerName;
        std::optional<QString> brokerPhoto;
        // 0 also stands for a row without a broker, so the number alone does not tell the two
        // apart.
        qint64 brokerVerificationLevel = 0;
    };

    // Needed by Q_DECLARE_METATYPE below; yields a listing with an empty id, price 0 and "USD".
    Property() = default;
    explicit Property(Fields fields) : m(std::move(fields)) {}

    // One properties row read with the property select. Throws RecordFormatError.
    static Property fromJson(const backend::Json &row);
    // Runs the same read as the overload above, so a new column has to be added there just once.
    static Property fromJson(SimdView row);

    const QString &id() const { return m.id; }
    const QString &brokerId() const { return m.brokerId; }
    const std::optional<QString> &propertyType() const { return m.propertyType; }
    const QString &title() const { return m.title; }
    const std::optional<QString> &description() const { return m.description; }
    double price() const { return m.price; }
    const QString &currency() const { return m.currency; }
    const std::optional<QString> &country() const { return m.country; }
    const std::optional<QString> &city() const { return m.city; }
    const std::optional<QString> &address() const { return m.address; }
    std::optional<qint64> bedrooms() const { return m.bedrooms; }
    std::optional<qint64> bathrooms() const { return m.bathrooms; }
    std::optional<qint64> parkingSpaces() const { return m.parkingSpaces; }
    std::optional<double> squareFeet() const { return m.squareFeet; }
    const QString &status() const { return m.status; }
    const QStringList &images() const { return m.images; }
    bool isSponsored() const { return m.isSponsored; }
    // None without a broker object; may be empty.
    const std::optional<QString> &brokerName() const { return m.brokerName; }
    const std::optional<QString> &brokerPhoto() const { return m.brokerPhoto; }
    qint64 brokerVerificationLevel() const { return m.brokerVerificationLevel; }

    // "Kampala, Uganda"; either alone; empty with neither.
    QString location() const;
    // The first image, else a placeholder picture chosen by the id.
    QString imageUrl() const;
    // UGX in B, M or K (never plain: 400 reads "UGX 0K"); other currencies in M, K or plain below 1,000.
    QString formattedPrice() const;

private:
    // Private and defined in property.cpp, where the two fromJson calls instantiate it for their
    // views.
    template<typename View>
    static Property read(const RowReader<View> &row);

    // These serve the Q_PROPERTY lines: a QVariant property needs a getter that returns QVariant,
    // while the public getter of the same field returns std::optional.
    QVariant propertyTypeValue() const { return optionalToVariant(m.propertyType); }
    QVariant descriptionValue() const { return optionalToVariant(m.description); }
    QVariant countryValue() const { return optionalToVariant(m.country); }
    QVariant cityValue() const { return optionalToVariant(m.city); }
    QVariant addressValue() const { return optionalToVariant(m.address); }
    QVariant bedroomsValue() const { return optionalToVariant(m.bedrooms); }
    QVariant bathroomsValue() const { return optionalToVariant(m.bathrooms); }
    QVariant parkingSpacesValue() const { return optionalToVariant(m.parkingSpaces); }
    QVariant squareFeetValue() const { return optionalToVariant(m.squareFeet); }
    QVariant brokerNameValue() const { return optionalToVariant(m.brokerName); }
    QVariant brokerPhotoValue() const { return optionalToVariant(m.brokerPhoto); }

    // The whole state of the object; the default copy and assignment are enough, as Qt's strings
    // and lists share their data until written.
    Fields m;
};

} // namespace kavri::data

// Lets QVariant hold a Property; has to stay at global scope, after the class is complete.
Q_DECLARE_METATYPE(kavri::data::Property)
