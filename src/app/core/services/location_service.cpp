/*
 * Gets one position fix from the device and asks a reverse geocoder over HTTP for the city and
 * country at those coordinates. The two halves treat failure differently: trouble with the
 * location service, the permission or the fix reaches the caller as an exception, while a failed
 * or unreadable geocoder answer only costs the names. Detection runs them in that order, so no
 * request is sent without a fix. The service keeps no result between calls.
 */
#include "core/services/location_service.h"

#include "core/backend/json.h"

#include <QLocale>
#include <QUrlQuery>

#include <exception>
#include <initializer_list>

#ifndef KAVRI_GEOCODER_URL
// Used only when the build does not define the macro itself; a replacement must also be a quoted
// string literal.
#define KAVRI_GEOCODER_URL "https://nominatim.openstreetmap.org"
#endif

namespace kavri::services {

using backend::HttpRequest;
using backend::HttpResponse;
using backend::Json;
using platform::DevicePosition;
using platform::LocationError;
using platform::LocationPermission;

namespace {

// Folds missing and blank into one case, so callers test only for presence: "  Oslo " gives
// "Oslo", and "   " gives nothing.
std::optional<QString> nonBlank(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The shortest text that reads back to the same double, always in plain decimals (1e-7 is
// "0.0000001"): an exponent is not a coordinate every geocoder reads.
QString coordinateText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

HttpRequest reverseRequest(const QUrl &base, double lat, double lng)
{
    // The base is joined in encoded form and read back with fromEncoded, so percent escapes it
    // already holds are not encoded a second time.
    QUrl url = QUrl::fromEncoded(backend::encodedBase(base) + "/reverse");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lat"), coordinateText(lat));
    query.addQueryItem(QStringLiteral("lon"), coordinateText(lng));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("10"));
    // Asks for the "address" object that placeFrom takes the names from.
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    url.setQuery(query);

    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.setHeader("Accept", "application/json");
    // Nominatim's usage policy asks every application to name itself.
    request.setHeader("User-Agent", "kavri-desktop/1.0.0 (Kavri marketplace desktop client)");
    return request;
}

// The first member whose value is a text that is not blank, trimmed; other kinds are passed over.
std::optional<QString> firstName(const Json &address, std::initializer_list<const char *> members)
{
    // The order of `members` is the order of preference: with a blank "city" and "town" set to
    // "Ede", the result is "Ede". The type is tested before get_ref, which throws on a value that
    // is not a string.
    for (const char *member : members) {
        const auto found = address.find(member);
        if (found == address.end() || !found->is_string())
            continue;
        if (auto name = nonBlank(QString::fromStdString(found->get_ref<const std::string &>())))
            return name;
    }
    return std::nullopt;
}

// The coordinates are the ones asked for, not any the answer may carry. A null body, a body that
// is not an object and one without an "address" object all end as a place without names.
DetectedPlace placeFrom(double lat, double lng, const Json &body)
{
    if (!body.is_object())
        return DetectedPlace(lat, lng);
    const auto address = body.find("address");
    if (address == body.end() || !address->is_object())
        return DetectedPlace(lat, lng);
    // Runs from the preferred settlement names to wider areas, so a state stands in as the city
    // only when nothing earlier is usable.
    return DetectedPlace(lat, lng,
                         firstName(*address, {"city", "town", "municipality", "village", "suburb", "county",
                                              "state_district", "state"}),
                         firstName(*address, {"country"}));
}

// A status outside 200 to 299 gives a null Json without parsing the body; failures of sending or
// parsing are left to the caller. Both parameters are taken by value, so they stay alive while the
// coroutine is suspended.
QCoro::Task<Json> fetchAddressAnswer(std::shared_ptr<backend::Transport> transport, HttpRequest request)
{
    const HttpResponse response = co_await transport->send(std::move(request));
    if (response.status < 200 || response.status > 299)
        co_return Json();
    co_return co_await backend::decodeJson(response.body);
}

} // namespace

// Cleaning the names here makes the rule hold for every caller of this constructor, and lets
// label() join them without checking for blanks.
DetectedPlace::DetectedPlace(double lat, double lng, std::optional<QString> city, std::optional<QString> country)
    : m_lat(lat)
    , m_lng(lng)
    , m_city(nonBlank(city))
    , m_country(nonBlank(country))
{
}

QString DetectedPlace::label() const
{
    QStringList names;
    if (m_city)
        names.append(*m_city);
    if (m_country)
        names.append(*m_country);
    if (names.isEmpty())
        return QStringLiteral("Current location");
    return names.join(QStringLiteral(", "));
}

// `transport` must not be null, since a lookup calls through it unchecked.
LocationService::LocationService(std::shared_ptr<backend::Transport> transport, platform::DeviceLocation device,
                                 QUrl geocoderUrl)
    : m_transport(std::move(transport))
    , m_device(std::move(device))
    , m_geocoderUrl(std::move(geocoderUrl))
{
}

QUrl LocationService::defaultGeocoderUrl()
{
    return QUrl(QString::fromUtf8(KAVRI_GEOCODER_URL));
}

// The service is checked first, so the user is not asked for a permission while location is
// switched off.
QCoro::Task<DevicePosition> LocationService::currentPosition() const
{
    const bool enabled = co_await m_device.isLocationServiceEnabled();
    if (!enabled)
        throw LocationError::serviceDisabled();
    LocationPermission permission = co_await m_device.checkPermission();
    // Only a plain denial leads to a request; a permanent one goes straight to its error. The
    // answer replaces the first result, so the checks below judge the final state.
    if (permission == LocationPermission::Denied)
        permission = co_await m_device.requestPermission();
    if (permission == LocationPermission::Denied)
        throw LocationError::permissionDenied();
    if (permission == LocationPermission::DeniedForever)
        throw LocationError::permissionDeniedForever();
    // The wrapper's time limit stays: a fix that never comes must not keep a detection open for ever.
    co_return co_await m_device.getCurrentPosition();
}

QCoro::Task<DetectedPlace> LocationService::reverseGeocode(double lat, double lng) const
{
    HttpRequest request = reverseRequest(m_geocoderUrl, lat, lng);
    Json body;
    try {
        QCoro::Task<Json> answer = fetchAddressAnswer(m_transport, std::move(request));
        body = co_await std::move(answer);
    } catch (const std::exception &) {
        // No answer, or one that is not JSON: the place is still known by its coordinates.
        body = Json();
    }
    // Success and failure meet here: a null body left by the catch yields the bare coordinates.
    co_return placeFrom(lat, lng, body);
}

// The service must outlive the returned task, because its members are used again after the wait
// for the fix.
QCoro::Task<DetectedPlace> LocationService::detect() const
{
    const DevicePosition position = co_await currentPosition();
    co_return co_await reverseGeocode(position.latitude, position.longitude);
}

} // namespace kavri::services
