#pragma once

#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::profile {

// The seller page's three-dot menu: its one entry opens the dialog to report or block the user.
class ProfileActionsMenuState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userId MEMBER m_userId NOTIFY userIdChanged REQUIRED)
public:
    explicit ProfileActionsMenuState(QObject *parent = nullptr);

    // The menu's entry and its value.
    static QString entryText() { return QStringLiteral("🚩 Report or ⛔ Block…"); }
    static QString reportValue() { return QStringLiteral("report"); }

    // A chosen entry: "report" opens the dialog over `page` (the screen's root item).
    Q_INVOKABLE void choose(const QString &value, QQuickItem *page);

Q_SIGNALS:
    void userIdChanged();

private:
    QString m_userId;
};

} // namespace kavri::profile
