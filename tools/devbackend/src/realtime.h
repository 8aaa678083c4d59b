#pragma once

#include <QString>

#include <optional>

class QHttpServerRequest;

namespace kavri::devbackend {

struct ServerContext;

// The realtime service at /realtime/v1/websocket.
void registerRealtime(ServerContext &context);

// Qt 6.4 offers a WebSocket upgrade to QAbstractHttpServer::handleRequest() before the WebSocket
// server sees it: returning true with nothing written hands the socket over, false refuses it.
// HttpServer::handleRequest must start with
//     if (isWebSocketUpgrade(request)) return acceptWebSocketUpgrade(request);
bool isWebSocketUpgrade(const QHttpServerRequest &request);
bool acceptWebSocketUpgrade(const QHttpServerRequest &request);

// Why an upgrade is refused before it happens (wrong path, unknown protocol version), if it is;
// HttpServer::missingHandler answers a refused upgrade with it.
struct WebSocketRefusal {
    int status = 400;
    QString message;
};
std::optional<WebSocketRefusal> webSocketUpgradeRefusal(const QHttpServerRequest &request);

} // namespace kavri::devbackend
