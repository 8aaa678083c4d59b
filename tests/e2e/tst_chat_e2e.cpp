// Chat between two freshly signed-up users, each with a whole program (client, container, screen)
// against the local backend: messages arrive without any action and are marked read, typing shows
// and goes, pictures show on both sides, deletions reach both, and a restart of the backend's server
// loses nothing. A picture message naming an outside address is never fetched.

#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/providers/typing_provider.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "features/messaging/screens/chat_screen_state.h"
#include "support/local_app_fixture.h"
#include "support/local_backend_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>
#include <QFile>

using namespace kavri;
using kavri::backend::Json;
using namespace kavri::messaging;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

constexpr int Wait = 15000;

struct Side
{
    LocalAppFixture f;
    QString id;
    ChatScreenState *screen = nullptr;
    std::optional<int> unread;
    state::ProviderSubscription unreadSubscription;

    Side()
    {
        const QString email =
            QStringLiteral("chat-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const auto outcome = runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-chat")));
        id = outcome.session->user().id();
        f.container.setUserKey(id);
        unreadSubscription = f.container.listen(unreadCountProvider, [this](const state::AsyncValue<int> &v) {
            if (v.hasValue() && !v.isLoading())
                unread = v.value();
        }, true);
    }

    bool open(const QString &conversationId, const QString &otherId)
    {
        QQuickItem *root = f.view.load(QStringLiteral("features/messaging/screens/ChatScreen.qml"),
                                       {{"conversationId", conversationId}, {"otherUserId", otherId}, {"otherUserName", "Other"}});
        screen = root ? root->findChild<ChatScreenState *>() : nullptr;
        return screen != nullptr;
    }

    // The ids of the rows the screen shows, in order.
    QStringList shown() const
    {
        QStringList ids;
        for (int i = 0; i < screen->messageList()->rowCount(); ++i)
            ids << screen->messageList()->keyAt(i);
        return ids;
    }
    QStringList contents() const
    {
        QStringList out;
        for (int i = 0; i < screen->messageList()->rowCount(); ++i)
            out << screen->messageList()->data(screen->messageList()->index(i), ui::KeyedListModel::RecordRole)
                       .value<ChatRow>()
                       .content();
        return out;
    }
    ChatRow row(int i) const
    {
        return screen->messageList()->data(screen->messageList()->index(i), ui::KeyedListModel::RecordRole).value<ChatRow>();
    }
    QQuickItem *inEntry(const QString &messageId, const char *name) const
    {
        QQuickItem *entry = f.view.find(QStringLiteral("chatEntry_") + messageId);
        if (!entry)
            return nullptr;
        for (QQuickItem *item : entry->findChildren<QQuickItem *>(QString::fromLatin1(name))) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    // Keys go to the window that has the focus.
    void activate()
    {
        QQuickWindow *window = f.view.root()->window();
        window->requestActivate();
        // Offscreen windows may never report active; typed keys reach the focus item either way.
        (void)QTest::qWaitForWindowActive(window);
    }

    void type(const QString &text)
    {
        activate();
        f.view.type(QStringLiteral("chatInput"), text);
    }

    void typeAndSend(const QString &text)
    {
        activate();
        f.view.type(QStringLiteral("chatInput"), text);
        QTest::sendKeyEvent(QTest::Click, f.view.root()->window(), Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        f.view.settle();
    }
};

QByteArray jpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0xcc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

class TestChatEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void twoUsersChat()
    {
        Side a;
        Side b;
        const QString conversationId = runTask(a.f.container.readFuture(getOrCreateConversationProvider(b.id)));
        // Asking again finds the same conversation, from either side.
        QCOMPARE(runTask(b.f.container.readFuture(getOrCreateConversationProvider(a.id))), conversationId);
        QTRY_COMPARE_WITH_TIMEOUT(b.unread, std::optional<int>(0), Wait);

        // A writes; B's counter goes up without any action.
        QVERIFY(a.open(conversationId, b.id));
        QTRY_VERIFY_WITH_TIMEOUT(!a.screen->loading(), Wait);
        a.typeAndSend(QStringLiteral("Hello B"));
        QTRY_COMPARE_WITH_TIMEOUT(a.contents(), QStringList{"Hello B"}, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(b.unread, std::optional<int>(1), Wait);
        QCOMPARE(a.row(0).receipt, QStringLiteral("Sent"));

        // B opens the chat: the message is there and read; A sees "Seen", B's counter drops.
        QVERIFY(b.open(conversationId, a.id));
        QTRY_COMPARE_WITH_TIMEOUT(b.contents(), QStringList{"Hello B"}, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.row(0).receipt, QStringLiteral("Seen"), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(b.unread, std::optional<int>(0), Wait);

        // With both open, a message arrives by itself and is read at once.
        a.typeAndSend(QStringLiteral("Second"));
        QTRY_COMPARE_WITH_TIMEOUT(b.contents(), (QStringList{"Hello B", "Second"}), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(a.row(1).receipt, QStringLiteral("Seen"), Wait);
        QCOMPARE(a.row(0).receipt, QString());

        // Typing shows on B and goes 3 s after A's last key.
        QTRY_VERIFY_WITH_TIMEOUT(a.f.container.read(typingProvider(conversationId).notifier).isSubscribed(), Wait);
        a.type(QStringLiteral("typ"));
        QTRY_VERIFY_WITH_TIMEOUT(b.screen->typing(), Wait);
        QElapsedTimer sinceLastKey;
        a.type(QStringLiteral("ing"));
        sinceLastKey.start();
        QVERIFY(b.f.view.find(QStringLiteral("chatTypingLine")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!b.screen->typing(), Wait);
        QVERIFY2(sinceLastKey.elapsed() >= 2900, qPrintable(QString::number(sinceLastKey.elapsed())));
        QVERIFY2(sinceLastKey.elapsed() < 6000, qPrintable(QString::number(sinceLastKey.elapsed())));
        a.f.view.settle();
        QTest::sendKeyEvent(QTest::Click, a.f.view.root()->window(), Qt::Key_A, QStringLiteral("a"),
                            Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, a.f.view.root()->window(), Qt::Key_Delete, QString(), Qt::NoModifier);
        a.f.view.settle();

        // A picture from A shows on both sides through signed links.
        QTemporaryDir pictures;
        const QString picturePath = pictures.filePath(QStringLiteral("blue.jpg"));
        QFile pictureFile(picturePath);
        QVERIFY(pictureFile.open(QIODevice::WriteOnly));
        pictureFile.write(jpeg());
        pictureFile.close();
        a.f.platform.filePanels().files = {{picturePath, QStringLiteral("blue.jpg"), jpeg()}};
        QVERIFY(a.f.view.click(QStringLiteral("chatPictureButton")));
        QTRY_COMPARE_WITH_TIMEOUT(b.shown().size(), 3, Wait);
        const QString pictureId = b.shown().last();
        QVERIFY(b.row(2).isImage());
        QVERIFY(b.row(2).attachmentPath().startsWith(a.id + QLatin1Char('/')));
        for (Side *side : {&a, &b}) {
            QTRY_VERIFY_WITH_TIMEOUT(side->inEntry(pictureId, "chatImagePicture") != nullptr, Wait);
            QTRY_COMPARE_WITH_TIMEOUT(side->inEntry(pictureId, "chatImagePicture")->property("status").toInt(), 2, Wait);
        }

        // A deletes the picture (own message): it leaves both lists.
        QQuickItem *area = a.inEntry(pictureId, "chatBubbleArea");
        QVERIFY(area);
        QTest::mouseClick(area->window(), Qt::RightButton, Qt::NoModifier, area->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(a.f.view.find(QStringLiteral("deleteMessageRow")) != nullptr, Wait);
        a.f.view.settle(300);
        QVERIFY(a.f.view.click(QStringLiteral("deleteMessageRow")));
        QTRY_COMPARE_WITH_TIMEOUT(a.shown().size(), 2, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(b.shown().size(), 2, Wait);

        // The server restarts mid-chat; what A sends before B is back arrives all the same.
        kavri::test::LocalBackendServer server;
        QVERIFY(server.stop());
        QTest::qWait(1500);
        QVERIFY(server.start());
        QStringList meanwhile;
        for (int i = 1; i <= 3; ++i) {
            const QString text = QStringLiteral("While away %1").arg(i);
            runTask(a.f.container.read(chatNotifierProvider(conversationId).notifier).sendMessage(text));
            meanwhile << text;
        }
        QTRY_COMPARE_WITH_TIMEOUT(b.contents(), (QStringList{"Hello B", "Second"} + meanwhile), 30000);
        // And live updates go on after the reconnect.
        a.typeAndSend(QStringLiteral("After"));
        QTRY_COMPARE_WITH_TIMEOUT(b.contents().last(), QStringLiteral("After"), Wait);
    }
    // A member writes image messages naming an outside address straight into the table, as any
    // client could; the other member's open chat shows their failure boxes and never connects there.
    void outsidePicturesAreNotFetched()
    {
        QTcpServer outside;
        QVERIFY(outside.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&outside, &QTcpServer::newConnection, &outside, [&] {
            while (QTcpSocket *socket = outside.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
        Side a;
        Side b;
        const QString conversationId = runTask(a.f.container.readFuture(getOrCreateConversationProvider(b.id)));
        QVERIFY(b.open(conversationId, a.id));
        QTRY_VERIFY_WITH_TIMEOUT(!b.screen->loading(), Wait);

        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(outside.serverPort());
        for (const QString &address : {base + QStringLiteral("/pixel.png?read-by=b"),
                                       base + QStringLiteral("/storage/v1/object/public/avatars/a.png")}) {
            const Json row{{"conversation_id", conversationId.toStdString()}, {"sender_id", a.id.toStdString()},
                           {"message_type", "image"}, {"content", ""}, {"attachment_url", address.toStdString()}};
            runTask(a.f.client->from(QStringLiteral("messages")).insert(row).execute());
        }
        QTRY_COMPARE_WITH_TIMEOUT(b.shown().size(), 2, Wait);
        for (const QString &id : b.shown())
            QTRY_VERIFY_WITH_TIMEOUT(b.inEntry(id, "chatImageBroken") != nullptr, Wait);
        // Long enough for a fetch to have reached the listener.
        b.f.view.settle(1000);
        QCOMPARE(connections, 0);
    }
};

QTEST_MAIN(TestChatEndToEnd)
#include "tst_chat_e2e.moc"
