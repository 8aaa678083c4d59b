#pragma once

#include "core/backend/backend_client.h"
#include "data/models/category.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kavri::data {

// The product categories.
class CategoriesRepository
{
public:
    explicit CategoriesRepository(backend::BackendClient &client);

    // The active categories, highest sort_order first, those without one last.
    QCoro::Task<QList<Category>> getCategories() const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
