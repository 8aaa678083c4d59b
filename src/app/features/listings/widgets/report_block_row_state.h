#pragma once

#include "core/state/state.h"
#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::listings {

// The Report and Block buttons under a listing (or on a profile). Report asks for a reason in a
// sheet and writes one `reports` row; Block and Unblock write and delete the viewer's `blocks` row
// for `blockedId`. The viewer is whoever the backend's session holds at the moment of each action,
// so a row made while signed out acts for the user who signed in since. The blocked flag is read
// when the row starts and again when another user signs in; it is this row's own (not shared with
// other rows), and a failed load leaves it at "Block". Messages show only while the row exists.
class ReportBlockRowState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString targetType READ targetType WRITE setTargetType NOTIFY targetChanged REQUIRED)
    Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY targetChanged REQUIRED)
    Q_PROPERTY(QString blockedId READ blockedId WRITE setBlockedId NOTIFY blockedIdChanged REQUIRED)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(QString blockLabel READ blockLabel NOTIFY blockedChanged)
    // The Block button is left out for the viewer's own id (and shown when nobody is signed in).
    Q_PROPERTY(bool blockShown READ blockShown NOTIFY viewerChanged)
    // A block or unblock is on its way; taps meanwhile are ignored.
    Q_PROPERTY(bool blockBusy READ blockBusy NOTIFY blockBusyChanged)
public:
    explicit ReportBlockRowState(QObject *parent = nullptr);

    QString targetType() const { return m_targetType; }
    void setTargetType(const QString &type);
    QString targetId() const { return m_targetId; }
    void setTargetId(const QString &id);
    QString blockedId() const { return m_blockedId; }
    void setBlockedId(const QString &id);
    bool blocked() const { return m_blocked; }
    QString blockLabel() const;
    bool blockShown() const;
    bool blockBusy() const { return m_blockBusy; }

    // Opens the report sheet over `page` (the screen's root item) and sends what it answers.
    Q_INVOKABLE void report(QQuickItem *page);
    // Block, or Unblock while blocked.
    Q_INVOKABLE void toggleBlock();

    // The seven reasons, the first being the one a sheet starts with.
    static const QStringList &reasons();
    QString sheetHeading() const { return QStringLiteral("Report this ") + m_targetType; }

    static QString signInToReportText() { return QStringLiteral("Sign in to report."); }
    static QString signInToBlockText() { return QStringLiteral("Sign in to block."); }
    static QString reportSentText() { return QStringLiteral("Report sent — thank you. Our team will review it."); }
    static QString duplicateReportText() { return QStringLiteral("You already reported this — our team is on it."); }
    static QString reportFailedPrefix() { return QStringLiteral("Could not send report: "); }
    static QString reportRetryText() { return QStringLiteral("Could not send report — try again."); }
    static QString blockedText() { return QStringLiteral("Blocked — they can no longer message you."); }
    static QString unblockedText() { return QStringLiteral("Unblocked."); }
    static QString blockFailedPrefix() { return QStringLiteral("Could not update block: "); }

Q_SIGNALS:
    void targetChanged();
    void blockedIdChanged();
    void blockedChanged();
    void viewerChanged();
    void blockBusyChanged();

protected:
    void started() override;

private:
    QString viewerId() const;
    void followViewer();
    void restartBlockedState();
    QCoro::Task<void> loadBlocked();
    QCoro::Task<void> runReport(QQuickItem *page);
    QCoro::Task<void> runToggle(QString viewer);
    void setBlocked(bool blocked);
    void setBlockBusy(bool busy);

    QString m_targetType;
    QString m_targetId;
    QString m_blockedId;
    bool m_blocked = false;
    bool m_blockBusy = false;
    // The viewer the Block button and the flag were last decided for.
    QString m_viewer;
    // Counts viewer and target changes: an answer for an earlier one leaves the flag alone.
    int m_turn = 0;
    state::ProviderSubscription m_userWatch;
};

} // namespace kavri::listings
