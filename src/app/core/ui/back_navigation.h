#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kavri::ui {

// The desktop's back gestures (Alt+Left, the mouse's back button) on a page: they do what the
// page's back control does, and nothing on a page without one. A back control is a visible,
// enabled button declaring `readonly property bool backControl: true` (the app bar's arrow does).
class BackNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The first back control shown in the page's tree, or null.
    static QQuickItem *backControlIn(QQuickItem *page);
    // Clicks the page's back control; false when it has none.
    Q_INVOKABLE bool goBack(QQuickItem *page) const;
};

} // namespace kavri::ui
