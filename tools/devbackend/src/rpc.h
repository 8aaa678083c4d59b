#pragma once

#include "http_util.h"

namespace kavri::devbackend {

class SchemaCache;

// POST (or GET) /rest/v1/rpc/<name>: calls a public function with named arguments as the caller.
HttpReply handleRpc(ServerContext &context, const SchemaCache &schema, const HttpRequest &request,
                    const CallerCheck &caller, const QString &name);

} // namespace kavri::devbackend
