#pragma once

#include "core/backend/json.h"
#include "core/backend/query_builder.h"
#include "core/backend/transport.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavri::backend {

// The REST service (tables and remote procedures) of one backend project, schema "public".
// The context must outlive the client and every builder made from it.
class PostgrestClient
{
public:
    explicit PostgrestClient(RequestContext &context);

    // A builder for one request on a table (see QueryBuilder).
    QueryBuilder from(const QString &table) const;

    // POST /rpc/<function> with the named arguments as a JSON object. Completes with the function's
    // JSON answer (a scalar, object or array); null when it returns nothing (204).
    QCoro::Task<Json> rpc(const QString &function, Json params = Json::object()) const;

private:
    RequestContext *m_context;
};

} // namespace kavri::backend
