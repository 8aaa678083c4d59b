/*
 * Exercises giving freed heap memory back to the system, both when it happens and what it
 * achieves. The first test feeds changes to a HeapReturn and counts its callback, while the second
 * calls the static release directly and compares resident memory before and after.
 */
#include "core/platform/heap_return.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using kavri::platform::HeapReturn;
using namespace std::chrono_literals;

namespace {

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages, taken here as 4 kB each, so 2560 pages give
    // 10240 kB.
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : -1;
}

} // namespace

class TestHeapReturn : public QObject
{
    Q_OBJECT
private slots:
    // A burst of navigation gives back once, after the quiet time, and not before.
    void releasesOnceAfterQuiet()
    {
        int released = 0;
        HeapReturn heap(80ms, [&] { ++released; });
        // Five changes 20 ms apart span about 100 ms, longer than the 80 ms quiet time, so a
        // countdown that did not restart would fire inside the loop.
        for (int i = 0; i < 5; ++i) {
            heap.changed();
            QTest::qWait(20);
        }
        QCOMPARE(released, 0);
        QTRY_COMPARE_WITH_TIMEOUT(released, 1, 2000);
        QTest::qWait(200);
        QCOMPARE(released, 1);
        heap.changed();
        QTRY_COMPARE_WITH_TIMEOUT(released, 2, 2000);
    }

    // Freed blocks below a live one stay resident until given back.
    void freedPagesLeaveTheProcess()
    {
#if !defined(__GLIBC__)
        QSKIP("glibc only");
#else
        constexpr size_t block = 64 * 1024;
        constexpr int blocks = 1024; // 64 MB
        std::vector<std::unique_ptr<char[]>> held;
        for (int i = 0; i < blocks; ++i) {
            held.emplace_back(new char[block]);
            // Writing to the block makes its pages resident; untouched pages would not count.
            std::fill_n(held.back().get(), block, char(i));
        }
        // Allocated last, so that the freed blocks lie below a live one and glibc cannot simply
        // trim the top of the heap.
        auto pin = std::make_unique<char[]>(block);
        std::fill_n(pin.get(), block, 'x');
        held.clear();
        const long before = residentKb();
        HeapReturn::releaseFreePages();
        const long after = residentKb();
        // At least half of the 64 MB must go. If both readings are -1 the difference is 0 and the
        // check fails.
        QVERIFY2(before - after > 32 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(before).arg(after)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestHeapReturn)
#include "tst_heap_return.moc"
