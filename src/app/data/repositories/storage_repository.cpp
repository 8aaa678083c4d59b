/*
 * Uploads picked pictures to storage buckets and makes the links they are shown with. An upload
 * first settles a content type and extension from the file's name, then an object path, then sends
 * the file. Profile pictures get a fixed name per user and are overwritten, whereas product and
 * chat pictures get a fresh random name. Avatars, covers and product pictures come back as public
 * URLs; chat media comes back as an object path, which signedChatUrl later turns into a link that
 * expires.
 */
#include "data/repositories/storage_repository.h"

#include "core/logging.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

namespace kavri::data {

namespace {
const QString kAvatars = QStringLiteral("avatars");
const QString kProductImages = QStringLiteral("product-images");
const QString kChatMedia = QStringLiteral("chat-media");
const QString kChatMediaMarker = QStringLiteral("/chat-media/");
const QString kAvatarName = QStringLiteral("avatar");
const QString kCoverName = QStringLiteral("cover");
const QString kVersionKey = QStringLiteral("v");
// One day, 86400 seconds: a signed chat link stops working after that and has to be signed again.
constexpr int kSignedUrlSeconds = 24 * 60 * 60;

backend::FileOptions uploadOptions(const QString &contentType, bool overwrite)
{
    backend::FileOptions options;
    options.cacheControl = QStringLiteral("3600");
    options.contentType = contentType;
    options.upsert = overwrite;
    return options;
}

// "v=<now in ms>", built outside the coroutines (g++ 12 mishandles brace lists inside them).
QList<QPair<QString, QString>> versionQuery()
{
    // The milliseconds since the epoch differ from one upload to the next, which gives the URL a
    // new query each time.
    return {qMakePair(kVersionKey, QString::number(QDateTime::currentMSecsSinceEpoch()))};
}

QString newObjectName(const QString &extension)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + extension;
}
} // namespace

StorageRepository::StorageRepository(backend::BackendClient &client)
    : m_client(&client)
{
}

// Judges by name alone, without reading the file's content. "IMG.PNG" gives "image/png" with
// "png", while a name with no extension or an unlisted one such as "tiff" falls back to
// "image/jpeg" with "jpg".
StorageRepository::FileType StorageRepository::typeOf(const platform::PickedFile &file)
{
    static const QStringList known = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                      QStringLiteral("bmp")};
    const QString lastSegment = file.path.section(QLatin1Char('/'), -1);
    QString extension;
    if (lastSegment.contains(QLatin1Char('.')))
        extension = file.name.section(QLatin1Char('.'), -1).toLower();
    if (!known.contains(extension))
        return {QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    // "jpg" needs its own case because the general rule below would give "image/jpg", which is not
    // the registered type; "jpeg" already comes out right.
    if (extension == QLatin1String("jpg"))
        return {QStringLiteral("image/jpeg"), extension};
    return {QStringLiteral("image/") + extension, extension};
}

QCoro::Task<QString> StorageRepository::uploadAvatar(QString userId, platform::PickedFile file) const
{
    return uploadProfilePicture(std::move(userId), kAvatarName, std::move(file));
}

QCoro::Task<QString> StorageRepository::uploadCover(QString userId, platform::PickedFile file) const
{
    return uploadProfilePicture(std::move(userId), kCoverName, std::move(file));
}

// Stores the picture under the user's folder, such as "<userId>/avatar.png", and gives its public
// URL. Overwriting must be allowed here, or a second upload to the same path would be refused.
QCoro::Task<QString> StorageRepository::uploadProfilePicture(QString userId, QString baseName,
                                                             platform::PickedFile file) const
{
    const FileType type = typeOf(file);
    const QString path = userId + QLatin1Char('/') + baseName + QLatin1Char('.') + type.extension;
    const backend::StorageBucket bucket = m_client->storage().from(kAvatars);
    const backend::FileOptions options = uploadOptions(type.contentType, true);
    co_await bucket.uploadFile(path, file.path, options);
    // The object name stays the same, so the version makes caches fetch the new picture.
    co_return bucket.getPublicUrl(path, versionQuery());
}

// Gives the object path, not a URL, so each caller can choose between a public and a signed link.
// The random name keeps two files called "photo.jpg" in one folder apart, and with overwriting off
// a clash fails instead of replacing a picture.
QCoro::Task<QString> StorageRepository::uploadUnique(QString bucketName, QString folder,
                                                     platform::PickedFile file) const
{
    const FileType type = typeOf(file);
    const QString path = folder + QLatin1Char('/') + newObjectName(type.extension);
    const backend::StorageBucket bucket = m_client->storage().from(bucketName);
    const backend::FileOptions options = uploadOptions(type.contentType, false);
    co_await bucket.uploadFile(path, file.path, options);
    co_return path;
}

QCoro::Task<QString> StorageRepository::uploadChatMedia(QString folder, platform::PickedFile file) const
{
    return uploadUnique(kChatMedia, std::move(folder), std::move(file));
}

// Uploads one file after another, so the URLs come back in the order of `files`; an empty list
// gives an empty list. A failed upload ends the call with its exception, and pictures stored
// before it stay in the bucket under "<userId>/<productId>/".
QCoro::Task<QStringList> StorageRepository::uploadProductImages(QString userId, QString productId,
                                                                QList<platform::PickedFile> files) const
{
    const QString prefix = userId + QLatin1Char('/') + productId;
    const backend::StorageBucket bucket = m_client->storage().from(kProductImages);
    QStringList urls;
    for (const platform::PickedFile &file : files) {
        const QString path = co_await uploadUnique(bucket.bucket(), prefix, file);
        urls.append(bucket.getPublicUrl(path));
    }
    co_return urls;
}

// Accepts either a bare object path, as uploadChatMedia returns it, or a full URL. A URL outside
// the chat bucket comes back unchanged, and none means that signing failed.
QCoro::Task<std::optional<QString>> StorageRepository::signedChatUrl(QString value) const
{
    QString path = value;
    if (value.startsWith(QLatin1String("http"))) {
        const qsizetype at = value.indexOf(kChatMediaMarker);
        if (at < 0)
            co_return value; // not one of ours: shown as it is
        // Keeps what follows the marker: "/chat-media/42/a%20b.jpg?token=x" becomes
        // "42/a%20b.jpg?token=x", then "42/a%20b.jpg" without the query, and finally "42/a b.jpg".
        // The query is cut before decoding, because a "%3F" in the name would otherwise turn into
        // a "?" and be taken for the start of the query.
        path = value.mid(at + kChatMediaMarker.size());
        const qsizetype query = path.indexOf(QLatin1Char('?'));
        if (query >= 0)
            path.truncate(query);
        // A URL carries the object name percent-encoded; signing encodes it again.
        path = QUrl::fromPercentEncoding(path.toUtf8());
    }
    std::optional<QString> link;
    try {
        const backend::StorageBucket bucket = m_client->storage().from(kChatMedia);
        link = co_await bucket.createSignedUrl(path, kSignedUrlSeconds);
    } catch (...) {
        // The message shows without its media rather than failing the conversation.
        qCInfo(lcData) << "a chat media link could not be signed:" << currentFailureText();
        link.reset();
    }
    co_return link;
}

} // namespace kavri::data
