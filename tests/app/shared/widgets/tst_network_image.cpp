// The network picture: fetched once and then read from the disk cache, decoded at the size shown,
// and every failure (missing, too slow, refused address, server gone) shown as the failure slot
// without a QML warning and, for refused addresses, without any request.

#include "core/ui/image_network.h"
#include "shared/widgets/remote_image.h"
#include "support/app_fixture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

using kavri::shared::RemoteImage;
using kavri::test::AppFixture;

namespace {

// Answers "/pic.png" with a 400x200 picture (cacheable), "/slow.png" never, anything else 404.
class PictureServer : public QTcpServer
{
public:
    // The PNG is encoded once, into m_png, and reused for each reply. Listening without a port
    // number lets the system pick a free one, so url() can only be built once the constructor has
    // run.
    PictureServer()
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // One newConnection signal may stand for several waiting sockets, hence the loop until
        // nextPendingConnection() gives null. With the socket as context, the inner connection
        // ends when the socket does.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
        listen(QHostAddress::LocalHost);
    }

    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path)); }
    // Counts complete request heads, not connections, and includes those answered with 404 or left
    // unanswered.
    int requests = 0;

private:
    // TCP may deliver a request in pieces, so bytes are gathered per socket until the blank line
    // that ends the head. After "GET /pic.png HT" alone the method returns and waits for the next
    // readyRead.
    void answer(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        // take() also drops the entry, so a later request on the same kept-open connection starts
        // with an empty buffer.
        const QByteArray head = m_pending.take(socket);
        // Counted before the path is looked at, which is why the "too slow" row expects 1 although
        // no reply is sent.
        ++requests;
        // "GET /pic.png HTTP/1.1" splits at its spaces and gives "/pic.png" at index 1. value()
        // yields an empty path for a malformed line, which ends in the 404 branch.
        const QByteArray path = head.split(' ').value(1);
        if (path == "/slow.png")
            return;
        if (path == "/pic.png") {
            // max-age keeps the stored copy fresh for the whole test, so a second view need not
            // ask again. Content-Length marks the end of the picture, since the server leaves the
            // connection open.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\nContent-Length: "
                          + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
        } else {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        }
    }

    QByteArray m_png;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The second picture sits in an inactive Loader, so it does not exist, or ask for anything, until
// a test sets "second". Only the first has a timeout set here, which is what ends the wait for
// "/slow.png".
const QByteArray twoViews = "import QtQuick\nimport Kavri\n"
                            "Item {\n"
                            "  id: root\n"
                            "  property url address\n"
                            "  property bool second: false\n"
                            "  NetworkImage { objectName: \"first\"; width: 100; height: 50; radius: 8; timeout: 300; source: root.address }\n"
                            "  Loader { y: 60; active: root.second\n"
                            "    sourceComponent: NetworkImage { objectName: \"second\"; width: 100; height: 50; source: root.address } }\n"
                            "}\n";

int statusOf(QQuickItem *image) { return image->property("status").toInt(); }

// A manager that tells when one of its replies reports a failure (before the reply's finished()).
class WatchedManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    std::function<void()> onFailure;

protected:
    // The connection is made before the reply is handed to its requester. Qt calls direct slots in
    // the order they were connected, so onFailure runs ahead of the requester's own error
    // handling.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        connect(reply, &QNetworkReply::errorOccurred, this, [this] {
            if (onFailure)
                onFailure();
        });
        return reply;
    }
};

class WatchedFactory : public QQmlNetworkAccessManagerFactory
{
public:
    WatchedManager *manager = nullptr;
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *created = new WatchedManager(parent);
        // The QML engine may call create() from its worker threads too. Only the manager made on
        // the application's thread is kept, so a test can set onFailure and delete items from it
        // on that thread.
        if (QThread::currentThread() == qApp->thread())
            manager = created;
        return created;
    }
};

// Counts Qt's warning about a reply failed twice (a failed reply aborted), passing every message on.
struct FailedTwiceCounter
{
    // Static because qInstallMessageHandler() takes a plain function pointer: the handler cannot
    // capture an object. The constructor therefore sets the count back to 0 for each data row.
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;
    FailedTwiceCounter()
    {
        count = 0;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.contains(QLatin1String("must only be called once")))
                ++count;
            if (previous)
                previous(type, context, text);
        });
    }
    ~FailedTwiceCounter() { qInstallMessageHandler(previous); }
};

} // namespace

class TestNetworkImage : public QObject
{
    Q_OBJECT
private slots:
    void secondViewReadsTheDiskCache()
    {
        // Locals go in reverse order, so the fixture with its view is destroyed before the cache
        // directory and the server it uses.
        PictureServer server;
        QTemporaryDir cache;
        AppFixture f;
        kavri::ui::CachingNetworkFactory::install(f.view.engine(), cache.path());
        QQuickItem *root = f.view.loadText(twoViews, {{QStringLiteral("address"), QUrl(server.url("/pic.png"))}});
        QVERIFY(root);
        QQuickItem *first = f.view.find(QStringLiteral("first"));
        QTRY_COMPARE(statusOf(first), int(RemoteImage::Ready));
        QCOMPARE(server.requests, 1);
        // Decoded to cover 100x50, not at its own 400x200.
        auto *picture = first->findChild<RemoteImage *>();
        // 400x200 and 100x50 are both 2:1, so a quarter of the scale covers the item exactly, with
        // nothing cropped.
        QCOMPARE(picture->decodedSize(), QSize(100, 50));
        QVERIFY(!f.view.find(QStringLiteral("networkImageFailure")));

        // Switched on only after the first view is Ready, so the two views cannot be loading at
        // the same time and the count below speaks for the cache.
        root->setProperty("second", true);
        QTRY_VERIFY(f.view.find(QStringLiteral("second")));
        QTRY_COMPARE(statusOf(f.view.find(QStringLiteral("second"))), int(RemoteImage::Ready));
        QCOMPARE(server.requests, 1);
    }

    // An uncached picture is asked from the network for each view and leaves nothing on disk.
    void uncachedViewsAskEachTime()
    {
        PictureServer server;
        QTemporaryDir cache;
        AppFixture f;
        kavri::ui::CachingNetworkFactory::install(f.view.engine(), cache.path());
        QByteArray text = twoViews;
        // QByteArray::replace() changes each occurrence, so both pictures in the text become
        // uncached.
        text.replace("source: root.address", "cached: false; source: root.address");
        QQuickItem *root = f.view.loadText(text, {{QStringLiteral("address"), QUrl(server.url("/pic.png"))}});
        QVERIFY(root);
        QTRY_COMPARE(statusOf(f.view.find(QStringLiteral("first"))), int(RemoteImage::Ready));
        root->setProperty("second", true);
        QTRY_VERIFY(f.view.find(QStringLiteral("second")));
        QTRY_COMPARE(statusOf(f.view.find(QStringLiteral("second"))), int(RemoteImage::Ready));
        QCOMPARE(server.requests, 2);
        QDirIterator stored(cache.path(), QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!stored.hasNext(), qPrintable(stored.hasNext() ? stored.next() : QString()));
    }

    void failuresShowTheSlotQuietly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("requests");
        QTest::newRow("missing") << QStringLiteral("/missing.png") << 1;
        QTest::newRow("too slow") << QStringLiteral("/slow.png") << 1;
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << 0;
        QTest::newRow("qrc") << QStringLiteral("qrc:/qt/qml/Kavri/KavriApp.qml") << 0;
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << 0;
        // The scheme is http, but the host between the slashes is empty, so this row is refused
        // for its host and not its scheme.
        QTest::newRow("no host") << QStringLiteral("http:///pic.png") << 0;
    }
    void failuresShowTheSlotQuietly()
    {
        QFETCH(QString, address);
        QFETCH(int, requests);
        PictureServer server;
        QTemporaryDir cache;
        AppFixture f;
        kavri::ui::CachingNetworkFactory::install(f.view.engine(), cache.path());
        // Rows beginning with a slash are paths on the test server, whose port is known only now;
        // the others are complete addresses.
        const QUrl url = address.startsWith(QLatin1Char('/')) ? QUrl(server.url(address.toLatin1().constData())) : QUrl(address);
        QQuickItem *root = f.view.loadText(twoViews, {{QStringLiteral("address"), url}});
        QVERIFY(root);
        QQuickItem *first = f.view.find(QStringLiteral("first"));
        QTRY_COMPARE(statusOf(first), int(RemoteImage::Error));
        QVERIFY(f.view.find(QStringLiteral("networkImageFailure")));
        QVERIFY(f.view.find(QStringLiteral("networkImageFailureIcon")));
        QVERIFY(!f.view.find(QStringLiteral("networkImageLoading")));
        QCOMPARE(server.requests, requests);
        // The harness fails the test on any QML warning when it goes.
    }

    // With the server gone, a picture fails once: a picture that goes just as its failure lands
    // does not abort the failed reply again (Qt would warn about a second failure).
    void closedPortFailsOnce_data()
    {
        QTest::addColumn<bool>("goes");
        QTest::newRow("stays") << false;
        QTest::newRow("goes as it fails") << true;
    }
    void closedPortFailsOnce()
    {
        QFETCH(bool, goes);
        quint16 port = 0;
        {
            // Listening briefly yields a port number that was free; the block's end closes it, so
            // a connection there is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        FailedTwiceCounter warnings;
        AppFixture f;
        WatchedFactory factory;
        // Must come before the QML is loaded, as the engine keeps using the manager it has once
        // created.
        f.view.engine()->setNetworkAccessManagerFactory(&factory);
        QQuickItem *root = f.view.loadText(
            twoViews, {{QStringLiteral("address"), QUrl(QStringLiteral("http://127.0.0.1:%1/pic.png").arg(port))}});
        QVERIFY(root);
        // QPointer turns null when the item is deleted, which the checks below rely on.
        QPointer<QQuickItem> first = f.view.find(QStringLiteral("first"));
        QVERIFY(first && first->findChild<RemoteImage *>());
        QTRY_VERIFY(factory.manager);
        bool failed = false;
        factory.manager->onFailure = [&] {
            failed = true;
            // Deletes the picture from inside errorOccurred, when its reply has failed but has not
            // yet emitted finished().
            if (goes)
                delete first.data();
        };
        QTRY_VERIFY(failed);
        f.view.settle(50);
        // In the other row the item is gone, and statusOf() would follow a null pointer.
        if (!goes)
            QTRY_COMPARE(statusOf(first), int(RemoteImage::Error));
        QCOMPARE(bool(first), !goes);
        QCOMPARE(FailedTwiceCounter::count, 0);
        // The callback refers to locals declared after the fixture, which die before it, so it is
        // removed before teardown can report another failure.
        factory.manager->onFailure = nullptr;
    }
};

// The test class is declared in a .cpp, so the moc output has to be included here for its Q_OBJECT
// code to be built.
QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
