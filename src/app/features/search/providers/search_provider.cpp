/*
 * Turns the shared query and category into lists of products and services. Both providers watch
 * the trimmed query, answer a blank one at once, and otherwise pass the repository's task through
 * orEmpty, so a failed search reaches the screen as an empty list and a log line.
 */
#include "features/search/providers/search_provider.h"

#include "core/logging.h"
#include "features/home/providers/home_provider.h"

namespace kavri::search {

namespace {
// The query as searched: a blank added or removed at either end asks nothing new.
QString trimmedQuery(state::Ref &ref)
{
    return ref.watch(searchQueryProvider.select([](const QString &query) { return query.trimmed(); }));
}

// Catches what the awaited task throws. The call that makes the task runs in the provider, outside
// this try.
template<typename T>
QCoro::Task<QList<T>> orEmpty(QCoro::Task<QList<T>> search)
{
    try {
        co_return co_await std::move(search);
    } catch (...) {
        qCInfo(lcFeatures) << "search failed:" << failureText(std::current_exception());
        co_return QList<T>();
    }
}
} // namespace

const state::FutureProvider<QList<data::Product>> searchResultsProvider{
    QStringLiteral("searchResultsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<data::Product>> {
        const QString query = trimmedQuery(ref);
        // Watched before the blank check, so the category is a dependency on each run; changing it
        // under a blank query runs this again but sends nothing.
        const std::optional<qint64> category = ref.watch(searchCategoryProvider);
        if (query.isEmpty())
            co_return QList<data::Product>();
        // The local pointer lives in the coroutine's frame and holds the repository through the
        // search.
        const auto repository = ref.watch(home::productsRepositoryProvider);
        co_return co_await orEmpty(repository->search(query, category));
    },
    {.autoDispose = true}};

const state::FutureProvider<QList<data::Service>> serviceSearchResultsProvider{
    QStringLiteral("serviceSearchResultsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<data::Service>> {
        // The category is not watched here, so choosing another one leaves the service results as
        // they are.
        const QString query = trimmedQuery(ref);
        if (query.isEmpty())
            co_return QList<data::Service>();
        const auto repository = ref.watch(home::servicesRepositoryProvider);
        co_return co_await orEmpty(repository->search(query));
    },
    {.autoDispose = true}};

QStringList popularSearches()
{
    return {QStringLiteral("Samsung Galaxy"), QStringLiteral("Toyota RAV4"),       QStringLiteral("Sofa"),
            QStringLiteral("iPhone"),         QStringLiteral("Graphic Designer"), QStringLiteral("Kampala apartment"),
            QStringLiteral("Electrician")};
}

} // namespace kavri::search
