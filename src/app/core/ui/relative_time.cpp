/*
 * Words the time between two moments as a rough phrase such as "3 hours ago". TimeAgo::of supplies
 * the current time, timeAgo measures the gap and relativeTimePhrase picks the wording.
 */
#include "core/ui/relative_time.h"

#include "core/ui/app_context.h"
#include "core/ui/clock.h"

#include <cmath>

namespace kavri::ui {

namespace {
// std::round takes halves away from zero, as the phrases want.
QString counted(double value, const char *unit)
{
    return QString::number(static_cast<qint64>(std::round(value))) + QLatin1Char(' ') + QLatin1String(unit);
}
} // namespace

QString relativeTimePhrase(qint64 elapsedMilliseconds)
{
    // A moment in the future counts as no time passed and reads "a moment".
    const double seconds = std::max<qint64>(elapsedMilliseconds, 0) / 1000.0;
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    // Each test relies on those above having returned. The bounds keep every count at 2 or more,
    // so the plural units fit: 90 seconds is 1.5 minutes and gives "2 minutes", 60 days gives "2
    // months".
    if (seconds < 45)
        return QStringLiteral("a moment");
    if (seconds < 90)
        return QStringLiteral("a minute");
    if (minutes < 45)
        return counted(minutes, "minutes");
    if (minutes < 90)
        return QStringLiteral("about an hour");
    if (hours < 24)
        return counted(hours, "hours");
    if (hours < 48)
        return QStringLiteral("a day");
    if (days < 30)
        return counted(days, "days");
    if (days < 60)
        return QStringLiteral("about a month");
    if (days < 365)
        return counted(days / 30, "months");
    if (days / 365 < 2)
        return QStringLiteral("about a year");
    return counted(days / 365, "years");
}

QString timeAgo(const QDateTime &when, const QDateTime &now)
{
    // An invalid date has no distance to now, so it reads "a moment ago".
    const qint64 elapsed = when.isValid() ? when.msecsTo(now) : 0;
    return relativeTimePhrase(elapsed) + QStringLiteral(" ago");
}

QString TimeAgo::of(const QDateTime &when) const
{
    // The container's clock is preferred so that an overridden time applies here too; without a
    // context the system time is used.
    AppContext *context = m_engine != nullptr ? AppContext::create(m_engine, nullptr) : nullptr;
    const QDateTime now = context != nullptr ? context->container().read(clockProvider).now()
                                             : QDateTime::currentDateTimeUtc();
    return timeAgo(when, now);
}

} // namespace kavri::ui
