#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::settings {

// The account and support actions the settings page starts: the account switcher, sign-out,
// account deletion, the referral sheet, mail to support, the help sheet and the about dialog.
// The settings page holds one and sets `page` to its root item; every sheet, dialog and message bar
// opens over that page, and nothing continues once the page has gone.
class AccountActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // The support address (the "Contact support" row's subtitle).
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    explicit AccountActions(QObject *parent = nullptr);

    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);
    QString supportEmail() const;

    Q_INVOKABLE void showAccountSwitcher();
    Q_INVOKABLE void confirmSignOut();
    Q_INVOKABLE void confirmDeleteAccount();
    Q_INVOKABLE void shareReferral();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void openHelp();
    // `version` is the app version text; empty while unknown.
    Q_INVOKABLE void aboutDialog(const QString &version);

Q_SIGNALS:
    void pageChanged();

private:
    QPointer<QQuickItem> m_page;
};

} // namespace kavri::settings
