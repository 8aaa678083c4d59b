/*
 * Builds the chip list from two providers and writes the user's choice back into one of them. A
 * change in the categories or in the selection leads to rebuild(), while choose() only sets the
 * selected category, so the mark moves through the provider and not through the tap itself.
 */
#include "features/home/widgets/category_chips_state.h"

#include "core/ui/app_context.h"
#include "features/home/providers/home_provider.h"

namespace kavri::home {

CategoryChipsState::CategoryChipsState(QObject *parent) : ScreenState(parent) {}

CategoryChipsState::~CategoryChipsState() = default;

void CategoryChipsState::started()
{
    retryFailedCategories(container());
    m_categories = container().listen(categoriesProvider, [this] { rebuild(); });
    m_selected = container().listen(selectedCategoryProvider, [this] { rebuild(); });
    rebuild();
}

void CategoryChipsState::rebuild()
{
    const auto categories = container().read(categoriesProvider);
    const std::optional<qint64> selected = container().read(selectedCategoryProvider);
    m_ids.clear();
    // "All" reads the same in every language.
    QVariantList chips{QVariantMap{{"label", QStringLiteral("All")}, {"selected", !selected.has_value()}}};
    if (!categories.hasError() || categories.isLoading()) {
        for (const data::Category &category : categories.valueOr({})) {
            m_ids.append(category.id());
            chips.append(QVariantMap{{"label", category.name()}, {"selected", selected == category.id()}});
        }
    }
    if (chips == m_chips)
        return;
    m_chips = chips;
    Q_EMIT chipsChanged();
}

void CategoryChipsState::choose(int index)
{
    // An index equal to the size is valid because "All" takes index 0: with 2 ids the chips run
    // from 0 to 2, and chip 2 maps to m_ids.at(1).
    if (index < 0 || index > m_ids.size())
        return;
    const std::optional<qint64> category = index == 0 ? std::nullopt : std::optional<qint64>(m_ids.at(index - 1));
    container().read(selectedCategoryProvider.notifier).setState(category);
}

} // namespace kavri::home
