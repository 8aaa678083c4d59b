/*
 * Asks the location plugin over a channel and turns its loosely typed answers into typed results.
 * The public methods hand a copy of the channel to free coroutines, which wait for the answer and
 * check its shape before converting it. An answer of the wrong shape fails with "bad-answer". For
 * the current position, known failure codes from the plugin also become LocationError, while the
 * service and permission queries let a ChannelError through as it is.
 */
#include "core/platform/device_location.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"
#include "great_circle.h"


namespace kavri::platform {

using kavri::engine::Channel;
using kavri::engine::ChannelError;

namespace {

// Names are compared exactly, case included. An unknown name is a failure and is not taken as
// denied; failBadAnswer() does not return, so no value is needed after it.
LocationPermission permissionFrom(const QVariant &answer)
{
    const QString name = detail::answerString(kavri::channels::Location, answer);
    if (name == QLatin1String("denied"))
        return LocationPermission::Denied;
    if (name == QLatin1String("deniedForever"))
        return LocationPermission::DeniedForever;
    if (name == QLatin1String("whileInUse"))
        return LocationPermission::WhileInUse;
    if (name == QLatin1String("always"))
        return LocationPermission::Always;
    detail::failBadAnswer(kavri::channels::Location, QStringLiteral("unknown permission ") + name);
}

bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
           || value.typeId() == QMetaType::LongLong;
}

// Coordinates are required, the rest is optional. A map with latitude 52 and longitude 13.4 alone
// gives 52.0 and 13.4, no accuracy and an invalid timestamp.
DevicePosition positionFrom(const QVariant &answer)
{
    const QVariantMap map = detail::answerMap(kavri::channels::Location, answer);
    const QVariant latitude = map.value(QStringLiteral("latitude"));
    const QVariant longitude = map.value(QStringLiteral("longitude"));
    // A missing key yields an invalid QVariant, which isNumber() rejects, so absent and mistyped
    // coordinates fail alike. Their range is not tested.
    if (!isNumber(latitude) || !isNumber(longitude))
        detail::failBadAnswer(kavri::channels::Location, QStringLiteral("position without coordinates"));
    DevicePosition position;
    position.latitude = latitude.toDouble();
    position.longitude = longitude.toDouble();
    const QVariant accuracy = map.value(QStringLiteral("accuracy"));
    if (isNumber(accuracy))
        position.accuracy = accuracy.toDouble();
    const QVariant timestamp = map.value(QStringLiteral("timestamp"));
    // The value counts milliseconds since the start of 1970 in UTC: 1000 gives 00:00:01 on that
    // first day.
    if (isNumber(timestamp))
        position.timestamp = QDateTime::fromMSecsSinceEpoch(timestamp.toLongLong(), Qt::UTC);
    return position;
}

// The plugin's failure codes that callers tell apart; others pass unchanged.
[[noreturn]] void translate(const ChannelError &error)
{
    using Kind = LocationError::Kind;
    const QString &code = error.code();
    if (code == QLatin1String("service-disabled"))
        throw LocationError(Kind::ServiceDisabled, error.message());
    if (code == QLatin1String("permission-denied"))
        throw LocationError(Kind::PermissionDenied, error.message());
    if (code == QLatin1String("permission-denied-forever"))
        throw LocationError(Kind::PermissionDeniedForever, error.message());
    if (code == QLatin1String("timeout"))
        throw LocationError(Kind::Timeout, error.message());
    if (code == QLatin1String("position-unavailable"))
        throw LocationError(Kind::Unavailable, error.message());
    throw error;
}

// The limit is only sent along, and no timer runs here; running out of time is reported through
// the plugin's "timeout" code. The default of 30 seconds goes out as 30000. The cast to qint64
// fixes the type stored in the variant, since the type of count() differs between platforms.
QVariantMap positionArguments(std::chrono::milliseconds timeLimit)
{
    return {{QStringLiteral("accuracy"), QStringLiteral("medium")},
            {QStringLiteral("timeoutMs"), qint64(timeLimit.count())}};
}

// The channel is taken by value so that it lives in the coroutine's frame; the task then does not
// reach back into the DeviceLocation while it waits.
QCoro::Task<bool> serviceEnabled(Channel channel)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("isServiceEnabled"));
    co_return detail::answerBool(kavri::channels::Location, answer);
}

// The method name is also a value: a reference to the caller's temporary would dangle once the
// coroutine is suspended.
QCoro::Task<LocationPermission> permission(Channel channel, QString method)
{
    const QVariant answer = co_await channel.invoke(method);
    co_return permissionFrom(answer);
}

QCoro::Task<DevicePosition> currentPosition(Channel channel, QVariantMap arguments)
{
    QVariant answer;
    try {
        answer = co_await channel.invoke(QString::fromLatin1("getCurrentPosition"), arguments);
    } catch (const ChannelError &error) {
        // translate() throws on each path, so the conversion below runs only with an answer that
        // really came.
        translate(error);
    }
    co_return positionFrom(answer);
}

} // namespace

// The text is stored as UTF-8 and message() reads it back as UTF-8, so characters such as the dash
// in the fixed text below survive.
LocationError::LocationError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

// The fixed texts belong to these three functions only; translate() keeps the plugin's message, so
// errors of the same kind can differ in wording.
LocationError LocationError::serviceDisabled()
{
    return LocationError(Kind::ServiceDisabled, QStringLiteral("Location services are turned off."));
}

LocationError LocationError::permissionDenied()
{
    return LocationError(Kind::PermissionDenied, QStringLiteral("Location permission was denied."));
}

LocationError LocationError::permissionDeniedForever()
{
    return LocationError(Kind::PermissionDeniedForever,
                         QStringLiteral("Location permission is permanently denied — enable it in settings."));
}

DeviceLocation::DeviceLocation(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::Location, registry)
{
}

QCoro::Task<bool> DeviceLocation::isLocationServiceEnabled() const
{
    return serviceEnabled(m_channel);
}

QCoro::Task<LocationPermission> DeviceLocation::checkPermission() const
{
    return permission(m_channel, QStringLiteral("checkPermission"));
}

QCoro::Task<LocationPermission> DeviceLocation::requestPermission() const
{
    return permission(m_channel, QStringLiteral("requestPermission"));
}

QCoro::Task<DevicePosition> DeviceLocation::getCurrentPosition(std::chrono::milliseconds timeLimit) const
{
    // This is a plain function returning the inner task: the arguments are built and the channel
    // is copied before it returns, and the object is not used after that.
    return currentPosition(m_channel, positionArguments(timeLimit));
}

double DeviceLocation::distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                       double endLongitude)
{
    return kavri::engine::greatCircleDistance(startLatitude, startLongitude, endLatitude, endLongitude);
}

} // namespace kavri::platform
