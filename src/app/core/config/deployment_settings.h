#pragma once

#include <QString>
#include <QUrl>

namespace kavri::config {

// Addresses and texts fixed per deployment, set when the program is built (next to the backend
// address): KAVRI_SUPPORT_EMAIL, KAVRI_WEB_SITE_URL and KAVRI_LEGAL_NOTICE.
struct DeploymentSettings
{
    // The address support mail goes to.
    static QString supportEmail();
    // The marketplace's public web site (scheme and host, no trailing slash).
    static QUrl webSiteUrl();
    // The owner's one-line legal notice shown in the about dialog.
    static QString legalNotice();
};

} // namespace kavri::config
