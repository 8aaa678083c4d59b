/*
 * Fetches the version and build number with one "getAll" call and checks both texts before a
 * PackageInfo is built, so callers get a complete object or a failed task.
 */
#include "core/platform/package_info.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

namespace kavri::platform {

namespace {
PackageInfo infoFrom(const QVariant &answer)
{
    const QVariantMap map = detail::answerMap(kavri::channels::PackageInfo, answer);
    // A key missing from the map reaches answerString() as an invalid QVariant, so absence is
    // judged by the same check as a wrong type.
    return PackageInfo(detail::answerString(kavri::channels::PackageInfo, map.value(QStringLiteral("version"))),
                       detail::answerString(kavri::channels::PackageInfo, map.value(QStringLiteral("buildNumber"))));
}
} // namespace

PackageInfo::PackageInfo(QString version, QString buildNumber)
    : m_version(std::move(version))
    , m_buildNumber(std::move(buildNumber))
{
}

QCoro::Task<PackageInfo> PackageInfo::fromPlatform(kavri::engine::PluginRegistry *registry)
{
    // Kept in the coroutine frame, so the channel outlives the wait below.
    const kavri::engine::Channel channel(kavri::channels::PackageInfo, registry);
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("getAll"));
    co_return infoFrom(answer);
}

} // namespace kavri::platform
