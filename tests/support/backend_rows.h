#pragma once

#include "core/backend/backend_client.h"
#include "support/async.h"

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace kavri::test {

// Signs `client` in with a password; throws when no session came of it.
inline void signIn(backend::BackendClient &client, const QString &email, const QString &password)
{
    runTask(client.auth().signInWithPassword(email, password));
    if (!client.currentSession())
        throw std::runtime_error("sign-in failed");
}

// The rows of `table` whose columns equal the given texts, as `client` may read them.
inline backend::Json rows(backend::BackendClient &client, const QString &table, const QString &columns,
                          const QList<QPair<QString, QString>> &filters)
{
    backend::QueryBuilder query = client.from(table);
    query.select(columns);
    for (const auto &[column, value] : filters)
        query.eq(column, backend::Json(value));
    return runTask(query.execute());
}

} // namespace kavri::test
