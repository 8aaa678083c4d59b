// What the storage client sends for uploads, signed URLs, listings and removals, the URLs it builds,
// and how storage failures read.

#include "core/backend/backend_error.h"
#include "core/backend/storage_client.h"
#include "support/async.h"
#include "support/fake_transport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kavri::backend;
using kavri::test::FakeRequestContext;
using kavri::test::runTask;

using StorageCall = std::function<QCoro::Task<void>(StorageClient)>;
// Registers the callable with the meta-type system, so that a test row can carry the call itself
// as a column.
Q_DECLARE_METATYPE(StorageCall)
using Headers = QList<QPair<QByteArray, QByteArray>>;
// The alias is needed here: written out, the comma in the pair type would split the macro
// argument.
Q_DECLARE_METATYPE(Headers)

namespace {
const QByteArray kStorage = "http://127.0.0.1:54321/storage/v1";

// Turns a task of some result type into one without a result, so that uploads, listings and
// removals fit the same StorageCall column. The task is taken by value and lives in this
// coroutine's frame until it is done, and an exception from it passes through the co_await to the
// caller.
template<typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await task;
}
} // namespace

// The request tests share one pattern: queue the answer on a FakeRequestContext, run the call to
// its end with runTask, then look at the recorded request or the result. The context is local to
// the test function, so request counts and queued answers do not carry over from one row to the
// next.
class TestStorageClient : public QObject
{
    Q_OBJECT

private slots:
    void sendsRequest_data();
    void sendsRequest();
    void dotSegmentsAreRefused();
    void uploadReadsAnswer();
    void uploadFileSendsItsBytes();
    void uploadFileThatCannotBeRead();
    void publicUrl_data();
    void publicUrl();
    void signedUrlIsFull_data();
    void signedUrlIsFull();
    void listAndRemoveAnswers();
    void failures_data();
    void failures();
    void noAnswerIsTransportError();
};

void TestStorageClient::sendsRequest_data()
{
    QTest::addColumn<StorageCall>("call");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("url"); // after the storage base
    // Holds only the headers a row cares about. Others may be sent without failing the row.
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("body");

    // The upload rows need an answer that can be read, but its content is not checked here;
    // uploadReadsAnswer does that.
    const QByteArray uploaded = R"({"Id":"9b7c","Key":"avatars/u1/avatar.png"})";

    QTest::newRow("avatar: upsert, given type, cache 3600")
        << StorageCall([](StorageClient s) {
               FileOptions options;
               options.upsert = true;
               // Given explicitly, so this row does not show how a type is found; the next rows
               // leave it to the name.
               options.contentType = QStringLiteral("image/png");
               return discard(s.from("avatars").upload("u1/avatar.png", "PNGDATA", options));
           })
        << uploaded << QByteArray("POST") << QByteArray("/object/avatars/u1/avatar.png")
        << Headers{{"cache-control", "max-age=3600"}, {"content-type", "image/png"}, {"x-upsert", "true"}}
        << QByteArray("PNGDATA");

    QTest::newRow("chat picture: no upsert, type from the name")
        << StorageCall([](StorageClient s) {
               // The explicit length keeps the zero byte, which would otherwise end the literal
               // and shorten the body to two bytes.
               return discard(s.from("chat-media").upload("u1/0f8e.jpeg", QByteArray("\xff\xd8\x00", 3)));
           })
        << uploaded << QByteArray("POST") << QByteArray("/object/chat-media/u1/0f8e.jpeg")
        << Headers{{"cache-control", "max-age=3600"}, {"content-type", "image/jpeg"}, {"x-upsert", "false"}}
        << QByteArray("\xff\xd8\x00", 3);

    // Leading, doubled and trailing slashes are dropped, which leaves two segments, u1 and the
    // file name. In the name the blank becomes %20, # becomes %23, ? becomes %3F and ü becomes its
    // two UTF-8 bytes, %C3%BC. Left raw, # or ? would end the path and start a fragment or a
    // query.
    QTest::newRow("slashes cleaned, segments encoded")
        << StorageCall([](StorageClient s) {
               return discard(s.from("verification-docs").upload(QStringLiteral("/u1//17-my scan #1?ü.pdf/"), "x"));
           })
        << uploaded << QByteArray("POST")
        << QByteArray("/object/verification-docs/u1/17-my%20scan%20%231%3F%C3%BC.pdf")
        << Headers{{"content-type", "application/pdf"}, {"x-upsert", "false"}} << QByteArray("x");

    // The name has no extension to go by, so the generic binary type is sent.
    QTest::newRow("unknown extension")
        << StorageCall([](StorageClient s) { return discard(s.from("b").upload("a/blob", "x")); })
        << uploaded << QByteArray("POST") << QByteArray("/object/b/a/blob")
        << Headers{{"content-type", "application/octet-stream"}} << QByteArray("x");

    // The object is named in the URL, and the requested lifetime travels in the body as expiresIn.
    QTest::newRow("signed URL")
        << StorageCall([](StorageClient s) { return discard(s.from("chat-media").createSignedUrl("u1/a.jpg", 86400)); })
        << QByteArray(R"({"signedURL":"/object/sign/chat-media/u1/a.jpg?token=t"})") << QByteArray("POST")
        << QByteArray("/object/sign/chat-media/u1/a.jpg") << Headers{{"Content-Type", "application/json"}}
        << QByteArray(R"({"expiresIn":86400})");

    // The bucket goes in the URL and the folder in the body as prefix. Without options the paging
    // and sort values are still written out. The body is compared byte by byte, so the order of
    // the keys counts as well.
    QTest::newRow("list a folder, first page by name")
        << StorageCall([](StorageClient s) { return discard(s.from("product-images").list("u1/p1")); })
        << QByteArray("[]") << QByteArray("POST") << QByteArray("/object/list/product-images")
        << Headers{{"Content-Type", "application/json"}}
        << QByteArray(R"({"limit":100,"offset":0,"sortBy":{"column":"name","order":"asc"},"prefix":"u1/p1"})");

    // The URL names only the bucket and the body lists the paths, which is how two objects go in a
    // single DELETE.
    QTest::newRow("remove several in one request")
        << StorageCall([](StorageClient s) {
               return discard(s.from("product-images").remove({"u1/p1/a.jpg", "u1/p1/b.png"}));
           })
        << QByteArray("[]") << QByteArray("DELETE") << QByteArray("/object/product-images")
        << Headers{{"Content-Type", "application/json"}}
        << QByteArray(R"({"prefixes":["u1/p1/a.jpg","u1/p1/b.png"]})");
}

void TestStorageClient::sendsRequest()
{
    QFETCH(StorageCall, call);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, url);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);

    FakeRequestContext context;
    // Set before the call so that the two credentials can be told apart below: apikey keeps the
    // publishable key while Authorization carries the user's token.
    context.setAccessToken(QByteArray("user-jwt"));
    context.fake().respond({200, {}, answer});
    runTask(call(StorageClient(context)));

    QCOMPARE(context.fake().requestCount(), 1);
    const HttpRequest &sent = context.fake().lastRequest();
    QCOMPARE(sent.method, method);
    // Compares the encoded form, because a decoded one would hide whether a blank or # was
    // escaped.
    QCOMPARE(sent.url.toEncoded(), kStorage + url);
    for (const auto &[name, value] : headers)
        QCOMPARE(sent.header(name), value);
    QCOMPARE(sent.header("apikey"), QByteArray("test-publishable-key"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer user-jwt"));
    QCOMPARE(sent.body, body);
}

void TestStorageClient::dotSegmentsAreRefused()
{
    FakeRequestContext context;
    StorageBucket bucket = StorageClient(context).from("avatars");
    // Resolved as a path, this would turn into u2/a.png and leave the folder it started in. It is
    // refused instead of being cleaned up like extra slashes.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(bucket.upload("u1/../u2/a.png", "x")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(bucket.createSignedUrl("./a.png", 60)));
    // getPublicUrl returns a plain string, not a task, so the exception comes straight from the
    // call without runTask.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, bucket.getPublicUrl("u1/.."));
    // The refusal comes before anything is sent.
    QCOMPARE(context.fake().requestCount(), 0);
    // Dots inside a name are ordinary.
    QVERIFY(bucket.getPublicUrl("u1/..a/b..png").endsWith(QLatin1String("/avatars/u1/..a/b..png")));
}

void TestStorageClient::uploadReadsAnswer()
{
    FakeRequestContext context;
    context.fake().respondJson(200, {{"Id", "9b7c"}, {"Key", "product-images/u1/p1/x.webp"}});
    const UploadResult result = runTask(StorageClient(context).from("product-images").upload("/u1/p1/x.webp", "w"));
    // The path comes back without the leading slash it was given with, and without the bucket.
    // fullPath is the answer's Key, which includes the bucket.
    QCOMPARE(result.path, QStringLiteral("u1/p1/x.webp"));
    QCOMPARE(result.id, QStringLiteral("9b7c"));
    QCOMPARE(result.fullPath, QStringLiteral("product-images/u1/p1/x.webp"));
    QCOMPARE(context.fake().lastRequest().header("content-type"), QByteArray("image/webp"));
}

void TestStorageClient::uploadFileSendsItsBytes()
{
    QTemporaryDir dir;
    // The local name ends in an upper-case PNG and the remote one in jpg, so the content type
    // shows which of the two decides and that case does not matter.
    const QString local = dir.filePath(QStringLiteral("logo.PNG"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Six bytes: 0x89, the letters P, N and G, then CR and LF. They must arrive as they are, with
    // no line-end or text conversion.
    file.write("\x89PNG\r\n", 6);
    // Closing flushes the buffered bytes, so the upload that opens the file by name finds all of
    // them.
    file.close();

    FakeRequestContext context;
    context.fake().respondJson(200, {{"Id", "1"}, {"Key", "product-images/o1/biz-b1-1700000000000.jpg"}});
    runTask(StorageClient(context).from("product-images").uploadFile("o1/biz-b1-1700000000000.jpg", local));
    const HttpRequest &sent = context.fake().lastRequest();
    QCOMPARE(sent.url.toEncoded(), kStorage + "/object/product-images/o1/biz-b1-1700000000000.jpg");
    QCOMPARE(sent.body, QByteArray("\x89PNG\r\n", 6));
    // Default options: the local file decides the type; no overwrite; cache one hour.
    QCOMPARE(sent.header("content-type"), QByteArray("image/png"));
    QCOMPARE(sent.header("x-upsert"), QByteArray("false"));
    QCOMPARE(sent.header("cache-control"), QByteArray("max-age=3600"));
}

void TestStorageClient::uploadFileThatCannotBeRead()
{
    FakeRequestContext context;
    // A local file problem surfaces as std::runtime_error, and the count below shows that no empty
    // upload was sent in its place.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runTask(StorageClient(context).from("b").uploadFile("a.jpg", "/nonexistent/a.jpg")));
    QCOMPARE(context.fake().requestCount(), 0);
}

void TestStorageClient::publicUrl_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("path");
    // An empty v means that no query is passed, not a query with an empty value.
    QTest::addColumn<QString>("v");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "product-images" << "u1/p1/0f8e.jpg" << ""
                           << "http://127.0.0.1:54321/storage/v1/object/public/product-images/u1/p1/0f8e.jpg";
    QTest::newRow("with version") << "avatars" << "u1/avatar.png" << "1700000000000"
                                  << "http://127.0.0.1:54321/storage/v1/object/public/avatars/u1/avatar.png?v=1700000000000";
    // The rules are those of uploads: the folder "u 1" becomes u%201, that is %20 followed by the
    // digit 1, and the slash between the segments stays.
    QTest::newRow("encoded") << "avatars" << QStringLiteral("u 1/a#b?c ü.png") << ""
                             << "http://127.0.0.1:54321/storage/v1/object/public/avatars/u%201/a%23b%3Fc%20%C3%BC.png";
}

void TestStorageClient::publicUrl()
{
    QFETCH(QString, bucket);
    QFETCH(QString, path);
    QFETCH(QString, v);
    QFETCH(QString, url);
    FakeRequestContext context;
    QList<QPair<QString, QString>> query;
    // With the list left empty the URL must end at the path, without a trailing question mark.
    if (!v.isEmpty())
        query.append({QStringLiteral("v"), v});
    QCOMPARE(StorageClient(context).from(bucket).getPublicUrl(path, query), url);
    // A public URL is put together locally; nothing is asked of the server.
    QCOMPARE(context.fake().requestCount(), 0);
}

void TestStorageClient::signedUrlIsFull_data()
{
    QTest::addColumn<QByteArray>("signedURL");
    QTest::addColumn<QString>("url");
    // The server answers with a path that starts below the storage base, so the base has to be put
    // in front before the URL can be used. The token in the query stays as it is.
    QTest::newRow("relative to the storage base")
        << QByteArray("/object/sign/chat-media/u1/a.jpg?token=eyJ.abc.def")
        << "http://127.0.0.1:54321/storage/v1/object/sign/chat-media/u1/a.jpg?token=eyJ.abc.def";
    // The answer may be partly encoded already. The blank becomes %20, but %23 must not turn into
    // %2523, so the path encoding used for uploads would be wrong here.
    QTest::newRow("raw blank encoded, %XX kept")
        << QByteArray("/object/sign/chat-media/u1/my pic%231.jpg?token=t")
        << "http://127.0.0.1:54321/storage/v1/object/sign/chat-media/u1/my%20pic%231.jpg?token=t";
}

void TestStorageClient::signedUrlIsFull()
{
    QFETCH(QByteArray, signedURL);
    QFETCH(QString, url);
    FakeRequestContext context;
    context.fake().respondJson(200, {{"signedURL", signedURL.toStdString()}});
    QCOMPARE(runTask(StorageClient(context).from("chat-media").createSignedUrl("u1/a.jpg", 86400)), url);
}

void TestStorageClient::listAndRemoveAnswers()
{
    FakeRequestContext context;
    StorageBucket bucket = StorageClient(context).from("product-images");
    // The second entry has neither id nor metadata. Such entries are kept in the result with their
    // nulls, so callers must be ready for a null id.
    context.fake().respond({200, {}, R"([{"name":"a.jpg","id":"1","metadata":{"size":10}},{"name":"sub","id":null,"metadata":null}])"});
    const Json entries = runTask(bucket.list("u1/p1"));
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries.at(0).at("name").get<QString>(), QStringLiteral("a.jpg"));
    QVERIFY(entries.at(1).at("id").is_null());

    // Only limit, offset and order are changed; the sort column keeps its default, name, as the
    // expected body shows.
    ListOptions options;
    options.limit = 10;
    options.offset = 20;
    options.sortOrder = QStringLiteral("desc");
    context.fake().respond({200, {}, "[]"});
    // A null QString as folder is sent as an empty prefix; the key is neither left out nor set to
    // null.
    runTask(bucket.list(QString(), options));
    QCOMPARE(kavri::test::jsonBody(context.fake().lastRequest()),
             (Json{{"limit", 10}, {"offset", 20}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}, {"prefix", ""}}));

    context.fake().respond({200, {}, R"([{"name":"u1/p1/a.jpg"}])"});
    // The result is the answer's own list of removed objects, one entry here.
    QCOMPARE(runTask(bucket.remove({"u1/p1/a.jpg"})).size(), size_t(1));
}

void TestStorageClient::failures_data()
{
    // This is the HTTP status, which error.status() reports. The statusCode in the text comes from
    // the body when there is one: the first row is HTTP 400 but reads 404.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("not found")
        << 400 << QByteArray(R"({"statusCode":"404","error":"not_found","message":"Object not found"})")
        << "not_found" << "StorageException(message: Object not found, statusCode: 404, error: not_found)";
    QTest::newRow("duplicate without upsert")
        << 400 << QByteArray(R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})")
        << "Duplicate" << "StorageException(message: The resource already exists, statusCode: 409, error: Duplicate)";
    // statusCode may be a number or a string. With no error field, code() is empty and the text
    // says null.
    QTest::newRow("numeric statusCode, no error")
        << 413 << QByteArray(R"({"statusCode":413,"message":"Payload too large"})") << ""
        << "StorageException(message: Payload too large, statusCode: 413, error: null)";
    // Without a statusCode in the body, the text falls back to the HTTP status.
    QTest::newRow("gateway") << 401 << QByteArray(R"({"message":"Invalid authentication credentials"})") << ""
                             << "StorageException(message: Invalid authentication credentials, statusCode: 401, error: null)";
    // A body that cannot be parsed becomes the message as it stands.
    QTest::newRow("not JSON") << 503 << QByteArray("upstream down") << ""
                              << "StorageException(message: upstream down, statusCode: 503, error: null)";
    // Success by status is not enough: without a signedURL there is nothing to return, so the call
    // throws with a message of its own and keeps status 200.
    QTest::newRow("2xx without signedURL") << 200 << QByteArray(R"({"error":null})") << ""
                                           << "StorageException(message: The answer holds no signedURL, statusCode: 200, error: null)";
}

void TestStorageClient::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, text);
    FakeRequestContext context;
    context.fake().respond({status, {}, body});
    try {
        runTask(StorageClient(context).from("chat-media").createSignedUrl("u1/a.jpg", 60));
        // Reached only when the call returns normally; without it a missing exception would pass
        // unnoticed.
        QFAIL("expected a BackendError");
    } catch (const BackendError &error) {
        QCOMPARE(error.service(), BackendError::Service::Storage);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.toString(), text);
    }
}

void TestStorageClient::noAnswerIsTransportError()
{
    FakeRequestContext context;
    context.fake().failNext();
    // No answer means no status or body to report, so a different exception type is thrown than
    // for the failures above.
    QVERIFY_THROWS_EXCEPTION(TransportError, runTask(StorageClient(context).from("b").upload("a.png", "x")));
}

QTEST_GUILESS_MAIN(TestStorageClient)
#include "tst_storage_client.moc"
