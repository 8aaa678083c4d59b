/*
 * Puts a link to the platform as a yes-or-no question; both methods share ask() and differ in the
 * channel method they name.
 */
#include "core/platform/url_launcher.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap urlArguments(const QUrl &url)
{
    // Percent-encodes what a URL cannot carry literally, so a space in a path is sent as %20 and
    // the platform gets a valid URL.
    return {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
}

QCoro::Task<bool> ask(Channel channel, QString method, QVariantMap arguments)
{
    const QVariant answer = co_await channel.invoke(method, arguments);
    co_return detail::answerBool(kavri::channels::UrlLauncher, answer);
}

} // namespace

UrlLauncher::UrlLauncher(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::UrlLauncher, registry)
{
}

QCoro::Task<bool> UrlLauncher::canLaunch(QUrl url) const
{
    return ask(m_channel, QStringLiteral("canLaunch"), urlArguments(url));
}

QCoro::Task<bool> UrlLauncher::launch(QUrl url) const
{
    return ask(m_channel, QStringLiteral("launch"), urlArguments(url));
}

} // namespace kavri::platform
