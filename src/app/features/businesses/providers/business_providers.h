#pragma once

// The business data the directory, the business page and the create form share: the feed and its
// ranking by distance from the user's place, the user's own pages, one page by id, and the create
// form's state.

#include "core/platform/image_picker.h"
#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"
#include "data/models/business.h"
#include "data/models/record_support.h"
#include "data/repositories/businesses_repository.h"
#include "features/home/providers/location_provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kavri::businesses {

// One entry of the ranked directory. The distance is absent while no position is known, and for a
// business without both coordinates.
class RankedBusiness
{
    Q_GADGET
    Q_PROPERTY(kavri::data::Business business READ business CONSTANT)
    Q_PROPERTY(QVariant distanceKm READ distanceKmValue CONSTANT)
public:
    RankedBusiness() = default;
    RankedBusiness(data::Business business, std::optional<double> distanceKm)
        : m_business(std::move(business)), m_distanceKm(distanceKm)
    {
    }

    const data::Business &business() const { return m_business; }
    std::optional<double> distanceKm() const { return m_distanceKm; }
    // The business's id, the key of list models.
    QString id() const { return m_business.id(); }

private:
    QVariant distanceKmValue() const { return data::optionalToVariant(m_distanceKm); }

    data::Business m_business;
    std::optional<double> m_distanceKm;
};

// The feed ranked for the user's place. With both coordinates: nearest first, entries without a
// distance after all others. Without them: businesses in the user's city (compared lower-cased,
// untrimmed) first. Ties keep the feed order; every business is listed once.
QList<RankedBusiness> rankBusinesses(const QList<data::Business> &feed, const home::UserLocation &place);

// "350 m" below 1 km, "3.5 km" below 10 km, "13 km" from there on.
QString formatDistanceKm(double km);

// The create form's state: what the user typed (untrimmed, the draft's texts), whether a creation
// runs, and the last failure's text.
struct CreateBusinessState : data::BusinessDraft
{
    bool isSubmitting = false;
    std::optional<QString> error;

    // Fields that are not given keep their value; so does an error given as none.
    struct Changes
    {
        std::optional<QString> businessName, description, phone, whatsapp, email, website, city, country, address,
            instagram, facebook, youtube, tiktok, twitter, linkedin, telegram;
        std::optional<bool> isSubmitting;
        std::optional<QString> error;
    };
    CreateBusinessState copyWith(const Changes &changes) const;

    // A name of at least 2 and a description of at least 10 characters, both trimmed.
    bool isValid() const;

    bool operator==(const CreateBusinessState &) const = default;
};

class CreateBusinessNotifier : public state::Notifier<CreateBusinessState>
{
public:
    CreateBusinessState build() override { return {}; }

    void setName(const QString &text);
    void setDescription(const QString &text);
    void setPhone(const QString &text);
    void setWhatsapp(const QString &text);
    void setEmail(const QString &text);
    void setWebsite(const QString &text);
    void setCity(const QString &text);
    void setCountry(const QString &text);
    void setAddress(const QString &text);
    void setInstagram(const QString &text);
    void setFacebook(const QString &text);
    void setYoutube(const QString &text);
    void setTiktok(const QString &text);
    void setTwitter(const QString &text);
    void setLinkedin(const QString &text);
    void setTelegram(const QString &text);
    // The first state again, without an error.
    void reset();

    // Creates the page from the trimmed texts and gives its id; none when the form is not valid
    // (nothing changes) or the creation failed (the failure's text becomes the error, which stays
    // until the next failure or a reset). A success reloads the user's pages and the feed.
    QCoro::Task<std::optional<QString>> create();
    // create(), told as success or not.
    QCoro::Task<bool> submit();

private:
    void change(const CreateBusinessState::Changes &changes) { setState(state().copyWith(changes)); }
};

inline const state::Provider<std::shared_ptr<data::BusinessesRepository>> businessesRepoProvider{
    QStringLiteral("businessesRepoProvider"), [](state::Ref &ref) {
        return std::make_shared<data::BusinessesRepository>(*ref.watch(backendClientProvider));
    }};

// The 30 newest pages; any failure gives an empty list (the directory then shows its empty view).
extern const state::FutureProvider<QList<data::Business>> businessesFeedProvider;
// The feed ranked for the user's place; computed here, no request of its own.
extern const state::FutureProvider<QList<RankedBusiness>> businessesNearbyProvider;
// The signed-in user's pages, newest first; empty when signed out or on any failure.
extern const state::FutureProvider<QList<data::Business>> myBusinessesProvider;
// One page by id; none when there is no such page; a failure reaches the watcher.
extern const state::FutureProviderFamily<std::optional<data::Business>, QString> businessDetailProvider;
// The create form's state; a new signed-in user starts from an empty form.
inline const state::NotifierProvider<CreateBusinessNotifier> createBusinessProvider{
    QStringLiteral("createBusinessProvider"), {.userScoped = true}};

// Where the business forms pick their photo from: the desktop's file panel. Tests put a picker over
// their own plugins in its place.
inline const state::StateProvider<std::shared_ptr<platform::ImagePicker>> businessPhotoPickerProvider{
    QStringLiteral("businessPhotoPickerProvider"),
    [](state::Ref &) { return std::make_shared<platform::ImagePicker>(); }};

} // namespace kavri::businesses

Q_DECLARE_METATYPE(kavri::businesses::RankedBusiness)
