#pragma once

#include "core/backend/network_transport.h"
#include "core/services/location_service.h"
#include "core/state/state.h"
#include "data/models/record_support.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kavri::home {

// The user's place, as last detected and stored. Immutable. Optional fields read as undefined in QML.
class UserLocation
{
    Q_GADGET
    Q_PROPERTY(QVariant city READ cityValue CONSTANT)
    Q_PROPERTY(QVariant label READ labelValue CONSTANT)
    Q_PROPERTY(QVariant lat READ latValue CONSTANT)
    Q_PROPERTY(QVariant lng READ lngValue CONSTANT)
    Q_PROPERTY(bool detecting READ detecting CONSTANT)
public:
    UserLocation() = default;
    UserLocation(std::optional<QString> city, std::optional<QString> label, std::optional<double> lat,
                 std::optional<double> lng, bool detecting = false)
        : m_city(std::move(city))
        , m_label(std::move(label))
        , m_lat(lat)
        , m_lng(lng)
        , m_detecting(detecting)
    {
    }

    // The detected city, or the country when the geocoder named no city.
    const std::optional<QString> &city() const { return m_city; }
    // The place as shown: "City, Country", one of the two, or "Current location".
    const std::optional<QString> &label() const { return m_label; }
    const std::optional<double> &lat() const { return m_lat; }
    const std::optional<double> &lng() const { return m_lng; }
    // True while a detection runs; never stored.
    bool detecting() const { return m_detecting; }

    UserLocation copyWith(bool detecting) const
    {
        UserLocation copy = *this;
        copy.m_detecting = detecting;
        return copy;
    }

    bool operator==(const UserLocation &) const = default;

private:
    QVariant cityValue() const { return data::optionalToVariant(m_city); }
    QVariant labelValue() const { return data::optionalToVariant(m_label); }
    QVariant latValue() const { return data::optionalToVariant(m_lat); }
    QVariant lngValue() const { return data::optionalToVariant(m_lng); }

    std::optional<QString> m_city;
    std::optional<QString> m_label;
    std::optional<double> m_lat;
    std::optional<double> m_lng;
    bool m_detecting = false;
};

// Holds the user's place: read from the settings store at first use, replaced only by detect().
class UserLocationNotifier : public state::Notifier<UserLocation>
{
public:
    UserLocation build() override;

    // Detects the place and stores it. None on success; otherwise the failure's text for the user.
    // A failed position keeps the previous place; a failed store write keeps the new one.
    QCoro::Task<std::optional<QString>> detect();
};

// The place-detection service, with an HTTP client of its own.
inline const state::Provider<std::shared_ptr<services::LocationService>> locationServiceProvider{
    QStringLiteral("locationServiceProvider"), [](state::Ref &) {
        return std::make_shared<services::LocationService>(std::make_shared<backend::NetworkTransport>());
    }};

inline const state::NotifierProvider<UserLocationNotifier> userLocationProvider{QStringLiteral("userLocationProvider")};

} // namespace kavri::home

Q_DECLARE_METATYPE(kavri::home::UserLocation)
