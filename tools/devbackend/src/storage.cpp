/*
 * Serves stored objects over HTTP below /storage/v1: rows in the database describe the objects and
 * carry the access rules, while the bytes lie in files under one root folder. A dispatcher splits
 * the still-encoded path, loads the bucket as the database owner and passes bucket and key to a
 * handler. Uploads, plain downloads, signing, listing and removal turn the request's credentials
 * into a database role and run their SQL as that role, so row policies decide. Public and signed
 * downloads look the object up as the owner instead, once the bucket flag or the token has been
 * checked. An upload writes the row before the file, and a removal deletes the row before the
 * file.
 */
#include "storage.h"

#include "http_util.h"
#include "jwt.h"
#include "request_guard.h"
#include "storage_path.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>

namespace kavri::devbackend {

namespace {

// Largest object the service takes (a bucket may set a lower limit).
constexpr qint64 kMaxObjectBytes = 50LL * 1024 * 1024;
// A larger limit in a list request is refused, not cut down to this; a request without a limit
// gets 100.
constexpr int kMaxListLimit = 1000;
// Counted on the array as sent, so repeated keys count too.
constexpr int kMaxRemoveKeys = 1000;

// The storage error body: statusCode travels as a string; most failures are HTTP 400.
HttpReply storageError(int httpStatus, const QString &statusCode, const QString &error, const QString &message)
{
    // The HTTP status and the statusCode in the body are independent: a missing object goes out as
    // HTTP 400 with "404" in the body, so clients have to read the body to tell failures apart.
    return HttpReply::json(httpStatus, QJsonObject{{QStringLiteral("statusCode"), statusCode},
                                                   {QStringLiteral("error"), error},
                                                   {QStringLiteral("message"), message}});
}

// Also the answer for a wrong method on a known route, for a row whose file is gone and for a
// private bucket asked for through the public route, so a client cannot tell these cases apart.
HttpReply notFound()
{
    return storageError(400, QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

HttpReply invalidKey()
{
    return storageError(400, QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("Invalid key"));
}

// Given both for an id that is not well formed and for one that has no row.
HttpReply bucketNotFound()
{
    return storageError(400, QStringLiteral("404"), QStringLiteral("Bucket not found"),
                        QStringLiteral("Bucket not found"));
}

HttpReply routeNotFound()
{
    return storageError(400, QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Route not found"));
}

HttpReply invalidJwt(const QString &message)
{
    return storageError(400, QStringLiteral("400"), QStringLiteral("InvalidJWT"), message);
}

HttpReply badRequest(const QString &message)
{
    return storageError(400, QStringLiteral("400"), QStringLiteral("Bad Request"), message);
}

// Carries no detail; callers write the cause to the log first.
HttpReply internalError()
{
    return storageError(500, QStringLiteral("500"), QStringLiteral("Internal Server Error"),
                        QStringLiteral("Internal Server Error"));
}

// The request body as a JSON object; nullopt when it is not one.
std::optional<QJsonObject> jsonObjectBody(const QByteArray &body)
{
    // An empty body fails to parse and gives nullopt as well, so a handler that accepts an empty
    // body has to put "{}" in its place before calling.
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Row-level refusals and other database failures, in the service's words.
HttpReply fromDbError(const DbError &e)
{
    // PostgreSQL's insufficient_privilege, which is also what a row policy raises when it rejects
    // a new or changed row. The database's own message is passed on to the client.
    if (e.sqlState == "42501")
        return storageError(400, QStringLiteral("403"), QStringLiteral("Unauthorized"), e.message);
    // A unique violation: a plain upload hit a key that already has a row. With upsert the same
    // conflict becomes an update and does not get here.
    if (e.sqlState == "23505")
        return storageError(400, QStringLiteral("409"), QStringLiteral("Duplicate"),
                            QStringLiteral("The resource already exists"));
    if (e.sqlState.startsWith("22"))  // a value of the request the database could not take
        return badRequest(QStringLiteral("Invalid input"));
    logLine(QStringLiteral("storage: database error %1: %2").arg(QString::fromLatin1(e.sqlState), e.message));
    return internalError();
}

// One row of storage.buckets, as loadBucket reads it.
struct Bucket {
    QString id;
    bool isPublic = false;
    qint64 fileSizeLimit = 0;  // 0: none of its own
    std::optional<QList<QByteArray>> allowedTypes;  // none: any type
};

// "Image/JPEG; charset=x" -> "image/jpeg".
QByteArray bareType(const QByteArray &contentType)
{
    const auto semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

// The type the leading bytes of a file show, among pictures and PDF; empty for anything else.
QByteArray sniffedType(const QByteArray &lead)
{
    // These checks look at no more than the first 26 bytes, so callers may pass a short lead
    // instead of the whole file.
    if (lead.startsWith("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (lead.startsWith("\x89PNG\r\n\x1A\n"))
        return "image/png";
    if (lead.startsWith("GIF87a") || lead.startsWith("GIF89a"))
        return "image/gif";
    // RIFF is a container that also holds sound and video. Bytes 4 to 7 are a length, and the
    // format name at offset 8 settles that it is a picture.
    if (lead.startsWith("RIFF") && lead.mid(8, 4) == "WEBP")
        return "image/webp";
    // Two plain letters are weak evidence, so a file shorter than 26 bytes is not taken for a
    // bitmap on their strength.
    if (lead.startsWith("BM") && lead.size() >= 26)
        return "image/bmp";
    // Major brands of the ISO media container: "ftyp" stands at offset 4 and the brand at offset
    // 8. Generic HEIF brands are reported as image/heic too, which works because typeAllowed
    // treats the two names as one. A video brand such as "isom" is not in the list and falls
    // through.
    static const QList<QByteArray> heifBrands = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs",
                                                 "mif1", "msf1"};
    if (lead.mid(4, 4) == "ftyp" && heifBrands.contains(lead.mid(8, 4)))
        return "image/heic";
    if (lead.startsWith("%PDF-"))
        return "application/pdf";
    // typeAllowed refuses the empty type, so a bucket with a type list accepts just the formats
    // recognised above, whatever else its list names.
    return {};
}

// Compares bytes exactly, so both sides must already be in the form bareType gives: lower case and
// without parameters.
bool typeAllowed(const QList<QByteArray> &allowed, const QByteArray &type)
{
    // HEIC is the HEIF of one codec: file names and type databases use either name.
    if (type == "image/heic" || type == "image/heif")
        return allowed.contains("image/heic") || allowed.contains("image/heif");
    // The empty test matters because the list can hold an empty entry, and an unrecognised file
    // has an empty type: without it the two would match.
    return !type.isEmpty() && allowed.contains(type);
}

HttpReply unsupportedType(const QString &message)
{
    return storageError(400, QStringLiteral("415"), QStringLiteral("invalid_mime_type"), message);
}

// An upload's bytes: in memory, or in the file they were written to as they arrived.
class UploadBody
{
public:
    explicit UploadBody(const HttpRequest &request) : m_request(request) {}

    // For a spooled body this asks the file system, so it has to run before place() moves the file
    // away.
    qint64 size() const { return m_request.bodyFile ? QFileInfo(*m_request.bodyFile).size() : m_request.body.size(); }

    // May return fewer than n bytes. An unreadable spool file gives an empty result, which upload
    // then refuses as an unsupported type when the bucket has a type list.
    QByteArray leading(qint64 n) const
    {
        if (!m_request.bodyFile)
            return m_request.body.left(n);
        QFile file(*m_request.bodyFile);
        return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
    }

    // Returns the digest in hex. A spooled body is hashed through the open file, so a large upload
    // need not be held in memory.
    QByteArray md5() const
    {
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (!m_request.bodyFile) {
            hash.addData(m_request.body);
        } else {
            QFile file(*m_request.bodyFile);
            if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
                return {};
        }
        return hash.result().toHex();
    }

    // Puts the bytes at `path`, replacing what is there.
    bool place(const QString &path) const
    {
        // Moves the spool file instead of copying it, which requires the spool folder and the
        // storage folder to be on one file system; across two, rename fails and so does the
        // upload. Afterwards the spool path no longer exists, so the size, leading bytes and
        // digest must have been read before.
        if (m_request.bodyFile)
            return std::rename(QFile::encodeName(*m_request.bodyFile).constData(), QFile::encodeName(path).constData()) == 0;
        // QSaveFile writes to a temporary file and swaps it in on commit, so a write that breaks
        // off leaves the earlier content of the object in place.
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_request.body) == m_request.body.size() && file.commit();
    }

private:
    // A reference, not a copy: the request must outlive this object.
    const HttpRequest &m_request;
};

// One instance answers the requests of the whole service. It keeps nothing about a request in its
// members, just the context and the root folder; what a request needs travels in parameters such
// as Target.
class StorageService
{
public:
    explicit StorageService(ServerContext &context) : m_context(context)
    {
        // Made absolute once, here, so a later change of the working directory does not move the
        // store. filePath compares against this string and relies on it being absolute.
        m_root = QDir(context.config.storageDir.isEmpty() ? QStringLiteral("storage") : context.config.storageDir)
                     .absolutePath();
    }

    HttpReply handle(const HttpRequest &request);

private:
    // What an address names. The key stays empty on the routes that work on a whole bucket, which
    // are list and remove.
    struct Target {
        Bucket bucket;
        QString key;
    };

    // Parses "<bucket>/<encoded path>" and loads the bucket; on failure *reply is the answer.
    bool resolve(const QList<QByteArray> &segments, qsizetype from, bool needKey, Target *out, HttpReply *reply);
    bool loadBucket(const QString &id, Bucket *out, HttpReply *reply);
    // The file of an object; empty when it would not lie inside the storage folder.
    QString filePath(const QString &bucket, const QString &key) const;

    HttpReply upload(const HttpRequest &request, const Target &target, bool update);
    HttpReply download(const HttpRequest &request, const Target &target);
    HttpReply publicDownload(const Target &target);
    HttpReply sign(const HttpRequest &request, const Target &target);
    HttpReply signedDownload(const HttpRequest &request, const Target &target);
    HttpReply list(const HttpRequest &request, const Bucket &bucket);
    HttpReply remove(const HttpRequest &request, const Bucket &bucket);

    // Looks the object up as `role` (as the owner when null: the caller was checked otherwise) and
    // answers with its file.
    HttpReply serveObject(const Target &target, const RequestRole *role);
    HttpReply serveFile(const Target &target, const QJsonObject &metadata);
    bool caller(const HttpRequest &request, RequestRole *role, HttpReply *reply) const;

    // Held by reference, so the context must live as long as the service and the route that owns
    // it.
    ServerContext &m_context;
    QString m_root;
};

// Turns the request's credentials into the role its SQL runs as. On true *role is set; on false
// *reply is the answer to send and *role is left alone.
bool StorageService::caller(const HttpRequest &request, RequestRole *role, HttpReply *reply) const
{
    const auto check = checkCaller(request, m_context.config);
    if (check.ok) {
        // Ownership columns and policies read sub as a uuid: a signed token with any other sub is
        // refused here rather than failing inside the database.
        const auto sub = check.role.claims.value(u"sub");
        // A token without sub, or with a null one, passes: upload then stores the object without
        // an owner. A number, an empty string or a text such as "bob" is refused.
        if (!sub.isUndefined() && !sub.isNull()
            && (!sub.isString() || QUuid::fromString(sub.toString()).isNull())) {
            *reply = invalidJwt(QStringLiteral("invalid claim: sub is not a uuid"));
            return false;
        }
        *role = check.role;
        return true;
    }
    // A known key with a bad token: the storage service's own JWT error.
    if (check.error.body.contains("\"code\"")) {
        // The message is taken out of the checker's JSON body and wrapped again in the storage
        // error shape. A refusal without a "code" field goes out as the checker built it.
        const auto message = QJsonDocument::fromJson(check.error.body).object().value(u"message").toString();
        *reply = invalidJwt(message);
    } else {
        *reply = check.error;
    }
    return false;
}

// Reads the row as the database owner, so a bucket is found whatever the caller may see. This
// grants nothing on the objects; the handlers check that afterwards.
bool StorageService::loadBucket(const QString &id, Bucket *out, HttpReply *reply)
{
    // The id later becomes a folder name in filePath as well as a query value, so its form is
    // checked before either use.
    if (!isValidBucketId(id)) {
        *reply = bucketNotFound();
        return false;
    }
    DbRows rows;
    DbError error;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            // Nulls are settled in SQL: no size limit arrives as 0, and the fourth column tells a
            // null type list, which allows any type, from an empty one.
            return tx.exec("select id, public, coalesce(file_size_limit, 0), allowed_mime_types is not null, "
                           "array_to_string(allowed_mime_types, ',') from storage.buckets where id = $1",
                           {id.toUtf8()}, &rows);
        },
        &error);
    if (!ok) {
        *reply = fromDbError(error);
        return false;
    }
    if (rows.size() != 1) {
        *reply = bucketNotFound();
        return false;
    }
    out->id = QString::fromUtf8(rows.text(0, 0));
    out->isPublic = rows.text(0, 1) == "t";
    out->fileSizeLimit = rows.text(0, 2).toLongLong();
    if (rows.text(0, 3) == "t") {
        // "image/PNG,image/jpeg" becomes the two entries image/png and image/jpeg. An empty array
        // arrives as empty text and splits into one empty entry, which typeAllowed does not match,
        // so such a bucket refuses uploads.
        QList<QByteArray> types;
        for (const auto &t : rows.text(0, 4).split(','))
            types << bareType(t);
        out->allowedTypes = types;
    }
    return true;
}

// `from` is the index of the bucket segment: 1 in /object/photos/a.png, 2 when a word such as
// "public" comes before it. For object, public, photos, a, b.png with from 2, the bucket is photos
// and the key a/b.png. Without needKey, a segment after the bucket makes the route unknown. The
// key is checked before the bucket is loaded, so a malformed one costs no query.
bool StorageService::resolve(const QList<QByteArray> &segments, qsizetype from, bool needKey, Target *out,
                             HttpReply *reply)
{
    if (from >= segments.size()) {
        *reply = bucketNotFound();
        return false;
    }
    const QString bucketId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments.at(from)));
    if (needKey) {
        // Joined while still encoded, so that the key check sees an encoded slash as the client
        // wrote it. Empty segments are already gone: a//b arrives here as a/b.
        const QByteArray rest = segments.mid(from + 1).join('/');
        if (!objectKeyFromEncodedPath(rest, &out->key)) {
            *reply = invalidKey();
            return false;
        }
    } else if (from + 1 != segments.size()) {
        *reply = routeNotFound();
        return false;
    }
    return loadBucket(bucketId, &out->bucket, reply);
}

// cleanPath resolves ".." in the text, without touching the disk, and the result must still start
// with the bucket folder. With root /srv/st and bucket a, the key ../b/x becomes /srv/st/b/x and
// yields an empty string. The slash at the end of the compared prefix counts: without it, bucket a
// would also match a folder named ab. Callers must test for the empty result.
QString StorageService::filePath(const QString &bucket, const QString &key) const
{
    const QString path = QDir::cleanPath(m_root + u'/' + bucket + u'/' + key);
    // Belt and braces: the key checks already rule out any way out of the bucket folder.
    if (!path.startsWith(m_root + u'/' + bucket + u'/'))
        return {};
    return path;
}

// Picks the handler from the path and the method. Resolving comes first in each branch that
// reaches a handler, so handlers can rely on a loaded bucket and, where the route has one, a
// checked key.
HttpReply StorageService::handle(const HttpRequest &incoming)
{
    // A body spooled for an upload route reaches another route only through an odd spelling of
    // its address; such a route reads its (small) body from memory.
    const HttpRequest *chosen = &incoming;
    // Declared at function level because `request` may refer to it until the handler returns.
    HttpRequest loaded;
    if (incoming.bodyFile && !isStorageUploadTarget(incoming.method, incoming.url.path(QUrl::FullyEncoded).toUtf8())) {
        QFile file(*incoming.bodyFile);
        // The size is tested before reading, so an oversized spool file is not pulled into memory.
        if (file.size() > RequestLimits::kMaxBody || !file.open(QIODevice::ReadOnly))
            return storageError(413, QStringLiteral("413"), QStringLiteral("Payload too large"),
                                QStringLiteral("The request body is too large"));
        loaded = incoming;
        loaded.body = file.readAll();
        // UploadBody chooses its source by this field. Once cleared, the copy acts like a request
        // whose body came in memory, even if the address leads to upload after all.
        loaded.bodyFile.reset();
        chosen = &loaded;
    }
    const HttpRequest &request = *chosen;

    // Work on the encoded path so that an encoded "/" or "." cannot slip through the decoding.
    QByteArray raw = request.url.path(QUrl::FullyEncoded).toUtf8();
    static const QByteArray base = "/storage/v1";
    if (!raw.startsWith(base))
        return notFound();
    raw = raw.mid(base.size());
    QList<QByteArray> segments;
    // Dropping empty parts makes doubled and trailing slashes harmless: /object//photos/a.png/
    // gives object, photos, a.png.
    for (const auto &s : raw.split('/')) {
        if (!s.isEmpty())
            segments << s;
    }
    const auto &method = request.method;
    if (segments.isEmpty() || segments.first() != "object")
        return routeNotFound();

    Target target;
    HttpReply reply;
    // Empty when the path ends after "object". The words public, authenticated, sign and list are
    // tested before bucket names, so a bucket called "list" can be addressed only behind one of
    // these words, as in /object/public/list/a.png.
    const QByteArray second = segments.value(1);
    if (second == "public") {
        if (method != "GET" && method != "HEAD")
            return notFound();
        return resolve(segments, 2, true, &target, &reply) ? publicDownload(target) : reply;
    }
    if (second == "authenticated") {
        if (method != "GET" && method != "HEAD")
            return notFound();
        return resolve(segments, 2, true, &target, &reply) ? download(request, target) : reply;
    }
    if (second == "sign") {
        // Resolved before the method is looked at, since making a signed address and using one
        // name the object in the same way.
        if (!resolve(segments, 2, true, &target, &reply))
            return reply;
        if (method == "POST")
            return sign(request, target);
        if (method == "GET" || method == "HEAD")
            return signedDownload(request, target);
        return notFound();
    }
    if (second == "list") {
        if (method != "POST")
            return notFound();
        return resolve(segments, 2, false, &target, &reply) ? list(request, target.bucket) : reply;
    }
    // Removal takes its keys from the body, so the path must stop at the bucket; DELETE on
    // /object/photos/a.png ends in the not-found answer below.
    if (method == "DELETE" && segments.size() == 2)
        return resolve(segments, 1, false, &target, &reply) ? remove(request, target.bucket) : reply;
    // POST creates the object, PUT changes one that must already exist.
    if (method == "POST" || method == "PUT")
        return resolve(segments, 1, true, &target, &reply) ? upload(request, target, method == "PUT") : reply;
    if (method == "GET" || method == "HEAD")
        return resolve(segments, 1, true, &target, &reply) ? download(request, target) : reply;
    return notFound();
}

// Checks the caller, the size, the path and the types before hashing the body, then writes row and
// file together in one transaction. `update` demands an existing row; otherwise the x-upsert
// header decides whether an existing one may be replaced.
HttpReply StorageService::upload(const HttpRequest &request, const Target &target, bool update)
{
    RequestRole role;
    HttpReply reply;
    if (!caller(request, &role, &reply))
        return reply;

    const UploadBody body(request);
    const qint64 size = body.size();
    // The bucket can lower the limit but not raise it: a bucket limit of 5242880 holds as it is,
    // while one of 104857600 still ends at 52428800.
    const qint64 limit = target.bucket.fileSizeLimit > 0 ? std::min(target.bucket.fileSizeLimit, kMaxObjectBytes)
                                                         : kMaxObjectBytes;
    if (size > limit)
        return storageError(413, QStringLiteral("413"), QStringLiteral("Payload too large"),
                            QStringLiteral("The object exceeded the maximum allowed size"));

    const QString path = filePath(target.bucket.id, target.key);
    if (path.isEmpty())
        return invalidKey();

    // Stored and later served as sent, parameters included; just the comparison with the bucket's
    // list uses the bare type.
    QByteArray contentType = request.header("content-type").trimmed();
    if (contentType.isEmpty())
        contentType = "application/octet-stream";
    // The bucket's types, by the declared type and by what the bytes are: a page or a program
    // named ".jpg" is not a picture.
    if (target.bucket.allowedTypes) {
        if (!typeAllowed(*target.bucket.allowedTypes, bareType(contentType)))
            return unsupportedType(QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(contentType)));
        // The declared and the detected type are tested separately and need not agree: a PNG
        // declared as image/jpeg passes when the bucket allows both. 32 bytes cover the furthest
        // offset sniffedType looks at.
        if (!typeAllowed(*target.bucket.allowedTypes, sniffedType(body.leading(32))))
            return unsupportedType(QStringLiteral("the file's content is not of a supported type"));
    }
    QByteArray cacheControl = request.header("cache-control").trimmed();
    if (cacheControl.isEmpty())
        cacheControl = "no-cache";
    else if (!cacheControl.contains('='))
        cacheControl = "max-age=" + cacheControl;  // storage-js also sends a bare number
    // Has an effect on POST alone, because the update branch below is taken first.
    const bool upsert = request.header("x-upsert").trimmed().compare("true", Qt::CaseInsensitive) == 0;

    // Must be computed before place() moves the spool file. The quotes are part of the stored
    // value, since serveFile sends it unchanged as the ETag header.
    const QByteArray etag = '"' + body.md5() + '"';
    // serveFile reads eTag, mimetype and cacheControl back under these exact names, so renaming
    // one here loses its header on downloads. The size goes in as a double, which is exact far
    // beyond the upload limit.
    const QJsonObject metadata{
        {QStringLiteral("eTag"), QString::fromLatin1(etag)},
        {QStringLiteral("size"), double(size)},
        {QStringLiteral("mimetype"), QString::fromUtf8(contentType)},
        {QStringLiteral("cacheControl"), QString::fromUtf8(cacheControl)},
        {QStringLiteral("lastModified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("contentLength"), double(size)},
        {QStringLiteral("httpStatusCode"), 200},
    };
    const QByteArray metadataJson = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    const QString sub = role.claims.value(u"sub").toString();
    // caller() has let through either a uuid or no sub at all, so owner and owner_id are both set
    // or both null.
    const DbValue owner = QUuid::fromString(sub).isNull() ? DbValue() : DbValue(sub.toUtf8());
    const DbValue ownerId = sub.isEmpty() ? DbValue() : DbValue(sub.toUtf8());

    QByteArray sql;
    if (update) {
        // Matches no row when the object does not exist or the role may not see it; the empty
        // result then becomes the not-found answer.
        sql = "update storage.objects set metadata = $3::jsonb, owner = $4::uuid, owner_id = $5, "
              "updated_at = now(), last_accessed_at = now() where bucket_id = $1 and name = $2 returning id";
    } else if (upsert) {
        sql = "insert into storage.objects (bucket_id, name, metadata, owner, owner_id) "
              "values ($1, $2, $3::jsonb, $4::uuid, $5) on conflict (bucket_id, name) do update set "
              "metadata = excluded.metadata, owner = excluded.owner, owner_id = excluded.owner_id, "
              "updated_at = now(), last_accessed_at = now() returning id";
    } else {
        // Without a conflict clause an existing key raises a unique violation, which fromDbError
        // turns into the Duplicate answer.
        sql = "insert into storage.objects (bucket_id, name, metadata, owner, owner_id) "
              "values ($1, $2, $3::jsonb, $4::uuid, $5) returning id";
    }

    DbRows rows;
    DbError error;
    // These two record why the callback gave up when no SQL statement failed; `error` alone could
    // not tell the cases apart.
    bool missing = false;
    bool fileFailed = false;
    const bool ok = m_context.db->transaction(
        role,
        [&](DbTransaction &tx) {
            if (!tx.exec(sql, {target.bucket.id.toUtf8(), target.key.toUtf8(), metadataJson, owner, ownerId}, &rows))
                return false;
            if (rows.size() != 1) {
                missing = true;
                return false;
            }
            // The file goes in last, so a refused row never leaves a file behind.
            if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
                fileFailed = true;
                return false;
            }
            // Done inside the transaction so that a file that cannot be written makes the row
            // change fail with it.
            if (!body.place(path)) {
                fileFailed = true;
                return false;
            }
            return true;
        },
        &error);
    if (!ok) {
        // The flags are read before `error`, which describes a database failure and not these two
        // cases.
        if (missing)
            return notFound();
        if (fileFailed) {
            logLine(QStringLiteral("storage: cannot write %1/%2").arg(target.bucket.id, target.key));
            return internalError();
        }
        return fromDbError(error);
    }
    return HttpReply::json(200, QJsonObject{{QStringLiteral("Id"), QString::fromUtf8(rows.text(0, 0))},
                                            {QStringLiteral("Key"), target.bucket.id + u'/' + target.key}});
}

// A row that the policies hide from the role yields no rows, so the client gets the same answer as
// for an object that does not exist.
HttpReply StorageService::serveObject(const Target &target, const RequestRole *role)
{
    DbRows rows;
    DbError error;
    const auto lookup = [&](DbTransaction &tx) {
        // Null metadata is read as an empty object, and serveFile then falls back to its defaults.
        return tx.exec("select coalesce(metadata, '{}'::jsonb)::text from storage.objects "
                       "where bucket_id = $1 and name = $2",
                       {target.bucket.id.toUtf8(), target.key.toUtf8()}, &rows);
    };
    const bool ok = role ? m_context.db->transaction(*role, lookup, &error)
                         : m_context.db->ownerTransaction(lookup, &error);
    if (!ok)
        return fromDbError(error);
    if (rows.size() != 1)
        return notFound();
    return serveFile(target, QJsonDocument::fromJson(rows.text(0, 0)).object());
}

// Expects the caller to have settled access already: it checks no rights itself. A row whose file
// is missing is answered as not found.
HttpReply StorageService::serveFile(const Target &target, const QJsonObject &metadata)
{
    const QString path = filePath(target.bucket.id, target.key);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return notFound();
    HttpReply reply;
    reply.status = 200;
    // The whole object is read into memory; uploads through this service are held to
    // kMaxObjectBytes.
    reply.body = file.readAll();
    const auto mime = metadata.value(u"mimetype").toString();
    reply.withHeader("Content-Type", mime.isEmpty() ? QByteArray("application/octet-stream") : mime.toUtf8());
    const auto cache = metadata.value(u"cacheControl").toString();
    if (!cache.isEmpty())
        reply.withHeader("Cache-Control", cache.toUtf8());
    const auto etag = metadata.value(u"eTag").toString();
    if (!etag.isEmpty())
        reply.withHeader("ETag", etag.toUtf8());
    // The stored type and nothing a browser would guess instead.
    reply.withHeader("X-Content-Type-Options", "nosniff");
    return reply;
}

HttpReply StorageService::download(const HttpRequest &request, const Target &target)
{
    RequestRole role;
    HttpReply reply;
    if (!caller(request, &role, &reply))
        return reply;
    return serveObject(target, &role);
}

HttpReply StorageService::publicDownload(const Target &target)
{
    // Public buckets are readable by anyone, without a key, as through the hosted gateway.
    if (!target.bucket.isPublic)
        return notFound();
    return serveObject(target, nullptr);
}

// Returns an address that works without credentials until it expires. The token binds bucket, key
// and time, not the caller or the content: a file later uploaded under the same key is served
// through the old address.
HttpReply StorageService::sign(const HttpRequest &request, const Target &target)
{
    RequestRole role;
    HttpReply reply;
    if (!caller(request, &role, &reply))
        return reply;
    const auto body = jsonObjectBody(request.body);
    if (!body)
        return badRequest(QStringLiteral("Body is not valid JSON"));
    const auto expiresIn = body->value(u"expiresIn");
    // Whole seconds from 1 to 315360000, which is ten years of 365 days. 3600 passes; 0, 1.5 and
    // the string "60" are refused.
    if (!expiresIn.isDouble() || expiresIn.toDouble() < 1 || expiresIn.toDouble() != std::floor(expiresIn.toDouble())
        || expiresIn.toDouble() > 10.0 * 365 * 86400)
        return badRequest(QStringLiteral("body/expiresIn must be an integer >= 1"));

    // Signing needs read rights on the object, as the row rules grant them.
    DbRows rows;
    DbError error;
    const bool ok = m_context.db->transaction(
        role,
        [&](DbTransaction &tx) {
            return tx.exec("select 1 from storage.objects where bucket_id = $1 and name = $2",
                           {target.bucket.id.toUtf8(), target.key.toUtf8()}, &rows);
        },
        &error);
    if (!ok)
        return fromDbError(error);
    if (rows.size() != 1)
        return notFound();

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The decoded form of the path. signedDownload rebuilds the same string from its own address
    // and compares the two, so both places must change together.
    const QString url = target.bucket.id + u'/' + target.key;
    // With now at 1000 and expiresIn 60 the token carries iat 1000 and exp 1060.
    const QByteArray token = signJwt(QJsonObject{{QStringLiteral("url"), url},
                                                 {QStringLiteral("iat"), double(now)},
                                                 {QStringLiteral("exp"), double(now + qint64(expiresIn.toDouble()))}},
                                     m_context.config.jwtSecret);
    // Slashes stay as they are so the path keeps its segments, while other special characters are
    // escaped: photos/a b.png becomes photos/a%20b.png.
    const QByteArray encodedPath = QUrl::toPercentEncoding(url, "/");
    // Relative to the /storage/v1 base, which the client has to put in front.
    const QString signedUrl = QStringLiteral("/object/sign/") + QString::fromLatin1(encodedPath)
                              + QStringLiteral("?token=") + QString::fromLatin1(token);
    return HttpReply::json(200, QJsonObject{{QStringLiteral("signedURL"), signedUrl}});
}

// The token takes the place of credentials: it must verify with the server's secret, carry an
// expiry and name this very object.
HttpReply StorageService::signedDownload(const HttpRequest &request, const Target &target)
{
    const QByteArray token = request.queryValue(QStringLiteral("token")).toUtf8();
    if (token.isEmpty())
        return invalidJwt(QStringLiteral("Missing token"));
    // No clock skew here: a signed URL ends exactly when it says.
    const auto check = verifyJwt(token, m_context.config.jwtSecret, -1, 0);
    if (!check.ok)
        return invalidJwt(check.error == u"JWT expired" ? QStringLiteral("jwt expired") : check.error);
    // Other tokens signed with the same secret, such as a caller's own, have no matching url claim
    // and are turned away here. Asking for exp keeps out a token that would not run out.
    if (!check.claims.value(u"exp").isDouble()
        || check.claims.value(u"url").toString() != target.bucket.id + u'/' + target.key)
        return storageError(400, QStringLiteral("400"), QStringLiteral("InvalidSignature"),
                            QStringLiteral("The url do not match the signature"));
    // Looked up as the owner, because read rights were tested when the address was signed; a
    // change of the policies since then does not stop it.
    return serveObject(target, nullptr);
}

// Lists one folder level. The query fetches the visible rows below the prefix, and folding into
// folders, sorting and paging happen here in memory, so the cost grows with the rows under the
// prefix and not with the page size.
HttpReply StorageService::list(const HttpRequest &request, const Bucket &bucket)
{
    RequestRole role;
    HttpReply reply;
    if (!caller(request, &role, &reply))
        return reply;
    // An empty body counts as {}, which lists the top of the bucket with the default limit and
    // order.
    const auto parsed = jsonObjectBody(request.body.isEmpty() ? QByteArray("{}") : request.body);
    if (!parsed)
        return badRequest(QStringLiteral("Body is not valid JSON"));
    const QJsonObject &body = *parsed;

    const auto prefixValue = body.value(u"prefix");
    if (!prefixValue.isUndefined() && !prefixValue.isNull() && !prefixValue.isString())
        return badRequest(QStringLiteral("body/prefix must be string"));
    // Slashes at both ends are trimmed and one is put back after the check: /a/b// becomes a/b and
    // then a/b/. The final slash keeps a/bc.png out of the listing of a/b.
    QString prefix = prefixValue.toString();
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (!prefix.isEmpty() && !isValidObjectKey(prefix))
        return invalidKey();
    if (!prefix.isEmpty())
        prefix += u'/';

    const auto limitValue = body.value(u"limit");
    const auto offsetValue = body.value(u"offset");
    // An explicit null is refused here, unlike for prefix and sortBy, where null means the same as
    // leaving the field out.
    if ((!limitValue.isUndefined() && !limitValue.isDouble()) || (!offsetValue.isUndefined() && !offsetValue.isDouble()))
        return badRequest(QStringLiteral("body/limit and body/offset must be integers"));
    const int limit = limitValue.isUndefined() ? 100 : int(limitValue.toDouble());
    const int offset = offsetValue.isUndefined() ? 0 : int(offsetValue.toDouble());
    if (limit < 1 || limit > kMaxListLimit || offset < 0)
        return badRequest(QStringLiteral("body/limit or body/offset out of range"));

    QString sortColumn = QStringLiteral("name");
    bool descending = false;
    const auto sortBy = body.value(u"sortBy");
    if (sortBy.isObject()) {
        const auto column = sortBy.toObject().value(u"column").toString(QStringLiteral("name"));
        // These are keys of the JSON items built below. The sort runs on those items, so the
        // column name does not enter the SQL.
        static const QStringList columns = {QStringLiteral("name"), QStringLiteral("created_at"),
                                            QStringLiteral("updated_at"), QStringLiteral("last_accessed_at")};
        if (!columns.contains(column))
            return badRequest(QStringLiteral("Invalid sort column"));
        const auto order = sortBy.toObject().value(u"order").toString(QStringLiteral("asc")).toLower();
        if (order != u"asc" && order != u"desc")
            return badRequest(QStringLiteral("Invalid sort order"));
        sortColumn = column;
        descending = order == u"desc";
    } else if (!sortBy.isUndefined() && !sortBy.isNull()) {
        return badRequest(QStringLiteral("body/sortBy must be object"));
    }

    // Every visible object under the prefix; the folder level is worked out here.
    QByteArray likePattern = prefix.toUtf8();
    // Makes the prefix match literally. The backslash must be doubled first, or the ones added for
    // % and _ would be doubled as well. The prefix a_b/ becomes a\_b/%, which does not match
    // axb/c.png.
    likePattern.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    likePattern += '%';
    DbRows rows;
    DbError error;
    const bool ok = m_context.db->transaction(
        role,
        [&](DbTransaction &tx) {
            return tx.exec("select name, json_build_object('name', name, 'id', id, 'updated_at', updated_at, "
                           "'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata)::text "
                           "from storage.objects where bucket_id = $1 and name like $2 escape '\\'",
                           {bucket.id.toUtf8(), likePattern}, &rows);
        },
        &error);
    if (!ok)
        return fromDbError(error);

    QList<QJsonObject> items;
    QSet<QString> folders;
    for (int i = 0; i < rows.size(); ++i) {
        // The pattern guarantees that the name starts with the prefix, so cutting by length is
        // enough. With prefix a/, the name a/b/c.png leaves b/c.png, which shows up as folder b,
        // while a/d.png leaves the file d.png.
        const QString relative = QString::fromUtf8(rows.text(i, 0)).mid(prefix.size());
        const auto slash = relative.indexOf(u'/');
        if (slash >= 0) {
            const QString folder = relative.left(slash);
            // Many objects can share a folder, which is listed once. The null id is what marks the
            // entry as a folder.
            if (!folders.contains(folder)) {
                folders.insert(folder);
                items << QJsonObject{{QStringLiteral("name"), folder},
                                     {QStringLiteral("id"), QJsonValue::Null},
                                     {QStringLiteral("updated_at"), QJsonValue::Null},
                                     {QStringLiteral("created_at"), QJsonValue::Null},
                                     {QStringLiteral("last_accessed_at"), QJsonValue::Null},
                                     {QStringLiteral("metadata"), QJsonValue::Null}};
            }
            continue;
        }
        auto item = QJsonDocument::fromJson(rows.text(i, 1)).object();
        // The row's JSON holds the full key; clients get the name relative to the listed folder.
        item.insert(QStringLiteral("name"), relative);
        items << item;
    }
    // Values are compared as text. Folders have null dates, which read as empty strings, so when
    // sorting by date they come first in ascending and last in descending order. Equal values fall
    // back to the name, ascending in both directions, which keeps pages stable between calls.
    std::stable_sort(items.begin(), items.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const auto va = a.value(sortColumn).toString();
        const auto vb = b.value(sortColumn).toString();
        if (va != vb)
            return descending ? va > vb : va < vb;
        return a.value(u"name").toString() < b.value(u"name").toString();
    });
    QJsonArray out;
    // Paging comes after folding and sorting, so a folder takes up one place like a file. An
    // offset past the end gives an empty array.
    for (qsizetype i = offset; i < items.size() && out.size() < limit; ++i)
        out.append(items.at(i));
    return HttpReply::json(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// Deletes the rows as the caller and then the files of the rows that really went. The answer lists
// those objects; keys that do not exist or may not be deleted are simply absent from it.
HttpReply StorageService::remove(const HttpRequest &request, const Bucket &bucket)
{
    RequestRole role;
    HttpReply reply;
    if (!caller(request, &role, &reply))
        return reply;
    const auto body = jsonObjectBody(request.body);
    if (!body)
        return badRequest(QStringLiteral("Body is not valid JSON"));
    const auto prefixes = body->value(u"prefixes");
    if (!prefixes.isArray() || prefixes.toArray().isEmpty() || prefixes.toArray().size() > kMaxRemoveKeys)
        return badRequest(QStringLiteral("body/prefixes must be a non-empty array of strings"));
    QStringList keys;
    // One bad entry refuses the whole request, and this loop finishes before the delete runs, so
    // nothing is removed in that case.
    for (const auto &v : prefixes.toArray()) {
        if (!v.isString())
            return badRequest(QStringLiteral("body/prefixes must be a non-empty array of strings"));
        QString key = v.toString();
        // Leading slashes are dropped, so /a.png and a.png name the same object.
        while (key.startsWith(u'/'))
            key.remove(0, 1);
        if (!isValidObjectKey(key))
            return invalidKey();
        keys << key;
    }
    // Keys go in as one JSON array parameter.
    QJsonArray keyArray;
    for (const auto &k : keys)
        keyArray.append(k);

    DbRows rows;
    DbError error;
    const bool ok = m_context.db->transaction(
        role,
        [&](DbTransaction &tx) {
            // The row policies of the role narrow what is deleted. A key given twice does no harm,
            // since "in" tests membership, and its row is returned once.
            return tx.exec("delete from storage.objects where bucket_id = $1 and name in "
                           "(select jsonb_array_elements_text($2::jsonb)) returning name, "
                           "json_build_object('bucket_id', bucket_id, 'name', name, 'owner', owner, 'id', id, "
                           "'updated_at', updated_at, 'created_at', created_at, "
                           "'last_accessed_at', last_accessed_at, 'metadata', metadata)::text",
                           {bucket.id.toUtf8(), QJsonDocument(keyArray).toJson(QJsonDocument::Compact)}, &rows);
        },
        &error);
    if (!ok)
        return fromDbError(error);
    QJsonArray out;
    for (int i = 0; i < rows.size(); ++i) {
        // Works from the returned names and not the requested ones, and runs after the transaction
        // has succeeded, so a refused or failed delete leaves the files untouched.
        const QString path = filePath(bucket.id, QString::fromUtf8(rows.text(i, 0)));
        if (!path.isEmpty())
            QFile::remove(path);
        out.append(QJsonDocument::fromJson(rows.text(i, 1)).object());
    }
    return HttpReply::json(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
}

} // namespace

// The route's callback shares ownership of the service and so keeps it alive while the route
// exists. The service refers back to the context, which therefore has to outlive its routes.
void registerStorageRoutes(ServerContext &context)
{
    auto service = std::make_shared<StorageService>(context);
    context.addRoute(QStringLiteral("/storage/v1"),
                     [service](const HttpRequest &request) { return service->handle(request); });
}

} // namespace kavri::devbackend
