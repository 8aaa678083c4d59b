#include "features/profile/widgets/profile_actions_menu_state.h"

#include "core/ui/modals.h"

#include <QQuickItem>

namespace kavri::profile {

ProfileActionsMenuState::ProfileActionsMenuState(QObject *parent) : ScreenState(parent) {}

void ProfileActionsMenuState::choose(const QString &value, QQuickItem *page)
{
    if (value != reportValue() || page == nullptr)
        return;
    // The dialog lives on its own until it is closed; the report and block row inside does the work.
    ui::openModal(page, ui::moduleView(QStringLiteral("features/profile/widgets/ReportBlockDialog.qml")),
                  {{QStringLiteral("userId"), m_userId}, {QStringLiteral("page"), QVariant::fromValue(page)}});
}

} // namespace kavri::profile
