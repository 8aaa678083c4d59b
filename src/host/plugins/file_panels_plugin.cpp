/*
 * Answers the image-picking call on the file-panels channel. The handler set in registerWith
 * passes a call to handle, which checks the method, waits for the chooser to yield paths and has
 * readFiles turn them into path, name and bytes. The chooser is the file dialog unless the
 * constructor was given another one. A cancelled choice ends in a null reply, a file that cannot
 * be opened in a channel error.
 */
#include "file_panels_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace kavri::host {

using kavri::engine::ChannelError;

namespace {

QString dialogTitle(bool multiple)
{
    return multiple ? QStringLiteral("Choose images") : QStringLiteral("Choose an image");
}

QCoro::Task<std::optional<QStringList>> chooseWithDialog(bool multiple)
{
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, dialogTitle(multiple));
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(FilePanelsPlugin::imageNameFilter());
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // The wait on finished is set up before the dialog opens, so a close cannot come before
    // somebody listens for it.
    auto closed = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(closed);
    std::optional<QStringList> chosen;
    // The dialog may have been destroyed during the wait; the pointer is then null and the result
    // stays empty, as after a cancel.
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles();
        // Deleted later because the coroutine can resume from inside the dialog's own finished
        // signal.
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace

FilePanelsPlugin::FilePanelsPlugin(Chooser chooser, QObject *parent)
    : QObject(parent)
    , m_chooser(chooser ? std::move(chooser) : Chooser(chooseWithDialog))
{
}

void FilePanelsPlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    registrar.setMethodHandler(kavri::channels::FilePanels, [this](QString method, QVariant arguments) {
        return handle(std::move(method), std::move(arguments));
    });
}

QString FilePanelsPlugin::imageNameFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif)");
}

QVariantList FilePanelsPlugin::readFiles(const QStringList &paths)
{
    QVariantList files;
    for (const QString &path : paths) {
        QFile file(path);
        // One unreadable file fails the whole call: the reply holds all the files or is an error,
        // not a shorter list.
        if (!file.open(QIODevice::ReadOnly))
            throw ChannelError(QStringLiteral("read-failed"),
                               QStringLiteral("Could not read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        QVariantMap entry;
        entry.insert(QStringLiteral("path"), QFileInfo(path).absoluteFilePath());
        entry.insert(QStringLiteral("name"), QFileInfo(path).fileName());
        entry.insert(QStringLiteral("bytes"), file.readAll());
        files.append(entry);
    }
    return files;
}

QCoro::Task<QVariant> FilePanelsPlugin::handle(QString method, QVariant arguments)
{
    const QVariantMap args = plugin::argumentMap(arguments);
    if (method != QLatin1String("pickImages"))
        plugin::failUnknownMethod(kavri::channels::FilePanels, method);
    const bool multiple = plugin::requireBool(args, QString::fromLatin1("multiple"));
    // After this wait the code uses only locals and the static readFiles, not the plugin's
    // members.
    const std::optional<QStringList> chosen = co_await m_chooser(multiple);
    if (!chosen || chosen->isEmpty())
        co_return QVariant();
    // One file only, even if a chooser returns more.
    co_return QVariant(readFiles(multiple ? *chosen : chosen->mid(0, 1)));
}

void registerFilePanelsPlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // The registry becomes the parent and so owns the plugin; the handler captures the bare
    // pointer and relies on that lifetime. The empty chooser selects the dialog.
    auto *plugin = new FilePanelsPlugin({}, &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
