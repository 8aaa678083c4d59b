// Storage repository: where each kind of picture is stored and how (bucket, object name, type,
// overwrite, cache), the URLs it gives back, failures, and signed links to chat pictures.

#include "core/backend/backend_error.h"
#include "data/repositories/storage_repository.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kavri::data;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::platform::PickedFile;
using kavri::test::FakeBackend;
using kavri::test::runTask;

using Upload = std::function<QCoro::Task<QString>(StorageRepository &, PickedFile)>;
// Both function types are declared as meta-types so that the data tables below can hold them in
// columns and QFETCH can hand them back.
Q_DECLARE_METATYPE(Upload)
using Script = std::function<void(kavri::test::FakeTransport &)>;
Q_DECLARE_METATYPE(Script)

namespace {
// A fragment for larger patterns, without anchors. It accepts only lower-case version 4 UUIDs: the
// third group starts with 4 and the fourth with 8, 9, a or b.
const QString kUuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

QString storage()
{
    return FakeBackend::storageBase();
}

// Answers every request as a storage service that accepts uploads.
HttpResponse accepted(const HttpRequest &)
{
    // The Key is the same for any upload and names no object used in the tests, so a correct URL
    // or path can only be built from the name the repository chose itself.
    return HttpResponse{200, {}, R"({"Id":"obj","Key":"bucket/path"})"};
}

// Gives the list upload the shape of an Upload, so product photos can share a table with the
// single-file kinds. The repository is held by reference across the co_await, so it must live
// until the task ends.
QCoro::Task<QString> firstProductImage(StorageRepository &repo, PickedFile file)
{
    // These strings and the list are locals of the coroutine, so they live in its frame and stay
    // valid while the upload is suspended.
    const QString user = QString::fromLatin1("u1");
    const QString product = QString::fromLatin1("p1");
    QList<PickedFile> files;
    files.append(file);
    const QStringList urls = co_await repo.uploadProductImages(user, product, files);
    // value(0) yields an empty string for an empty list, so a lost URL shows up as a failed
    // pattern and not as an out-of-range access.
    co_return urls.value(0);
}

// Small picture files on disk; the repository reads them at upload time.
class Files
{
public:
    // Writes `bytes` (default: the relative path) to dir/relativePath.
    PickedFile write(const QString &relativePath, QByteArray bytes = {})
    {
        const QString path = m_dir.filePath(relativePath);
        // The relative path may contain a folder, as in shots.jpeg/png, and opening a file for
        // writing does not create its parent folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // Without explicit bytes the file holds its own relative path, so it is not empty and
        // differs from files written under other names.
        file.write(bytes.isEmpty() ? relativePath.toUtf8() : bytes);
        // The name is only the last path component: shots.jpeg/png gives the name png, while the
        // path keeps its folder.
        return PickedFile{path, QFileInfo(path).fileName(), {}};
    }
    // Describes a file that was never written, so the failure comes when the repository tries to
    // read it.
    PickedFile missing(const QString &name) const { return PickedFile{m_dir.filePath(name), name, {}}; }

private:
    // The folder and its contents are deleted with this object, so a Files must outlive the
    // uploads that read from it.
    QTemporaryDir m_dir;
};
} // namespace

class TestStorageRepository : public QObject
{
    Q_OBJECT

private slots:
    void storedByExtension_data()
    {
        QTest::addColumn<QString>("file"); // relative to the temporary folder
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("upper case is lowered") << "photo.PNG" << "png" << QByteArray("image/png");
        QTest::newRow("jpg is image/jpeg") << "photo.jpg" << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("jpeg keeps its extension") << "photo.jpeg" << "jpeg" << QByteArray("image/jpeg");
        QTest::newRow("webp") << "shot.webp" << "webp" << QByteArray("image/webp");
        // Only the part after the last dot counts, so .tar is ignored and HEIC becomes heic.
        QTest::newRow("last dot counts") << "holiday.tar.HEIC" << "heic" << QByteArray("image/heic");
        // An unlisted extension changes the object name and the content type together, so tiff is
        // stored as avatar.jpg with image/jpeg.
        QTest::newRow("unknown: stored as jpg") << "scan.tiff" << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("no extension") << "scan" << "jpg" << QByteArray("image/jpeg");
        // The file's own name is png, with no dot. Searching the whole path for the last dot would
        // find the one in the folder and take "jpeg/png" as the extension.
        QTest::newRow("dot only in a folder") << "shots.jpeg/png" << "jpg" << QByteArray("image/jpeg");
        // A dot with nothing after it gives an empty extension, which gets the same fallback as
        // none.
        QTest::newRow("trailing dot") << "photo." << "jpg" << QByteArray("image/jpeg");
    }
    void storedByExtension()
    {
        QFETCH(QString, file);
        QFETCH(QString, extension);
        QFETCH(QByteArray, contentType);
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler(accepted);
        StorageRepository repo(backend.client());

        // The content differs from the file name, so the body check below shows that the bytes
        // were read from disk.
        runTask(repo.uploadAvatar(QStringLiteral("u1"), files.write(file, "BYTES")));

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.url.toString(), storage() + "/object/avatars/u1/avatar." + extension);
        QCOMPARE(sent.header("content-type"), contentType);
        QCOMPARE(sent.body, QByteArray("BYTES")); // read from the file's path
    }

    void uploadKinds_data()
    {
        QTest::addColumn<Upload>("upload");
        QTest::addColumn<QString>("objectUrl"); // pattern, after the storage base
        QTest::addColumn<QByteArray>("upsert");
        QTest::addColumn<QString>("result"); // pattern
        // Escaped because it becomes part of a regular expression, where a dot in the base URL
        // would otherwise match any character.
        const QString publicBase = QRegularExpression::escape(storage() + "/object/public/");
        QTest::newRow("avatar: overwritten, versioned public URL")
            << Upload([](StorageRepository &r, PickedFile f) { return r.uploadAvatar("u1", f); })
            << "/object/avatars/u1/avatar\\.png" << QByteArray("true")
            << publicBase + "avatars/u1/avatar\\.png\\?v=\\d{13}";
        // The object name is fixed, so the URL would stay the same after a new upload. The v item,
        // a 13-digit millisecond time, makes it differ and keeps caches from showing the old
        // picture.
        QTest::newRow("cover: overwritten, versioned public URL")
            << Upload([](StorageRepository &r, PickedFile f) { return r.uploadCover("u1", f); })
            << "/object/avatars/u1/cover\\.png" << QByteArray("true")
            << publicBase + "avatars/u1/cover\\.png\\?v=\\d{13}";
        // The result is the path inside the bucket, not a URL. It is one of the forms
        // signedChatUrl accepts when the picture is to be shown.
        QTest::newRow("chat picture: new name, the path comes back")
            << Upload([](StorageRepository &r, PickedFile f) { return r.uploadChatMedia("u1", f); })
            << "/object/chat-media/u1/" + kUuid + "\\.png" << QByteArray("false") << "u1/" + kUuid + "\\.png";
        // A fresh UUID per photo means nothing is overwritten, so upsert is false and the URL
        // needs no version.
        QTest::newRow("product photo: new name, public URL without version")
            << Upload(firstProductImage) << "/object/product-images/u1/p1/" + kUuid + "\\.png" << QByteArray("false")
            << publicBase + "product-images/u1/p1/" + kUuid + "\\.png";
    }
    void uploadKinds()
    {
        QFETCH(Upload, upload);
        QFETCH(QString, objectUrl);
        QFETCH(QByteArray, upsert);
        QFETCH(QString, result);
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler(accepted);
        StorageRepository repo(backend.client());

        // Each kind uploads the same photo.png, which is why the patterns all end the object name
        // in .png.
        const QString answer = runTask(upload(repo, files.write("photo.png")));

        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        const QString url = sent.url.toString();
        // Anchored at both ends, so an extra folder or a trailing query in the upload URL fails
        // the match.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(storage()) + objectUrl + "$").match(url).hasMatch(),
                 qPrintable(url));
        QCOMPARE(sent.header("x-upsert"), upsert);
        QCOMPARE(sent.header("cache-control"), QByteArray("max-age=3600"));
        QVERIFY2(QRegularExpression("^" + result + "$").match(answer).hasMatch(), qPrintable(answer));
        // What comes back names the object that was uploaded (the same new name).
        const QString objectPath = url.mid(url.indexOf(QLatin1String("/u1/")) + 1);
        // For an avatar the path is cut to u1/avatar.png. For the UUID names this is the real
        // check, since two separate pattern matches would also accept two different UUIDs.
        QVERIFY2(answer.contains(objectPath), qPrintable(answer + " / " + objectPath));
    }

    void avatarUrlsDifferOnlyInVersion()
    {
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler(accepted);
        StorageRepository repo(backend.client());
        const PickedFile file = files.write("me.jpg");

        // Times taken around both uploads give the range in which each version must fall.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString first = runTask(repo.uploadAvatar("u1", file));
        const QString second = runTask(repo.uploadAvatar("u1", file));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QString stem = storage() + "/object/public/avatars/u1/avatar.jpg?v=";
        for (const QString &url : {first, second}) {
            QVERIFY2(url.startsWith(stem), qPrintable(url));
            bool ok = false;
            const qint64 version = url.mid(stem.size()).toLongLong(&ok);
            QVERIFY(ok);
            // Both bounds are inclusive because an upload can finish within the millisecond in
            // which the clock was read.
            QVERIFY(version >= before && version <= after); // milliseconds since 1970
        }
        // Equality is allowed, since two quick uploads may get the same millisecond; the version
        // never runs backwards but is not promised to be unique.
        QVERIFY(first.mid(stem.size()).toLongLong() <= second.mid(stem.size()).toLongLong());
        // Both uploads reuse the one object name.
        QCOMPARE(backend.fake().requests()[0].url, backend.fake().requests()[1].url);
    }

    void productImagesInOrder()
    {
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        backend.fake().setHandler(accepted);
        StorageRepository repo(backend.client());
        // One letter per file lets the request bodies show which picture was sent when, and the
        // three names cover a plain, an upper-case and a missing extension.
        const QList<PickedFile> picked = {files.write("a.jpg", "A"), files.write("b.PNG", "B"), files.write("c", "C")};

        const QStringList urls = runTask(repo.uploadProductImages("u1", "p1", picked));

        const auto &sent = backend.fake().requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(urls.size(), 3);
        const QStringList extensions = {"jpg", "png", "jpg"};
        QSet<QString> names;
        for (int i = 0; i < 3; ++i) {
            // The i-th request carries the i-th file, so uploads follow the order in which the
            // pictures were picked.
            QCOMPARE(sent[i].body, QByteArray(1, "ABC"[i]));
            // Cutting off the upload prefix leaves u1/p1/<uuid>.<extension>, which is then looked
            // for behind the public prefix in the returned URL at the same index.
            const QString path = sent[i].url.toString().mid((storage() + "/object/product-images/").size());
            QVERIFY2(QRegularExpression("^u1/p1/" + kUuid + "\\." + extensions[i] + "$").match(path).hasMatch(),
                     qPrintable(path));
            QCOMPARE(urls[i], storage() + "/object/public/product-images/" + path);
            names.insert(path);
        }
        QCOMPARE(names.size(), 3); // every picture gets its own name
    }

    void emptyPhotoListSendsNothing()
    {
        FakeBackend backend(QStringLiteral("u1"));
        StorageRepository repo(backend.client());
        // No answer is prepared: an empty list returns at once with an empty result.
        QCOMPARE(runTask(repo.uploadProductImages("u1", "p1", {})), QStringList());
        QCOMPARE(backend.fake().requestCount(), 0);
    }

    void uploadFailuresReachTheCaller()
    {
        Files files;
        FakeBackend backend(QStringLiteral("u1"));
        StorageRepository repo(backend.client());

        // An unreadable file: nothing is sent.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(repo.uploadAvatar("u1", files.missing("gone.png"))));
        // The chat upload is tried as well as the avatar, and the count below covers both: the
        // file is read before any request is made.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(repo.uploadChatMedia("u1", files.missing("gone.png"))));
        QCOMPARE(backend.fake().requestCount(), 0);

        // A refused upload.
        backend.fake().respondJson(400, {{"statusCode", "404"}, {"error", "Bucket not found"}, {"message", "Bucket not found"}});
        QVERIFY_THROWS_EXCEPTION(BackendError, runTask(repo.uploadCover("u1", files.write("c.png"))));

        // The second of three photos is refused: the third is never sent.
        backend.fake().clear();
        // The clear() above also resets the request count, so the refused cover upload does not
        // enter the total of 2. The answers are used in order: the first photo gets 200, the
        // second 413.
        backend.fake().respondJson(200, {{"Key", "k"}});
        backend.fake().respondJson(413, {{"statusCode", "413"}, {"error", "Payload too large"}, {"message", "too large"}});
        const QList<PickedFile> picked = {files.write("1.png"), files.write("2.png"), files.write("3.png")};
        QVERIFY_THROWS_EXCEPTION(BackendError, runTask(repo.uploadProductImages("u1", "p1", picked)));
        // Two requests for three photos show that uploads run one after another and stop at the
        // first error. The caller gets the exception and no URL for the photo already stored.
        QCOMPARE(backend.fake().requestCount(), 2);

        // A missing second file fails the call after the first upload.
        backend.fake().clear();
        backend.fake().setHandler(accepted);
        const QList<PickedFile> withGap = {files.write("1.png"), files.missing("never-written.png"), files.write("3.png")};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(repo.uploadProductImages("u1", "p1", withGap)));
        // One request went out before the gap was noticed, so each file is read just before its
        // own upload and not all of them up front. The first picture stays stored.
        QCOMPARE(backend.fake().requestCount(), 1);
    }

    void signedChatUrl_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("signedObject"); // the object URL asked for, after the storage base; empty: no request
        QTest::addColumn<QString>("expected");
        // The fake gives this same link for each row, even the one for my%20pic.jpg. Which object
        // was signed is therefore checked on the request, not on the result.
        const QString signedAnswer = storage() + "/object/sign/chat-media/u1/a.jpg?token=new";
        QTest::newRow("public URL with a query")
            << storage() + "/object/public/chat-media/u1/a.jpg?v=3"
            << "/object/sign/chat-media/u1/a.jpg" << signedAnswer;
        // The old token is dropped: the query is no part of the object name, so only u1/a.jpg is
        // signed.
        QTest::newRow("an old signed URL is signed anew")
            << storage() + "/object/sign/chat-media/u1/a.jpg?token=old"
            << "/object/sign/chat-media/u1/a.jpg" << signedAnswer;
        // The host is not the storage base, yet the part after /chat-media/ is still taken as the
        // object path.
        QTest::newRow("URL without a query") << "https://cdn.example.com/chat-media/u1/a.jpg"
                                             << "/object/sign/chat-media/u1/a.jpg" << signedAnswer;
        // The name has to be decoded to "my pic.jpg" before the request URL encodes it again;
        // otherwise %20 would turn into %2520 and name another object.
        QTest::newRow("an encoded name is not encoded twice")
            << storage() + "/object/public/chat-media/u1/my%20pic.jpg"
            << "/object/sign/chat-media/u1/my%20pic.jpg" << signedAnswer;
        QTest::newRow("plain path signed as it is") << "u1/a.jpg" << "/object/sign/chat-media/u1/a.jpg" << signedAnswer;
        // Without a chat-media part there is nothing to sign, so the value passes through, query
        // included, and no request is made.
        QTest::newRow("another http URL comes back unchanged")
            << "https://images.example.com/pic.jpg?x=1" << QString() << "https://images.example.com/pic.jpg?x=1";
    }
    void signedChatUrl()
    {
        QFETCH(QString, value);
        QFETCH(QString, signedObject);
        QFETCH(QString, expected);
        FakeBackend backend(QStringLiteral("u1"));
        // The link in the answer is relative, and the repository has to put the storage base in
        // front to get the expected full URL.
        backend.fake().respondJson(200, {{"signedURL", "/object/sign/chat-media/u1/a.jpg?token=new"}});
        StorageRepository repo(backend.client());

        QCOMPARE(runTask(repo.signedChatUrl(value)).value_or("<none>"), expected);

        if (signedObject.isEmpty()) {
            QCOMPARE(backend.fake().requestCount(), 0);
            return;
        }
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &sent = backend.fake().lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        // Fully encoded output keeps %20 visible. The default form of toString would show a space
        // and hide a wrongly encoded name.
        QCOMPARE(sent.url.toString(QUrl::FullyEncoded), storage() + signedObject);
        // expiresIn counts seconds, so a link lasts one day (24 * 3600 = 86400).
        QCOMPARE(sent.body, QByteArray(R"({"expiresIn":86400})"));
    }

    // Signing reports trouble differently from the uploads: a refusal, a lost connection or an
    // unusable answer gives an empty optional and no exception.
    void signedChatUrlGivesNoneOnFailure_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("requests");
        QTest::newRow("refused") << Script([](auto &f) {
            f.respondJson(400, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}});
        }) << "u1/a.jpg" << 1;
        QTest::newRow("no answer") << Script([](auto &f) { f.failNext(); }) << "u1/a.jpg" << 1;
        // A 200 alone is not enough: without signedURL in the body there is no link to return.
        QTest::newRow("answer without a link")
            << Script([](auto &f) { f.respondJson(200, Json::object()); }) << "u1/a.jpg" << 1;
        // After the bucket name comes ../avatars/u1/a.jpg, which would resolve into the avatars
        // bucket. The path is turned down before any request, so the script has nothing to prepare
        // and the expected count is 0.
        QTest::newRow("a path that climbs out of the bucket is not signed")
            << Script([](auto &) {}) << storage() + "/object/public/chat-media/../avatars/u1/a.jpg" << 0;
    }
    void signedChatUrlGivesNoneOnFailure()
    {
        QFETCH(Script, script);
        QFETCH(QString, value);
        QFETCH(int, requests);
        FakeBackend backend(QStringLiteral("u1"));
        // The script has to run before the call, as it sets the answer or the failure that the
        // next request will meet.
        script(backend.fake());
        StorageRepository repo(backend.client());
        QCOMPARE(runTask(repo.signedChatUrl(value)).value_or("<none>"), QStringLiteral("<none>"));
        // The count separates a failed request (1) from a value refused beforehand (0), since both
        // end in the same empty result.
        QCOMPARE(backend.fake().requestCount(), requests);
    }
};

// Needs only a QCoreApplication, as pictures are handled as plain bytes and never decoded here.
QTEST_GUILESS_MAIN(TestStorageRepository)
#include "tst_storage_repository.moc"
