#include "main_window.h"

#include "register_generated_plugins.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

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

} // namespace kavri::host
