/*
 * Binds table and procedure requests to one shared context.
 */
#include "core/backend/postgrest_client.h"

namespace kavri::backend {

PostgrestClient::PostgrestClient(RequestContext &context)
    : m_context(&context)
{
}

QueryBuilder PostgrestClient::from(const QString &table) const
{
    return QueryBuilder(*m_context, table);
}

QCoro::Task<Json> PostgrestClient::rpc(const QString &function, Json params) const
{
    // The temporary builder may die here, because execute() has already copied its request into
    // the task.
    return QueryBuilder(*m_context, function, std::move(params), QueryBuilder::RpcTag{}).execute();
}

} // namespace kavri::backend
