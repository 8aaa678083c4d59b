#pragma once

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kavri::shared {

// The decisions behind the star, date and time views, kept out of QML so tests reach them.
// Days cross the QML boundary as local "yyyy-MM-dd" texts: a JS Date would shift the day in
// zones east or west of UTC.
namespace pick {

// How much of star `index` (0-based) a rating of `rating` fills, 0..1.
double starFill(double rating, int index);
// The whole-star value under x on a row `width` wide of `count` stars, never below `minimum`.
int starAt(double x, double width, int count, int minimum, bool mirrored);
// The value one key step away, kept within minimum..count.
int stepStars(int value, int delta, int minimum, int count);

// Invalid bounds mean "no bound".
bool dayAllowed(QDate day, QDate first, QDate last);
// The nearest allowed day to `day` (or to `fallback` when `day` is invalid).
QDate clampDay(QDate day, QDate first, QDate last, QDate fallback);
// Months are 1..12. Whether the month before / after has any allowed day.
bool hasMonthBefore(int year, int month, QDate first);
bool hasMonthAfter(int year, int month, QDate last);
// The six weeks shown for a month, from the `firstDay` of the week on or before its first day.
QList<QDate> monthDays(int year, int month, Qt::DayOfWeek firstDay = Qt::Monday);
// The calendar's texts in a language: "décembre 2026", the short day names from the locale's first
// day of the week, numbers in the locale's digits.
QString monthTitle(int year, int month, const QLocale &locale);
QStringList weekdayNames(const QLocale &locale);
QString numberText(int value, int width, const QLocale &locale);

// The minutes offered for a step (clamped to 1..60): 0, step, 2*step, ... below 60.
QList<int> minuteChoices(int step);
// The offered minute nearest below or at `minute`.
int snapMinute(int minute, int step);
QString timeText(int hour, int minute);
// "HH:mm" into hour and minute; false when the text is not a 24-hour time.
bool parseTime(const QString &text, int *hour, int *minute);

} // namespace pick

class PickerLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PickerLogic(QQmlEngine *engine, QObject *parent = nullptr);
    static PickerLogic *create(QQmlEngine *engine, QJSEngine *);

    // The local day of the program's clock.
    Q_INVOKABLE QString today() const;
    Q_INVOKABLE QString dayText(int year, int month, int day) const;
    Q_INVOKABLE QString addDays(const QString &day, int days) const;
    Q_INVOKABLE int yearOf(const QString &day) const;
    Q_INVOKABLE int monthOf(const QString &day) const;
    Q_INVOKABLE bool dayAllowed(const QString &day, const QString &first, const QString &last) const;
    Q_INVOKABLE QString clampDay(const QString &day, const QString &first, const QString &last) const;
    Q_INVOKABLE bool hasMonthBefore(int year, int month, const QString &first) const;
    Q_INVOKABLE bool hasMonthAfter(int year, int month, const QString &last) const;
    // The calendar in the language of `code` (an interface language code).
    Q_INVOKABLE QString monthTitle(int year, int month, const QString &code) const;
    Q_INVOKABLE QStringList monthDays(int year, int month, const QString &code) const;
    // Short day names from the language's first day of the week, as the grid's columns.
    Q_INVOKABLE QStringList weekdayNames(const QString &code) const;
    // A number in the language's digits, zero-padded to `width`.
    Q_INVOKABLE QString numberText(int value, int width, const QString &code) const;

    Q_INVOKABLE double starFill(double rating, int index) const { return pick::starFill(rating, index); }
    Q_INVOKABLE int starAt(double x, double width, int count, int minimum, bool mirrored) const
    {
        return pick::starAt(x, width, count, minimum, mirrored);
    }
    Q_INVOKABLE int stepStars(int value, int delta, int minimum, int count) const
    {
        return pick::stepStars(value, delta, minimum, count);
    }

    Q_INVOKABLE QVariantList minuteChoices(int step) const;
    Q_INVOKABLE int snapMinute(int minute, int step) const { return pick::snapMinute(minute, step); }
    Q_INVOKABLE QString timeText(int hour, int minute) const { return pick::timeText(hour, minute); }
    Q_INVOKABLE int hourOf(const QString &time) const;
    Q_INVOKABLE int minuteOf(const QString &time) const;

private:
    QDate localToday() const;

    QQmlEngine *m_engine;
};

} // namespace kavri::shared
