/*
 * Decides whether a link may be opened and passes it to the desktop. "canLaunch" checks the link
 * with isOpenable() and then awaits the handler check, while "launch" makes the same first check,
 * filters the mail fields and calls the opener without looking for a handler. A refused link gives
 * the answer false, but a missing url argument throws. Both the handler check and the opener can
 * be replaced at construction.
 */
#include "url_opening_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoro/QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace kavri::host {

namespace {

// The comparison is case-sensitive, so the scheme must come in lowercase.
bool isWeb(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Asks the desktop's MIME database for the scheme's handler (xdg-utils); a browser always takes
// web links.
QCoro::Task<bool> desktopHandles(QString scheme)
{
    if (isWeb(scheme))
        co_return true;
    const QString xdgMime = QStandardPaths::findExecutable(QString::fromLatin1("xdg-mime"));
    if (xdgMime.isEmpty())
        co_return false;
    QProcess process;
    QStringList arguments;
    arguments << QString::fromLatin1("query") << QString::fromLatin1("default")
              << QString::fromLatin1("x-scheme-handler/") + scheme;
    if (!co_await qCoro(process).start(xdgMime, arguments, QIODevice::ReadOnly))
        co_return false;
    // A tool that hangs is killed after three seconds and counts as no handler, so the caller is
    // not left waiting.
    const bool finished = co_await qCoro(process).waitForFinished(std::chrono::milliseconds(3000));
    if (!finished) {
        process.kill();
        co_return false;
    }
    // The output is checked as well, because xdg-mime can exit with 0 and print nothing when no
    // program is set for the scheme.
    co_return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

// A mail link may prefill the message but not attach files ("attach=", "attachment=" and the like
// name local files some mail programs send along): only these fields are kept.
QUrl withMailFieldsOnly(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    static const QStringList allowed{QStringLiteral("to"), QStringLiteral("subject"), QStringLiteral("body"),
                                     QStringLiteral("cc")};
    QStringList kept;
    // The query is split while still encoded, so a "%26" inside a body does not start a new field.
    // Names are decoded before the comparison, so "%61ttach" is seen as "attach". From
    // "subject=Hi&attach=x" only "subject=Hi" is kept.
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString &item : items) {
        const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
        if (allowed.contains(name, Qt::CaseInsensitive))
            kept.append(item);
    }
    QUrl safe = url;
    // A null QString removes the query together with its "?".
    safe.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')));
    return safe;
}

QUrl urlArgument(const QVariant &arguments)
{
    // Strict mode leaves a malformed text as an invalid URL instead of repairing it, and
    // isOpenable() then refuses it.
    return QUrl(plugin::requireString(plugin::argumentMap(arguments), QStringLiteral("url")), QUrl::StrictMode);
}

} // namespace

UrlOpeningPlugin::UrlOpeningPlugin(HandlerCheck handlerCheck, Opener opener, QObject *parent)
    : QObject(parent)
    , m_handlerCheck(handlerCheck ? std::move(handlerCheck) : HandlerCheck(desktopHandles))
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

void UrlOpeningPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    registrar.setMethodHandler(kavri::channels::UrlLauncher, [this](QString method, QVariant arguments) {
        return handle(std::move(method), std::move(arguments));
    });
}

// Schemes not named here, such as "file", are refused. A web link needs a host, and the others
// need something after the colon, so "mailto:?subject=Hi" is refused for its empty path.
bool UrlOpeningPlugin::isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (isWeb(scheme))
        return !url.host().isEmpty();
    return (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms"))
           && !url.path().isEmpty();
}

QCoro::Task<bool> UrlOpeningPlugin::canLaunch(QUrl url)
{
    if (!isOpenable(url))
        co_return false;
    co_return co_await m_handlerCheck(url.scheme().toLower());
}

QCoro::Task<QVariant> UrlOpeningPlugin::handle(QString method, QVariant arguments)
{
    if (method == QLatin1String("canLaunch"))
        co_return QVariant(co_await canLaunch(urlArgument(arguments)));
    if (method == QLatin1String("launch")) {
        const QUrl url = urlArgument(arguments);
        // The order of the && keeps the opener from being called for a refused link; otherwise its
        // result is the answer.
        co_return QVariant(isOpenable(url) && m_opener(withMailFieldsOnly(url)));
    }
    plugin::failUnknownMethod(kavri::channels::UrlLauncher, method);
}

void registerUrlOpeningPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // The two empty functions select the desktop defaults, and the registry owns the plugin.
    auto *plugin = new UrlOpeningPlugin({}, {}, &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
