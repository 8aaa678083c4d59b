#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include <functional>

class QGeoPositionInfoSource;

namespace kavri::host {

// The device's location through QtPositioning. The desktop has no permission prompt of its own:
// access counts as granted while in use until the positioning service refuses it, after which it is
// denied for good (the user must allow it in the system settings).
class LocationPlugin : public QObject
{
    Q_OBJECT
public:
    // Makes a position source, or returns null when the machine has none. Tests put fakes here.
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    explicit LocationPlugin(SourceFactory factory = {}, QObject *parent = nullptr);

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

    // Great-circle distance in metres on a sphere of radius 6,378,137 m (haversine).
    static double distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                  double endLongitude);

    static constexpr int DefaultTimeoutMs = 30000;

private:
    bool serviceEnabled();
    QString permission() const;
    QCoro::Task<QVariant> currentPosition(int timeoutMs);

    SourceFactory m_factory;
    bool m_accessRefused = false;
};

} // namespace kavri::host
