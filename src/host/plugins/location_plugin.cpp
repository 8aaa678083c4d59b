/*
 * Answers location calls on its channel: whether positioning exists, the permission state, the
 * current position and the distance between two points. A position call makes its own source,
 * wraps it in a PositionRequest that turns signals and a timer into one done signal, and waits for
 * that. The outcome is then mapped to a position map or to a channel error. An access refusal is
 * remembered in the plugin, and from then on it changes both the permission answer and later
 * position calls.
 */
#include "location_plugin.h"

#include "channel_names.h"
#include "great_circle.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoro/QCoroSignal>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kavri::host {

using kavri::engine::ChannelError;

namespace {

// Codes sent to the caller with a channel error; each is paired with one of the texts below.
const QString ServiceDisabledCode = QStringLiteral("service-disabled");
const QString PermissionDeniedForeverCode = QStringLiteral("permission-denied-forever");
const QString TimeoutCode = QStringLiteral("timeout");
const QString UnavailableCode = QStringLiteral("position-unavailable");

const QString ServiceDisabledText = QStringLiteral("Location services are turned off.");
const QString DeniedForeverText =
    QStringLiteral("Location permission is permanently denied — enable it in settings.");
const QString TimeoutText = QStringLiteral("Timed out while waiting for the current position.");
const QString UnavailableText = QStringLiteral("The current position is not available.");

// Collects the first answer of one position request: a fix, an error or the time limit.
class PositionRequest : public QObject
{
    Q_OBJECT
public:
    // Listens to the source and starts the guard at once, so it must be built before the source is
    // asked for an update, or a prompt answer would be lost.
    PositionRequest(QGeoPositionInfoSource *source, int timeoutMs)
    {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            finish(info, QGeoPositionInfoSource::NoError, false);
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            finish({}, error, false);
        });
        // A guard of our own: not every source reports its time limit.
        m_guard.setSingleShot(true);
        // The guard runs longer than the source's own limit, so a source that does report its
        // timeout can do so first. The margin is the timeout itself, at most one second: 30000
        // gives 31000, 400 gives 800.
        m_guard.setInterval(timeoutMs + qMin(timeoutMs, 1000));
        connect(&m_guard, &QTimer::timeout, this, [this] { finish({}, QGeoPositionInfoSource::NoError, true); });
        m_guard.start();
    }

    // The outcome, to be read once done has been emitted. When the guard expires, timedOut is true
    // while error stays NoError, so both need checking.
    bool finished = false;
    bool timedOut = false;
    QGeoPositionInfo info;
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;

signals:
    void done();

private:
    void finish(const QGeoPositionInfo &position, QGeoPositionInfoSource::Error failure, bool timeout)
    {
        // The first answer wins; a later fix, error or timeout must not overwrite the stored
        // outcome or emit done again.
        if (finished)
            return;
        finished = true;
        info = position;
        error = failure;
        timedOut = timeout;
        m_guard.stop();
        // Emitted last, because the waiting coroutine can resume inside this call and read the
        // fields straight away.
        emit done();
    }

    QTimer m_guard;
};

QVariant positionToVariant(const QGeoPositionInfo &info)
{
    QVariantMap position;
    position.insert(QStringLiteral("latitude"), info.coordinate().latitude());
    position.insert(QStringLiteral("longitude"), info.coordinate().longitude());
    // An unknown accuracy or timestamp is sent as null under its key, so the map has the same four
    // keys in each reply.
    position.insert(QStringLiteral("accuracy"), info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                                                    ? QVariant(info.attribute(QGeoPositionInfo::HorizontalAccuracy))
                                                    : QVariant());
    position.insert(QStringLiteral("timestamp"),
                    info.timestamp().isValid() ? QVariant(info.timestamp().toMSecsSinceEpoch()) : QVariant());
    return position;
}

int timeoutOf(const QVariantMap &args)
{
    // Medium is the one accuracy the desktop offers.
    if (args.contains(QStringLiteral("accuracy")) && plugin::requireString(args, QStringLiteral("accuracy")) != QLatin1String("medium"))
        plugin::failBadArguments(QStringLiteral("accuracy must be \"medium\""));
    if (!args.contains(QStringLiteral("timeoutMs")))
        return LocationPlugin::DefaultTimeoutMs;
    const qint64 timeout = plugin::requireInteger(args, QStringLiteral("timeoutMs"));
    // The upper limit, 600000, also keeps the value well inside int, so the cast below loses
    // nothing.
    if (timeout <= 0 || timeout > 10 * 60 * 1000)
        plugin::failBadArguments(QStringLiteral("timeoutMs must be between 1 and 600000"));
    return int(timeout);
}

} // namespace

LocationPlugin::LocationPlugin(SourceFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    // An empty factory means the platform's default source, which may be null when there is none.
    if (!m_factory)
        m_factory = [](QObject *owner) { return QGeoPositionInfoSource::createDefaultSource(owner); };
}

void LocationPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    registrar.setMethodHandler(kavri::channels::Location, [this](QString method, QVariant arguments) {
        return handle(std::move(method), std::move(arguments));
    });
}

double LocationPlugin::distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                       double endLongitude)
{
    return kavri::engine::greatCircleDistance(startLatitude, startLongitude, endLatitude, endLongitude);
}

// Finds out by making a source and discarding it; no position is requested, so a refusal of access
// does not show up here.
bool LocationPlugin::serviceEnabled()
{
    std::unique_ptr<QGeoPositionInfoSource> source(m_factory(nullptr));
    return source != nullptr;
}

// Reports what earlier position calls have learned. Asking for permission gives the same answer as
// checking it and shows no prompt.
QString LocationPlugin::permission() const
{
    return m_accessRefused ? QStringLiteral("deniedForever") : QStringLiteral("whileInUse");
}

QCoro::Task<QVariant> LocationPlugin::handle(QString method, QVariant arguments)
{
    const QVariantMap args = plugin::argumentMap(arguments);
    if (method == QLatin1String("isServiceEnabled"))
        co_return QVariant(serviceEnabled());
    if (method == QLatin1String("checkPermission") || method == QLatin1String("requestPermission"))
        co_return QVariant(permission());
    // The arguments are checked before a source is made, so a bad timeout fails without touching
    // the positioning service.
    if (method == QLatin1String("getCurrentPosition"))
        co_return co_await currentPosition(timeoutOf(args));
    if (method == QLatin1String("distanceBetween")) {
        co_return QVariant(distanceBetween(
            plugin::requireDouble(args, QString::fromLatin1("startLatitude")),
            plugin::requireDouble(args, QString::fromLatin1("startLongitude")),
            plugin::requireDouble(args, QString::fromLatin1("endLatitude")),
            plugin::requireDouble(args, QString::fromLatin1("endLongitude"))));
    }
    plugin::failUnknownMethod(kavri::channels::Location, method);
}

QCoro::Task<QVariant> LocationPlugin::currentPosition(int timeoutMs)
{
    std::unique_ptr<QGeoPositionInfoSource> source(m_factory(nullptr));
    // Tested before the remembered refusal: with no source at all the caller gets the service
    // error even if access was refused earlier.
    if (!source)
        throw ChannelError(ServiceDisabledCode, ServiceDisabledText);
    if (m_accessRefused)
        throw ChannelError(PermissionDeniedForeverCode, DeniedForeverText);
    // Medium accuracy: network-based positioning is enough to name a city.
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);

    // The plugin can be destroyed while the coroutine waits, so it is reached through this pointer
    // afterwards. The source and the request live in the coroutine itself.
    QPointer<LocationPlugin> self(this);
    PositionRequest request(source.get(), timeoutMs);
    // Set up before requestUpdate, since a source may answer within that call and done is emitted
    // just once.
    auto answered = qCoro(&request, &PositionRequest::done);
    source->requestUpdate(timeoutMs);
    co_await std::move(answered); // already complete when the source answered at once

    // A timeout arrives in two ways, from the guard or as the source's own error, and both give
    // the same code.
    if (request.timedOut || request.error == QGeoPositionInfoSource::UpdateTimeoutError)
        throw ChannelError(TimeoutCode, TimeoutText);
    switch (request.error) {
    case QGeoPositionInfoSource::NoError:
        break;
    case QGeoPositionInfoSource::AccessError:
        // Remembered for the life of the plugin: nothing here resets it, so later position calls
        // fail early without asking the source.
        if (self)
            self->m_accessRefused = true;
        throw ChannelError(PermissionDeniedForeverCode, DeniedForeverText);
    case QGeoPositionInfoSource::ClosedError:
        throw ChannelError(ServiceDisabledCode, ServiceDisabledText);
    default:
        throw ChannelError(UnavailableCode, UnavailableText);
    }
    // An update without an error can still lack a valid coordinate or timestamp, so the fix itself
    // is checked too.
    if (!request.info.isValid())
        throw ChannelError(UnavailableCode, UnavailableText);
    co_return positionToVariant(request.info);
}

void registerLocationPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // Owned by the registry as its parent; the empty factory selects the default source.
    auto *plugin = new LocationPlugin({}, &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host

#include "location_plugin.moc"
