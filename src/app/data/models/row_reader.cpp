#include "data/models/row_reader.h"

#include <QStringView>

namespace kavri::data {

namespace {
// A cursor over the text; every read either takes what it expects or leaves the position alone.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // How many ASCII digits follow, without taking them.
    int peekDigits() const
    {
        int n = 0;
        while (m_pos + n < m_text.size() && m_text[m_pos + n].unicode() >= '0' && m_text[m_pos + n].unicode() <= '9')
            ++n;
        return n;
    }
    // Whether the character `ahead` places on is `c`.
    bool peekIs(int ahead, QChar c) const { return m_pos + ahead < m_text.size() && m_text[m_pos + ahead] == c; }
    bool take(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    bool takeAny(QStringView chars, QChar *taken = nullptr)
    {
        if (atEnd() || !chars.contains(m_text[m_pos]))
            return false;
        if (taken)
            *taken = m_text[m_pos];
        ++m_pos;
        return true;
    }
    // Exactly `count` digits.
    bool digits(int count, int *value)
    {
        if (m_pos + count > m_text.size())
            return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        *value = v;
        m_pos += count;
        return true;
    }
    // A fraction of a second (one digit or more) as milliseconds; digits past the third are dropped.
    bool fraction(int *msecs)
    {
        const int n = peekDigits();
        if (n == 0)
            return false;
        int head = 0;
        for (int i = 0; i < 3; ++i)
            head = head * 10 + (i < n ? m_text[m_pos + i].unicode() - '0' : 0);
        m_pos += n;
        *msecs = head;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
} // namespace

QDateTime parseIsoDateTime(const QString &text)
{
    // Date, optional time (separator "T" or a blank), optional fraction, optional "Z" or offset after a
    // time: [+-]YYYY[YY][-]MM[-]DD[( |T)HH[[:]MM[[:]SS[(.|,)F+]]][ ](Z|(+|-)HH[[:]MM])]
    Scanner s(text);
    QChar sign;
    s.takeAny(u"+-", &sign);
    // Without "-" after the year, its digits run on into month and day: the year is all but the last four.
    const int run = s.peekDigits();
    const int yearDigits = s.peekIs(run, u'-') ? run : run - 4;
    int year = 0;
    if (yearDigits < 4 || yearDigits > 6 || !s.digits(yearDigits, &year))
        return QDateTime();
    if (sign == u'-')
        year = -year;
    int month = 0;
    int day = 0;
    s.take(u'-');
    if (!s.digits(2, &month))
        return QDateTime();
    s.take(u'-');
    if (!s.digits(2, &day))
        return QDateTime();
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime();
    // Where a clock change skips local midnight, the day starts at the first moment that exists.
    if (s.atEnd())
        return date.startOfDay(Qt::LocalTime);

    int hour = 0;
    int minute = 0;
    int second = 0;
    int msecs = 0;
    if (!s.takeAny(u" T") || !s.digits(2, &hour))
        return QDateTime();
    const bool minuteColon = s.take(u':');
    if (s.digits(2, &minute)) {
        const bool secondColon = s.take(u':');
        if (s.digits(2, &second)) {
            if (s.takeAny(u".,") && !s.fraction(&msecs))
                return QDateTime();
        } else if (secondColon) {
            return QDateTime();
        }
    } else if (minuteColon) {
        return QDateTime();
    }
    const QTime time(hour, minute, second, msecs);
    if (!time.isValid())
        return QDateTime();
    if (s.atEnd())
        return QDateTime(date, time, Qt::LocalTime);

    s.take(u' ');
    int offsetSecs = 0;
    QChar offsetSign;
    if (s.takeAny(u"zZ")) {
        // UTC
    } else if (s.takeAny(u"+-", &offsetSign)) {
        int hours = 0;
        int minutes = 0;
        if (!s.digits(2, &hours))
            return QDateTime();
        const bool colon = s.take(u':');
        if (!s.digits(2, &minutes) && colon)
            return QDateTime();
        if (hours > 23 || minutes > 59)
            return QDateTime();
        offsetSecs = (hours * 60 + minutes) * 60 * (offsetSign == u'-' ? -1 : 1);
    } else {
        return QDateTime();
    }
    if (!s.atEnd())
        return QDateTime();
    // The instant, kept in UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
}

} // namespace kavri::data
