/*
 * Loads the business lists, ranks the feed by place and runs the create form from typed text to a
 * stored page. The setters funnel through copyWith, which merges one change into the current
 * state; create() then validates a snapshot, sends it trimmed and, on success, invalidates the two
 * lists that may now be out of date. The ranked list is derived from the feed and the user's
 * place, so it follows both. List reads turn failures into empty lists, while the read of a single
 * business lets them through.
 */
#include "features/businesses/providers/business_providers.h"

#include "core/logging.h"
#include "core/platform/device_location.h"
#include "data/models/record_format.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kavri::businesses {

using data::Business;

QList<RankedBusiness> rankBusinesses(const QList<Business> &feed, const home::UserLocation &place)
{
    QList<RankedBusiness> ranked;
    ranked.reserve(feed.size());
    // One missing coordinate is enough to fall back to the city, since a distance needs both.
    if (!place.lat() || !place.lng()) {
        for (const Business &business : feed)
            ranked.append(RankedBusiness(business, std::nullopt));
        const QString city = place.city().value_or(QString()).toLower();
        // With no city to compare, the feed order is returned as it is.
        if (city.isEmpty())
            return ranked;
        const auto sameCity = [&city](const RankedBusiness &entry) {
            return entry.business().city() && entry.business().city()->toLower() == city;
        };
        // Only moves the matches to the front and keeps the order within both parts: for "paris",
        // a feed of A (Paris), B (Lyon), C (Paris) becomes A, C, B.
        std::stable_partition(ranked.begin(), ranked.end(), sameCity);
        return ranked;
    }
    for (const Business &business : feed) {
        // Stays empty unless the business has both coordinates. Otherwise the measured distance is
        // divided by 1000 to give kilometres, so 3500 becomes 3.5.
        std::optional<double> distance;
        if (business.latitude() && business.longitude())
            distance = platform::DeviceLocation::distanceBetween(*place.lat(), *place.lng(), *business.latitude(),
                                                                 *business.longitude())
                / 1000.0;
        ranked.append(RankedBusiness(business, distance));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedBusiness &a, const RankedBusiness &b) {
        // Handles missing distances before anything is dereferenced. An entry with a distance
        // precedes one without, and two without are equal, which keeps the ordering consistent as
        // the sort requires and leaves such entries in feed order.
        if (!a.distanceKm() || !b.distanceKm())
            return a.distanceKm().has_value() && !b.distanceKm().has_value();
        return *a.distanceKm() < *b.distanceKm();
    });
    return ranked;
}

QString formatDistanceKm(double km)
{
    if (km < 1)
        return QString::number(static_cast<qint64>(std::round(km * 1000))) + QStringLiteral(" m");
    if (km < 10)
        return data::formatFixed(km, 1) + QStringLiteral(" km");
    return QString::number(static_cast<qint64>(std::round(km))) + QStringLiteral(" km");
}

CreateBusinessState CreateBusinessState::copyWith(const Changes &c) const
{
    CreateBusinessState next = *this;
    // Only an absent value keeps the field. An empty string counts as given, which is how a user
    // clears a text.
    const auto take = [](QString &field, const std::optional<QString> &value) {
        if (value)
            field = *value;
    };
    take(next.businessName, c.businessName);
    take(next.description, c.description);
    take(next.phone, c.phone);
    take(next.whatsapp, c.whatsapp);
    take(next.email, c.email);
    take(next.website, c.website);
    take(next.city, c.city);
    take(next.country, c.country);
    take(next.address, c.address);
    take(next.instagram, c.instagram);
    take(next.facebook, c.facebook);
    take(next.youtube, c.youtube);
    take(next.tiktok, c.tiktok);
    take(next.twitter, c.twitter);
    take(next.linkedin, c.linkedin);
    take(next.telegram, c.telegram);
    if (c.isSubmitting)
        next.isSubmitting = *c.isSubmitting;
    if (c.error)
        next.error = c.error;
    return next;
}

bool CreateBusinessState::isValid() const
{
    // Lengths are counted in UTF-16 units after trimming: " A " has length 1 and fails, "AB"
    // passes.
    return businessName.trimmed().size() >= 2 && description.trimmed().size() >= 10;
}

// Each setter fills one member of Changes and leaves the others absent, so editing one text
// touches neither the other texts nor the error. The text is stored as typed, because trimming
// here would remove a space while the user is still writing.
void CreateBusinessNotifier::setName(const QString &text) { change({.businessName = text}); }
void CreateBusinessNotifier::setDescription(const QString &text) { change({.description = text}); }
void CreateBusinessNotifier::setPhone(const QString &text) { change({.phone = text}); }
void CreateBusinessNotifier::setWhatsapp(const QString &text) { change({.whatsapp = text}); }
void CreateBusinessNotifier::setEmail(const QString &text) { change({.email = text}); }
void CreateBusinessNotifier::setWebsite(const QString &text) { change({.website = text}); }
void CreateBusinessNotifier::setCity(const QString &text) { change({.city = text}); }
void CreateBusinessNotifier::setCountry(const QString &text) { change({.country = text}); }
void CreateBusinessNotifier::setAddress(const QString &text) { change({.address = text}); }
void CreateBusinessNotifier::setInstagram(const QString &text) { change({.instagram = text}); }
void CreateBusinessNotifier::setFacebook(const QString &text) { change({.facebook = text}); }
void CreateBusinessNotifier::setYoutube(const QString &text) { change({.youtube = text}); }
void CreateBusinessNotifier::setTiktok(const QString &text) { change({.tiktok = text}); }
void CreateBusinessNotifier::setTwitter(const QString &text) { change({.twitter = text}); }
void CreateBusinessNotifier::setLinkedin(const QString &text) { change({.linkedin = text}); }
void CreateBusinessNotifier::setTelegram(const QString &text) { change({.telegram = text}); }

void CreateBusinessNotifier::reset()
{
    setState(CreateBusinessState{});
}

namespace {

data::BusinessDraft trimmedDraft(const CreateBusinessState &s)
{
    // Filled by position, so the order must match the fields of BusinessDraft. They are all
    // strings, and a swapped pair would still compile.
    return data::BusinessDraft{s.businessName.trimmed(), s.description.trimmed(), s.phone.trimmed(),
                               s.whatsapp.trimmed(),     s.email.trimmed(),       s.website.trimmed(),
                               s.city.trimmed(),         s.country.trimmed(),     s.address.trimmed(),
                               s.instagram.trimmed(),    s.facebook.trimmed(),    s.youtube.trimmed(),
                               s.tiktok.trimmed(),       s.twitter.trimmed(),     s.linkedin.trimmed(),
                               s.telegram.trimmed()};
}

// The new page's id, or the failure's text.
QCoro::Task<std::pair<std::optional<QString>, QString>> insertBusiness(std::shared_ptr<data::BusinessesRepository> repo,
                                                                       data::BusinessDraft draft)
{
    // The failure is returned as a value, so create() handles both outcomes in plain sequence and
    // clears isSubmitting in each.
    try {
        co_return std::pair<std::optional<QString>, QString>{co_await repo->createBusiness(std::move(draft)), {}};
    } catch (const std::exception &e) {
        co_return std::pair<std::optional<QString>, QString>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

} // namespace

QCoro::Task<std::optional<QString>> CreateBusinessNotifier::create()
{
    // A copy taken before the first suspension: what is validated is also what is sent, even if
    // the user types on while the request runs.
    const CreateBusinessState current = state();
    if (!current.isValid())
        co_return std::nullopt;
    change({.isSubmitting = true});
    state::ProviderContainer &container = ref().container();
    // The shared pointer is handed to the coroutine, which keeps the repository alive until the
    // request ends, even if the provider is rebuilt meanwhile.
    const auto repo = container.read(businessesRepoProvider);
    const auto [id, failure] = co_await insertBusiness(repo, trimmedDraft(current));
    if (!id) {
        change({.isSubmitting = false, .error = failure});
        co_return std::nullopt;
    }
    // Done only after a successful insert. The ranked list needs no call of its own, since it
    // watches the feed.
    container.invalidate(myBusinessesProvider);
    container.invalidate(businessesFeedProvider);
    change({.isSubmitting = false});
    co_return id;
}

QCoro::Task<bool> CreateBusinessNotifier::submit()
{
    co_return (co_await create()).has_value();
}

namespace {

QCoro::Task<QList<Business>> listOrEmpty(QCoro::Task<QList<Business>> read, const char *what)
{
    // The await must be inside the try block, because a task hands over its exception when it is
    // awaited. The task is moved since it cannot be copied.
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &e) {
        qCWarning(lcFeatures) << what << "could not be read, shown as empty:" << e.what();
        co_return QList<Business>{};
    }
}

} // namespace

const state::FutureProvider<QList<Business>> businessesFeedProvider{
    QStringLiteral("businessesFeedProvider"), [](state::Ref &ref) -> QCoro::Task<QList<Business>> {
        const auto repo = ref.watch(businessesRepoProvider);
        co_return co_await listOrEmpty(repo->getFeatured(), "the business feed");
    }};

const state::FutureProvider<QList<RankedBusiness>> businessesNearbyProvider{
    QStringLiteral("businessesNearbyProvider"), [](state::Ref &ref) -> QCoro::Task<QList<RankedBusiness>> {
        // The place is read before the feed is awaited, so the ranking uses one fixed place for
        // the whole run; a change of place runs it again.
        const home::UserLocation place = ref.watch(home::userLocationProvider);
        const QList<Business> feed = co_await ref.watchFuture(businessesFeedProvider);
        co_return rankBusinesses(feed, place);
    }};

const state::FutureProvider<QList<Business>> myBusinessesProvider{
    QStringLiteral("myBusinessesProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<Business>> {
        const auto repo = ref.watch(businessesRepoProvider);
        co_return co_await listOrEmpty(repo->getMyBusinesses(), "the user's businesses");
    },
    {.userScoped = true}};

const state::FutureProviderFamily<std::optional<Business>, QString> businessDetailProvider{
    QStringLiteral("businessDetailProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<std::optional<Business>> {
        // Read without listOrEmpty(), so that a page that does not exist stays distinct from a
        // read that failed.
        const auto repo = ref.watch(businessesRepoProvider);
        co_return co_await repo->getById(id);
    }};

} // namespace kavri::businesses
