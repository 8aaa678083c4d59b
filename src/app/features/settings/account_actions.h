#pragma once

#include "core/backend/json.h"
#include "core/services/account_switcher.h"
#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace kavri::settings {

// The stores the account switcher works on: the program's backend client, settings store and secure
// store. Tests point it at their own plugins.
extern const state::Provider<AccountSwitcher::Stores> accountSwitcherStoresProvider;

// One component the program is built from, for the about dialog's licence list.
struct UsedComponent
{
    QString name;
    QString licence;
};

// The referral procedure's answer, once it has been read.
struct ReferralInfo
{
    QString code;
    // The number of users who joined with the code, as the backend wrote it ("0" when null).
    QString joined;
};

// Texts and links of the account and support actions, decided here so views only show them.
struct AccountActionTexts
{
    // The avatar letter of a remembered account: the e-mail's first character in upper case, "U"
    // for an account without an e-mail.
    static QString avatarLetter(const QString &email);

    // The answer of kavri_my_referrals read as a code and a count; none when it is not an object
    // or holds no code.
    static std::optional<ReferralInfo> readReferral(const backend::Json &answer);
    // "Your code: <code> · <joined> joined so far".
    static QString referralLine(const ReferralInfo &info);
    // <site>/login?ref=<code>, the code encoded as one query value ("+" and "&" included).
    static QUrl referralLink(const QString &code, const QUrl &site);
    // What "Share invite link" hands to the share sheet.
    static QString referralShareText(const QString &code, const QUrl &site);
    static QString referralUnavailable();

    // mailto:<address>?subject=KAVRI%20Support%20Request
    static QUrl supportMailLink(const QString &address);
    static QString supportFallback(const QString &address);

    // The help sheet's questions and answers, in order: each a map of "question" and "answer".
    static QVariantList helpItems();

    // The version the about dialog shows: the given one, "1.0.0" when it is empty.
    static QString aboutVersion(const QString &version);
    static QString aboutDescription();
    // Everything the program links or draws with, in the order the dialog lists it.
    static QList<UsedComponent> usedComponents();
};

// The routines behind AccountActions, over `page` (the settings page's root). Each opens its sheet
// or dialog over the page, stops once the page has gone, and never fails to its caller: failures
// end in a message bar or the log.
QCoro::Task<void> runAccountSwitcher(QQuickItem *page);
QCoro::Task<void> runSignOut(QQuickItem *page);
QCoro::Task<void> runDeleteAccount(QQuickItem *page);
QCoro::Task<void> runShareReferral(QQuickItem *page);
QCoro::Task<void> runContactSupport(QQuickItem *page);
QCoro::Task<void> runHelp(QQuickItem *page);
QCoro::Task<void> runAbout(QQuickItem *page, QString version);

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
    // Runs one routine at a time: a second tap while one waits (a call, a sheet) is ignored.
    void run(std::function<QCoro::Task<void>(QQuickItem *page)> routine);

    QPointer<QQuickItem> m_page;
    bool m_running = false;
};

} // namespace kavri::settings
