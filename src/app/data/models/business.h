/*
 * Defines the value type for a business page, readable both from C++ and from QML. Data enters
 * through a Fields, either filled by read() on behalf of fromJson() or handed to the constructor,
 * and after that the class offers only getters. C++ callers get the optionals themselves, while
 * the QML properties go through private wrappers that turn them into a QVariant. The verified flag
 * and the location are computed from stored fields on request.
 */
#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace kavri::data {

// A shop or business page of the table `businesses`. Immutable. The WhatsApp number, the social links
// and the photos are written with the page but not kept here.
class Business
{
    // Makes the properties readable from QML on a plain value, without a QObject. They are
    // CONSTANT because no setter exists and a gadget has no change signals.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString ownerId READ ownerId CONSTANT)
    Q_PROPERTY(QString businessName READ businessName CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant logoUrl READ logoUrlValue CONSTANT)
    Q_PROPERTY(QVariant coverImageUrl READ coverImageUrlValue CONSTANT)
    Q_PROPERTY(QVariant website READ websiteValue CONSTANT)
    Q_PROPERTY(QVariant email READ emailValue CONSTANT)
    Q_PROPERTY(QVariant phone READ phoneValue CONSTANT)
    Q_PROPERTY(QVariant country READ countryValue CONSTANT)
    Q_PROPERTY(QVariant city READ cityValue CONSTANT)
    Q_PROPERTY(QVariant address READ addressValue CONSTANT)
    Q_PROPERTY(QVariant latitude READ latitudeValue CONSTANT)
    Q_PROPERTY(QVariant longitude READ longitudeValue CONSTANT)
    Q_PROPERTY(QString verifiedStatus READ verifiedStatus CONSTANT)
    Q_PROPERTY(bool isVerified READ isVerified CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
public:
    // Filled by member name, since a constructor taking this many texts in a row would let two of
    // them be swapped unnoticed.
    struct Fields
    {
        QString id;
        QString ownerId;
        QString businessName;
        // nullopt means the page has no such value, which stays distinct from an empty text.
        std::optional<QString> description;
        std::optional<QString> logoUrl;
        std::optional<QString> coverImageUrl;
        std::optional<QString> website;
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> country;
        std::optional<QString> city;
        std::optional<QString> address;
        std::optional<double> latitude;
        std::optional<double> longitude;
        // Same text as the fallback in read(), so a Business built without a status is not
        // verified either.
        QString verifiedStatus = QStringLiteral("unverified");
    };

    // Gives empty id, owner and name, no optional values, and isVerified() false.
    Business() = default;
    // Takes the fields by value and moves them on, so a caller that passes std::move(f) copies no
    // text.
    explicit Business(Fields fields) : m(std::move(fields)) {}

    // One businesses row read with the business select. Throws RecordFormatError.
    static Business fromJson(const backend::Json &row);
    static Business fromJson(SimdView row);

    // The getters returning references point into this object; copy the value if it must outlive
    // the Business.
    const QString &id() const { return m.id; }
    const QString &ownerId() const { return m.ownerId; }
    const QString &businessName() const { return m.businessName; }
    const std::optional<QString> &description() const { return m.description; }
    const std::optional<QString> &logoUrl() const { return m.logoUrl; }
    const std::optional<QString> &coverImageUrl() const { return m.coverImageUrl; }
    const std::optional<QString> &website() const { return m.website; }
    const std::optional<QString> &email() const { return m.email; }
    const std::optional<QString> &phone() const { return m.phone; }
    const std::optional<QString> &country() const { return m.country; }
    const std::optional<QString> &city() const { return m.city; }
    const std::optional<QString> &address() const { return m.address; }
    // Latitude and longitude are read independently, so one can be present without the other; test
    // both before placing the page on a map.
    std::optional<double> latitude() const { return m.latitude; }
    std::optional<double> longitude() const { return m.longitude; }
    const QString &verifiedStatus() const { return m.verifiedStatus; }

    // Every status but exactly "unverified" counts, the empty text included.
    bool isVerified() const { return m.verifiedStatus != QLatin1String("unverified"); }
    // "City, Country" of the non-empty ones.
    QString location() const;

private:
    // Defined in business.cpp and instantiated there by the two fromJson() overloads, so code in
    // other source files has to enter through those.
    template<typename View>
    static Business read(const RowReader<View> &row);

    // QML cannot read a std::optional, so each optional property has a wrapper like this one. A
    // new optional field needs its getter, its wrapper and a Q_PROPERTY that names the wrapper.
    QVariant descriptionValue() const { return optionalToVariant(m.description); }
    QVariant logoUrlValue() const { return optionalToVariant(m.logoUrl); }
    QVariant coverImageUrlValue() const { return optionalToVariant(m.coverImageUrl); }
    QVariant websiteValue() const { return optionalToVariant(m.website); }
    QVariant emailValue() const { return optionalToVariant(m.email); }
    QVariant phoneValue() const { return optionalToVariant(m.phone); }
    QVariant countryValue() const { return optionalToVariant(m.country); }
    QVariant cityValue() const { return optionalToVariant(m.city); }
    QVariant addressValue() const { return optionalToVariant(m.address); }
    QVariant latitudeValue() const { return optionalToVariant(m.latitude); }
    QVariant longitudeValue() const { return optionalToVariant(m.longitude); }

    // Not const, so that whole records can still be assigned and moved; no getter changes it.
    Fields m;
};

} // namespace kavri::data

// Stands outside the namespace with the full name, because the macro specialises a Qt template
// that lives in the global namespace.
Q_DECLARE_METATYPE(kavri::data::Business)
