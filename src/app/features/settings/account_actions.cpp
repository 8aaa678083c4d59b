#include "features/settings/account_actions.h"

#include "core/config/deployment_settings.h"

#include <QQuickItem>

namespace kavri::settings {

AccountActions::AccountActions(QObject *parent)
    : QObject(parent)
{
}

void AccountActions::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

QString AccountActions::supportEmail() const
{
    return config::DeploymentSettings::supportEmail();
}

void AccountActions::showAccountSwitcher() {}
void AccountActions::confirmSignOut() {}
void AccountActions::confirmDeleteAccount() {}
void AccountActions::shareReferral() {}
void AccountActions::contactSupport() {}
void AccountActions::openHelp() {}
void AccountActions::aboutDialog(const QString &) {}

} // namespace kavri::settings
