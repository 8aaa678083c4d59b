#pragma once

#include "core/router/page.h"
#include "core/router/router_refresh_stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kavri::backend {
class BackendClient;
}

namespace kavri::router {

// The one path-based router: the route table, the shell of five tabs, the sign-in redirect and the
// page stacks, kept as data that the root view draws.
//
// Navigating: go (the stack is rebuilt for the location), push (added above the current page),
// pop. A location is a path with an optional query; the extra travels beside it, in memory.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program has one router.")
    Q_PROPERTY(QVariantList pages READ pageList NOTIFY pagesChanged)
    Q_PROPERTY(QString location READ location NOTIFY pagesChanged)
    Q_PROPERTY(QString path READ path NOTIFY pagesChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY pagesChanged)
public:
    struct Options
    {
        // Whether the backend client holds a current session at this moment.
        std::function<bool()> isSignedIn;
        // The guest flag: while it is set nothing is redirected.
        std::function<bool()> isGuest;
        // Subscribes to the auth events; every event re-runs the redirect for the current location.
        RouterRefreshStream::Subscribe authEvents;
        // The start route the platform reports; "/" or empty starts at "/splash".
        QString platformRoute = QStringLiteral("/");
    };

    explicit AppRouter(Options options, QObject *parent = nullptr);
    // Over a backend client and the process-wide guest flag.
    explicit AppRouter(backend::BackendClient &client, QString platformRoute = QStringLiteral("/"),
                       QObject *parent = nullptr);
    ~AppRouter() override;

    static QString initialLocation(const QString &platformRoute);
    // Where the router sends a location before opening it; none when it opens as asked.
    std::optional<QString> redirect(const QString &location) const;

    Q_INVOKABLE void go(const QString &location, const QVariant &extra = QVariant());
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = QVariant());
    // Puts a screen on top without a location of its own (the location stays the one below it), as a
    // page opened directly on the navigator, built with `arguments` (by constructor name; a value
    // that is none is left out). A full-screen dialog page slides up and closes instead of going back.
    Q_INVOKABLE void pushScreen(const QString &screen, const QVariantMap &arguments = {},
                                bool fullscreenDialog = false);
    // Removes the top page. Every back control pops: on a lone page outside the tab shell it goes to
    // "/home" instead; the shell alone stays.
    Q_INVOKABLE void pop();
    bool canPop() const { return m_stack.size() > 1; }
    // What the root navigator does to show the stack, given its frames' serials (NavigatorStep values).
    Q_INVOKABLE QVariantList navigatorSteps(const QList<int> &shownSerials) const;
    // The error page's "Home" button.
    Q_INVOKABLE void leaveErrorPage();

    // The root navigator's stack, bottom first.
    const QList<Page> &stack() const { return m_stack; }
    const Page &top() const { return m_stack.constLast(); }
    // The current location: the top page's (the current tab's when the shell is on top).
    QString location() const;
    QString path() const;

    RouterRefreshStream &refreshStream() { return m_refresh; }

Q_SIGNALS:
    void pagesChanged();

private:
    // The location after the redirect.
    QString resolve(const QString &location, bool *redirected) const;
    // The page for a location: a route's page, a shell page around a tab page, or the error page.
    Page pageFor(const QString &location, const QVariant &extra) const;
    void setStack(QList<Page> stack);
    int nextSerial() { return ++m_serials; }
    void refresh();
    QVariantList pageList() const;

    Options m_options;
    QList<Page> m_stack;
    RouterRefreshStream m_refresh;
    int m_serials = 0;
};

// The program's router, made on first use (the first build of the root view) over the one backend
// client. Lives until the process ends.
AppRouter &appRouter();

} // namespace kavri::router
