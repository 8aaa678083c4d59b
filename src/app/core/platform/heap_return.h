#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kavri::platform {

// Hands the allocator's free pages back to the system once navigation has been quiet for a while.
// A page that leaves frees its items, scene-graph nodes and pictures, but glibc keeps the emptied
// pages mapped, so the resident size only ever grew while the user went from screen to screen.
class HeapReturn : public QObject
{
    Q_OBJECT
public:
    using Release = std::function<void()>;

    // `release` defaults to giving back every arena's free pages (glibc); elsewhere it does nothing.
    explicit HeapReturn(std::chrono::milliseconds quiet, Release release = {}, QObject *parent = nullptr);

    // Something left or changed; the release runs once `quiet` after the last call.
    void changed();

    static void releaseFreePages();

private:
    QTimer m_timer;
    Release m_release;
};

} // namespace kavri::platform
