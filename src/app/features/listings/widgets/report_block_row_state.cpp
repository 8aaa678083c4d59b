/*
 * Lets the viewer report a target and block or unblock a user, through the `reports` and `blocks`
 * tables. started() notes the viewer, listens for a change of user and reads the blocked state.
 * report() and toggleBlock() check the sign-in, then launch a coroutine that awaits one of the
 * local helpers and shows the outcome as a message. m_turn ties an answer about blocking to the
 * viewer and blocked id it was asked for: restartBlockedState() raises it, and an answer from an
 * earlier turn is dropped.
 */
#include "features/listings/widgets/report_block_row_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_error.h"
#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"

#include <QQuickItem>
#include <QVariantMap>

namespace kavri::listings {

namespace {

using backend::Json;

// These helpers do not touch the State: a guarded await must not sit inside a catch-all.

QCoro::Task<bool> isBlocked(backend::BackendClient *client, QString viewer, QString blockedId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("blocks"));
        query.select(QStringLiteral("blocked_id"))
            .eq(QStringLiteral("blocker_id"), Json(viewer))
            .eq(QStringLiteral("blocked_id"), Json(blockedId));
        const Json row = co_await query.maybeSingle();
        // The presence of a row is the whole answer; its content is not read.
        co_return !row.is_null();
    } catch (...) {
        // The row then offers "Block"; blocking again fails with its own message.
        qCInfo(lcFeatures) << "blocked state not read:" << currentFailureText();
        co_return false;
    }
}

// Built outside the coroutine: g++ 12 cannot compile such initializers inside one.
Json reportRow(const QString &reporter, const QString &targetType, const QString &targetId, const QString &reason,
               const QString &details)
{
    return Json{{"reporter_id", reporter},
                {"target_type", targetType},
                {"target_id", targetId},
                {"reason", reason},
                {"details", details.isEmpty() ? Json(nullptr) : Json(details)}};
}

// The message the outcome of a report shows.
QCoro::Task<QString> sendReport(backend::BackendClient *client, Json row)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("reports"));
        query.insert(std::move(row));
        co_await query.execute();
        co_return ReportBlockRowState::reportSentText();
    } catch (const backend::BackendError &error) {
        // The backend allows one report per reporter and target.
        if (error.code() == QLatin1String("23505"))
            co_return ReportBlockRowState::duplicateReportText();
        co_return ReportBlockRowState::reportFailedPrefix() + error.message();
    } catch (...) {
        qCInfo(lcFeatures) << "report not sent:" << currentFailureText();
        co_return ReportBlockRowState::reportRetryText();
    }
}

Json blockRow(const QString &blocker, const QString &blocked)
{
    return Json{{"blocker_id", blocker}, {"blocked_id", blocked}};
}

// The failure's text, empty when the block or unblock went through.
QCoro::Task<QString> writeBlock(backend::BackendClient *client, QString viewer, QString blockedId, bool block)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("blocks"));
        if (block) {
            query.insert(blockRow(viewer, blockedId));
        } else {
            // Both filters are needed: without the blocker the delete would also match other
            // people's blocks of this user, and without the blocked id it would match the viewer's
            // whole list.
            query.deleteRows()
                .eq(QStringLiteral("blocker_id"), Json(viewer))
                .eq(QStringLiteral("blocked_id"), Json(blockedId));
        }
        co_await query.execute();
        co_return QString();
    } catch (...) {
        const QString text = currentFailureText();
        // runToggle() takes an empty text for success, so a failure without words gets some.
        co_return text.isEmpty() ? QStringLiteral("Unknown error") : text;
    }
}

} // namespace

ReportBlockRowState::ReportBlockRowState(QObject *parent) : ScreenState(parent) {}

const QStringList &ReportBlockRowState::reasons()
{
    // Built once and handed out by reference. The order matters: runReport() falls back to the
    // first entry.
    static const QStringList all{
        QStringLiteral("Scam or fraud"),
        QStringLiteral("Counterfeit or fake item"),
        QStringLiteral("Prohibited or illegal item"),
        QStringLiteral("Offensive or inappropriate content"),
        QStringLiteral("Harassment or abuse"),
        QStringLiteral("Spam or misleading"),
        QStringLiteral("Other"),
    };
    return all;
}

void ReportBlockRowState::setTargetType(const QString &type)
{
    if (m_targetType == type)
        return;
    m_targetType = type;
    emit targetChanged();
}

void ReportBlockRowState::setTargetId(const QString &id)
{
    if (m_targetId == id)
        return;
    m_targetId = id;
    emit targetChanged();
}

void ReportBlockRowState::setBlockedId(const QString &id)
{
    if (m_blockedId == id)
        return;
    m_blockedId = id;
    emit blockedIdChanged();
    // blockShown() depends on the blocked id as well as on the viewer, so a new id is announced as
    // a viewer change too.
    emit viewerChanged();
    // Before the state is attached nothing is read here; started() does the first read with
    // whatever id is set by then.
    if (isAttached())
        restartBlockedState();
}

QString ReportBlockRowState::blockLabel() const
{
    return m_blocked ? QStringLiteral("Unblock") : QStringLiteral("Block");
}

bool ReportBlockRowState::blockShown() const
{
    // A guest sees the button too, and toggleBlock() answers the tap with the sign-in message. It
    // is hidden only from a signed-in viewer whose own id is the blocked id.
    return m_viewer.isEmpty() || m_viewer != m_blockedId;
}

QString ReportBlockRowState::viewerId() const
{
    // Asks the client each time instead of using m_viewer, so that every step acts for the user
    // the session holds at that moment.
    const auto user = container().read(backendClientProvider)->currentUser();
    return user ? user->id() : QString();
}

void ReportBlockRowState::started()
{
    // Noted before the listening starts, because followViewer() compares with it to tell a new
    // user from a renewed session.
    m_viewer = viewerId();
    emit viewerChanged();
    m_userWatch = container().listen(currentUserProvider, [this] { followViewer(); });
    launch(loadBlocked());
}

void ReportBlockRowState::followViewer()
{
    const QString viewer = viewerId();
    // Token renewals announce the same user: nothing to do.
    if (viewer == m_viewer)
        return;
    m_viewer = viewer;
    emit viewerChanged();
    restartBlockedState();
}

void ReportBlockRowState::restartBlockedState()
{
    // Raising the turn first makes the answers still under way stale. The busy flag must be
    // cleared here, since a stale runToggle() returns before it would do so, and the button would
    // stay blocked.
    ++m_turn;
    setBlockBusy(false);
    setBlocked(false);
    launch(loadBlocked());
}

QCoro::Task<void> ReportBlockRowState::loadBlocked()
{
    const QString viewer = viewerId();
    // For a guest, for the viewer's own id or without an id there is nothing to ask, and the state
    // stays as it is, not blocked after a restart.
    if (viewer.isEmpty() || viewer == m_blockedId || m_blockedId.isEmpty())
        co_return;
    const int turn = m_turn;
    const bool blocked =
        co_await guard(isBlocked(container().read(backendClientProvider), viewer, m_blockedId));
    // If the user changes while a read of turn 3 is awaited, m_turn is 4 by now and the old
    // viewer's answer is dropped.
    if (turn == m_turn)
        setBlocked(blocked);
}

void ReportBlockRowState::report(QQuickItem *page)
{
    if (!isAttached())
        return;
    if (viewerId().isEmpty()) {
        messages().show(ui::MessageBar::plain(signInToReportText()));
        return;
    }
    launch(runReport(page));
}

QCoro::Task<void> ReportBlockRowState::runReport(QQuickItem *page)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("heading"), sheetHeading());
    properties.insert(QStringLiteral("reasons"), reasons());
    const std::optional<QVariant> answer = co_await guard(
        ui::showModal(page, QStringLiteral("features/listings/widgets/ReportSheet.qml"), properties));
    if (!answer)
        co_return;
    const QVariantMap chosen = answer->toMap();
    QString reason = chosen.value(QStringLiteral("reason")).toString();
    // A missing or unknown reason becomes "Scam or fraud", so the stored reason is always one of
    // the list.
    if (!reasons().contains(reason))
        reason = reasons().first();
    const QString details = chosen.value(QStringLiteral("details")).toString().trimmed();
    // Whoever is signed in now sends it; a sign-out while the sheet was open sends nothing.
    const QString viewer = viewerId();
    if (viewer.isEmpty()) {
        messages().show(ui::MessageBar::plain(signInToReportText()));
        co_return;
    }
    // No await stands between reading the viewer and building the row, so the reporter is the user
    // who has just been checked.
    Json row = reportRow(viewer, m_targetType, m_targetId, reason, details);
    // sendReport() answers with a text for success and failure alike, so it is shown without a
    // further test.
    const QString text = co_await guard(sendReport(container().read(backendClientProvider), std::move(row)));
    messages().show(ui::MessageBar::plain(text));
}

void ReportBlockRowState::toggleBlock()
{
    // Without the busy test a second tap during a write would still see the old m_blocked and send
    // the same write again.
    if (!isAttached() || m_blockBusy)
        return;
    const QString viewer = viewerId();
    if (viewer.isEmpty()) {
        messages().show(ui::MessageBar::plain(signInToBlockText()));
        return;
    }
    // blockShown() already hides the button in this case; the test here keeps other callers from
    // writing a block of oneself.
    if (viewer == m_blockedId)
        return;
    launch(runToggle(viewer));
}

QCoro::Task<void> ReportBlockRowState::runToggle(QString viewer)
{
    const int turn = m_turn;
    // The wanted state is fixed before the await. With m_blocked false, `block` is true, a row is
    // inserted, and after success the label turns to "Unblock"; after a failure m_blocked is
    // untouched and the label stays "Block".
    const bool block = !m_blocked;
    setBlockBusy(true);
    const QString failure =
        co_await guard(writeBlock(container().read(backendClientProvider), viewer, m_blockedId, block));
    // Another user or another blocked id meanwhile: this answer is about neither.
    if (turn != m_turn)
        co_return;
    // Cleared before the failure is looked at, so the button can be tapped again after either
    // outcome.
    setBlockBusy(false);
    if (!failure.isEmpty()) {
        messages().show(ui::MessageBar::plain(blockFailedPrefix() + failure));
        co_return;
    }
    setBlocked(block);
    messages().show(ui::MessageBar::plain(block ? blockedText() : unblockedText()));
}

void ReportBlockRowState::setBlocked(bool blocked)
{
    if (m_blocked == blocked)
        return;
    m_blocked = blocked;
    emit blockedChanged();
}

void ReportBlockRowState::setBlockBusy(bool busy)
{
    if (m_blockBusy == busy)
        return;
    m_blockBusy = busy;
    emit blockBusyChanged();
}

} // namespace kavri::listings
