#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/profile.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::ui {
class MessageBars;
}

namespace kavri::settings {

// One row of the settings page. The rows are made once and changed in place, so a new value never
// rebuilds the list (a switch keeps its place and the page its scroll position).
class SettingsEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows are made by SettingsScreenState.")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(bool isSwitch READ isSwitch CONSTANT)
    Q_PROPERTY(bool chevron READ chevron CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Empty: no subtitle line.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // A lock in place of the chevron or the switch; a tap opens the sign-in prompt.
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    // Switches only: whether the switch reacts.
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // Switches only: the position shown (off while locked or disabled, whatever is stored).
    Q_PROPERTY(bool value READ value NOTIFY changed)
    // Drawn at half opacity: a switch that is locked or disabled.
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed)
public:
    SettingsEntry(QString key, QString icon, QColor accent, bool isSwitch, bool chevron, QObject *parent);

    const QString &key() const { return m_key; }
    const QString &icon() const { return m_icon; }
    QColor accent() const { return m_accent; }
    bool isSwitch() const { return m_isSwitch; }
    bool chevron() const { return m_chevron; }
    const QString &title() const { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    bool locked() const { return m_locked; }
    bool enabled() const { return m_enabled; }
    bool value() const { return m_value; }
    bool dimmed() const { return m_isSwitch && (m_locked || !m_enabled); }

    // Emits `changed` only when something differs.
    void update(const QString &title, const QString &subtitle, bool locked, bool enabled = true, bool stored = false);

Q_SIGNALS:
    void changed();

private:
    QString m_key;
    QString m_icon;
    QColor m_accent;
    bool m_isSwitch = false;
    bool m_chevron = true;
    QString m_title;
    QString m_subtitle;
    bool m_locked = false;
    bool m_enabled = true;
    bool m_value = false;
};

// A titled group of rows.
class SettingsGroup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Sections are made by SettingsScreenState.")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<kavri::settings::SettingsEntry> rows READ rowList CONSTANT)
public:
    SettingsGroup(QString key, QObject *parent) : QObject(parent), m_key(std::move(key)) {}

    const QString &key() const { return m_key; }
    const QString &title() const { return m_title; }
    bool shown() const { return m_shown; }
    const QList<SettingsEntry *> &rows() const { return m_rows; }
    QQmlListProperty<SettingsEntry> rowList() { return QQmlListProperty<SettingsEntry>(this, &m_rows); }

    SettingsEntry *add(SettingsEntry *row)
    {
        m_rows.append(row);
        return row;
    }
    void update(const QString &title, bool shown);

Q_SIGNALS:
    void changed();

private:
    QString m_key;
    QString m_title;
    bool m_shown = true;
    QList<SettingsEntry *> m_rows;
};

// The settings page: a header with the user, the sections Account, Preferences, Notifications,
// Privacy & Legal, Support, Admin (administrators only) and About, then the sign-out or sign-in
// button and "Delete account". It holds no settings of its own: every row shows the providers'
// current values and changes them there. A visitor (nobody signed in, or guest mode) sees the same
// page with the rows that need an account locked.
class SettingsScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // The page root: sheets open over it.
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // The account and support actions (an AccountActions); its invokables are called by name.
    Q_PROPERTY(QObject *actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(QQmlListProperty<kavri::settings::SettingsGroup> sections READ sectionList CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY viewerChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY textsChanged)
    Q_PROPERTY(QString signInText READ signInText NOTIFY textsChanged)
    Q_PROPERTY(QString headerName READ headerName NOTIFY headerChanged)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY headerChanged)
    Q_PROPERTY(QString headerPhoto READ headerPhoto NOTIFY headerChanged)
    Q_PROPERTY(QString headerLetter READ headerLetter NOTIFY headerChanged)
    Q_PROPERTY(QString headerLink READ headerLink NOTIFY headerChanged)
public:
    explicit SettingsScreenState(QObject *parent = nullptr);
    ~SettingsScreenState() override;

    // The pickers' rows, in order: {value, title, subtitle}.
    static QVariantList themeOptions();
    static QVariantList languageOptions();
    static QVariantList currencyOptions();
    // "Location enabled — showing items near " and the label, or "your area" without one.
    static QString locationEnabledText(const std::optional<QString> &label);

    QQuickItem *page() const;
    void setPage(QQuickItem *page);
    QObject *actions() const { return m_actions; }
    void setActions(QObject *actions);
    const QList<SettingsGroup *> &sections() const { return m_sections; }
    QQmlListProperty<SettingsGroup> sectionList() { return QQmlListProperty<SettingsGroup>(this, &m_sections); }
    bool signedIn() const { return m_signedIn; }
    // The texts bound by the view are kept from the last refresh: reading a provider inside a
    // binding could rebuild it there (another account) and notify the page in the middle of it.
    QString title() const { return m_texts.title; }
    QString signOutText() const { return m_texts.signOut; }
    QString signInText() const { return m_texts.signIn; }
    QString headerName() const { return m_texts.name; }
    QString headerSubtitle() const { return m_texts.subtitle; }
    QString headerPhoto() const { return m_texts.photo; }
    QString headerLetter() const { return m_texts.letter; }
    QString headerLink() const { return m_texts.link; }

    // The row with that key, for the view and tests.
    Q_INVOKABLE kavri::settings::SettingsEntry *row(const QString &key) const;
    // A tap on a row (a visitor's tap on a locked row opens the sign-in prompt).
    Q_INVOKABLE void tap(const QString &key);
    // A switch moved to `value`.
    Q_INVOKABLE void toggle(const QString &key, bool value);
    Q_INVOKABLE void tapHeader();
    // The button under the sections: sign-out, or the way in for a visitor.
    Q_INVOKABLE void signOutOrIn();
    Q_INVOKABLE void deleteAccount();

Q_SIGNALS:
    void pageChanged();
    void actionsChanged();
    void viewerChanged();
    void textsChanged();
    void headerChanged();

protected:
    void started() override;

private:
    QString translated(const QString &key) const;
    std::optional<data::Profile> shownProfile() const;
    QString versionText() const;
    void onUser();
    void refresh();
    void refreshOnce();
    void callAction(const char *name, const QVariant &argument = QVariant());
    QCoro::Task<void> promptSignIn();
    QCoro::Task<void> pick(QString kind);
    QCoro::Task<void> store(QCoro::Task<QString> writing);
    QCoro::Task<void> enableLocation();

    QPointer<QQuickItem> m_page;
    QPointer<QObject> m_actions;
    QList<SettingsGroup *> m_sections;
    bool m_signedIn = false;
    struct Texts
    {
        QString title, signOut, signIn, name, subtitle, photo, letter, link;
        bool operator==(const Texts &) const = default;
    };
    Texts m_texts;
    // A refresh asked for while one runs (a provider it reads notified) runs after it.
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    state::ProviderSubscription m_user;
    state::ProviderSubscription m_profile;
    state::ProviderSubscription m_admin;
    state::ProviderSubscription m_locale;
    state::ProviderSubscription m_theme;
    state::ProviderSubscription m_notifications;
    state::ProviderSubscription m_region;
    state::ProviderSubscription m_version;
    state::ProviderSubscription m_location;
};

} // namespace kavri::settings
