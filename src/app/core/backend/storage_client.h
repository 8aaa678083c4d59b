#pragma once

#include "core/backend/json.h"
#include "core/backend/transport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kavri::backend {

struct FileOptions
{
    QString cacheControl = QString::fromLatin1("3600"); // sent as "cache-control: max-age=<value>"
    QString contentType;                                // empty: from the file name's extension
    bool upsert = false;                                // "x-upsert": replace an existing object
};

struct UploadResult
{
    QString path;     // inside the bucket, as uploaded
    QString id;       // the object's id ("Id")
    QString fullPath; // "<bucket>/<path>" ("Key")
};

struct ListOptions
{
    int limit = 100;
    int offset = 0;
    QString sortColumn = QString::fromLatin1("name");
    QString sortOrder = QString::fromLatin1("asc");
};

// One bucket of the storage service. Object paths are "folder/…/name" inside the bucket: leading
// and trailing "/" are dropped, "//" collapses, and every segment is percent-encoded, so a name
// cannot add a query; a path with a "." or ".." segment is refused (std::invalid_argument), so it
// cannot leave its folder. Answers outside 2xx throw BackendError (storage form);
// no answer throws TransportError.
class StorageBucket
{
public:
    StorageBucket(RequestContext &context, const QString &bucket);

    QString bucket() const { return m_bucket; }

    // POST /object/<bucket>/<path> with the bytes as the body.
    QCoro::Task<UploadResult> upload(QString path, QByteArray bytes, FileOptions options = FileOptions()) const;
    // The same with the bytes of a local file (a file that cannot be read throws std::runtime_error).
    QCoro::Task<UploadResult> uploadFile(QString path, QString localFile,
                                         FileOptions options = FileOptions()) const;

    // <storage>/object/public/<bucket>/<path>[?query]; no request. The bucket must be public.
    QString getPublicUrl(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;

    // A URL anyone can fetch for `expiresIn` seconds: the storage address followed by the signed path
    // the service answers.
    QCoro::Task<QString> createSignedUrl(QString path, int expiresIn) const;

    // The entries directly inside `folder` (names relative to it), as the service's JSON array of
    // {name, id, updated_at, created_at, last_accessed_at, metadata}.
    QCoro::Task<Json> list(QString folder = QString(), ListOptions options = ListOptions()) const;

    // Deletes all `paths` in one request; the service's JSON array of the deleted objects.
    QCoro::Task<Json> remove(QStringList paths) const;

    // The path as the service receives it: cleaned and percent-encoded segment by segment.
    static QByteArray encodePath(const QString &path);
    static QString cleanPath(const QString &path);

private:
    QByteArray objectUrl(const QByteArray &prefix, const QString &path) const;

    RequestContext *m_context;
    QString m_bucket;
};

// The storage service of one backend project.
class StorageClient
{
public:
    explicit StorageClient(RequestContext &context);
    StorageBucket from(const QString &bucket) const;

private:
    RequestContext *m_context;
};

} // namespace kavri::backend
