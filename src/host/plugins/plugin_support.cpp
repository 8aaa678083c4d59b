/*
 * Turns the loosely typed QVariant arguments of a channel call into checked C++ values and reports
 * whatever does not fit by throwing ChannelError. A handler calls argumentMap() first and then the
 * require functions on its result, so no error value has to be passed back through it. The handler
 * setters wrap a plain function in a coroutine, which lets the same exceptions travel through the
 * returned task.
 */
#include "plugin_support.h"

namespace kavri::host::plugin {

using kavri::engine::ChannelError;
namespace ErrorCode = kavri::engine::ErrorCode;

QVariantMap argumentMap(const QVariant &arguments)
{
    if (!arguments.isValid() || arguments.isNull())
        return {};
    if (arguments.typeId() != QMetaType::QVariantMap)
        failBadArguments(QStringLiteral("arguments must be a map"));
    return arguments.toMap();
}

namespace {
// The stored type must match exactly and nothing is converted, so the number 5 is refused where a
// text is required. An empty text passes; callers that need content check for it themselves.
QVariant require(const QVariantMap &arguments, const QString &name, QMetaType::Type type, const char *kind)
{
    const QVariant value = arguments.value(name);
    if (!value.isValid() || value.isNull() || value.typeId() != type)
        failBadArguments(QStringLiteral("argument \"%1\" must be %2").arg(name, QLatin1String(kind)));
    return value;
}

// A boolean does not count as a number, although QVariant could convert it. A missing argument has
// no type and ends in the default branch, so callers need no separate check for it.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

QString requireString(const QVariantMap &arguments, const QString &name)
{
    return require(arguments, name, QMetaType::QString, "a text").toString();
}

bool requireBool(const QVariantMap &arguments, const QString &name)
{
    return require(arguments, name, QMetaType::Bool, "a boolean").toBool();
}

double requireDouble(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    if (!isNumber(value))
        failBadArguments(QStringLiteral("argument \"%1\" must be a number").arg(name));
    return value.toDouble();
}

qint64 requireInteger(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    // Floating types are refused even for whole values: 3 passes, 3.0 does not.
    if (!isNumber(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        failBadArguments(QStringLiteral("argument \"%1\" must be an integer").arg(name));
    return value.toLongLong();
}

QVariantList optionalList(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    if (!value.isValid() || value.isNull())
        return {};
    // A list made only of texts may arrive as a QStringList; toList() turns it into the same form
    // as the other lists.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        failBadArguments(QStringLiteral("argument \"%1\" must be a list").arg(name));
    return value.toList();
}

void failBadArguments(const QString &message)
{
    throw ChannelError(ErrorCode::BadArguments, message);
}

void failUnknownMethod(const QString &channel, const QString &method)
{
    throw ChannelError(ErrorCode::NotImplemented,
                       QStringLiteral("No method %1 on channel %2").arg(method, channel));
}

void setSyncHandler(const kavri::engine::PluginRegistrar &registrar, const QString &channel,
                    std::function<QVariant(const QString &, const QVariant &)> handler)
{
    // The co_return makes this lambda a coroutine, so an exception from the handler is kept in the
    // task and rethrown where the task is awaited.
    registrar.setMethodHandler(channel, [handler = std::move(handler)](QString method, QVariant arguments)
                                            -> QCoro::Task<QVariant> { co_return handler(method, arguments); });
}

void setNotImplementedHandler(const kavri::engine::PluginRegistrar &registrar, const QString &channel)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the handler type.
    setSyncHandler(registrar, channel, [](const QString &, const QVariant &) -> QVariant {
        throw ChannelError(ErrorCode::NotImplemented, QStringLiteral("not implemented"));
    });
}

} // namespace kavri::host::plugin
