#include "row_reader.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kavri::data {

QDateTime parseIsoDateTime(const QString &text)
{
    // Date, optional time (separator "T" or a blank), optional fraction, optional "Z" or offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return QDateTime();
    int msecs = 0;
    if (m.hasCaptured(7))
        msecs = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, msecs);
    if (!time.isValid())
        return QDateTime();
    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);
    int offsetSecs = 0;
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return QDateTime();
        offsetSecs = (hours * 60 + minutes) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // The instant, kept in UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
}

} // namespace kavri::data
