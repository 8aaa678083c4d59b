#pragma once

// The longest time the UI thread went without turning its event loop while the meter lived:
//   PauseMeter pauses; ...load and show... ; QVERIFY(pauses.longest() < 1000);
// A timer ticks every few milliseconds; the widest gap between two ticks (or the last tick and
// now) is the longest pause.

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace kavri::test {

class PauseMeter
{
public:
    PauseMeter()
    {
        m_clock.start();
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    // Milliseconds.
    qint64 longest()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The table column "text" with a megabyte of another user's text: one word, and lines of words.
inline void addLongTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one word") << QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("lines of words") << QStringLiteral("lorem ipsum dolor sit amet\n").repeated((1 << 20) / 27);
}

} // namespace kavri::test
