#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kavri::router {

// What a route builds its screen from: the path parameters, the query and the in-memory extra.
struct RouteInput
{
    QHash<QString, QString> params;
    QUrlQuery query;
    QVariant extra;
};

// An extra of the wrong kind: the page cannot be built. what() says why.
class PageBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct RouteDefinition
{
    QString pattern;  // "/product/:id": ":name" matches one path segment
    QString screen;
    bool onShell = false; // a tab of the shell: shown at once, no transition
    // The screen's values; throws PageBuildError for an extra of the wrong kind.
    std::function<QVariantMap(const RouteInput &)> arguments;
    std::function<QString(const RouteInput &)> pageKey;
};

// Every route, in matching order: the first whose pattern matches the whole path wins.
const QList<RouteDefinition> &routeTable();

struct RouteMatch
{
    const RouteDefinition *route = nullptr;
    QHash<QString, QString> params;
};

// The route for a path (without query), or none. `path` is percent-encoded as in the location; each
// parameter is decoded after matching.
std::optional<RouteMatch> matchRoute(const QString &path);

} // namespace kavri::router
