/*
 * Looks up directory paths through one "getDirectory" call whose "kind" argument tells the four
 * public methods apart. Nothing is cached, so each call asks the platform again. The answer must
 * pass the text check before it is returned as a path.
 */
#include "core/platform/standard_directories.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap kindArguments(const char *kind)
{
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)}};
}

// Takes its parameters by value because a coroutine's references could dangle once it suspends;
// the StandardDirectories object may go before the answer comes.
QCoro::Task<QString> directory(Channel channel, QVariantMap arguments)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("getDirectory"), arguments);
    co_return detail::answerString(kavri::channels::StandardDirectories, answer);
}

} // namespace

StandardDirectories::StandardDirectories(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::StandardDirectories, registry)
{
}

QCoro::Task<QString> StandardDirectories::supportDirectory() const
{
    return directory(m_channel, kindArguments("support"));
}

QCoro::Task<QString> StandardDirectories::cacheDirectory() const
{
    return directory(m_channel, kindArguments("cache"));
}

QCoro::Task<QString> StandardDirectories::temporaryDirectory() const
{
    return directory(m_channel, kindArguments("temporary"));
}

QCoro::Task<QString> StandardDirectories::documentsDirectory() const
{
    return directory(m_channel, kindArguments("documents"));
}

} // namespace kavri::platform
