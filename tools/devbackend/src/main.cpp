/*
 * Starts the server: reads the configuration, checks the database, registers the routes and runs
 * the event loop. It exits with 2 on bad arguments and with 1 when the database cannot be reached
 * or the port cannot be opened. One ServerContext ties the parts together and must outlive them.
 */
#include "auth.h"
#include "config.h"
#include "db.h"
#include "http_util.h"
#include "realtime.h"
#include "rest.h"
#include "storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>

using namespace kavri::devbackend;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devbackend"));

    ServerContext context;
    QString error;
    if (!Config::fromArguments(QCoreApplication::arguments(), &context.config, &error)) {
        logLine(QStringLiteral("devbackend: %1").arg(error));
        logLine(QStringLiteral("usage: devbackend --db CONNINFO [--port N] [--config FILE] [--storage-dir DIR] "
                               "[--jwt-secret SECRET] [--mail-confirmation on|off]"));
        return 2;
    }

    // Declared before the server, so it is destroyed after it; the workers and the realtime
    // service may use it until the server is gone.
    Db db(context.config.dbConnInfo);
    DbError dbError;
    if (!db.check(&dbError)) {
        logLine(QStringLiteral("devbackend: database not reachable: %1").arg(dbError.message));
        return 1;
    }
    context.db = &db;

    HttpServer server;
    context.server = &server;
    // Upload bodies are written beside the objects, so that storing one is a rename.
    server.setSpoolDir(QDir(context.config.storageDir.isEmpty() ? QStringLiteral("storage") : context.config.storageDir)
                           .absoluteFilePath(QStringLiteral(".uploads")));
    // Routes go in before listen, because the workers read the route list without a lock.
    registerRestRoutes(context);
    registerAuthRoutes(context);
    registerStorageRoutes(context);
    registerRealtime(context);

    const quint16 port = server.listen(context.config.address, context.config.port);
    if (port == 0) {
        logLine(QStringLiteral("devbackend: cannot listen on %1:%2")
                    .arg(context.config.address.toString())
                    .arg(context.config.port));
        return 1;
    }
    // A requested port 0 is replaced by the one actually opened.
    context.config.port = port;
    logLine(QStringLiteral("devbackend: listening on http://%1:%2").arg(context.config.address.toString()).arg(port));
    return app.exec();
}
