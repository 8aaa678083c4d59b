/*
 * Creates a QML engine and a root item, then loads the application library on a later event-loop
 * turn and calls its entry point with this view as the host. attachTo puts the root item into a
 * window and keeps the two the same size. When loading or the symbol lookup fails, fail() shows
 * the reason inside the root item and emits failed, and started is not emitted.
 */
#include "engine_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace kavri::engine {

EngineView::EngineView(QString library, PluginRegistry *registry, QObject *parent)
    : QObject(parent)
    , m_libraryName(std::move(library))
    , m_registry(registry ? registry : &PluginRegistry::global())
    , m_engine(std::make_unique<QQmlEngine>())
    , m_root(std::make_unique<QQuickItem>())
{
    m_root->setObjectName(QStringLiteral("engineRoot"));
    // With this as the context object, the call is dropped if the view is destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, &EngineView::startApp);
}

EngineView::~EngineView()
{
    // Items made by the engine go before the engine itself.
    m_root.reset();
    m_engine.reset();
}

void EngineView::attachTo(QQuickWindow *window)
{
    m_window = window;
    // A controller already set on the engine is kept.
    if (m_engine->incubationController() == nullptr)
        m_engine->setIncubationController(window->incubationController());
    QQuickItem *content = window->contentItem();
    m_root->setParentItem(content);
    auto fit = [this, content] { m_root->setSize(content->size()); };
    // The root item is the context of both connections, so they end when it is destroyed.
    connect(content, &QQuickItem::widthChanged, m_root.get(), fit);
    connect(content, &QQuickItem::heightChanged, m_root.get(), fit);
    fit();
}

QQmlEngine *EngineView::qmlEngine()
{
    return m_engine.get();
}

QQuickItem *EngineView::rootItem()
{
    return m_root.get();
}

QQuickWindow *EngineView::window()
{
    // Null before attachTo, and again once the window is destroyed.
    return m_window;
}

void EngineView::startApp()
{
    QString path = m_libraryName;
    // A bare name such as Kavri becomes a path in the program's directory; a name containing a
    // slash is passed on as it is.
    if (QFileInfo(path).isRelative() && !path.contains(QLatin1Char('/')))
        path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    m_library.setFileName(path);
    if (!m_library.load()) {
        fail(m_library.errorString());
        return;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(m_library.resolve(AppEntryPointSymbol));
    if (entry == nullptr) {
        fail(QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(AppEntryPointSymbol)));
        return;
    }
    // Set before the call, so appStarted() is already true while the entry point runs.
    m_started = true;
    entry(this);
    emit started();
}

// The reason in the window, so the user sees more than an empty one.
void EngineView::fail(const QString &reason)
{
    m_loadError = reason;
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\n"
                      "Text { anchors.fill: parent; anchors.margins: 24; wrapMode: Text.Wrap;"
                      " textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter;"
                      " verticalAlignment: Text.AlignVCenter }",
                      QUrl());
    // Bindings wait for completeCreate, so anchors.fill finds the parent that is set in between.
    QObject *made = component.beginCreate(m_engine->rootContext());
    if (auto *message = qobject_cast<QQuickItem *>(made)) {
        message->setObjectName(QStringLiteral("startFailure"));
        // The object parent owns the item; the visual parent makes it appear.
        message->setParent(m_root.get());
        message->setParentItem(m_root.get());
        message->setProperty("text", QStringLiteral("Kavri could not start.\n\n%1").arg(reason));
        component.completeCreate();
    } else {
        delete made;
    }
    emit failed(reason);
}

} // namespace kavri::engine
