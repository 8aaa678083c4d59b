#pragma once

#include <cmath>
#include <numbers>

namespace kavri::engine {

// The distance in metres the location channel answers with, and DeviceLocation computes without a
// channel call: haversine on a sphere of radius 6,378,137 m. Both sides use this one formula so that
// they always agree.
inline double greatCircleDistance(double startLatitude, double startLongitude, double endLatitude,
                                  double endLongitude)
{
    constexpr double EarthRadius = 6378137.0;
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    const double dLat = radians(endLatitude - startLatitude);
    const double dLon = radians(endLongitude - startLongitude);
    const double a = std::pow(std::sin(dLat / 2), 2)
                     + std::pow(std::sin(dLon / 2), 2) * std::cos(radians(startLatitude)) * std::cos(radians(endLatitude));
    return EarthRadius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace kavri::engine
