// Private files against the local backend, through the program's own repositories. A chat picture
// is readable by the members of the conversation its uploader sent it in, and by nobody who merely
// names it in a message of their own. A verification request names only documents that were
// uploaded into the caller's own folder, by paths in normal form; refusals read in plain words.

#include "data/repositories/storage_repository.h"
#include "data/repositories/verification_repository.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/verification/screens/get_verified_screen_state.h"
#include "support/backend_rows.h"
#include "support/local_app_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>

using namespace kavri;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// The same bytes are uploaded and later compared with what each member downloads, so the caller
// keeps the one array instead of encoding again.
QByteArray jpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x22, 0x88, 0x44));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray pdf()
{
    return QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
}

// Twelve hexadecimal digits of a random UUID keep e-mail addresses and legal names from colliding
// between users, data rows and repeated runs against the same backend.
QString unique()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// One freshly signed-up user with a whole program.
struct User
{
    // Every user owns a separate fixture, and with it a separate client and container, so several
    // users can be signed in side by side within one test.
    LocalAppFixture f;
    QString id;

    // Signs up first because the container's user key is the id that the new session carries. A
    // missing session would fail at the dereference.
    User()
    {
        const auto outcome = runTask(f.client->auth().signUp(QStringLiteral("files-%1@example.com").arg(unique()),
                                                             QStringLiteral("secret-pass-files")));
        id = outcome.session->user().id();
        f.container.setUserKey(id);
    }
    QString conversationWith(const User &other)
    {
        return runTask(f.container.readFuture(messaging::getOrCreateConversationProvider(other.id)));
    }
    // A picture message naming `objectPath`, sent as the chat screen sends it.
    void sendPicture(const QString &conversationId, const QString &objectPath)
    {
        // Waits for the conversation's chat provider to finish loading before its notifier is
        // asked to send.
        runTask(f.container.readFuture(messaging::chatNotifierProvider(conversationId)));
        runTask(f.container.read(messaging::chatNotifierProvider(conversationId).notifier).sendImage(objectPath));
    }
    // An empty optional means that no link was given for this user; the test relies on it to tell
    // a refusal from a usable link.
    std::optional<QString> signedLink(const QString &objectPath)
    {
        return runTask(data::StorageRepository(*f.client).signedChatUrl(objectPath));
    }
};

// Fetches with a new network manager and a bare request that carries no session header, so the
// link alone has to grant access. A timeout or network error gives an empty array, which cannot
// equal the expected picture.
QByteArray download(const QString &link)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(link)));
    // The spy is connected before the event loop runs again, so the finished signal cannot be
    // missed. If the wait times out, the reply is still freed, since the manager is its parent.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(15000))
        return QByteArray();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// The text the verification form would show for the call's failure; empty when it succeeded.
QString applyFailure(const User &user, const QString &legalName, const QStringList &documents)
{
    try {
        runTask(data::VerificationRepository(*user.f.client).apply(legalName, QString(), QString(), documents));
    } catch (...) {
        // The exception is turned into text inside the handler, because std::current_exception
        // gives the active exception only while it is being handled.
        return verification::applicationFailureText(std::current_exception());
    }
    return QString();
}

} // namespace

class TestPrivateFilesE2e : public QObject
{
    Q_OBJECT
private slots:
    void chatPictureIsReadOnlyByTheConversation()
    {
        // A uploads and shares a conversation with B. C and D share another one, where C merely
        // names A's picture. E has no conversation at all and shows the result for a complete
        // outsider.
        User a;
        User b;
        User c;
        User d;
        User e;
        const QString withB = a.conversationWith(b);
        const QByteArray picture = jpeg();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("green.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(picture);
        // Closing flushes the data, so the file on disk is complete before its path is handed to
        // the upload.
        out.close();
        const QString object = runTask(
            data::StorageRepository(*a.f.client).uploadChatMedia(a.id, platform::PickedFile{file, "green.jpg", picture}));
        QVERIFY(object.startsWith(a.id + QLatin1Char('/')));
        a.sendPicture(withB, object);

        // C names A's picture in a conversation of C's own, with D.
        const QString ofC = c.conversationWith(d);
        c.sendPicture(ofC, object);
        // Read through D's client: this shows that C's message was really stored with A's path and
        // that D can see it. Otherwise the refusals below could come from a message that never
        // arrived.
        const backend::Json named = test::rows(*d.f.client, QStringLiteral("messages"), QStringLiteral("attachment_url"),
                                               {{QStringLiteral("conversation_id"), ofC}});
        QCOMPARE(named.size(), std::size_t(1));
        QCOMPARE(named[0].at("attachment_url").get<QString>(), object);

        // Getting a link is not enough; the bytes fetched through it must match the upload for
        // both the sender and the recipient.
        for (User *member : {&a, &b}) {
            const std::optional<QString> link = member->signedLink(object);
            QVERIFY(link);
            QCOMPARE(download(*link), picture);
        }
        QCOMPARE(c.signedLink(object), std::nullopt);
        QCOMPARE(d.signedLink(object), std::nullopt);
        QCOMPARE(e.signedLink(object), std::nullopt);
    }

    void verificationNamesOnlyOwnUploads_data()
    {
        QTest::addColumn<QString>("document"); // "<me>" and "<other>" stand for the users' folders
        QTest::addColumn<QString>("shown");    // empty: filed
        const QString folder = QStringLiteral("Documents must be uploaded to your own folder.");
        QTest::newRow("own upload") << "<me>/1766000000000-passport.pdf" << "";
        // Begins with the caller's own folder but resolves to the other user's. That file does
        // exist, so the refusal is due to the path and not to a missing document.
        QTest::newRow("up and into another folder") << "<me>/../<other>/secret.pdf" << folder;
        // This row and the next two would point at the caller's real upload if they were
        // normalised, so they fail for their form alone.
        QTest::newRow("dot segment") << "<me>/./1766000000000-passport.pdf" << folder;
        QTest::newRow("empty segment") << "<me>//1766000000000-passport.pdf" << folder;
        QTest::newRow("trailing slash") << "<me>/1766000000000-passport.pdf/" << folder;
        QTest::newRow("folder only") << "<me>" << folder;
        QTest::newRow("another folder") << "<other>/secret.pdf" << folder;
        // In normal form and in the caller's own folder, but only 1766000000000-passport.pdf was
        // uploaded there. It therefore gets past the folder rule and fails with the other message.
        QTest::newRow("never uploaded") << "<me>/1766000000001-licence.pdf"
                                        << "A document was not found. Attach it again.";
    }
    void verificationNamesOnlyOwnUploads()
    {
        QFETCH(QString, document);
        QFETCH(QString, shown);
        // Both users are new for each data row, so the request count checked below starts from
        // zero.
        User other;
        runTask(data::VerificationRepository(*other.f.client)
                    .uploadDocument(other.id + QStringLiteral("/secret.pdf"), pdf()));
        User me;
        runTask(data::VerificationRepository(*me.f.client)
                    .uploadDocument(me.id + QStringLiteral("/1766000000000-passport.pdf"), pdf()));
        // The ids exist only now, so the markers are filled in here and not in the data table. A
        // marker that does not occur changes nothing: "<other>/secret.pdf" is touched only by the
        // second replacement.
        document.replace(QStringLiteral("<me>"), me.id).replace(QStringLiteral("<other>"), other.id);

        // The unique name also identifies this row's alert, which is looked up by its body further
        // down.
        const QString legalName = QStringLiteral("Files Tester ") + unique();
        QCOMPARE(applyFailure(me, legalName, {document}), shown);
        const backend::Json requests = test::rows(*me.f.client, QStringLiteral("verification_requests"),
                                                  QStringLiteral("status,documents"),
                                                  {{QStringLiteral("user_id"), me.id}});
        if (shown.isEmpty()) {
            QCOMPARE(requests.size(), std::size_t(1));
            QCOMPARE(requests[0].at("status").get<QString>(), QStringLiteral("pending"));
            QCOMPARE(requests[0].at("documents").size(), std::size_t(1));
            // The path must be stored exactly as it was given.
            QCOMPARE(requests[0].at("documents")[0].get<QString>(), document);
            // The administrators' alert is resolved again, so the open ones stay as the demo data made them.
            LocalAppFixture admin;
            test::signIn(*admin.client, QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
            backend::QueryBuilder resolve = admin.client->from(QStringLiteral("admin_alerts"));
            // The filter on the body limits the update to alerts that carry this row's legal name;
            // without it, other alerts would be marked resolved as well.
            resolve.update(backend::Json::object({{"is_resolved", true}})).eq(QStringLiteral("body"), backend::Json(legalName));
            runTask(resolve.execute());
        } else {
            // A refused application must leave no request behind, not even a partial one.
            QCOMPARE(requests.size(), std::size_t(0));
        }
    }
};

QTEST_MAIN(TestPrivateFilesE2e)
#include "tst_private_files_e2e.moc"
