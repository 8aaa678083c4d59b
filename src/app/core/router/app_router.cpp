/*
 * Turns locations into a stack of page values for a view to draw. go and push first pass a
 * location through the sign-in redirect; pageFor then matches it against the route table and
 * yields a plain page, a shell around a tab page, or an error page. Stack changes go through
 * setStack, which compares new pages with old ones, hands out serials and emits pagesChanged. Auth
 * events run the redirect again for the current location, and navigatorSteps uses the serials to
 * tell which frames stay.
 */
#include "core/router/app_router.h"

#include "core/router/navigator_steps.h"

#include "core/backend/backend_client.h"
#include "core/providers/guest_mode.h"
#include "core/router/route_table.h"
#include "core/router/screen_views.h"

#include <QUrl>
#include <QUrlQuery>

namespace kavri::router {

namespace {

const QString kShell = QStringLiteral("MainScaffold");
const QString kErrorPage = QStringLiteral("RouterErrorPage");
// redirect sends to kSplash and kHome, so both need an entry in the route table, and kSplash also
// has to stay among the locations open to signed-out users.
const QString kSplash = QStringLiteral("/splash");
const QString kLogin = QStringLiteral("/login");
const QString kHome = QStringLiteral("/home");

// A signed-in user may open the sign-in page to add another account to the device.
bool addsAccount(const QUrlQuery &query)
{
    return query.queryItemValue(QStringLiteral("addAccount")) == QLatin1String("1");
}

struct SplitLocation
{
    QString path;        // decoded, for the redirect and titles
    QString encodedPath; // as written, for matching
    QUrlQuery query;
};

Page errorPage(const QString &location, const QString &path, const QString &error)
{
    return PageBuilder(kErrorPage).location(location, path).error(error).view(viewForScreen(kErrorPage)).build();
}

// Decoding loses what matching needs: "/product/a%2Fb" has the decoded path "/product/a/b", which
// looks like three segments, while the encoded form keeps the two that the pattern expects.
SplitLocation split(const QString &location)
{
    const QUrl url(location, QUrl::TolerantMode);
    QString path = url.path(QUrl::FullyDecoded);
    QString encodedPath = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = encodedPath = QStringLiteral("/");
    return {path, encodedPath, QUrlQuery(url)};
}

} // namespace

bool Page::sameAs(const Page &other) const
{
    // The tab, location and path are not compared here, so two shell pages are equal whatever tab
    // they hold, and setStack compares the tabs separately. "/create/business" and "/create/shop"
    // share a screen but differ in the isShop argument.
    if (m_screen != other.m_screen || m_pageKey != other.m_pageKey || m_arguments != other.m_arguments
        || m_error != other.m_error || m_fullscreenDialog != other.m_fullscreenDialog)
        return false;
    // Error pages differ by the location they could not show.
    return m_screen != kErrorPage || m_location == other.m_location;
}

QVariant Page::tabValue() const
{
    return m_tab ? QVariant::fromValue(*m_tab) : QVariant();
}

QVariantMap Page::viewProperties() const
{
    QVariantMap properties;
    // A placeholder shows the path alone.
    if (m_view == placeholderView())
        return {{QStringLiteral("route"), m_path}};
    for (auto it = m_arguments.cbegin(); it != m_arguments.cend(); ++it)
        properties.insert(it.key() == QLatin1String("id") ? QStringLiteral("itemId") : it.key(), it.value());
    if (m_screen == kErrorPage)
        properties.insert(QStringLiteral("errorText"), m_error);
    else if (isShell())
        properties.insert(QStringLiteral("page"), QVariant::fromValue(*this));
    return properties;
}

AppRouter::AppRouter(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // The stack is filled before the auth events are subscribed, so an event that arrives during
    // start already finds a location to check.
    go(initialLocation(m_options.platformRoute));
    connect(&m_refresh, &RouterRefreshStream::notified, this, &AppRouter::refresh);
    if (m_options.authEvents)
        m_refresh.start(m_options.authEvents);
}

// The lambdas keep a reference to the client, so the client has to outlive the router.
AppRouter::AppRouter(backend::BackendClient &client, QString platformRoute, QObject *parent)
    : AppRouter(Options{[&client] { return client.currentSession().has_value(); }, [] { return guestMode; },
                        [&client](std::function<void()> onEvent) {
                            return client.onAuthStateChange([onEvent](const backend::AuthEvent &) { onEvent(); });
                        },
                        std::move(platformRoute)},
                parent)
{
}

AppRouter::~AppRouter()
{
    m_refresh.dispose();
}

QString AppRouter::initialLocation(const QString &platformRoute)
{
    if (platformRoute.isEmpty() || platformRoute == QLatin1String("/"))
        return kSplash;
    return platformRoute;
}

std::optional<QString> AppRouter::redirect(const QString &location) const
{
    if (m_options.isGuest && m_options.isGuest())
        return std::nullopt;
    // A missing isSignedIn counts as signed out. Signed out, "/product/5" leads to "/splash" while
    // "/terms" opens; signed in, "/login" leads to "/home" while "/login?addAccount=1" opens.
    const bool signedIn = m_options.isSignedIn && m_options.isSignedIn();
    const SplitLocation target = split(location);
    static const QStringList open{kLogin, QStringLiteral("/otp"), kSplash, QStringLiteral("/terms"),
                                  QStringLiteral("/privacy")};
    if (!signedIn && !open.contains(target.path))
        return kSplash;
    if (signedIn && target.path == kLogin && !addsAccount(target.query))
        return kHome;
    return std::nullopt;
}

QString AppRouter::resolve(const QString &location, bool *redirected) const
{
    // The two targets ("/splash", "/home") are never redirected again, so one step is enough.
    const std::optional<QString> target = redirect(location);
    *redirected = target.has_value();
    return target.value_or(location);
}

Page AppRouter::pageFor(const QString &location, const QVariant &extra) const
{
    const SplitLocation target = split(location);
    const std::optional<RouteMatch> match = matchRoute(target.encodedPath);
    if (!match) {
        return errorPage(location, target.path, QStringLiteral("no routes for location: ") + location);
    }
    const RouteDefinition &route = *match->route;
    const RouteInput input{match->params, target.query, extra};
    QVariantMap arguments;
    try {
        // A route refuses unusable values by throwing PageBuildError, which ends here as an error
        // page and does not reach the caller.
        arguments = route.arguments(input);
    } catch (const PageBuildError &error) {
        return errorPage(location, target.path,
                         QStringLiteral("Cannot open ") + target.path + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    Page page = PageBuilder(route.screen)
                    .route(route.pattern)
                    .location(location, target.path)
                    .arguments(arguments)
                    .pageKey(route.pageKey ? route.pageKey(input) : QString())
                    .animated(!route.onShell)
                    .onShell(route.onShell)
                    .view(viewForScreen(route.screen))
                    .build();
    if (!route.onShell)
        return page;
    // A tab page goes inside a shell page, which takes the same location and path, so location()
    // can answer without looking at the tab.
    return PageBuilder(kShell).location(location, target.path).tab(page).view(viewForScreen(kShell)).build();
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    bool redirected = false;
    const QString target = resolve(location, &redirected);
    // A redirected navigation does not carry the extra meant for the location first asked for.
    setStack({pageFor(target, redirected ? QVariant() : extra)});
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    bool redirected = false;
    const QString target = resolve(location, &redirected);
    if (redirected) {
        // Sent elsewhere by the sign-in rules: that location replaces the stack.
        setStack({pageFor(target, QVariant())});
        return;
    }
    QList<Page> stack = m_stack;
    stack.append(pageFor(target, extra));
    setStack(stack);
}

void AppRouter::pushScreen(const QString &screen, const QVariantMap &arguments, bool fullscreenDialog)
{
    if (m_stack.isEmpty())
        return;
    // This reference into m_stack holds because only the copy below is changed before setStack
    // runs. The shared location also means that refresh judges the pushed screen by the location
    // under it.
    const Page &below = top();
    QVariantMap given;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        if (it.value().isValid() && !it.value().isNull())
            given.insert(it.key(), it.value());
    }
    QList<Page> stack = m_stack;
    stack.append(PageBuilder(screen)
                     .location(below.location(), below.path())
                     .arguments(std::move(given))
                     .fullscreenDialog(fullscreenDialog)
                     .view(viewForScreen(screen))
                     .build());
    setStack(stack);
}

void AppRouter::pop()
{
    // On a lone "/splash", signed out and not a guest, going home is redirected to "/splash"
    // again; that page equals the old one and keeps its serial.
    if (!canPop()) {
        // A lone page outside the shell (reached by a go) would leave its back controls dead.
        if (!m_stack.isEmpty() && !top().isShell())
            go(kHome);
        return;
    }
    QList<Page> stack = m_stack;
    stack.removeLast();
    setStack(stack);
}

void AppRouter::leaveErrorPage()
{
    // No route is registered for "/": the home tab is the way back (signed out, the redirect then
    // leads to the splash screen).
    go(kHome);
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QString() : top().location();
}

QString AppRouter::path() const
{
    return m_stack.isEmpty() ? QString() : top().path();
}

void AppRouter::setStack(QList<Page> stack)
{
    // Pages that stay where they were keep their serial, so their screens are not built again.
    for (qsizetype i = 0; i < stack.size(); ++i) {
        // Pages are compared by position, so a page that moved to another depth gets a new serial
        // unless it equals the page that stood there. previous points into m_stack, which must
        // stay untouched until the loop is done.
        const Page *previous = i < m_stack.size() ? &m_stack[i] : nullptr;
        const bool kept = previous != nullptr && previous->sameAs(stack[i]);
        // Shell and tab have separate serials. A start at "/home" gives the shell 1 and the tab 2;
        // going to "/search" keeps the shell's 1 and gives the new tab 3.
        PageBuilder page = PageBuilder::from(stack[i]).serial(kept ? previous->serial() : nextSerial());
        if (const Page *tab = stack[i].tab()) {
            const bool tabKept = kept && previous->tab() && previous->tab()->sameAs(*tab);
            page.tab(PageBuilder::from(*tab).serial(tabKept ? previous->tab()->serial() : nextSerial()).build());
        }
        stack[i] = page.build();
    }
    m_stack = std::move(stack);
    Q_EMIT pagesChanged();
}

void AppRouter::refresh()
{
    if (m_stack.isEmpty())
        return;
    // Without a redirect the whole stack stays, with the values handed to its pages. Signing out
    // on "/orders" leaves just "/splash"; signing in on "/splash" moves nothing here.
    bool redirected = false;
    const QString target = resolve(location(), &redirected);
    if (redirected)
        setStack({pageFor(target, QVariant())});
}

QVariantList AppRouter::navigatorSteps(const QList<int> &shownSerials) const
{
    QVariantList steps;
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    for (const NavigatorStep &step : router::navigatorSteps(shownSerials, m_stack))
        steps.append(QVariant::fromValue(step));
    return steps;
}

QVariantList AppRouter::pageList() const
{
    QVariantList pages;
    for (const Page &page : m_stack)
        pages.append(QVariant::fromValue(page));
    return pages;
}

AppRouter &appRouter()
{
    // Allocated and not deleted, so the destructor does not run while the process shuts down. The
    // default platform route makes it start at "/splash".
    static AppRouter *router = new AppRouter(backend::BackendClient::instance());
    return *router;
}

} // namespace kavri::router
