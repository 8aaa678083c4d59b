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

// A user's public profile, one row of the table `profiles`; its id is the user's auth id. Immutable.
class Profile
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QVariant firstName READ firstNameValue CONSTANT)
    Q_PROPERTY(QVariant lastName READ lastNameValue CONSTANT)
    Q_PROPERTY(QVariant profilePhoto READ profilePhotoValue CONSTANT)
    Q_PROPERTY(QVariant coverPhoto READ coverPhotoValue CONSTANT)
    Q_PROPERTY(QVariant bio READ bioValue CONSTANT)
    Q_PROPERTY(QVariant country READ countryValue CONSTANT)
    Q_PROPERTY(QVariant city READ cityValue CONSTANT)
    Q_PROPERTY(QVariant address READ addressValue CONSTANT)
    Q_PROPERTY(double rating READ rating CONSTANT)
    Q_PROPERTY(qint64 reviewCount READ reviewCount CONSTANT)
    Q_PROPERTY(qint64 verificationLevel READ verificationLevel CONSTANT)
    Q_PROPERTY(QStringList sellerOfferings READ sellerOfferings CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QVariant contactPhone READ contactPhoneValue CONSTANT)
    Q_PROPERTY(QVariant whatsapp READ whatsappValue CONSTANT)
    Q_PROPERTY(QVariant website READ websiteValue CONSTANT)
    Q_PROPERTY(QVariant instagram READ instagramValue CONSTANT)
    Q_PROPERTY(QVariant facebook READ facebookValue CONSTANT)
    Q_PROPERTY(QVariant tiktok READ tiktokValue CONSTANT)
    Q_PROPERTY(QVariant youtube READ youtubeValue CONSTANT)
    Q_PROPERTY(QVariant twitter READ twitterValue CONSTANT)
public:
    // The field values of a profile built directly (a bare profile: id and userId alone).
    struct Fields
    {
        QString id;
        QString userId;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> profilePhoto;
        std::optional<QString> coverPhoto;
        std::optional<QString> bio;
        std::optional<QString> country;
        std::optional<QString> city;
        std::optional<QString> address;
        double rating = 0;
        qint64 reviewCount = 0;
        qint64 verificationLevel = 0;
        QStringList sellerOfferings;
        // The shop's contact and social accounts, as typed in the shop profile editor.
        std::optional<QString> contactPhone;
        std::optional<QString> whatsapp;
        std::optional<QString> website;
        std::optional<QString> instagram;
        std::optional<QString> facebook;
        std::optional<QString> tiktok;
        std::optional<QString> youtube;
        std::optional<QString> twitter;

        bool operator==(const Fields &) const = default;
    };

    Profile() = default;
    explicit Profile(Fields fields) : m(std::move(fields)) {}

    // One profiles row. Throws RecordFormatError.
    static Profile fromJson(const backend::Json &row);
    static Profile fromJson(SimdView row);

    // id, user_id, then each of the names, photos, bio and place that is not none, in that order.
    backend::Json toJson() const;

    const QString &id() const { return m.id; }
    // The row's user_id; its id when the row has none.
    const QString &userId() const { return m.userId; }
    const std::optional<QString> &firstName() const { return m.firstName; }
    const std::optional<QString> &lastName() const { return m.lastName; }
    const std::optional<QString> &profilePhoto() const { return m.profilePhoto; }
    const std::optional<QString> &coverPhoto() const { return m.coverPhoto; }
    const std::optional<QString> &bio() const { return m.bio; }
    const std::optional<QString> &country() const { return m.country; }
    const std::optional<QString> &city() const { return m.city; }
    const std::optional<QString> &address() const { return m.address; }
    double rating() const { return m.rating; }
    qint64 reviewCount() const { return m.reviewCount; }
    // Above 0 marks a verified user.
    qint64 verificationLevel() const { return m.verificationLevel; }
    // The kinds of selling chosen in the create hub ("products", "services", ...).
    const QStringList &sellerOfferings() const { return m.sellerOfferings; }
    // Columns contact_phone, whatsapp, website, instagram, facebook, tiktok, youtube, twitter.
    const std::optional<QString> &contactPhone() const { return m.contactPhone; }
    const std::optional<QString> &whatsapp() const { return m.whatsapp; }
    const std::optional<QString> &website() const { return m.website; }
    const std::optional<QString> &instagram() const { return m.instagram; }
    const std::optional<QString> &facebook() const { return m.facebook; }
    const std::optional<QString> &tiktok() const { return m.tiktok; }
    const std::optional<QString> &youtube() const { return m.youtube; }
    const std::optional<QString> &twitter() const { return m.twitter; }

    // Equal field by field (a page built with a profile is kept while its profile stays the same).
    bool operator==(const Profile &) const = default;

    // The non-empty names joined by one blank, trimmed; "KAVRI User" without any.
    QString displayName() const;
    // "City, Country" of the non-empty ones; empty with neither.
    QString location() const;

private:
    template<typename View>
    static Profile read(const RowReader<View> &row);

    QVariant firstNameValue() const { return optionalToVariant(m.firstName); }
    QVariant lastNameValue() const { return optionalToVariant(m.lastName); }
    QVariant profilePhotoValue() const { return optionalToVariant(m.profilePhoto); }
    QVariant coverPhotoValue() const { return optionalToVariant(m.coverPhoto); }
    QVariant bioValue() const { return optionalToVariant(m.bio); }
    QVariant countryValue() const { return optionalToVariant(m.country); }
    QVariant cityValue() const { return optionalToVariant(m.city); }
    QVariant addressValue() const { return optionalToVariant(m.address); }
    QVariant contactPhoneValue() const { return optionalToVariant(m.contactPhone); }
    QVariant whatsappValue() const { return optionalToVariant(m.whatsapp); }
    QVariant websiteValue() const { return optionalToVariant(m.website); }
    QVariant instagramValue() const { return optionalToVariant(m.instagram); }
    QVariant facebookValue() const { return optionalToVariant(m.facebook); }
    QVariant tiktokValue() const { return optionalToVariant(m.tiktok); }
    QVariant youtubeValue() const { return optionalToVariant(m.youtube); }
    QVariant twitterValue() const { return optionalToVariant(m.twitter); }

    Fields m;
};

} // namespace kavri::data

Q_DECLARE_METATYPE(kavri::data::Profile)
