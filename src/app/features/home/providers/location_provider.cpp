/*
 * Restores the user's place from the settings store and replaces it when a detection succeeds.
 * build() reads the four keys that detect() writes, so a changed key loses the stored value. While
 * detect() runs, the state first carries the detecting flag, then either the new place or the
 * current one with the flag cleared.
 */
#include "features/home/providers/location_provider.h"

#include "core/providers/shared_preferences_provider.h"
#include "plugin_registry.h"

#include <exception>

namespace kavri::home {

namespace {

QString cityKey()
{
    return QStringLiteral("loc_city");
}
QString labelKey()
{
    return QStringLiteral("loc_label");
}
QString latKey()
{
    return QStringLiteral("loc_lat");
}
QString lngKey()
{
    return QStringLiteral("loc_lng");
}

} // namespace

UserLocation UserLocationNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    return UserLocation(store->getString(cityKey()), store->getString(labelKey()), store->getDouble(latKey()),
                        store->getDouble(lngKey()));
}

QCoro::Task<std::optional<QString>> UserLocationNotifier::detect()
{
    setState(state().copyWith(true));
    std::optional<QString> failure;
    try {
        const auto service = ref().read(locationServiceProvider);
        const services::DetectedPlace place = co_await service->detect();
        const std::optional<QString> city = place.city() ? place.city() : place.country();
        const QString label = place.label();
        // Published before the store is written, so watchers need not wait for the disk. The flag
        // takes its default, false, which ends the detecting state.
        setState(UserLocation(city, label, place.lat(), place.lng()));

        const auto store = ref().read(sharedPreferencesProvider);
        // A city left from an earlier detection would otherwise come back at the next start beside
        // the new label.
        if (city)
            co_await store->setString(cityKey(), *city);
        else
            co_await store->remove(cityKey());
        co_await store->setString(labelKey(), label);
        co_await store->setDouble(latKey(), place.lat());
        co_await store->setDouble(lngKey(), place.lng());
    } catch (const platform::LocationError &error) {
        failure = error.message();
    } catch (const engine::ChannelError &error) {
        // what() also carries the code; people see the platform's message.
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        setState(state().copyWith(false));
    co_return failure;
}

} // namespace kavri::home
