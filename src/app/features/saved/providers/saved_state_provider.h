#pragma once

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavri::saved {

// Whether the signed-in user saved one product, asked once and kept for the run, so a card of the
// same product made again (a visit of home later) asks nothing. A stored tap writes the new state in
// (`remember`); a failed look-up stays an error that the next reader asks again (`savedStateOf`).
// It follows the signed-in user: another user's key forgets every kept state. False without a user,
// with nothing sent. Whatever else stores or removes a product favourite writes the outcome in too.
class SavedStateNotifier : public state::AsyncNotifier<bool>
{
public:
    explicit SavedStateNotifier(QString productId) : m_productId(std::move(productId)) {}

    QCoro::Task<bool> build() override;

    // The state a stored change left, for the user whose key was current when it started: ignored when
    // another user is signed in by now, so one user's heart never reaches the next user's cards.
    void remember(const QString &userKey, bool saved);

private:
    QString m_productId;
};

extern const state::AsyncNotifierProviderFamily<SavedStateNotifier, QString> savedStateProvider;

// The kept state of `productId`, asked of the backend only when nothing is kept (or the last look-up
// failed). Never fails: a failed look-up reads as not saved, silently, and is not kept.
QCoro::Task<bool> savedStateOf(state::ProviderContainer *container, QString productId);

// Writes a stored change into the kept state (see SavedStateNotifier::remember).
void rememberSaved(state::ProviderContainer &container, const QString &userKey, const QString &productId, bool saved);

} // namespace kavri::saved
