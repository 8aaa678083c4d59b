/*
 * Shows and changes whether one product is saved for the signed-in user. Starting and each user
 * change run a look-up; a tap flips the flag first and stores it afterwards, flipping back on
 * failure. Both requests hold the busy flag, which blocks taps, and both note the user turn before
 * waiting, so an answer that arrives after a change of user is dropped.
 */
#include "features/listings/widgets/wishlist_button_state.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/home_provider.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "features/saved/providers/saved_state_provider.h"

#include <memory>

namespace kavri::listings {

namespace {
// The outcome without the State: a guarded await must not sit inside a catch-all. A stored change
// reloads the saved list and is kept for later cards even when this card has gone meanwhile.
QCoro::Task<bool> toggleFavorite(state::ProviderContainer *container, QString productId, bool nowSaved)
{
    // Taken before the wait: the result is remembered for the user who tapped, even if another
    // signs in before the answer.
    const QString userKey = container->userKey();
    try {
        // Named: g++ 12 destroys temporaries of a co_await expression twice.
        const auto repository = container->read(home::productsRepositoryProvider);
        // The call carries no wanted state; nowSaved only feeds the memory below.
        co_await repository->toggleFavorite(productId);
    } catch (...) {
        qCInfo(lcFeatures) << "favourite not stored:" << failureText(std::current_exception());
        co_return false;
    }
    saved::rememberSaved(*container, userKey, productId, nowSaved);
    container->invalidate(saved::savedListingsProvider);
    co_return true;
}
} // namespace

WishlistButtonState::WishlistButtonState(QObject *parent) : ScreenState(parent) {}

void WishlistButtonState::setProductId(const QString &id)
{
    if (m_productId == id)
        return;
    m_productId = id;
    emit productIdChanged();
}

void WishlistButtonState::started()
{
    m_userWatch = container().listen(state::userKeyProvider, [this] { userChanged(); });
    launch(lookUp());
}

void WishlistButtonState::userChanged()
{
    // Raised first, so requests still running see an old turn and return without clearing busy;
    // that is why busy is cleared here.
    ++m_userTurn;
    setBusy(false);
    setSaved(false);
    launch(lookUp());
}

void WishlistButtonState::toggle()
{
    if (!isAttached() || m_busy)
        return;
    if (!container().read(currentUserProvider)) {
        messages().show(ui::MessageBar::plain(signInText()));
        return;
    }
    // Flipped before the launch because runToggle passes m_saved on as the new state.
    setSaved(!m_saved);
    launch(runToggle());
}

QCoro::Task<void> WishlistButtonState::lookUp()
{
    if (!container().read(currentUserProvider))
        co_return;
    const int turn = m_userTurn;
    setBusy(true);
    const bool saved = co_await guard(saved::savedStateOf(&container(), m_productId));
    if (turn != m_userTurn)
        co_return;
    setBusy(false);
    setSaved(saved);
}

QCoro::Task<void> WishlistButtonState::runToggle()
{
    const int turn = m_userTurn;
    setBusy(true);
    const bool stored = co_await guard(toggleFavorite(&container(), m_productId, m_saved));
    if (turn != m_userTurn)
        co_return;
    setBusy(false);
    // No tap can have changed the flag while busy, so flipping again restores it: false, tapped to
    // true, failed, false again.
    if (!stored)
        setSaved(!m_saved);
}

void WishlistButtonState::setSaved(bool saved)
{
    if (m_saved == saved)
        return;
    m_saved = saved;
    emit savedChanged();
}

void WishlistButtonState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace kavri::listings
