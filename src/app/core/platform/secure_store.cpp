#include "core/platform/secure_store.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap keyArguments(const QString &key, const std::optional<QString> &value = std::nullopt)
{
    QVariantMap args{{QStringLiteral("key"), key}};
    if (value)
        args.insert(QStringLiteral("value"), *value);
    return args;
}

std::optional<QString> secretFrom(const QVariant &answer)
{
    if (answer.isNull())
        return std::nullopt;
    return detail::answerString(kavri::channels::SecureStorage, answer);
}

QCoro::Task<std::optional<QString>> readSecret(Channel channel, QString key)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("read"), keyArguments(key));
    co_return secretFrom(answer);
}

QCoro::Task<void> callWithKey(Channel channel, QString method, QVariantMap arguments)
{
    co_await channel.invoke(method, arguments);
}

} // namespace

SecureStore::SecureStore(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::SecureStorage, registry)
{
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) const
{
    return readSecret(m_channel, std::move(key));
}

QCoro::Task<void> SecureStore::write(QString key, QString value) const
{
    return callWithKey(m_channel, QStringLiteral("write"), keyArguments(key, value));
}

QCoro::Task<void> SecureStore::remove(QString key) const
{
    return callWithKey(m_channel, QStringLiteral("delete"), keyArguments(key));
}

} // namespace kavri::platform
