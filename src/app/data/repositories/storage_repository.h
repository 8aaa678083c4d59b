#pragma once

#include "core/backend/backend_client.h"
#include "core/platform/image_picker.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::data {

// Puts picked pictures into the backend's file storage: profile photo and cover ("avatars", public,
// one object per user that is overwritten), listing photos ("product-images", public) and chat
// pictures ("chat-media", private, shown through signed links). Every upload reads the file from its
// path at that moment; an unreadable file or a refused upload fails the call.
class StorageRepository
{
public:
    explicit StorageRepository(backend::BackendClient &client);

    // The public URL of "<userId>/avatar.<ext>" with "?v=<now in ms>", so each upload gives a new URL.
    QCoro::Task<QString> uploadAvatar(QString userId, platform::PickedFile file) const;
    // The same for "<userId>/cover.<ext>".
    QCoro::Task<QString> uploadCover(QString userId, platform::PickedFile file) const;
    // Stores the picture under "<folder>/<uuid>.<ext>" and returns that path (not a URL).
    QCoro::Task<QString> uploadChatMedia(QString folder, platform::PickedFile file) const;
    // Uploads one after the other under "<userId>/<productId>/<uuid>.<ext>"; the public URLs in the
    // files' order. The first failure ends the call; pictures stored before it stay.
    QCoro::Task<QStringList> uploadProductImages(QString userId, QString productId,
                                                 QList<platform::PickedFile> files) const;
    // A link valid for a day to a chat picture given by its path or by a URL of it; an http URL that
    // is not a chat picture comes back unchanged. Never fails: none instead.
    QCoro::Task<std::optional<QString>> signedChatUrl(QString value) const;

private:
    struct FileType
    {
        QString contentType;
        QString extension;
    };
    // The content type and extension to store a picture under; anything unknown is stored as a JPEG.
    static FileType typeOf(const platform::PickedFile &file);

    QCoro::Task<QString> uploadProfilePicture(QString userId, QString baseName, platform::PickedFile file) const;
    QCoro::Task<QString> uploadUnique(QString bucket, QString folder, platform::PickedFile file) const;

    backend::BackendClient *m_client;
};

} // namespace kavri::data
