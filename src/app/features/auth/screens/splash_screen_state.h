#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace kavri {

// The first page of every run: after a fixed wait it replaces itself with "/home" when the backend
// client holds a session at that moment, else with "/login". Auth events during the wait only
// redraw the page; they neither shorten the wait nor decide the destination.
class SplashScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr std::chrono::milliseconds kWait{2000};

    explicit SplashScreenState(QObject *parent = nullptr);
    // Starts at once (tests drive the screen without a view and may shorten the wait).
    explicit SplashScreenState(ui::AppContext &context, std::chrono::milliseconds wait = kWait,
                               QObject *parent = nullptr);
    ~SplashScreenState() override;

    // The end of the wait: one navigation, decided by the session of this moment.
    void finishWait();
    const QTimer &waitTimer() const { return m_wait; }

Q_SIGNALS:
    // Every auth event; the page has nothing that depends on it beyond a redraw.
    void authEvent();

protected:
    void started() override;

private:
    // A member, so a page that is gone before the wait ends never navigates.
    QTimer m_wait;
    bool m_done = false;
    state::ProviderSubscription m_authEvents;
};

} // namespace kavri
