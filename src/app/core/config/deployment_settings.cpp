/*
 * Turns three build-time macros into Qt values. Each macro has its own default, used only when the
 * build defines none, so a deployment can override one and keep the others.
 */
#include "core/config/deployment_settings.h"

#ifndef KAVRI_SUPPORT_EMAIL
#define KAVRI_SUPPORT_EMAIL "support@kavri.app"
#endif
#ifndef KAVRI_WEB_SITE_URL
#define KAVRI_WEB_SITE_URL "https://kavri.app"
#endif
#ifndef KAVRI_LEGAL_NOTICE
#define KAVRI_LEGAL_NOTICE "© 2026 KAVRI. All rights reserved."
#endif

namespace kavri::config {

QString DeploymentSettings::supportEmail()
{
    return QString::fromUtf8(KAVRI_SUPPORT_EMAIL);
}

QUrl DeploymentSettings::webSiteUrl()
{
    return QUrl(QString::fromUtf8(KAVRI_WEB_SITE_URL));
}

QString DeploymentSettings::legalNotice()
{
    // The default text holds a non-ASCII sign, so its bytes have to be read as UTF-8.
    return QString::fromUtf8(KAVRI_LEGAL_NOTICE);
}

} // namespace kavri::config
