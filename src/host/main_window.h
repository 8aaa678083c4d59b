#pragma once

#include "engine_view.h"

#include <QQuickWindow>

#include <atomic>
#include <memory>

namespace kavri::host {

// The one main window; its content is the engine's view.
class MainWindow : public QQuickWindow
{
    Q_OBJECT
public:
    // `appLibrary` names the library the engine runs (tests point it elsewhere).
    explicit MainWindow(QString appLibrary = QStringLiteral("Kavri"));
    ~MainWindow() override;

    kavri::engine::EngineView *engineView() const { return m_view.get(); }
    // True once App could not be loaded: the reason is on stderr and in the window.
    bool appFailed() const { return m_appFailed; }

    // The window's frame as the program defines it before anything is shown.
    static QRect initialFrame();

    // Builds the scene graph anew on the next frame: every node and the renderer with the buffers it
    // pooled. Called by name (App does not know this class) once a change of content has settled.
    Q_INVOKABLE void renewSceneGraph();

private:
    void setUp();

    QString m_appLibrary;
    std::unique_ptr<kavri::engine::EngineView> m_view;
    bool m_appFailed = false;
    std::atomic<bool> m_renewalPending = false;
};

} // namespace kavri::host
