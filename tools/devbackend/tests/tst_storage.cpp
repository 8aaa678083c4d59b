// The storage service of the local backend, against the running fixture server.
#include "support/fixture.h"
#include "config.h"
#include "db.h"
#include "jwt.h"
#include "storage_path.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

using namespace kavri::devbackend;

namespace {

// What both senders return. A default one, with status 0, stands for no HTTP answer, as after a
// failed connection or a timeout, and since no test expects status 0 it shows up as a failure.
// object() and array() parse the body anew on each call and give an empty result when it is not
// JSON of that kind.
struct Reply {
    int status = 0;
    QByteArray body;
    // Filled by send() along with nosniff; sendRaw() leaves both empty, so tests of response
    // headers must fetch through send().
    QByteArray contentType;
    QByteArray nosniff;  // X-Content-Type-Options
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
};

// An account in auth.users with a bearer token for it. Both fields stay empty when the insert
// failed.
struct User {
    QString id;
    QByteArray token;
};

// A body that starts as a PNG file does, so picture buckets take it.
QByteArray png(const QByteArray &rest)
{
    // The length is given because the signature is exactly 8 bytes. Whatever goes through here
    // comes back 8 bytes longer on download, so comparisons wrap the expected text in png() too.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + rest;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last, and calls a slot once for each row of its _data twin. The tests share the two users and
// the server's stored objects, so a name uploaded by an earlier test is still taken in a later one
// unless it was removed.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void objectKeys_data();
    void objectKeys();
    void uploadThenPublicDownload();
    void duplicateAndUpsert();
    void updateOfMissingObject();
    void othersFolderRefused();
    void privateBucketNeedsRights();
    void signedUrlWorksWithoutCredentialsAndExpires();
    void listFoldersAndFiles();
    void removeOnlyOwnObjects();
    void badPaths_data();
    void badPaths();
    void badBodies_data();
    void badBodies();
    void badCredentials_data();
    void badCredentials();
    void oversizedUpload();
    void uploadTypes_data();
    void uploadTypes();
    void uploadBodyGoesToDiskAsItArrives();
    void unknownBucket();
    void cleanupTestCase();

private:
    User makeUser(const QString &label);
    // A negative expiresIn gives a token that has already run out.
    QByteArray tokenFor(const QString &id, qint64 expiresIn = 3600) const;
    // With withKey false neither the apikey nor the Authorization header is sent. With it true and
    // no token, the publishable key also serves as the bearer, which is how the tests act as a
    // guest.
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {}, bool withKey = true,
               const QByteArray &token = {});
    // Sends the path bytes exactly as given: QNetworkAccessManager would resolve "../" itself.
    Reply sendRaw(const QByteArray &method, const QByteArray &path, const QByteArray &body, const QByteArray &contentType,
                  const QByteArray &token);
    // Declares image/png and puts the PNG signature before the body, whatever extension the path
    // has.
    Reply upload(const User &user, const QString &bucketAndPath, const QByteArray &body, bool upsert = false,
                 const QByteArray &method = "POST");

    QNetworkAccessManager m_net;
    QString m_base;
    Config m_config;
    std::unique_ptr<Db> m_db;
    User m_alice;
    User m_bob;
    // Raised at the start of each bad-input case, before any check can end it, so failed cases
    // count too.
    int m_badInputCases = 0;
};

void TestStorage::initTestCase()
{
    // The order matters: makeUser() inserts through m_db and signs with the secret in m_config, so
    // both must be ready before the users are made.
    m_base = test::fixtureUrl();
    QString error;
    QVERIFY2(test::loadFixtureConfig(&m_config, &error), qPrintable(error));
    m_db = test::openFixtureDb();
    DbError dbError;
    QVERIFY2(m_db->check(&dbError), qPrintable(dbError.message));
    m_alice = makeUser(QStringLiteral("alice"));
    m_bob = makeUser(QStringLiteral("bob"));
    // makeUser() reports a failed insert only through an empty id, so it is caught here, before
    // later tests build paths such as "avatars//avatar.png" from it.
    QVERIFY(!m_alice.id.isEmpty() && !m_bob.id.isEmpty());
}

// Inserts the account straight into the database as the owner, without going through a sign-up
// request, and signs a token for the id the database chose.
User TestStorage::makeUser(const QString &label)
{
    DbRows rows;
    DbError error;
    // The random part keeps the address different on each run, so a database kept from an earlier
    // run does not clash. Id128 writes the UUID as 32 hex digits without braces or dashes.
    const QString email = QStringLiteral("storage-%1-%2@test.local").arg(label, QUuid::createUuid().toString(QUuid::Id128));
    m_db->ownerTransaction(
        [&](DbTransaction &tx) {
            return tx.exec("insert into auth.users (email) values ($1) returning id::text", {email.toUtf8()}, &rows);
        },
        &error);
    User u;
    // Exactly one returned row means the insert worked; otherwise the user is returned empty and
    // the caller must check it.
    if (rows.size() == 1) {
        u.id = QString::fromUtf8(rows.text(0, 0));
        u.token = tokenFor(u.id);
    }
    return u;
}

QByteArray TestStorage::tokenFor(const QString &id, qint64 expiresIn) const
{
    return test::userToken(id, m_config.jwtSecret, expiresIn);
}

// Sends one request through QNetworkAccessManager and blocks until it is finished or 30 seconds
// have passed. The manager may tidy up the URL first, so paths that must arrive unchanged go
// through sendRaw().
Reply TestStorage::send(const QByteArray &method, const QString &path, const QByteArray &body,
                        const QList<QPair<QByteArray, QByteArray>> &headers, bool withKey, const QByteArray &token)
{
    // The path is taken as already percent-encoded, so a caller has to escape special characters
    // itself.
    QNetworkRequest request(QUrl::fromEncoded((m_base + path).toUtf8()));
    if (withKey) {
        request.setRawHeader("apikey", m_config.publishableKey);
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? m_config.publishableKey : token));
    }
    // Set after the key headers, so an entry with the same name replaces the default one.
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = m_net.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The reply is checked first because a finished signal sent before the spy was attached would
    // be missed, and the wait would then last its full 30 seconds. After a timeout there is no
    // status attribute and toInt() gives 0.
    if (!reply->isFinished())
        finished.wait(30000);
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.contentType = reply->rawHeader("Content-Type");
    r.nosniff = reply->rawHeader("X-Content-Type-Options");
    // Without this the replies would pile up as children of m_net until the test object is
    // destroyed.
    reply->deleteLater();
    return r;
}

// Writes the HTTP request by hand on a plain socket and reads until the length announced by the
// answer has arrived. Any failure to connect, a stall or an early close gives an empty Reply.
Reply TestStorage::sendRaw(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                           const QByteArray &contentType, const QByteArray &token)
{
    const QUrl base(m_base);
    QTcpSocket socket;
    // The base URL must name its port, since QUrl::port() returns -1 when there is none.
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!socket.waitForConnected(5000))
        return {};
    // The path is spliced in untouched, so "..", "%2F" and "%00" reach the server as written. An
    // empty contentType still sends the header, with an empty value.
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: " + base.authority().toUtf8()
                      + "\r\napikey: " + m_config.publishableKey + "\r\nAuthorization: Bearer " + token
                      + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n";
    socket.write(head + body);
    QByteArray all;
    // The second condition keeps reading what is already buffered after the server has closed the
    // connection, which it may do right after answering because of "Connection: close".
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        // Stops after 10 seconds of silence or when the connection closes with nothing left to
        // read; the loop then falls through to the empty Reply.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(10000))
            break;
        all += socket.readAll();
        // The headers may arrive in several pieces, so nothing is parsed until the blank line that
        // ends them is there.
        const auto end = all.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        // Lowercased because header names may come in any case; only this copy is changed, and the
        // body is cut from the original bytes.
        const QByteArray headers = all.left(end).toLower();
        const auto at = headers.indexOf("content-length:");
        // "content-length:" is 15 characters long, so for "content-length: 42" the text after it
        // is " 42", which trims to 42. Without the header the length counts as 0 and the body is
        // returned empty.
        const qsizetype length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        // The 4 is the blank line itself. With the headers ending at 120 and a length of 40, the
        // answer is complete at 164 bytes; until then the loop reads on.
        if (all.size() >= end + 4 + length) {
            Reply r;
            // "HTTP/1.1 " takes 9 characters, so the three digits of the status start at index 9.
            r.status = all.mid(9, 3).toInt();
            r.body = all.mid(end + 4, length);
            return r;
        }
    }
    return {};
}

Reply TestStorage::upload(const User &user, const QString &bucketAndPath, const QByteArray &body, bool upsert,
                          const QByteArray &method)
{
    // The type is fixed to image/png to match the signature that png() adds. A POST with upsert
    // false creates, with upsert true it may also replace, and the tests pass PUT to update.
    return send(method, QStringLiteral("/storage/v1/object/") + bucketAndPath, png(body),
                {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"},
                 {"x-upsert", upsert ? "true" : "false"}},
                true, user.token);
}

// Checks the JSON error form. The HTTP status and the statusCode text in the body are separate and
// often differ: a duplicate upload answers HTTP 400 with statusCode "409". The error name is
// compared only when one is given. A failed check here returns from this helper alone, so the
// calling test is marked failed but runs on.
static void verifyError(const Reply &r, int status, const QString &statusCode, const QString &error = {})
{
    QVERIFY2(r.status == status, r.body.constData());
    const auto o = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(o.value(u"statusCode").toString(), statusCode);
    QVERIFY(o.value(u"message").isString());
    if (!error.isEmpty())
        QCOMPARE(o.value(u"error").toString(), error);
}

void TestStorage::objectKeys_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("key");  // empty: refused
    QTest::newRow("plain") << QByteArray("u1/avatar.png") << QStringLiteral("u1/avatar.png");
    // Empty segments are dropped, not refused, so this and the plain spelling name the same
    // object.
    QTest::newRow("leading and double slashes") << QByteArray("//u1//a.png") << QStringLiteral("u1/a.png");
    QTest::newRow("encoded space") << QByteArray("u1/a%20b.png") << QStringLiteral("u1/a b.png");
    QTest::newRow("dot dot") << QByteArray("u1/../x") << QString();
    QTest::newRow("dot") << QByteArray("u1/./x") << QString();
    QTest::newRow("encoded dot dot") << QByteArray("u1/%2e%2E/x") << QString();
    // Decoded, this would be "u1/../x". A slash hidden in an escape must not turn one segment into
    // several.
    QTest::newRow("encoded slash") << QByteArray("u1%2F..%2Fx") << QString();
    QTest::newRow("backslash") << QByteArray("u1/..%5Cx") << QString();
    QTest::newRow("raw backslash") << QByteArray("u1\\x") << QString();
    QTest::newRow("nul") << QByteArray("u1/a%00.png") << QString();
    // One decoding turns "%252e" into "%2e", which is not yet a dot. The row expects it to be
    // refused all the same, so that no later decoding can make a ".." of it.
    QTest::newRow("double encoded") << QByteArray("u1/%252e%252e/x") << QString();
    QTest::newRow("control") << QByteArray("u1/a%0Ab") << QString();
    // 0xC3 opens a two-byte UTF-8 sequence and the second byte is absent.
    QTest::newRow("bad utf-8") << QByteArray("u1/%C3") << QString();
    QTest::newRow("empty") << QByteArray("///") << QString();
}

void TestStorage::objectKeys()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, key);
    QString out;
    // Calls the path function directly, without the server. An empty expected key means the return
    // value must be false, and the output is then not looked at.
    QCOMPARE(objectKeyFromEncodedPath(encoded, &out), !key.isEmpty());
    if (!key.isEmpty())
        QCOMPARE(out, key);
}

void TestStorage::uploadThenPublicDownload()
{
    const QByteArray bytes = "fake avatar bytes";
    const auto up = upload(m_alice, QStringLiteral("avatars/%1/avatar.png").arg(m_alice.id), bytes);
    QVERIFY2(up.status == 200, up.body.constData());
    // Key carries the bucket name in front of the object's path.
    QCOMPARE(up.object().value(u"Key").toString(), QStringLiteral("avatars/%1/avatar.png").arg(m_alice.id));
    // QUuid::fromString() gives a null UUID for text it cannot parse, so this checks that Id
    // really is a UUID.
    QVERIFY(!QUuid::fromString(up.object().value(u"Id").toString()).isNull());

    // No apikey, no token: public buckets are open.
    const auto down = send("GET", QStringLiteral("/storage/v1/object/public/avatars/%1/avatar.png").arg(m_alice.id), {},
                           {}, false);
    QCOMPARE(down.status, 200);
    QCOMPARE(down.body, png(bytes));
    QCOMPARE(down.contentType, QByteArray("image/png"));
}

// Stores to one path four times and downloads after each later try, so the bytes show whether a
// request replaced the object: "first" survives the plain second POST, then "third" and "fourth"
// take its place.
void TestStorage::duplicateAndUpsert()
{
    const QString path = QStringLiteral("avatars/%1/cover.jpg").arg(m_alice.id);
    QCOMPARE(upload(m_alice, path, "first").status, 200);

    const auto again = upload(m_alice, path, "second");
    // The conflict travels as HTTP 400, with the 409 only in the body.
    verifyError(again, 400, QStringLiteral("409"), QStringLiteral("Duplicate"));
    QCOMPARE(again.object().value(u"message").toString(), QStringLiteral("The resource already exists"));
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false).body, png("first"));

    QCOMPARE(upload(m_alice, path, "third", true).status, 200);
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false).body, png("third"));

    // A PUT replaces an existing object even with x-upsert set to false.
    QCOMPARE(upload(m_alice, path, "fourth", false, "PUT").status, 200);
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false).body, png("fourth"));
}

void TestStorage::updateOfMissingObject()
{
    // PUT only updates: for a path with no object it answers 404 in the body and does not create
    // one.
    verifyError(upload(m_alice, QStringLiteral("avatars/%1/never.png").arg(m_alice.id), "x", false, "PUT"), 400,
                QStringLiteral("404"));
}

void TestStorage::othersFolderRefused()
{
    const QString path = QStringLiteral("avatars/%1/avatar.png").arg(m_alice.id);
    // Upsert is needed because uploadThenPublicDownload() has already stored an avatar.png for
    // Alice.
    QCOMPARE(upload(m_alice, path, "mine", true).status, 200);
    // Bob may neither create in nor overwrite Alice's folder; a guest may not upload at all.
    verifyError(upload(m_bob, QStringLiteral("avatars/%1/other.png").arg(m_alice.id), "bob's"), 400,
                QStringLiteral("403"));
    // Upsert must not get round ownership. The guest request after it passes no token, so the
    // publishable key is its bearer.
    verifyError(upload(m_bob, path, "bob's", true), 400, QStringLiteral("403"));
    verifyError(send("POST", QStringLiteral("/storage/v1/object/") + path, png("guest"), {{"Content-Type", "image/png"}}),
                400, QStringLiteral("403"));
    // A refusal alone would not prove that nothing was written, so the content is read back as
    // well.
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false).body, png("mine"));
}

// Tries each reader of a private bucket: the owner gets the bytes, while another user and a guest
// get 404, the answer for an object that does not exist, so they cannot learn that it is there.
void TestStorage::privateBucketNeedsRights()
{
    const QString path = QStringLiteral("chat-media/%1/pic.jpg").arg(m_alice.id);
    QCOMPARE(upload(m_alice, path, "secret picture").status, 200);

    // The public route works only for public buckets; here it answers as if there were no such
    // object.
    verifyError(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false), 400,
                QStringLiteral("404"));
    const auto own = send("GET", QStringLiteral("/storage/v1/object/authenticated/") + path, {}, {}, true, m_alice.token);
    QCOMPARE(own.status, 200);
    QCOMPARE(own.body, png("secret picture"));
    // The route without "authenticated" serves the owner as well.
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/") + path, {}, {}, true, m_alice.token).status, 200);

    verifyError(send("GET", QStringLiteral("/storage/v1/object/authenticated/") + path, {}, {}, true, m_bob.token), 400,
                QStringLiteral("404"));
    verifyError(send("GET", QStringLiteral("/storage/v1/object/authenticated/") + path), 400, QStringLiteral("404"));
    // With no apikey at all the answer is a real HTTP 401, unlike the 400 with a code in the body
    // that the guest above gets.
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/authenticated/") + path, {}, {}, false).status, 401);
}

void TestStorage::signedUrlWorksWithoutCredentialsAndExpires()
{
    const QString path = QStringLiteral("chat-media/%1/signed.jpg").arg(m_alice.id);
    QCOMPARE(upload(m_alice, path, "signed bytes").status, 200);

    // Others without read rights get no URL.
    verifyError(send("POST", QStringLiteral("/storage/v1/object/sign/") + path, R"({"expiresIn":60})",
                     {{"Content-Type", "application/json"}}, true, m_bob.token),
                400, QStringLiteral("404"));

    // Two seconds keep the wait for expiry short, but the download below has to happen within that
    // time.
    const auto sign = send("POST", QStringLiteral("/storage/v1/object/sign/") + path, R"({"expiresIn":2})",
                           {{"Content-Type", "application/json"}}, true, m_alice.token);
    QVERIFY2(sign.status == 200, sign.body.constData());
    // The returned URL is relative to the storage service, so "/storage/v1" goes in front of it
    // before it is fetched.
    const QString signedUrl = sign.object().value(u"signedURL").toString();
    QVERIFY2(signedUrl.startsWith(QStringLiteral("/object/sign/") + path + QStringLiteral("?token=")),
             qPrintable(signedUrl));

    const auto fetched = send("GET", QStringLiteral("/storage/v1") + signedUrl, {}, {}, false);
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.body, png("signed bytes"));

    // The token only opens the object it was made for.
    const QString token = signedUrl.mid(signedUrl.indexOf(QStringLiteral("token=")) + 6);
    verifyError(send("GET", QStringLiteral("/storage/v1/object/sign/chat-media/%1/pic.jpg?token=%2").arg(m_alice.id, token),
                     {}, {}, false),
                400, QStringLiteral("400"));
    verifyError(send("GET", QStringLiteral("/storage/v1/object/sign/") + path + QStringLiteral("?token=abc.def.ghi"),
                     {}, {}, false),
                400, QStringLiteral("400"));

    // After expiresIn seconds it stops working.
    QTRY_VERIFY_WITH_TIMEOUT(send("GET", QStringLiteral("/storage/v1") + signedUrl, {}, {}, false).status != 200, 5000);
    const auto expired = send("GET", QStringLiteral("/storage/v1") + signedUrl, {}, {}, false);
    verifyError(expired, 400, QStringLiteral("400"), QStringLiteral("InvalidJWT"));
    QCOMPARE(expired.object().value(u"message").toString(), QStringLiteral("jwt expired"));
}

// Uploads four files, two of them under "sub/", and expects three entries, because everything
// below a subfolder is folded into one entry for that folder.
void TestStorage::listFoldersAndFiles()
{
    const QString folder = QStringLiteral("%1/prod1").arg(m_alice.id);
    // Each name is also the file's content, so the stored sizes follow from the names.
    for (const auto *name : {"b.jpg", "a.jpg", "sub/c.jpg", "sub/d.jpg"})
        QCOMPARE(upload(m_alice, QStringLiteral("product-images/%1/%2").arg(folder, QLatin1String(name)), name).status, 200);

    const auto listed = send("POST", QStringLiteral("/storage/v1/object/list/product-images"),
                             QJsonDocument(QJsonObject{{QStringLiteral("prefix"), folder},
                                                       {QStringLiteral("limit"), 100},
                                                       {QStringLiteral("offset"), 0},
                                                       {QStringLiteral("sortBy"),
                                                        QJsonObject{{QStringLiteral("column"), QStringLiteral("name")},
                                                                    {QStringLiteral("order"), QStringLiteral("asc")}}}})
                                 .toJson(),
                             {{"Content-Type", "application/json"}}, true, m_alice.token);
    QVERIFY2(listed.status == 200, listed.body.constData());
    const auto items = listed.array();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).toObject().value(u"name").toString(), QStringLiteral("a.jpg"));
    QCOMPARE(items.at(1).toObject().value(u"name").toString(), QStringLiteral("b.jpg"));
    const auto sub = items.at(2).toObject();
    QCOMPARE(sub.value(u"name").toString(), QStringLiteral("sub"));
    // A folder is not a stored object, so it has neither id nor metadata. isNull() holds only for
    // a key that is present with the value null; a key left out would be undefined and fail here.
    QVERIFY(sub.value(u"id").isNull());
    QVERIFY(sub.value(u"metadata").isNull());
    const auto file = items.at(0).toObject();
    QVERIFY(file.value(u"id").isString());
    QVERIFY(file.value(u"created_at").isString());
    QCOMPARE(file.value(u"metadata").toObject().value(u"size").toInt(), 5 + 8);  // "a.jpg" after the 8 bytes of a PNG signature
    QCOMPARE(file.value(u"metadata").toObject().value(u"mimetype").toString(), QStringLiteral("image/png"));

    // In descending order the names are sub, b.jpg, a.jpg, so offset 1 with limit 1 gives b.jpg.
    // The folder therefore takes its place by name among the files and counts towards the offset.
    // The prefix ends in a slash here and has none above; both forms must work.
    const auto page = send("POST", QStringLiteral("/storage/v1/object/list/product-images"),
                           QStringLiteral(R"({"prefix":"%1/","limit":1,"offset":1,"sortBy":{"column":"name","order":"desc"}})")
                               .arg(folder)
                               .toUtf8(),
                           {{"Content-Type", "application/json"}}, true, m_alice.token);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.array().size(), 1);
    QCOMPARE(page.array().at(0).toObject().value(u"name").toString(), QStringLiteral("b.jpg"));
}

void TestStorage::removeOnlyOwnObjects()
{
    const QString folder = QStringLiteral("%1/prod2").arg(m_alice.id);
    QCOMPARE(upload(m_alice, QStringLiteral("product-images/%1/x.jpg").arg(folder), "x").status, 200);
    QCOMPARE(upload(m_alice, QStringLiteral("product-images/%1/y.jpg").arg(folder), "y").status, 200);
    // The same request is sent by both users. It also names a file that was never uploaded, which
    // must neither fail the request nor appear in the answer.
    const QByteArray body = QStringLiteral(R"({"prefixes":["%1/x.jpg","%1/y.jpg","%1/missing.jpg"]})").arg(folder).toUtf8();

    const auto byBob = send("DELETE", QStringLiteral("/storage/v1/object/product-images"), body,
                            {{"Content-Type", "application/json"}}, true, m_bob.token);
    QCOMPARE(byBob.status, 200);
    // Objects the caller may not remove are left out of the answer without an error, so only the
    // empty array and the download below show that Bob removed nothing.
    QCOMPARE(byBob.array().size(), 0);
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/product-images/%1/x.jpg").arg(folder), {}, {}, false)
                 .status,
             200);

    const auto byAlice = send("DELETE", QStringLiteral("/storage/v1/object/product-images"), body,
                              {{"Content-Type", "application/json"}}, true, m_alice.token);
    QCOMPARE(byAlice.status, 200);
    QStringList names;
    for (const auto &v : byAlice.array())
        names << v.toObject().value(u"name").toString();
    // Sorted so that the test does not depend on the order in which the server lists what it
    // removed.
    names.sort();
    // The names are whole keys within the bucket, folder included. The extra parentheses keep the
    // commas of the braced list from being read as macro arguments.
    QCOMPARE(names, (QStringList{folder + QStringLiteral("/x.jpg"), folder + QStringLiteral("/y.jpg")}));
    QCOMPARE(byAlice.array().at(0).toObject().value(u"bucket_id").toString(), QStringLiteral("product-images"));
    verifyError(send("GET", QStringLiteral("/storage/v1/object/public/product-images/%1/x.jpg").arg(folder), {}, {}, false),
                400, QStringLiteral("404"));
}

void TestStorage::badPaths_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // "%1" is filled in with Alice's id by badPaths(). Starting from her own folder means the
    // folder rights cannot be the reason for a refusal; only the path can.
    const QString escape = QStringLiteral("/storage/v1/object/avatars/%1/");
    // Resolved, "avatars/<id>/../../escape.png" is "escape.png" beside the bucket, not inside it.
    QTest::newRow("upload ..") << QByteArray("POST") << escape + QStringLiteral("../../escape.png") << QByteArray("x");
    QTest::newRow("upload %2e%2e") << QByteArray("POST") << escape + QStringLiteral("%2e%2e/%2e%2e/escape.png")
                                   << QByteArray("x");
    QTest::newRow("upload %2F") << QByteArray("POST") << escape + QStringLiteral("..%2F..%2Fescape.png") << QByteArray("x");
    QTest::newRow("upload backslash") << QByteArray("POST") << escape + QStringLiteral("..%5C..%5Cescape.png")
                                      << QByteArray("x");
    QTest::newRow("upload nul") << QByteArray("POST") << escape + QStringLiteral("a%00.png") << QByteArray("x");
    QTest::newRow("upload double encoded") << QByteArray("POST") << escape + QStringLiteral("%252e%252e/escape.png")
                                           << QByteArray("x");
    QTest::newRow("public ..") << QByteArray("GET") << QStringLiteral("/storage/v1/object/public/avatars/%1/../../x")
                               << QByteArray();
    QTest::newRow("sign ..") << QByteArray("POST") << QStringLiteral("/storage/v1/object/sign/chat-media/%1/%2e%2e/x")
                             << QByteArray(R"({"expiresIn":60})");
    // Here the bad key is in the JSON body and not in the URL, so it must be checked there as
    // well.
    QTest::newRow("remove ..") << QByteArray("DELETE") << QStringLiteral("/storage/v1/object/avatars")
                               << QByteArray(R"({"prefixes":["%1/../../x"]})");
    // Inside JSON the doubled backslash stands for one, so the key sent is "<id>/a\..\b".
    QTest::newRow("remove absolute") << QByteArray("DELETE") << QStringLiteral("/storage/v1/object/avatars")
                                     << QByteArray(R"({"prefixes":["%1/a\\..\\b"]})");
    QTest::newRow("list ..") << QByteArray("POST") << QStringLiteral("/storage/v1/object/list/avatars")
                             << QByteArray(R"({"prefix":"../"})");
}

void TestStorage::badPaths()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    ++m_badInputCases;
    const QByteArray id = m_alice.id.toUtf8();
    // Among the POST rows only real uploads carry a picture type; sign and list requests carry
    // JSON, as does every other method.
    const bool isUpload = method == "POST" && !path.contains(u"/sign/") && !path.contains(u"/list/");
    // sendRaw() is essential here, as the manager would resolve the dots before sending. The id is
    // put in by plain replacement, which leaves the other percent sequences alone.
    const auto r = sendRaw(method, path.toUtf8().replace("%1", id), QByteArray(body).replace("%1", id),
                           isUpload ? QByteArray("image/png") : QByteArray("application/json"), m_alice.token);
    verifyError(r, 400, QStringLiteral("400"), QStringLiteral("InvalidKey"));
    // Nothing was written: neither the folder nor the bucket's top level holds such an object.
    for (const auto &prefix : {m_alice.id, QString()}) {
        const auto listed = send("POST", QStringLiteral("/storage/v1/object/list/avatars"),
                                 QJsonDocument(QJsonObject{{QStringLiteral("prefix"), prefix}}).toJson(),
                                 {{"Content-Type", "application/json"}}, true, m_alice.token);
        QCOMPARE(listed.status, 200);
        for (const auto &v : listed.array())
            QVERIFY(!v.toObject().value(u"name").toString().contains(u"escape"));
    }
}

// Requests whose path and credentials are good but whose JSON body is broken, of the wrong shape
// or out of range.
void TestStorage::badBodies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    const QString sign = QStringLiteral("/storage/v1/object/sign/avatars/%1/avatar.png");
    QTest::newRow("sign not json") << sign << QByteArray("POST") << QByteArray("{\"expiresIn\":");
    QTest::newRow("sign array") << sign << QByteArray("POST") << QByteArray("[60]");
    QTest::newRow("sign zero") << sign << QByteArray("POST") << QByteArray(R"({"expiresIn":0})");
    // The number 60 as text is refused, not converted.
    QTest::newRow("sign text") << sign << QByteArray("POST") << QByteArray(R"({"expiresIn":"60"})");
    QTest::newRow("list not json") << QStringLiteral("/storage/v1/object/list/avatars") << QByteArray("POST")
                                   << QByteArray("[1,2");
    QTest::newRow("list bad limit") << QStringLiteral("/storage/v1/object/list/avatars") << QByteArray("POST")
                                    << QByteArray(R"({"prefix":"","limit":-1})");
    // The sort column is caller input that could end up in a query, so a value that is not a plain
    // column name must be refused.
    QTest::newRow("list bad sort") << QStringLiteral("/storage/v1/object/list/avatars") << QByteArray("POST")
                                   << QByteArray(R"({"prefix":"","sortBy":{"column":"name; drop table x","order":"asc"}})");
    QTest::newRow("remove not json") << QStringLiteral("/storage/v1/object/avatars") << QByteArray("DELETE")
                                     << QByteArray("not json");
    QTest::newRow("remove no prefixes") << QStringLiteral("/storage/v1/object/avatars") << QByteArray("DELETE")
                                        << QByteArray(R"({"prefixes":"a.png"})");
    QTest::newRow("remove numbers") << QStringLiteral("/storage/v1/object/avatars") << QByteArray("DELETE")
                                    << QByteArray(R"({"prefixes":[1,2]})");
}

void TestStorage::badBodies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    ++m_badInputCases;
    // Stored anew before each row, so the sign rows point at an object that exists and the final
    // download can show that the bad request left it as it was.
    QCOMPARE(upload(m_alice, QStringLiteral("avatars/%1/avatar.png").arg(m_alice.id), "kept", true).status, 200);
    verifyError(send(method, QString(path).replace(QStringLiteral("%1"), m_alice.id), body, {{"Content-Type", "application/json"}}, true, m_alice.token),
                400, QStringLiteral("400"));
    QCOMPARE(send("GET", QStringLiteral("/storage/v1/object/public/avatars/%1/avatar.png").arg(m_alice.id), {}, {}, false)
                 .body,
             png("kept"));
}

void TestStorage::badCredentials_data()
{
    // The kind picks in badCredentials() which part is spoiled. A missing or wrong apikey gives
    // HTTP 401; a bad token with a good apikey gives 400.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("no apikey") << 0 << 401;
    QTest::newRow("wrong apikey") << 1 << 401;
    QTest::newRow("garbage token") << 2 << 400;
    QTest::newRow("expired token") << 3 << 400;
    QTest::newRow("token with another secret") << 4 << 400;
    QTest::newRow("signed token whose sub is not a uuid") << 5 << 400;
}

void TestStorage::badCredentials()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    ++m_badInputCases;
    // The request is built by hand because send() either sends the right apikey or leaves out both
    // headers, and these cases need them mixed.
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/storage/v1/object/avatars/%1/cred.png").arg(m_alice.id)));
    request.setRawHeader("Content-Type", "image/png");
    if (kind != 0)
        request.setRawHeader("apikey", kind == 1 ? QByteArray("sb_publishable_wrong") : m_config.publishableKey);
    QByteArray token = m_alice.token;
    // Kinds 0 and 1 keep Alice's good token, so only the apikey can be at fault. Kind 3 expired
    // 120 seconds ago, kind 4 names Alice and is valid for 600 more seconds but is signed with
    // another secret, and kind 5 is signed with the right secret but names no UUID.
    if (kind == 2)
        token = "not.a.jwt";
    else if (kind == 3)
        token = tokenFor(m_alice.id, -120);
    else if (kind == 4)
        token = signJwt(QJsonObject{{QStringLiteral("sub"), m_alice.id},
                                    {QStringLiteral("role"), QStringLiteral("authenticated")},
                                    {QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + 600)}},
                        "some-other-secret-some-other-secret");
    else if (kind == 5)
        token = tokenFor(QStringLiteral("not-a-uuid"));
    request.setRawHeader("Authorization", "Bearer " + token);
    // This body is not a PNG, which uploadTypes() shows is refused with another error. Getting the
    // credential error means the credentials are judged before the content.
    QNetworkReply *reply = m_net.post(request, QByteArray("x"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const auto body = QJsonDocument::fromJson(reply->readAll()).object();
    QVERIFY(body.value(u"message").isString());
    if (status == 400)
        QCOMPARE(body.value(u"error").toString(), QStringLiteral("InvalidJWT"));
    reply->deleteLater();
    // Nothing else uses the name cred.png, so a 404 shows that the refused upload stored nothing.
    verifyError(send("GET", QStringLiteral("/storage/v1/object/public/avatars/%1/cred.png").arg(m_alice.id), {}, {}, false),
                400, QStringLiteral("404"));
}

void TestStorage::oversizedUpload()
{
    ++m_badInputCases;
    // This is 52428801 bytes, one more than 50 MiB, and upload() adds the 8 of the signature.
    const QByteArray big(50 * 1024 * 1024 + 1, 'x');
    const QString path = QStringLiteral("product-images/%1/big.jpg").arg(m_alice.id);
    const auto r = upload(m_alice, path, big);
    // Here the HTTP status itself is 413, not the usual 400 with the code in the body.
    verifyError(r, 413, QStringLiteral("413"), QStringLiteral("Payload too large"));
    verifyError(send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false), 400, QStringLiteral("404"));
}

void TestStorage::uploadTypes_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(64, 'j');
    // The length is given because the literal contains zero bytes; without it the array would end
    // at the first one.
    const QByteArray webp = QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(64, 'w');
    // The "ftypheic" mark starts at offset 4, after a four-byte field, so the type cannot be told
    // from the first bytes alone.
    const QByteArray heic = QByteArray::fromHex("00000018") + "ftypheic" + QByteArray(64, 'h');
    const QByteArray gif = "GIF89a" + QByteArray(64, 'g');
    const QByteArray bmp = "BM" + QByteArray(64, 'b');
    const QByteArray pdf = "%PDF-1.7\n" + QByteArray(64, 'p');
    const QByteArray html = "<!doctype html><script>alert(document.cookie)</script>";
    const QByteArray program = QByteArray::fromHex("7f454c460201010000") + QByteArray(64, 'e');
    // What the program uploads: pictures of the picker's kinds, named by their extension (a
    // ".png" may hold a JPEG), and documents.
    QTest::newRow("avatar jpeg") << "avatars" << QByteArray("image/jpeg") << jpeg << true;
    QTest::newRow("avatar named png holding a jpeg") << "avatars" << QByteArray("image/png") << jpeg << true;
    QTest::newRow("listing webp") << "product-images" << QByteArray("image/webp") << webp << true;
    QTest::newRow("listing heic") << "product-images" << QByteArray("image/heic") << heic << true;
    QTest::newRow("business photo heic as heif") << "product-images" << QByteArray("image/heif") << heic << true;
    QTest::newRow("chat gif") << "chat-media" << QByteArray("image/gif") << gif << true;
    QTest::newRow("chat bmp") << "chat-media" << QByteArray("image/bmp") << bmp << true;
    // Upper case and parameters in the declared type are accepted, and uploadTypes() expects the
    // same text back on download.
    QTest::newRow("declared type with parameters") << "chat-media" << QByteArray("Image/JPEG; q=1") << jpeg << true;
    QTest::newRow("document pdf") << "verification-docs" << QByteArray("application/pdf") << pdf << true;
    QTest::newRow("document picture") << "verification-docs" << QByteArray("image/jpeg") << jpeg << true;
    // Refused: a page, a program, or a type of another bucket, whatever the name or the type says.
    QTest::newRow("page as a page") << "avatars" << QByteArray("text/html") << html << false;
    QTest::newRow("page named as a picture") << "avatars" << QByteArray("image/png") << html << false;
    QTest::newRow("program named as a jpeg") << "product-images" << QByteArray("image/jpeg") << program << false;
    QTest::newRow("picture declared as a page") << "product-images" << QByteArray("text/html") << jpeg << false;
    QTest::newRow("svg") << "product-images" << QByteArray("image/svg+xml") << QByteArray("<svg onload=alert(1)/>") << false;
    // The same PDF is taken by verification-docs above, so the allowed types belong to the bucket.
    QTest::newRow("pdf among pictures") << "chat-media" << QByteArray("application/pdf") << pdf << false;
    QTest::newRow("page declared as a pdf") << "verification-docs" << QByteArray("application/pdf") << html << false;
    QTest::newRow("no type") << "avatars" << QByteArray() << jpeg << false;
    // Without any bytes there is no signature to recognise, so the declared type is not enough.
    QTest::newRow("empty picture") << "avatars" << QByteArray("image/png") << QByteArray() << false;
}

void TestStorage::uploadTypes()
{
    QFETCH(QString, bucket);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    // Each row uploads under a ".jpg" name, so the extension cannot decide the outcome, and the
    // UUID keeps rows from meeting each other's objects.
    const QString path = bucket + u'/' + m_alice.id + u'/' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
    const auto up = sendRaw("POST", QByteArray("/storage/v1/object/") + path.toUtf8(), body,
                            contentType.isEmpty() ? QByteArray() : contentType, m_alice.token);
    // Fetched before the outcome is looked at, so that a refused upload is also shown to have left
    // nothing to download.
    const auto down = send("GET", QStringLiteral("/storage/v1/object/authenticated/") + path, {}, {}, true, m_alice.token);
    if (!taken) {
        verifyError(up, 400, QStringLiteral("415"), QStringLiteral("invalid_mime_type"));
        QCOMPARE(down.status, 400);
        return;
    }
    QVERIFY2(up.status == 200, up.body.constData());
    QCOMPARE(down.status, 200);
    QCOMPARE(down.body, body);
    // The type comes back as it was declared, not as the bytes suggest: a JPEG sent as image/png
    // is served as image/png.
    QCOMPARE(down.contentType, contentType);
    // Since the declared type may differ from the content, this header tells browsers not to guess
    // another one.
    QCOMPARE(down.nosniff, QByteArray("nosniff"));
}

// The body is on disk before the request is complete, so 20 uploads of 50 MiB at once do not
// hold 1 GB in memory.
void TestStorage::uploadBodyGoesToDiskAsItArrives()
{
    // The spool folder is found from the server's log file, so the log must lie in the same
    // directory as the server's storage folder.
    const QString spool = QFileInfo(qEnvironmentVariable("KAVRI_TEST_DEVBACKEND_LOG")).dir().filePath(
        QStringLiteral("storage/.uploads"));
    QVERIFY2(QFileInfo(spool).isDir(), qPrintable(spool));
    // Gives 0 when the folder holds no files, which is how the end of the test recognises that the
    // spooled body is gone.
    const auto largestSpooled = [&] {
        qint64 largest = 0;
        for (const QFileInfo &f : QDir(spool).entryInfoList(QDir::Files))
            largest = std::max(largest, f.size());
        return largest;
    };
    const qint64 half = 3 * 1024 * 1024;
    // The 4 leading bytes are taken off the filler, so the body is exactly 6 MiB, twice the 3 MiB
    // of half.
    const QByteArray body = QByteArray::fromHex("ffd8ffe0") + QByteArray(2 * half - 4, 'z');
    const QString path = QStringLiteral("product-images/%1/streamed.jpg").arg(m_alice.id);
    const QUrl base(m_base);
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    // Content-Length announces all 6 MiB but only the first half follows, so the server cannot
    // have the whole request while the spool is checked.
    socket.write("POST /storage/v1/object/" + path.toUtf8() + " HTTP/1.1\r\nHost: " + base.authority().toUtf8()
                 + "\r\napikey: " + m_config.publishableKey + "\r\nAuthorization: Bearer " + m_alice.token
                 + "\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n");
    socket.write(body.left(half));
    // The macro runs the event loop between tries, which also pushes the socket's buffered bytes
    // out. Seeing at least 3 MiB on disk now proves the body is written as it arrives.
    QTRY_VERIFY_WITH_TIMEOUT(largestSpooled() >= half, 10000);
    socket.write(body.mid(half));
    QByteArray answer;
    // Each try appends what has arrived, so an answer in pieces is still found. The brace after
    // the blank line marks the start of the JSON body.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n{"), 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    // Once answered, the spooled file must be gone. This looks at the whole folder, so it relies
    // on no other upload running at the same time.
    QTRY_COMPARE(largestSpooled(), qint64(0));
    const auto down = send("GET", QStringLiteral("/storage/v1/object/public/") + path, {}, {}, false);
    QCOMPARE(down.status, 200);
    QVERIFY(down.body == body);
}

void TestStorage::unknownBucket()
{
    ++m_badInputCases;
    // The body says 404, as for a missing object, but the error name tells that it is the bucket
    // that does not exist.
    verifyError(upload(m_alice, QStringLiteral("no-such-bucket/%1/a.png").arg(m_alice.id), "x"), 400,
                QStringLiteral("404"), QStringLiteral("Bucket not found"));
}

void TestStorage::cleanupTestCase()
{
    // A full run counts 29: 11 bad paths, 10 bad bodies, 6 bad credentials, the oversized upload
    // and the unknown bucket. The refused rows of uploadTypes() are not included.
    qInfo("bad-input cases tried: %d", m_badInputCases);
}

// Creates a QCoreApplication, which gives the network classes their event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
