#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/profile.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace kavri::create {

// One way of creating something from the hub, as its card shows it for the current offerings.
class CreateOption
{
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString route MEMBER route CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool comingSoon MEMBER comingSoon CONSTANT)
    Q_PROPERTY(bool highlighted MEMBER highlighted CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
public:
    QString icon;
    QString title;
    QString subtitle;
    QString route;
    QColor color;
    bool comingSoon = false;
    bool highlighted = false;
    QColor borderColor;
    qreal borderWidth = 1.5;
};

// One entry of the offering table (also a chip of the "You offer" card, where an unknown key is its
// own label and has no icon).
class OfferingChoice
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    QString key;
    QString label;
    QString icon;
};

// The six ways of creating, in their fixed order, none highlighted.
const QList<CreateOption> &createOptions();
// The four offerings a seller can choose, in their fixed order.
const QList<OfferingChoice> &offeringChoices();
// Whether the option of `route` matches what the user offers.
bool highlighted(const QString &route, const QStringList &offerings);
// The options for these offerings: the highlighted ones first, then the rest, each group in table
// order, with the border that marks them.
QList<CreateOption> orderedOptions(const QStringList &offerings);
// The chips of the stored keys, in their stored order.
QList<OfferingChoice> offeringChips(const QStringList &offerings);

// The offerings question: its own ordered choice, copied once from the offerings it was made with.
// The hub makes a new one each time the question comes on screen.
class OfferingsSelectorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the create hub")
    // The chosen keys, in the order they were chosen.
    Q_PROPERTY(QStringList selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)
public:
    using SaveAction = std::function<void(const QStringList &)>;
    OfferingsSelectorState(QStringList initial, SaveAction onSave, QObject *parent = nullptr);

    QStringList selection() const { return m_selection; }
    bool saving() const { return m_saving; }
    bool canContinue() const { return !m_selection.isEmpty() && !m_saving; }

    // A tap on an offering's card: removes a chosen key, adds another at the end.
    Q_INVOKABLE void toggle(const QString &key);
    // "Continue": hands the choice to the save action and spins until the hub stops it.
    Q_INVOKABLE void submit();
    void setSaving(bool saving);

Q_SIGNALS:
    void selectionChanged();
    void savingChanged();
    void canContinueChanged();

private:
    QStringList m_selection;
    SaveAction m_onSave;
    bool m_saving = false;
};

// The "Create" tab: the offerings question for a signed-in user who has none (or is changing them),
// otherwise the ways of creating, the matching ones first; a visitor sees them locked and is asked
// to sign up.
class CreateHubScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Signed in and not a guest.
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY contentChanged)
    // Changing offerings already chosen: the question with a back arrow.
    Q_PROPERTY(bool editing READ editing NOTIFY contentChanged)
    // The stored offering keys in use (empty while the profile loads, failed or is missing).
    Q_PROPERTY(QStringList offerings READ offerings NOTIFY contentChanged)
    // The question while it shows, else none (the options list shows).
    Q_PROPERTY(kavri::create::OfferingsSelectorState *selector READ selector NOTIFY selectorChanged)
    // CreateOption values in display order.
    Q_PROPERTY(QVariantList options READ options NOTIFY contentChanged)
    // OfferingChoice values of the "You offer" card, empty when it is not shown.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged)
    // OfferingChoice values of the question, in table order.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
public:
    explicit CreateHubScreenState(QObject *parent = nullptr);
    ~CreateHubScreenState() override;

    bool authenticated() const { return m_authenticated; }
    bool editing() const { return m_editing; }
    QStringList offerings() const { return m_offerings; }
    OfferingsSelectorState *selector() const { return m_selector; }
    QVariantList options() const;
    QVariantList chips() const;
    QVariantList choices() const;

    // A tap on an option's card: the coming-soon sheet for the advertising one, else the option's
    // form for a signed-in user and the sign-up dialog for anyone else. `page` is the screen's root.
    Q_INVOKABLE void openOption(const QString &route, QQuickItem *page);
    // The banner's "Sign Up".
    Q_INVOKABLE void signUp();
    // "Edit" on the "You offer" card, and the back arrow while editing (nothing is saved).
    Q_INVOKABLE void edit();
    Q_INVOKABLE void stopEditing();

    static QString comingSoonName() { return QStringLiteral("Ad campaigns"); }
    static QString saveFailedPrefix() { return QStringLiteral("Could not save preferences: "); }

Q_SIGNALS:
    void contentChanged();
    void selectorChanged();

protected:
    void started() override;

private:
    bool isAuthenticated() const;
    void update();
    std::optional<data::Profile> currentProfile() const;
    void saveOfferings(const QStringList &keys);
    QCoro::Task<void> runSave(QStringList keys);
    QCoro::Task<void> runSignUpDialog(QPointer<QQuickItem> page);
    void onProfile();

    state::ProviderSubscription m_userWatch;
    state::ProviderSubscription m_profileWatch;
    bool m_authenticated = false;
    bool m_editing = false;
    QStringList m_offerings;
    QPointer<OfferingsSelectorState> m_selector;
    // A save has ended and the profile it stored is loading again.
    bool m_awaitingReload = false;
};

} // namespace kavri::create
