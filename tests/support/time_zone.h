#pragma once

// Runs a test in another local time zone: the TZ variable is set (and the C library told) before the
// values under test are made, and put back afterwards.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kavri::test {

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace kavri::test
