#include "features/saved/providers/saved_state_provider.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "features/home/providers/home_provider.h"

namespace kavri::saved {

QCoro::Task<bool> SavedStateNotifier::build()
{
    // Read, not watched: the user scope rebuilds this on another user, while a token renewal (a new
    // value of the current user) must keep it.
    if (!ref().read(currentUserProvider))
        co_return false;
    const auto repository = ref().watch(home::productsRepositoryProvider);
    co_return co_await repository->isFavorited(m_productId);
}

void SavedStateNotifier::remember(const QString &userKey, bool saved)
{
    if (ref().container().userKey() != userKey)
        return;
    setState(state::AsyncValue<bool>::data(saved));
}

const state::AsyncNotifierProviderFamily<SavedStateNotifier, QString> savedStateProvider{
    QStringLiteral("savedStateProvider"), {.userScoped = true}};

QCoro::Task<bool> savedStateOf(state::ProviderContainer *container, QString productId)
{
    const auto &member = savedStateProvider(productId);
    const auto kept = container->read(member);
    if (kept.hasError() && !kept.isLoading())
        container->invalidate(member);
    try {
        co_return co_await container->readFuture(member);
    } catch (...) {
        qCInfo(lcFeatures) << "saved state unknown:" << failureText(std::current_exception());
        co_return false;
    }
}

void rememberSaved(state::ProviderContainer &container, const QString &userKey, const QString &productId, bool saved)
{
    // Checked before the notifier is reached: reaching it under another user would rebuild it (a
    // look-up) only to drop the answer.
    if (container.userKey() != userKey)
        return;
    // Nothing kept yet: the first card to show the product asks, so there is nothing to correct.
    if (!container.exists(savedStateProvider(productId)))
        return;
    container.read(savedStateProvider(productId).notifier).remember(userKey, saved);
}

} // namespace kavri::saved
