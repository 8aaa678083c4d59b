#pragma once

#include "engine_export.h"
#include "engine_host.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>

#include <memory>

namespace kavri::engine {

// The embedding a window shows: a QML engine and a root item that fills the window. On the next
// turn of the event loop after it is created it loads the application library by name and runs its
// entry point, so whatever the host registers right after construction is in place first. When the
// library cannot be loaded or has no entry point, the window says why (and `failed` tells the host).
class KAVRI_ENGINE_EXPORT EngineView : public QObject, public EngineHost
{
    Q_OBJECT
public:
    // `library` is a file name or path without the platform's prefix and suffix; a relative name is
    // looked up beside the program.
    explicit EngineView(QString library = QStringLiteral("Kavri"), PluginRegistry *registry = nullptr,
                        QObject *parent = nullptr);
    ~EngineView() override;

    // Makes the view the content of `window`: the root item follows the window's size.
    void attachTo(QQuickWindow *window);

    QQmlEngine *qmlEngine() override;
    QQuickItem *rootItem() override;
    QQuickWindow *window() override;
    PluginRegistry &registry() override { return *m_registry; }

    bool appStarted() const { return m_started; }
    QString loadError() const { return m_loadError; }

signals:
    void started();
    void failed(const QString &reason);

private:
    void startApp();
    void fail(const QString &reason);

    QString m_libraryName;
    PluginRegistry *m_registry;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_root;
    QPointer<QQuickWindow> m_window;
    QLibrary m_library;
    bool m_started = false;
    QString m_loadError;
};

} // namespace kavri::engine
