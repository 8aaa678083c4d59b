/*
 * Builds the storage service's HTTP requests and turns its JSON answers into results. The methods
 * that make a request hand it to one of the run helpers, which sends it through sendChecked and
 * decodes the body only after a 2xx status. Object paths placed in a URL go through encodePath,
 * while list and remove carry names unencoded in a JSON body. The context is held as a bare
 * pointer, so it must outlive the buckets and any task still running.
 */
#include "core/backend/storage_client.h"

#include "core/backend/backend_error.h"

#include <QFile>
#include <QMimeDatabase>
#include <QUrl>

#include <stdexcept>

namespace kavri::backend {

namespace {
QByteArray storageBase(RequestContext *context)
{
    return encodedBase(context->storageUrl());
}

QCoro::Task<HttpResponse> sendChecked(RequestContext *context, HttpRequest request)
{
    return sendAuthorized(*context, std::move(request), &BackendError::fromStorageResponse);
}

// The url must already be percent-encoded, since strict parsing gives an invalid QUrl for
// malformed input and repairs nothing.
HttpRequest jsonRequest(const QByteArray &method, const QByteArray &url, const Json &body)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl::fromEncoded(url, QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    request.body = dumpJson(body);
    return request;
}

// For an answer that passed the status check but lacks a needed field, so the error can carry a
// success status: 200 gives status 200 and statusCode "200".
BackendError malformedAnswer(const HttpResponse &response, const char *what)
{
    BackendError::Parts parts;
    parts.status = response.status;
    parts.statusCode = QString::number(response.status);
    parts.message = QString::fromLatin1(what);
    return BackendError(BackendError::Service::Storage, std::move(parts));
}

// A body that is no object, a missing key and a value that is no string all give an empty string.
// An upload then just has an empty id or fullPath, while runSign treats it as a failure.
QString textField(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

// Request and path are taken by value because the coroutine frame outlives the locals of upload,
// which returns before the answer arrives.
QCoro::Task<UploadResult> runUpload(RequestContext *context, HttpRequest request, QString path)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    const Json body = co_await decodeJson(response.body);
    UploadResult result;
    result.path = path;
    result.id = textField(body, "Id");
    result.fullPath = textField(body, "Key");
    co_return result;
}

QCoro::Task<Json> runJson(RequestContext *context, HttpRequest request)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    co_return co_await decodeJson(response.body);
}

// The signed path is appended directly to base, which has lost its trailing slashes, so the
// service's answer has to bring its own leading "/".
QCoro::Task<QString> runSign(RequestContext *context, HttpRequest request, QByteArray base)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    const Json body = co_await decodeJson(response.body);
    const QString signedPath = textField(body, "signedURL");
    if (signedPath.isEmpty())
        throw malformedAnswer(response, "The answer holds no signedURL");
    // Tolerant parsing keeps the service's own %XX and encodes whatever it left raw.
    const QUrl full(QString::fromUtf8(base) + signedPath, QUrl::TolerantMode);
    co_return full.toString(QUrl::FullyEncoded);
}

// Matches on the name alone and opens no file, so it works for a path inside the bucket as well as
// for a local one.
QString contentTypeFor(const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : QString::fromLatin1("application/octet-stream");
}
} // namespace

StorageBucket::StorageBucket(RequestContext &context, const QString &bucket)
    : m_context(&context)
    , m_bucket(bucket)
{
}

// "/a//b/" becomes "a/b". Segments "." and ".." survive here; encodePath is what refuses them.
QString StorageBucket::cleanPath(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.join(QLatin1Char('/'));
}

QByteArray StorageBucket::encodePath(const QString &path)
{
    QByteArrayList encoded;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // URL handling resolves "." and ".." on the way (even when encoded), so such a path would
        // name another object than the one asked for.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw std::invalid_argument("Invalid object path: " + path.toStdString());
        // Encoding before the join keeps "/" as the separator while reserved characters inside a
        // name are escaped: "a b?.png" becomes "a%20b%3F.png".
        encoded.append(QUrl::toPercentEncoding(segment));
    }
    return encoded.join('/');
}

// The prefix brings both its slashes: "/object/" with bucket "docs" and path "a b.txt" adds
// "/object/docs/a%20b.txt" to the base. The bucket is encoded as one segment, so a "/" in its name
// becomes %2F.
QByteArray StorageBucket::objectUrl(const QByteArray &prefix, const QString &path) const
{
    return storageBase(m_context) + prefix + QUrl::toPercentEncoding(m_bucket) + '/' + encodePath(path);
}

// Not a coroutine, so a refused path throws at the call itself, before any task exists. Through
// uploadFile the same exception arrives when its task is awaited.
QCoro::Task<UploadResult> StorageBucket::upload(QString path, QByteArray bytes, FileOptions options) const
{
    const QString clean = cleanPath(path);
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(objectUrl("/object/", clean), QUrl::StrictMode);
    const QString type = options.contentType.isEmpty() ? contentTypeFor(clean) : options.contentType;
    request.setHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setHeader("content-type", type.toUtf8());
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = std::move(bytes);
    return runUpload(m_context, std::move(request), clean);
}

QCoro::Task<UploadResult> StorageBucket::uploadFile(QString path, QString localFile, FileOptions options) const
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString::fromLatin1("Cannot read %1: %2")
                                     .arg(localFile, file.errorString())
                                     .toStdString());
    // Settled before calling upload, which would otherwise judge by the bucket path: "photo.png"
    // stored as "x/1" keeps image/png this way.
    if (options.contentType.isEmpty())
        options.contentType = contentTypeFor(localFile);
    QByteArray bytes = file.readAll();
    file.close();
    co_return co_await upload(std::move(path), std::move(bytes), std::move(options));
}

// Key and value are encoded separately, so "&" or "=" inside them cannot split a pair: width 200
// and height 100 give "?width=200&height=100". The finished URL is pure ASCII, which makes the
// Latin-1 conversion lossless.
QString StorageBucket::getPublicUrl(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QByteArray url = objectUrl("/object/public/", path);
    QByteArrayList items;
    for (const auto &[key, value] : query)
        items.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    if (!items.isEmpty())
        url += '?' + items.join('&');
    return QString::fromLatin1(url);
}

// The base is passed along because the service answers with a path only, which runSign completes.
// As in upload, a refused path throws at the call.
QCoro::Task<QString> StorageBucket::createSignedUrl(QString path, int expiresIn) const
{
    HttpRequest request = jsonRequest("POST", objectUrl("/object/sign/", path), Json{{"expiresIn", expiresIn}});
    return runSign(m_context, std::move(request), storageBase(m_context));
}

QCoro::Task<Json> StorageBucket::list(QString folder, ListOptions options) const
{
    const Json body{{"limit", options.limit},
                    {"offset", options.offset},
                    {"sortBy", {{"column", options.sortColumn}, {"order", options.sortOrder}}},
                    {"prefix", folder}};
    const QByteArray url = storageBase(m_context) + "/object/list/" + QUrl::toPercentEncoding(m_bucket);
    return runJson(m_context, jsonRequest("POST", url, body));
}

QCoro::Task<Json> StorageBucket::remove(QStringList paths) const
{
    // Starting from an explicit array makes an empty list go out as [] and not null; the request
    // is sent even then.
    Json prefixes = Json::array();
    for (const QString &path : paths)
        prefixes.push_back(path);
    const QByteArray url = storageBase(m_context) + "/object/" + QUrl::toPercentEncoding(m_bucket);
    return runJson(m_context, jsonRequest("DELETE", url, Json{{"prefixes", prefixes}}));
}

StorageClient::StorageClient(RequestContext &context)
    : m_context(&context)
{
}

// Makes no request, so a bucket that does not exist shows only when one of its methods is used.
StorageBucket StorageClient::from(const QString &bucket) const
{
    return StorageBucket(*m_context, bucket);
}

} // namespace kavri::backend
