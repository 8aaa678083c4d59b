#include "main_window.h"

#include "register_generated_plugins.h"

#include <QGuiApplication>
#include <QRunnable>
#include <QScreen>

#include <cstdio>

#include <dlfcn.h>

namespace kavri::host {

MainWindow::MainWindow(QString appLibrary) : m_appLibrary(std::move(appLibrary))
{
    setTitle(QStringLiteral("Kavri"));
    setGeometry(initialFrame());
    setMinimumSize(QSize(360, 560));
    setUp();
}

MainWindow::~MainWindow() = default;

QRect MainWindow::initialFrame()
{
    const QSize size(1024, 768);
    QRect frame(QPoint(0, 0), size);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    return frame;
}

void MainWindow::setUp()
{
    // 1. The engine's view; it starts App on the next turn of the event loop.
    m_view = std::make_unique<kavri::engine::EngineView>(m_appLibrary);
    connect(m_view.get(), &kavri::engine::EngineView::failed, this, [this](const QString &reason) {
        m_appFailed = true;
        std::fprintf(stderr, "Kavri could not start: %s\n", qPrintable(reason));
        std::fflush(stderr);
    });
    // 2. The frame as defined above.
    const QRect frame = geometry();
    // 3. The view becomes the window's content.
    m_view->attachTo(this);
    // 4. The content must not impose its own size.
    setGeometry(frame);
    // 5. Plugins, before App sends its first message.
    RegisterGeneratedPlugins(m_view->registry());
    // 6. The base set-up.
    setColor(QColor(0xF3, 0xF4, 0xF6));
}

// Qt 6.4's batch renderer never frees a batch: a batch that is no longer drawn goes to a pool with its
// vertex and index buffers, and a pooled batch taken again only ever grows them, so the pool ends up
// holding the largest content any page had, batch by batch (with a software renderer that is the
// process's own memory, megabytes for every few screens visited). releaseResources() only drops
// caches while the window is shown; the renderer goes with the scene graph, which Qt releases by
// itself only for a hidden window. This does to the nodes what that release does, on the render
// thread before a frame's synchronisation (the GUI thread waits meanwhile), and the same
// synchronisation builds them again with a new renderer. Textures and glyph caches stay. Qt's
// function is private, so it is looked up by name and nothing happens where it is missing.
void MainWindow::renewSceneGraph()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    using ReleaseNodes = void (*)(QObjectData *window);
    static const auto releaseNodes =
        reinterpret_cast<ReleaseNodes>(dlsym(RTLD_DEFAULT, "_ZN19QQuickWindowPrivate22cleanupNodesOnShutdownEv"));
    if (releaseNodes == nullptr || !isExposed() || m_renewalPending.exchange(true))
        return;
    scheduleRenderJob(QRunnable::create([this] {
                          m_renewalPending = false;
                          releaseNodes(d_ptr.data());
                          // The old renderer's buffers are let go when the next frame begins.
                          update();
                      }),
                      BeforeSynchronizingStage);
    update();
#endif
}

} // namespace kavri::host
