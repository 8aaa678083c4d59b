/*
 * Reads the active rows of the categories table as one list, sorted by the backend.
 */
#include "data/repositories/categories_repository.h"

#include "data/repositories/repository_support.h"

namespace kavri::data {

CategoriesRepository::CategoriesRepository(backend::BackendClient &client)
    : m_client(&client)
{
}

QCoro::Task<QList<Category>> CategoriesRepository::getCategories() const
{
    backend::QueryBuilder query = m_client->from(QStringLiteral("categories"));
    query.select().eq(QStringLiteral("is_active"), true).order(QStringLiteral("sort_order"));
    // This is no coroutine, so the local builder ends at the return and is handed over by move.
    return readList<Category>(std::move(query));
}

} // namespace kavri::data
