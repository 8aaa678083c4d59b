#pragma once

#include "core/ui/app_context.h"
#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::listings {

// The save heart of a product card. Created with the card, it shows the product's kept saved state
// (savedStateProvider: asked of the backend only the first time a product is shown to this user); a
// tap flips the heart at once and stores or removes the favourite, putting the heart back when that
// fails and keeping the stored state for cards made later. Each heart holds its own state meanwhile,
// so another card of the same product already shown keeps what it showed. Taps while the heart's own
// request runs are ignored, so a look-up and an insert never overlap. A guest's tap stores nothing:
// the heart stays empty and a bar says why. Another signed-in user empties the heart and asks again.
class WishlistButtonState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY productIdChanged REQUIRED)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit WishlistButtonState(QObject *parent = nullptr);

    QString productId() const { return m_productId; }
    void setProductId(const QString &id);
    bool saved() const { return m_saved; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void toggle();

    static QString signInText() { return QStringLiteral("Sign in to save listings."); }

Q_SIGNALS:
    void productIdChanged();
    void savedChanged();
    void busyChanged();

protected:
    void started() override;

private:
    void userChanged();
    QCoro::Task<void> lookUp();
    QCoro::Task<void> runToggle();
    void setSaved(bool saved);
    void setBusy(bool busy);

    QString m_productId;
    bool m_saved = false;
    bool m_busy = false;
    // Counts user changes: a request started under an earlier user leaves the heart alone.
    int m_userTurn = 0;
    state::ProviderSubscription m_userWatch;
};

} // namespace kavri::listings
