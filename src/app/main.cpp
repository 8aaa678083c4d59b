#include "main.h"

#include "engine_host.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>

namespace kavri::app {

namespace {

void prepareUiLayer(QQmlEngine *engine)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void startViewTree(kavri::engine::EngineHost *host)
{
    QQmlEngine *engine = host->qmlEngine();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kavri/KavriApp.qml")));
    QObject *object = component.create(engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item == nullptr)
        throw std::runtime_error(component.errorString().toStdString());
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(host->rootItem());
    item->setParentItem(host->rootItem());
    auto fit = [item, root = host->rootItem()] { item->setSize(root->size()); };
    QObject::connect(host->rootItem(), &QQuickItem::widthChanged, item, fit);
    QObject::connect(host->rootItem(), &QQuickItem::heightChanged, item, fit);
    fit();
}

} // namespace

QCoro::Task<void> main(kavri::engine::EngineHost *host)
{
    prepareUiLayer(host->qmlEngine());
    startViewTree(host);
    co_return;
}

} // namespace kavri::app

// The one symbol the engine looks up.
extern "C" Q_DECL_EXPORT void kavri_app_main(kavri::engine::EngineHost *host)
{
    // Started on the engine's turn; the task runs on by itself through its awaits.
    kavri::app::main(host);
}
