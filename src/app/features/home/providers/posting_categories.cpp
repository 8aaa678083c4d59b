/*
 * Adapts the home feed's category provider to the interface the posting forms use. It keeps no
 * state: each call gets the container and reads or follows categoriesProvider there, so the forms
 * and the home tab share one load.
 */
#include "features/home/providers/posting_categories.h"

#include "core/ui/app_context.h"
#include "features/home/providers/home_provider.h"

#include <QVariantMap>

namespace kavri::home {

namespace {

class CatalogueCategories final : public posting::CategorySource
{
public:
    void retryFailed(state::ProviderContainer &container) const override { retryFailedCategories(container); }

    bool loading(state::ProviderContainer &container) const override
    {
        return container.read(categoriesProvider).isLoading();
    }

    QVariantList chips(state::ProviderContainer &container) const override
    {
        QVariantList chips;
        const auto value = container.read(categoriesProvider);
        // A load still running and a failed one both give an empty list, so a caller tells them
        // apart through loading(). The checks also ensure that value() is read only when there is
        // one.
        if (value.isLoading() || value.hasError() || !value.hasValue())
            return chips;
        for (const data::Category &category : value.value())
            chips.append(QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}});
        return chips;
    }

    state::ProviderSubscription follow(state::ProviderContainer &container,
                                       posting::PostingScreenState *screen) const override
    {
        return container.listen(categoriesProvider, screen, &posting::PostingScreenState::categoriesChanged, true);
    }
};

} // namespace

const posting::CategorySource &postingCategories()
{
    // One instance can serve all forms, as it has no members.
    static const CatalogueCategories source;
    return source;
}

} // namespace kavri::home
