// What a request that got no answer says: plain words a screen can show after its prefix, never the
// address, method or path (those stay in the error's detail for the log).

#include "core/backend/network_transport.h"
#include "support/async.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kavri::backend;
using kavri::test::runTask;

// Runs the real NetworkTransport against sockets on the loopback interface, since the messages
// depend on how a connection actually fails.
class TestTransportFailures : public QObject
{
    Q_OBJECT
private slots:
    void failureTextsNameTheProblemOnly_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing listens") << "closed" << "the server cannot be reached";
        QTest::newRow("no answer in time") << "silent" << "the server did not answer in time";
        QTest::newRow("sent to another origin") << "redirect" << "the server sent the request elsewhere";
    }

    void failureTextsNameTheProblemOnly()
    {
        QFETCH(QString, server);
        QFETCH(QString, text);
        QTcpServer listener;
        // Keeps the accepted sockets so that the connections stay open during the request;
        // qDeleteAll removes them at the end, while their parent, the listener, still exists.
        QList<QTcpSocket *> held;
        quint16 port = 0;
        if (server == QLatin1String("closed")) {
            // Takes a free port and gives it up again when this block ends, which leaves a port
            // number where nothing listens.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        } else {
            QVERIFY(listener.listen(QHostAddress::LocalHost));
            port = listener.serverPort();
            const bool redirect = server == QLatin1String("redirect");
            connect(&listener, &QTcpServer::newConnection, this, [&listener, &held, redirect] {
                while (QTcpSocket *socket = listener.nextPendingConnection()) {
                    held.append(socket);
                    if (!redirect)
                        continue; // accepts and never answers
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        socket->readAll();
                        // The target differs from the request in host and port, so it is another
                        // origin. The zero Content-Length completes the answer without a body.
                        socket->write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:9/steal\r\n"
                                      "Content-Length: 0\r\n\r\n");
                    });
                }
            });
        }
        NetworkTransport transport;
        // Must be set before send(). It keeps the silent case short, since that server never ends
        // the wait itself.
        transport.setTransferTimeout(std::chrono::milliseconds(200));
        HttpRequest request;
        request.method = "POST";
        // The query is there to be missed: the detail must keep method, address and path but drop
        // everything with select= in it.
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/rest/v1/messages?select=id").arg(port));
        request.body = "{}";
        try {
            runTask(transport.send(request));
            QFAIL("the request was answered");
        } catch (const TransportError &error) {
            // what() is compared as a whole, so an address or path added to it would fail the row.
            QCOMPARE(QString::fromUtf8(error.what()), text);
            // The log keeps where it went.
            QVERIFY2(error.detail().startsWith(QStringLiteral("POST http://127.0.0.1:%1/rest/v1/messages").arg(port)),
                     qPrintable(error.detail()));
            QVERIFY(!error.detail().contains(QStringLiteral("select=")));
        }
        qDeleteAll(held);
    }
};

QTEST_MAIN(TestTransportFailures)
#include "tst_transport_failures.moc"
