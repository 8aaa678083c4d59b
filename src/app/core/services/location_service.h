#pragma once

#include "core/backend/transport.h"
#include "core/platform/device_location.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace kavri::services {

// The result of one detection: where the device was and, when the geocoder named them, its city and
// country. Immutable. Names are kept trimmed; a blank name is no name.
class DetectedPlace
{
public:
    DetectedPlace(double lat, double lng, std::optional<QString> city = std::nullopt,
                  std::optional<QString> country = std::nullopt);

    double lat() const { return m_lat; }
    double lng() const { return m_lng; }
    const std::optional<QString> &city() const { return m_city; }
    const std::optional<QString> &country() const { return m_country; }

    // "City, Country" of the names present; "Current location" without any.
    QString label() const;

    bool operator==(const DetectedPlace &) const = default;

private:
    double m_lat;
    double m_lng;
    std::optional<QString> m_city;
    std::optional<QString> m_country;
};

// Finds the user's place: one position fix of the device, named through the Nominatim reverse
// geocoder. It sends through a transport of its own, apart from the backend client's.
class LocationService
{
public:
    explicit LocationService(std::shared_ptr<backend::Transport> transport,
                             platform::DeviceLocation device = platform::DeviceLocation(),
                             QUrl geocoderUrl = defaultGeocoderUrl());

    // KAVRI_GEOCODER_URL of the build.
    static QUrl defaultGeocoderUrl();

    // Asks for the permission once when it may still be asked. Fails with LocationError (service
    // off, permission denied, denied for good) or the platform's failure of the fix.
    QCoro::Task<platform::DevicePosition> currentPosition() const;

    // Never fails: without an answer it can read, the place has the coordinates and no names.
    QCoro::Task<DetectedPlace> reverseGeocode(double lat, double lng) const;

    // currentPosition, then reverseGeocode; fails only as currentPosition fails.
    QCoro::Task<DetectedPlace> detect() const;

private:
    std::shared_ptr<backend::Transport> m_transport;
    platform::DeviceLocation m_device;
    QUrl m_geocoderUrl;
};

} // namespace kavri::services
