#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace kavri::host {

// Opening links in the desktop's default outside application. Only the kinds of link the app hands
// out are opened (web, mail, phone, SMS); anything else, such as a local file or a program's own
// scheme taken from a listing, is refused, since link texts can come from other users.
class UrlOpeningPlugin : public QObject
{
    Q_OBJECT
public:
    // Whether some application handles the scheme. Tests replace it.
    using HandlerCheck = std::function<QCoro::Task<bool>(QString scheme)>;
    // Hands the link to the desktop; false when nothing took it. Tests replace it.
    using Opener = std::function<bool(const QUrl &url)>;

    explicit UrlOpeningPlugin(HandlerCheck handlerCheck = {}, Opener opener = {}, QObject *parent = nullptr);

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

    // A well-formed link of one of the schemes the app opens.
    static bool isOpenable(const QUrl &url);

private:
    QCoro::Task<bool> canLaunch(QUrl url);

    HandlerCheck m_handlerCheck;
    Opener m_opener;
};

} // namespace kavri::host
