/*
 * Asks the platform's file panel for images over a channel and turns its loosely typed answer into
 * PickedFile values. Both public calls end in pick(), which sends the request and gives the answer
 * to filesFrom(); the single pick then takes the first file of that list. The coroutines here take
 * the channel by value, so a pick in progress does not depend on the ImagePicker that began it.
 */
#include "core/platform/image_picker.h"

#include "core/platform/answer_checks.h"
#include "channel_names.h"

#include <atomic>

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QList<PickedFile> filesFrom(const QVariant &answer)
{
    QList<PickedFile> files;
    if (answer.isNull())
        return files; // cancelled
    // Checked before toList(), which gives an empty list for a value it cannot convert, such as a
    // number, and would make a malformed answer look like a cancel.
    if (answer.typeId() != QMetaType::QVariantList)
        detail::failBadAnswer(kavri::channels::FilePanels, QStringLiteral("expected a list of files"));
    const QVariantList list = answer.toList();
    for (const QVariant &item : list) {
        const QVariantMap entry = detail::answerMap(kavri::channels::FilePanels, item);
        const QVariant path = entry.value(QStringLiteral("path"));
        const QVariant name = entry.value(QStringLiteral("name"));
        const QVariant bytes = entry.value(QStringLiteral("bytes"));
        if (path.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString
            || bytes.typeId() != QMetaType::QByteArray)
            detail::failBadAnswer(kavri::channels::FilePanels, QStringLiteral("file without path, name or bytes"));
        // serial is left to its default initializer, so a new number is drawn here for this file.
        files.append(PickedFile{path.toString(), name.toString(), bytes.toByteArray()});
    }
    return files;
}

QVariantMap pickArguments(bool multiple)
{
    return {{QStringLiteral("multiple"), multiple}};
}

QCoro::Task<QList<PickedFile>> pick(Channel channel, bool multiple)
{
    const QVariant answer = co_await channel.invoke(QString::fromLatin1("pickImages"), pickArguments(multiple));
    co_return filesFrom(answer);
}

QCoro::Task<std::optional<PickedFile>> pickOne(Channel channel)
{
    const QList<PickedFile> files = co_await pick(channel, false);
    // first() must not be called on an empty list, which is what a cancelled pick gives.
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

quint64 newPickedFileSerial()
{
    // Atomic, so calls from different threads still get different numbers. The first call returns
    // 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

ImagePicker::ImagePicker(kavri::engine::PluginRegistry *registry)
    : m_channel(kavri::channels::FilePanels, registry)
{
}

QCoro::Task<std::optional<PickedFile>> ImagePicker::pickImage() const
{
    return pickOne(m_channel);
}

QCoro::Task<QList<PickedFile>> ImagePicker::pickMultiImage() const
{
    return pick(m_channel, true);
}

} // namespace kavri::platform
