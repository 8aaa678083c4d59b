#include "shared/posting/picked_photos.h"

#include "core/logging.h"

#include <QHash>

namespace kavri::posting {

PickedPhotoModel::PickedPhotoModel(QObject *parent) : ui::KeyedListModel(PickedPhoto::staticMetaObject, parent) {}

void PickedPhotoModel::setPhotos(const QList<platform::PickedFile> &files)
{
    // A file added twice is one picture in two places: its second place gets a key of its own.
    QHash<quint64, int> seen;
    QList<Row> rows;
    rows.reserve(files.size());
    for (const platform::PickedFile &file : files) {
        const PickedPhoto photo(file);
        const int repeat = seen[file.serial]++;
        const QString key = repeat == 0 ? photo.key() : photo.key() + QLatin1Char('#') + QString::number(repeat);
        rows.append(Row{key, QVariant::fromValue(photo)});
    }
    applyRows(std::move(rows));
}

QCoro::Task<QList<platform::PickedFile>> pickPhotos(std::shared_ptr<platform::ImagePicker> picker)
{
    try {
        co_return co_await picker->pickMultiImage();
    } catch (...) {
        qCInfo(lcFeatures) << "no photos picked:" << currentFailureText();
        co_return QList<platform::PickedFile>();
    }
}

} // namespace kavri::posting
