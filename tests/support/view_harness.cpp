/*
 * Hosts QML views in a real window for tests. The constructor prepares engine and window; load()
 * and loadText() build a component and hand it to finishLoad(), which creates the item, puts it
 * under the mirroring item from directionRoot() and waits until the window is exposed. The finding
 * and input methods then work on the window's item tree, and those that change something call
 * settle() so bindings and queued calls have run before the test looks. Warnings collect in Data
 * until they are taken or the destructor reports them.
 */
#include "view_harness.h"

#include "core/ui/app_context.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace kavri::test {

// The raw root pointer is deleted by the destructor, ahead of the window and engine it depends on.
struct ViewHarness::Data
{
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQmlEngine> engine;
    QQuickItem *root = nullptr;
    QList<QQmlError> warnings;
};

namespace {
// Searches depth first, a parent before its children. A hidden item with the right name does not
// end the search, so when two pages share a name the one on show is found.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item == nullptr)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

ViewHarness::ViewHarness(QSize windowSize) : d(std::make_unique<Data>())
{
    // The style can be set once per process, before the first view.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled);
    d->engine = std::make_unique<QQmlEngine>();
    // Lets "import Kavri" in a loaded view resolve to the module compiled into the resources.
    d->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    d->engine->setOutputWarningsToStandardError(true);
    QObject::connect(d->engine.get(), &QQmlEngine::warnings, d->engine.get(),
                     [this](const QList<QQmlError> &list) { d->warnings.append(list); });
    d->window = std::make_unique<QQuickWindow>();
    d->window->resize(windowSize);
    // Asynchronously created QML objects are built in the window's spare frame time; without a
    // controller their incubation would not progress by itself.
    d->engine->setIncubationController(d->window->incubationController());
}

ViewHarness::~ViewHarness()
{
    // A test that expects warnings calls takeWarnings() first, which empties this list; whatever
    // is left fails the test with the full text.
    if (!d->warnings.isEmpty()) {
        QString text;
        for (const QQmlError &error : std::as_const(d->warnings))
            text += error.toString() + QLatin1Char('\n');
        QTest::qFail(qPrintable(QStringLiteral("QML warnings:\n") + text), __FILE__, __LINE__);
    }
    // The order matters: the items go while window and engine still exist, and the engine goes
    // last because QML objects need it until they are destroyed.
    if (d->root)
        delete d->root;
    d->window.reset();
    d->engine.reset();
}

QQmlEngine *ViewHarness::engine() const { return d->engine.get(); }
QQuickWindow *ViewHarness::window() const { return d->window.get(); }
QQuickItem *ViewHarness::root() const { return d->root; }
QList<QQmlError> ViewHarness::warnings() const { return d->warnings; }
QList<QQmlError> ViewHarness::takeWarnings() { return std::exchange(d->warnings, {}); }

void ViewHarness::setContextProperty(const QString &name, QObject *value)
{
    d->engine->rootContext()->setContextProperty(name, value);
}

// Views are loaded into an item that lays out in the interface language's direction, as the
// program's app column does (right to left in Arabic).
static QQuickItem *directionRoot(QQmlEngine *engine, QQuickWindow *window)
{
    // The wrapper's QML reads AppContext, so without an installed context the view goes straight
    // into the window's content item.
    if (kavri::ui::AppContext::installed(engine) == nullptr)
        return window->contentItem();
    if (auto *existing = window->contentItem()->findChild<QQuickItem *>(QStringLiteral("harnessDirection")))
        return existing;
    QQmlComponent component(engine);
    component.setData("import QtQuick\nimport Kavri\n"
                      "Item { objectName: \"harnessDirection\"\n"
                      "  LayoutMirroring.enabled: AppContext.rightToLeft\n"
                      "  LayoutMirroring.childrenInherit: true }\n",
                      QUrl(QStringLiteral("qrc:/qt/qml/Kavri/HarnessDirection.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create(engine->rootContext()));
    if (item == nullptr)
        return window->contentItem();
    // The QObject parent gives ownership and lets findChild() above reuse this item on the next
    // load; the visual parent makes it part of the scene. Both are needed.
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    item->setSize(window->size());
    QObject::connect(window, &QQuickWindow::widthChanged, item, [item, window] { item->setWidth(window->width()); });
    QObject::connect(window, &QQuickWindow::heightChanged, item, [item, window] { item->setHeight(window->height()); });
    return item;
}

// Shared end of both loaders. A component error or a root that is not an item fails the test and
// gives nullptr. The item is the context object of the size connections, so they end with it.
static QQuickItem *finishLoad(QQmlComponent &component, QQmlEngine *engine, QQuickWindow *window,
                              const QVariantMap &initialProperties)
{
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    // Initial properties are set during creation, before it completes, which is what lets a view
    // declare required properties.
    QObject *object = component.createWithInitialProperties(initialProperties, engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item == nullptr) {
        QTest::qFail(qPrintable(QStringLiteral("not an item: ") + component.errorString()), __FILE__, __LINE__);
        delete object;
        return nullptr;
    }
    item->setParentItem(directionRoot(engine, window));
    item->setSize(window->size());
    QObject::connect(window, &QQuickWindow::widthChanged, item, [item, window] { item->setWidth(window->width()); });
    QObject::connect(window, &QQuickWindow::heightChanged, item, [item, window] { item->setHeight(window->height()); });
    window->show();
    // A window that is never exposed fails the test, yet the item is still returned.
    if (!QTest::qWaitForWindowExposed(window))
        QTest::qFail("window not exposed", __FILE__, __LINE__);
    return item;
}

QQuickItem *ViewHarness::load(const QString &moduleFile, const QVariantMap &initialProperties)
{
    QQmlComponent component(d->engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Kavri/") + moduleFile));
    d->root = finishLoad(component, d->engine.get(), d->window.get(), initialProperties);
    return d->root;
}

QQuickItem *ViewHarness::loadText(const QByteArray &qml, const QVariantMap &initialProperties)
{
    QQmlComponent component(d->engine.get());
    // The text is not read from this address; it is the base against which the inline QML resolves
    // relative names, so it sees the module's folder like a real view.
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Kavri/HarnessInline.qml")));
    d->root = finishLoad(component, d->engine.get(), d->window.get(), initialProperties);
    return d->root;
}

QQuickItem *ViewHarness::find(const QString &objectName) const
{
    return findIn(d->window->contentItem(), objectName);
}

QString ViewHarness::textOf(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

bool ViewHarness::clickAt(QQuickItem *item, QPointF local)
{
    if (item == nullptr)
        return false;
    // A negative x, as in the default argument, means the centre: an item of 100 by 40 is clicked
    // at (50, 20).
    if (local.x() < 0)
        local = QPointF(item->width() / 2, item->height() / 2);
    const QPointF scenePoint = item->mapToScene(local);
    QTest::mouseClick(d->window.get(), Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
    settle();
    return true;
}

bool ViewHarness::click(const QString &objectName)
{
    return clickAt(find(objectName));
}

bool ViewHarness::type(const QString &objectName, const QString &text)
{
    QQuickItem *item = find(objectName);
    if (item == nullptr)
        return false;
    item->forceActiveFocus();
    // Each character is its own press and release carrying the text, so input handlers and
    // validators run once per character; the key code stays unknown.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, d->window.get(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    settle();
    return true;
}

void ViewHarness::resize(QSize size)
{
    d->window->resize(size);
    settle();
}

void ViewHarness::settle(int milliseconds)
{
    // The first pass delivers what is already queued, the last one what the wait or the first pass
    // posted. With 0 milliseconds just these two passes run.
    QCoreApplication::processEvents();
    if (milliseconds > 0)
        QTest::qWait(milliseconds);
    QCoreApplication::processEvents();
}

} // namespace kavri::test
