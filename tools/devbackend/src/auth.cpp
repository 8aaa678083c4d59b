#include "auth.h"

#include "http_util.h"

namespace kavri::devbackend {

void registerAuthRoutes(ServerContext &context)
{
    context.addRoute(QStringLiteral("/auth/v1"), [](const HttpRequest &) {
        return HttpReply::json(404, QJsonObject{{u"msg"_qs, u"not yet"_qs}});
    });
}

} // namespace kavri::devbackend
