#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kavri::router {

// One page of a navigator's stack, as data: which screen, built with which values, for which
// location. The shell page (screen "MainScaffold") holds the one current tab page in `tab`.
class Page
{
    Q_GADGET
    QML_VALUE_TYPE(routerPage)
    Q_PROPERTY(QString screen READ screen CONSTANT)
    Q_PROPERTY(QString route READ route CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QVariantMap arguments READ arguments CONSTANT)
    Q_PROPERTY(QString pageKey READ pageKey CONSTANT)
    Q_PROPERTY(bool animated READ animated CONSTANT)
    Q_PROPERTY(bool onShell READ onShell CONSTANT)
    Q_PROPERTY(bool fullscreenDialog READ fullscreenDialog CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(int serial READ serial CONSTANT)
    Q_PROPERTY(QVariant tab READ tabValue CONSTANT)
public:
    Page() = default;

    // The screen's class name ("ListingDetailScreen"), "MainScaffold" for the shell, or
    // "RouterErrorPage" when the location cannot be shown.
    const QString &screen() const { return m_screen; }
    // The pattern that matched ("/product/:id"); empty for the shell and the error page.
    const QString &route() const { return m_route; }
    // Path and query as opened ("/profile?tab=saved").
    const QString &location() const { return m_location; }
    const QString &path() const { return m_path; }
    // The values the screen is built with, by constructor name ("id", "initialTab", "isShop", ...).
    // A value that may be none is left out when it is none.
    const QVariantMap &arguments() const { return m_arguments; }
    // Only the profile tab carries a key ("profile-saved", "profile-listings").
    const QString &pageKey() const { return m_pageKey; }
    // Standard pages slide in; the tab pages are shown at once.
    bool animated() const { return m_animated; }
    // Tab pages live on the shell navigator; every other page on the root navigator.
    bool onShell() const { return m_onShell; }
    // A page opened over the current one like a dialog: it slides up from the bottom and shows a
    // close control instead of a back arrow.
    bool fullscreenDialog() const { return m_fullscreenDialog; }
    // Why the page cannot be built; set on the error page.
    const QString &error() const { return m_error; }
    // The QML file that draws the screen.
    const QUrl &view() const { return m_view; }
    // Stays the same while a rebuilt stack keeps the page, so a view keeps its screen.
    int serial() const { return m_serial; }
    // The shell's current tab page.
    const Page *tab() const { return m_tab.get(); }

    bool isShell() const { return static_cast<bool>(m_tab); }
    // The initial properties of the page's view: the arguments by name ("id", which a view cannot
    // declare, as "itemId"), the error text of the error page, the path of a placeholder, and the
    // shell page itself for the shell.
    Q_INVOKABLE QVariantMap viewProperties() const;
    // Same screen built with the same values: a rebuilt stack keeps it.
    bool sameAs(const Page &other) const;

private:
    friend class PageBuilder;
    QVariant tabValue() const;

    QString m_screen;
    QString m_route;
    QString m_location;
    QString m_path;
    QVariantMap m_arguments;
    QString m_pageKey;
    bool m_animated = true;
    bool m_onShell = false;
    bool m_fullscreenDialog = false;
    QString m_error;
    QUrl m_view;
    int m_serial = 0;
    std::shared_ptr<const Page> m_tab;
};

// Makes pages; only the router and its route table do.
class PageBuilder
{
public:
    explicit PageBuilder(QString screen) { m_page.m_screen = std::move(screen); }
    PageBuilder &route(QString route) { m_page.m_route = std::move(route); return *this; }
    PageBuilder &location(QString location, QString path)
    {
        m_page.m_location = std::move(location);
        m_page.m_path = std::move(path);
        return *this;
    }
    PageBuilder &arguments(QVariantMap arguments) { m_page.m_arguments = std::move(arguments); return *this; }
    PageBuilder &pageKey(QString key) { m_page.m_pageKey = std::move(key); return *this; }
    PageBuilder &animated(bool animated) { m_page.m_animated = animated; return *this; }
    PageBuilder &onShell(bool onShell) { m_page.m_onShell = onShell; return *this; }
    PageBuilder &fullscreenDialog(bool dialog) { m_page.m_fullscreenDialog = dialog; return *this; }
    PageBuilder &error(QString error) { m_page.m_error = std::move(error); return *this; }
    PageBuilder &view(QUrl view) { m_page.m_view = std::move(view); return *this; }
    PageBuilder &serial(int serial) { m_page.m_serial = serial; return *this; }
    PageBuilder &tab(Page tab) { m_page.m_tab = std::make_shared<const Page>(std::move(tab)); return *this; }
    // Starts from an existing page (to give it a serial).
    static PageBuilder from(Page page)
    {
        PageBuilder builder(QString{});
        builder.m_page = std::move(page);
        return builder;
    }
    Page build() const { return m_page; }

private:
    Page m_page;
};

} // namespace kavri::router

Q_DECLARE_METATYPE(kavri::router::Page)
