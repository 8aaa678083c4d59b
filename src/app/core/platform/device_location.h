#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace kavri::platform {

enum class LocationPermission {
    Denied,        // not granted; may still be asked
    DeniedForever, // the user must allow it in the system settings
    WhileInUse,
    Always,
};

// One position fix of the device (WGS 84, as the device reports it).
struct DevicePosition
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy; // horizontal, in metres
    QDateTime timestamp;
};

// A failure to get the position; what() is the text for the user.
class LocationError : public std::runtime_error
{
public:
    enum class Kind { ServiceDisabled, PermissionDenied, PermissionDeniedForever, Timeout, Unavailable };

    LocationError(Kind kind, const QString &message);

    // The three failures with fixed texts.
    static LocationError serviceDisabled();
    static LocationError permissionDenied();
    static LocationError permissionDeniedForever();

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// The device's location: whether the service is on, the permission, one current position at
// medium accuracy, and the distance between two points.
class DeviceLocation
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{30000};

    explicit DeviceLocation(kavri::engine::PluginRegistry *registry = nullptr);

    QCoro::Task<bool> isLocationServiceEnabled() const;
    QCoro::Task<LocationPermission> checkPermission() const;
    QCoro::Task<LocationPermission> requestPermission() const;
    // Fails with LocationError for the failures above; other platform failures are ChannelError.
    QCoro::Task<DevicePosition> getCurrentPosition(std::chrono::milliseconds timeLimit = DefaultTimeLimit) const;

    // Great-circle distance in metres on a sphere of radius 6,378,137 m. Pure computation, so it
    // answers at once (sorting by distance needs many).
    static double distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                  double endLongitude);

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
