#pragma once

#include <QList>
#include <QPointF>
#include <QQmlError>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QObject;

namespace kavri::test {

// Loads one view offscreen, in a real window, and lets a test find, click, type into and read its
// items. Every QML warning raised while the harness lives fails the running test.
class ViewHarness
{
public:
    explicit ViewHarness(QSize windowSize = QSize(400, 800));
    ~ViewHarness();

    QQmlEngine *engine() const;
    QQuickWindow *window() const;

    // Context properties (a screen's State object, say) set before loading.
    void setContextProperty(const QString &name, QObject *value);

    // Loads a view of the Kavri module by its file path inside the module ("KavriApp.qml"), or any
    // QML text given with loadText. Initial properties are set on the root object. Returns the root
    // item, or nullptr (with the errors as the test's failure message).
    QQuickItem *load(const QString &moduleFile, const QVariantMap &initialProperties = {});
    QQuickItem *loadText(const QByteArray &qml, const QVariantMap &initialProperties = {});
    QQuickItem *root() const;

    // The visible item with this objectName, searching the whole tree (popups included).
    QQuickItem *find(const QString &objectName) const;
    QString textOf(const QString &objectName) const;

    bool click(const QString &objectName);
    bool clickAt(QQuickItem *item, QPointF local = QPointF(-1, -1));
    bool type(const QString &objectName, const QString &text);
    void resize(QSize size);

    // Spins the event loop (animations, timers, queued calls).
    void settle(int milliseconds = 0);

    QList<QQmlError> warnings() const;
    // Hands over the warnings seen so far; a test that expects a warning takes it so it does not fail.
    QList<QQmlError> takeWarnings();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace kavri::test
