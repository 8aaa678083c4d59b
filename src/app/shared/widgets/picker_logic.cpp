#include "shared/widgets/picker_logic.h"

#include "core/ui/app_context.h"
#include "core/ui/clock.h"

#include <QLocale>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace kavri::shared {

namespace pick {

double starFill(double rating, int index)
{
    if (std::isnan(rating))
        return 0;
    return std::clamp(rating - index, 0.0, 1.0);
}

int starAt(double x, double width, int count, int minimum, bool mirrored)
{
    if (count <= 0 || width <= 0)
        return std::max(minimum, 0);
    const double along = mirrored ? width - x : x;
    const int star = static_cast<int>(std::floor(along / (width / count))) + 1;
    return std::clamp(star, std::min(minimum, count), count);
}

int stepStars(int value, int delta, int minimum, int count)
{
    return std::clamp(value + delta, std::min(minimum, count), count);
}

bool dayAllowed(QDate day, QDate first, QDate last)
{
    if (!day.isValid())
        return false;
    return (!first.isValid() || day >= first) && (!last.isValid() || day <= last);
}

QDate clampDay(QDate day, QDate first, QDate last, QDate fallback)
{
    QDate d = day.isValid() ? day : fallback;
    if (first.isValid() && (!d.isValid() || d < first))
        d = first;
    if (last.isValid() && (!d.isValid() || d > last))
        d = last;
    return d;
}

bool hasMonthBefore(int year, int month, QDate first)
{
    return !first.isValid() || QDate(year, month, 1) > first;
}

bool hasMonthAfter(int year, int month, QDate last)
{
    const QDate start(year, month, 1);
    return !last.isValid() || start.addDays(start.daysInMonth() - 1) < last;
}

QList<QDate> monthDays(int year, int month, Qt::DayOfWeek firstDay)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    const QDate start = first.addDays(-((first.dayOfWeek() - firstDay + 7) % 7));
    QList<QDate> days;
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

QString monthTitle(int year, int month, const QLocale &locale)
{
    return locale.standaloneMonthName(month) + QLatin1Char(' ') + numberText(year, 0, locale);
}

QStringList weekdayNames(const QLocale &locale)
{
    QStringList out;
    const int first = locale.firstDayOfWeek();
    for (int i = 0; i < 7; ++i)
        out.append(locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::ShortFormat));
    return out;
}

QString numberText(int value, int width, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value);
    const QString zero = plain.zeroDigit();
    for (qsizetype digits = text.size() / std::max<qsizetype>(zero.size(), 1); digits < width; ++digits)
        text.prepend(zero);
    return text;
}

QList<int> minuteChoices(int step)
{
    step = std::clamp(step, 1, 60);
    QList<int> out;
    for (int m = 0; m < 60; m += step)
        out.append(m);
    return out;
}

int snapMinute(int minute, int step)
{
    step = std::clamp(step, 1, 60);
    minute = std::clamp(minute, 0, 59);
    return minute - minute % step;
}

QString timeText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(std::clamp(hour, 0, 23), 2, 10, QLatin1Char('0'))
        .arg(std::clamp(minute, 0, 59), 2, 10, QLatin1Char('0'));
}

bool parseTime(const QString &text, int *hour, int *minute)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2)
        return false;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        return false;
    *hour = h;
    *minute = m;
    return true;
}

} // namespace pick

namespace {

QDate dayFrom(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

QString textOf(QDate day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

} // namespace

PickerLogic::PickerLogic(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

PickerLogic *PickerLogic::create(QQmlEngine *engine, QJSEngine *)
{
    return new PickerLogic(engine);
}

QDate PickerLogic::localToday() const
{
    ui::AppContext *context = m_engine != nullptr ? ui::AppContext::create(m_engine, nullptr) : nullptr;
    const QDateTime now = context != nullptr ? context->container().read(ui::clockProvider).now()
                                             : QDateTime::currentDateTimeUtc();
    return now.toLocalTime().date();
}

QString PickerLogic::today() const
{
    return textOf(localToday());
}

QString PickerLogic::dayText(int year, int month, int day) const
{
    return textOf(QDate(year, month, day));
}

QString PickerLogic::addDays(const QString &day, int days) const
{
    return textOf(dayFrom(day).addDays(days));
}

int PickerLogic::yearOf(const QString &day) const
{
    return dayFrom(day).year();
}

int PickerLogic::monthOf(const QString &day) const
{
    return dayFrom(day).month();
}

bool PickerLogic::dayAllowed(const QString &day, const QString &first, const QString &last) const
{
    return pick::dayAllowed(dayFrom(day), dayFrom(first), dayFrom(last));
}

QString PickerLogic::clampDay(const QString &day, const QString &first, const QString &last) const
{
    return textOf(pick::clampDay(dayFrom(day), dayFrom(first), dayFrom(last), localToday()));
}

bool PickerLogic::hasMonthBefore(int year, int month, const QString &first) const
{
    return pick::hasMonthBefore(year, month, dayFrom(first));
}

bool PickerLogic::hasMonthAfter(int year, int month, const QString &last) const
{
    return pick::hasMonthAfter(year, month, dayFrom(last));
}

QString PickerLogic::monthTitle(int year, int month, const QString &code) const
{
    return pick::monthTitle(year, month, QLocale(code));
}

QStringList PickerLogic::monthDays(int year, int month, const QString &code) const
{
    QStringList out;
    for (QDate day : pick::monthDays(year, month, QLocale(code).firstDayOfWeek()))
        out.append(textOf(day));
    return out;
}

QStringList PickerLogic::weekdayNames(const QString &code) const
{
    return pick::weekdayNames(QLocale(code));
}

QString PickerLogic::numberText(int value, int width, const QString &code) const
{
    return pick::numberText(value, width, QLocale(code));
}

QVariantList PickerLogic::minuteChoices(int step) const
{
    QVariantList out;
    for (int m : pick::minuteChoices(step))
        out.append(m);
    return out;
}

int PickerLogic::hourOf(const QString &time) const
{
    int h = 0;
    int m = 0;
    return pick::parseTime(time, &h, &m) ? h : -1;
}

int PickerLogic::minuteOf(const QString &time) const
{
    int h = 0;
    int m = 0;
    return pick::parseTime(time, &h, &m) ? m : -1;
}

} // namespace kavri::shared
