#include "rest.h"

#include "http_util.h"

namespace kavri::devbackend {

void registerRestRoutes(ServerContext &context)
{
    context.addRoute(QStringLiteral("/rest/v1"), [](const HttpRequest &) {
        return restError(404, QStringLiteral("PGRST205"), QStringLiteral("not yet"));
    });
}

} // namespace kavri::devbackend
