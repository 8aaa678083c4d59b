/*
 * Holds a service listing and its priced packages as value types that both C++ and QML can read. A
 * Fields struct is filled first, by a read template or directly by a caller, and then moved whole
 * into the object, which has no setters. C++ getters return optionals where a value may be
 * missing, while the private Value getters turn the same members into QVariants for the
 * properties. ServicePackage stands first because Service keeps a list of them.
 */
#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace kavri::data {

// One priced package of a service (an embedded `service_packages` row). Immutable.
class ServicePackage
{
    // A gadget has properties but no QObject identity or signals, so packages can be copied
    // freely. The properties are CONSTANT because no method changes a package after construction.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString packageName READ packageName CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)
    Q_PROPERTY(QVariant deliveryTime READ deliveryTimeValue CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
public:
    // A new column needs a member here, a line in read() and a getter, plus a property if QML
    // shows it.
    struct Fields
    {
        QString id;
        QString packageName;
        // Also 0 when the row has null or no price, so the two cases look alike afterwards.
        double price = 0;
        std::optional<QString> deliveryTime; // free text ("3 days")
        std::optional<QString> description;
    };

    // Lets Qt's meta type system create an empty value: no id and a price of 0.
    ServicePackage() = default;
    // Takes the values unchecked; the kind tests and the required ids belong to read().
    explicit ServicePackage(Fields fields) : m(std::move(fields)) {}

    // One service_packages row; its service_id must be text. Throws RecordFormatError.
    static ServicePackage fromJson(const backend::Json &row);
    // The simdjson document has to live only until this returns, because the texts are copied into
    // QStrings.
    static ServicePackage fromJson(SimdView row);

    const QString &id() const { return m.id; }
    const QString &packageName() const { return m.packageName; }
    double price() const { return m.price; }
    const std::optional<QString> &deliveryTime() const { return m.deliveryTime; }
    const std::optional<QString> &description() const { return m.description; }

private:
    // Service::read calls the private read() below for its embedded package rows.
    friend class Service;
    // The body is in the .cpp file, so code that calls this has to be there too.
    template<typename View>
    static ServicePackage read(const RowReader<View> &row);

    QVariant deliveryTimeValue() const { return optionalToVariant(m.deliveryTime); }
    QVariant descriptionValue() const { return optionalToVariant(m.description); }

    Fields m;
};

// A service listing of the table `services`, with its photos, its packages and its provider's public
// profile. Immutable.
class Service
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString providerId READ providerId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(double startingPrice READ startingPrice CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
    Q_PROPERTY(QVariant serviceArea READ serviceAreaValue CONSTANT)
    Q_PROPERTY(QVariant experienceYears READ experienceYearsValue CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(double rating READ rating CONSTANT)
    Q_PROPERTY(qint64 reviewCount READ reviewCount CONSTANT)
    Q_PROPERTY(bool isSponsored READ isSponsored CONSTANT)
    Q_PROPERTY(QStringList images READ images CONSTANT)
    Q_PROPERTY(QVariantList packages READ packagesValue CONSTANT)
    Q_PROPERTY(QVariant providerName READ providerNameValue CONSTANT)
    Q_PROPERTY(QVariant providerPhoto READ providerPhotoValue CONSTANT)
    Q_PROPERTY(qint64 providerVerificationLevel READ providerVerificationLevel CONSTANT)
    Q_PROPERTY(QString formattedPrice READ formattedPrice CONSTANT)
public:
    // The field values of a service built directly (the home feed's samples), with the table's defaults.
    struct Fields
    {
        // Empty in a service built without one; read() insists on a text here and in providerId.
        QString id;
        QString providerId;
        QString title;
        std::optional<QString> description;
        double startingPrice = 0;
        // Service::read repeats this default and the one of status as its fallbacks, so change
        // them together.
        QString currency = QStringLiteral("UGX");
        std::optional<QString> serviceArea;
        // None means the row gave no number, which stays distinct from 0 years.
        std::optional<qint64> experienceYears;
        QString status = QStringLiteral("approved");
        double rating = 0;
        qint64 reviewCount = 0;
        bool isSponsored = false;
        // Rows whose image_url is missing or empty are left out, so this can be shorter than the
        // embedded list.
        QStringList images;
        QList<ServicePackage> packages;
        std::optional<QString> providerName;
        std::optional<QString> providerPhoto;
        // 0 covers both a missing provider and a provider without a level; providerName tells them
        // apart.
        qint64 providerVerificationLevel = 0;
    };

    Service() = default;
    explicit Service(Fields fields) : m(std::move(fields)) {}

    // One services row read with the service select. Throws RecordFormatError.
    static Service fromJson(const backend::Json &row);
    static Service fromJson(SimdView row);

    const QString &id() const { return m.id; }
    const QString &providerId() const { return m.providerId; }
    const QString &title() const { return m.title; }
    const std::optional<QString> &description() const { return m.description; }
    double startingPrice() const { return m.startingPrice; }
    const QString &currency() const { return m.currency; }
    // Where the service is offered.
    const std::optional<QString> &serviceArea() const { return m.serviceArea; }
    std::optional<qint64> experienceYears() const { return m.experienceYears; }
    const QString &status() const { return m.status; }
    double rating() const { return m.rating; }
    qint64 reviewCount() const { return m.reviewCount; }
    bool isSponsored() const { return m.isSponsored; }
    const QStringList &images() const { return m.images; }
    // In the order the backend sent them.
    const QList<ServicePackage> &packages() const { return m.packages; }
    // None without a provider object; may be empty.
    const std::optional<QString> &providerName() const { return m.providerName; }
    const std::optional<QString> &providerPhoto() const { return m.providerPhoto; }
    qint64 providerVerificationLevel() const { return m.providerVerificationLevel; }

    // "From UGX 45K", "From UGX 2.5M", "From UGX 800"; other currencies "From USD 30".
    QString formattedPrice() const;

private:
    // Throws at the first value of a wrong kind, so a half-read service never leaves it.
    template<typename View>
    static Service read(const RowReader<View> &row);

    QVariant descriptionValue() const { return optionalToVariant(m.description); }
    QVariant serviceAreaValue() const { return optionalToVariant(m.serviceArea); }
    QVariant experienceYearsValue() const { return optionalToVariant(m.experienceYears); }
    // Boxes every package anew on each call, so reading the property in a loop repeats that work.
    QVariantList packagesValue() const;
    QVariant providerNameValue() const { return optionalToVariant(m.providerName); }
    QVariant providerPhotoValue() const { return optionalToVariant(m.providerPhoto); }

    // Getters that return references point into this member, so those references must not outlive
    // the service.
    Fields m;
};

} // namespace kavri::data

// These stand outside the namespace, as the macro requires, and let QVariant::fromValue hold the
// two types.
Q_DECLARE_METATYPE(kavri::data::ServicePackage)
Q_DECLARE_METATYPE(kavri::data::Service)
