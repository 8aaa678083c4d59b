#include "features/listings/widgets/wishlist_button_state.h"

#include "core/logging.h"
#include "core/providers/auth_providers.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/home_provider.h"
#include "features/saved/providers/saved_listings_provider.h"

#include <memory>

namespace kavri::listings {

namespace {
using Repository = std::shared_ptr<data::ProductsRepository>;

Repository repositoryOf(state::ProviderContainer &container)
{
    return container.read(home::productsRepositoryProvider);
}

// The outcomes without the State: a guarded await must not sit inside a catch-all.
QCoro::Task<bool> isFavorited(Repository repository, QString productId)
{
    try {
        co_return co_await repository->isFavorited(productId);
    } catch (...) {
        qCInfo(lcFeatures) << "saved state unknown:" << failureText(std::current_exception());
        co_return false;
    }
}

// A stored change reloads the saved list even when the card has gone meanwhile.
QCoro::Task<bool> toggleFavorite(state::ProviderContainer *container, Repository repository, QString productId)
{
    try {
        co_await repository->toggleFavorite(productId);
        container->invalidate(saved::savedListingsProvider);
        co_return true;
    } catch (...) {
        qCInfo(lcFeatures) << "favourite not stored:" << failureText(std::current_exception());
        co_return false;
    }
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
    setSaved(!m_saved);
    launch(runToggle());
}

QCoro::Task<void> WishlistButtonState::lookUp()
{
    if (!container().read(currentUserProvider))
        co_return;
    setBusy(true);
    const bool saved = co_await guard(isFavorited(repositoryOf(container()), m_productId));
    setBusy(false);
    setSaved(saved);
}

QCoro::Task<void> WishlistButtonState::runToggle()
{
    setBusy(true);
    const bool stored = co_await guard(toggleFavorite(&container(), repositoryOf(container()), m_productId));
    setBusy(false);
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
