/*
 * Runs a release action once changes have been quiet for a set time, by default handing free heap
 * memory back to the system. With a C library other than glibc the default action does nothing.
 */
#include "core/platform/heap_return.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavri::platform {

// An empty release function selects releaseFreePages(), so the timer has something to call.
HeapReturn::HeapReturn(std::chrono::milliseconds quiet, Release release, QObject *parent)
    : QObject(parent)
    , m_release(release ? std::move(release) : Release(&HeapReturn::releaseFreePages))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(quiet);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_release(); });
}

void HeapReturn::changed()
{
    // Starting a running timer begins its wait anew. With a quiet time of 500 ms and calls at 0,
    // 300 and 600 ms, one release follows at about 1100 ms.
    m_timer.start();
}

void HeapReturn::releaseFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kavri::platform
