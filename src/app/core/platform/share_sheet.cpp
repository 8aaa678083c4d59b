/*
 * Sends a text, with a subject if there is one, to the platform's sharing channel and reports
 * which way it went. The argument map is built before the coroutine starts, and the coroutine owns
 * it and a copy of the channel, so the ShareSheet need not outlive the call.
 */
#include "core/platform/share_sheet.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap shareArguments(const QString &text, const std::optional<QString> &subject)
{
    QVariantMap args{{QStringLiteral("text"), text}};
    // Without a subject the key is left out altogether; an empty subject is still sent.
    if (subject)
        args.insert(QStringLiteral("subject"), *subject);
    return args;
}

SharedVia sharedViaFrom(const QVariant &answer)
{
    const QVariantMap map = detail::answerMap(kavri::channels::Sharing, answer);
    // Just the exact text "clipboard" selects Clipboard. Any other value, or a missing
    // "sharedVia", counts as ShareSheet.
    return map.value(QStringLiteral("sharedVia")).toString() == QLatin1String("clipboard") ? SharedVia::Clipboard
                                                                                            : SharedVia::ShareSheet;
}

QCoro::Task<SharedVia> shareText(Channel channel, QVariantMap arguments)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("share"), arguments);
    co_return sharedViaFrom(answer);
}

} // namespace

ShareSheet::ShareSheet(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::Sharing, registry)
{
}

QCoro::Task<SharedVia> ShareSheet::share(QString text, std::optional<QString> subject) const
{
    return shareText(m_channel, shareArguments(text, subject));
}

} // namespace kavri::platform
