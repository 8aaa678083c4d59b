/*
 * Checks what an image pick through the plugin registry gives back: the chosen files with their
 * bytes, null when nothing was picked, or a ChannelError. A Run joins a FilePanelsPlugin with a
 * scripted chooser to its own registry, and pick sends `pickImages` down the file panels channel
 * and waits for the answer. The chooser logs each request in `asked`, so a test can also tell how
 * the panel was opened or that it stayed shut. The two fixture files are written once and shared,
 * so no test may change them.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/file_panels_plugin.h"
#include "support/async.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavri::engine;
using kavri::host::FilePanelsPlugin;
using kavri::test::runTask;

namespace {
struct Run
{
    // The panel is replaced by a chooser that answers `chosen` and remembers what it was asked.
    explicit Run(std::optional<QStringList> chosen)
        : plugin([this, chosen](bool multiple) -> QCoro::Task<std::optional<QStringList>> {
            asked.append(multiple);
            co_return chosen;
        })
    {
        plugin.registerWith(registry.registrarForPlugin(QStringLiteral("FilePanelsPlugin")));
    }
    QVariant pick(bool multiple)
    {
        return runTask(registry.invoke(kavri::channels::FilePanels, QStringLiteral("pickImages"),
                                       QVariantMap{{QStringLiteral("multiple"), multiple}}));
    }
    // Members are built in this order and destroyed in reverse: the list the chooser writes to and
    // the registry both exist before the plugin and outlive it.
    QList<bool> asked;
    PluginRegistry registry;
    FilePanelsPlugin plugin;
};
} // namespace

class TestFilePanelsPlugin : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_photo;
    QString m_logo;
    const QByteArray m_photoBytes = QByteArray("\xFF\xD8\xFF\xE0 jpeg\0bytes", 17);
    const QByteArray m_logoBytes = QByteArray("\x89PNG\r\n\x1A\n png");

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        // QVERIFY leaves with a bare `return`, which a function returning QString does not allow,
        // so a failure here aborts the whole run.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        m_photo = writeFile(QStringLiteral("shop front.JPG"), m_photoBytes);
        m_logo = writeFile(QStringLiteral("logo.png"), m_logoBytes);
    }

    void pickedFilesComeWithPathNameAndBytes()
    {
        Run run(QStringList{m_photo, m_logo});
        const QVariantList files = run.pick(true).toList();
        // Comparing the whole list also proves that the chooser ran exactly once.
        QCOMPARE(run.asked, QList<bool>{true});
        QCOMPARE(files.size(), 2);
        const QVariantMap first = files[0].toMap();
        QCOMPARE(first.value("path").toString(), m_photo);
        QCOMPARE(first.value("name").toString(), QStringLiteral("shop front.JPG"));
        QCOMPARE(first.value("bytes").toByteArray(), m_photoBytes);
        QCOMPARE(files[1].toMap().value("name").toString(), QStringLiteral("logo.png"));
        QCOMPARE(files[1].toMap().value("bytes").toByteArray(), m_logoBytes);
    }

    void singlePickYieldsOneFile()
    {
        // The chooser ignores `multiple` and answers with two files, so the plugin itself has to
        // cut the answer down to the first, the logo.
        Run run(QStringList{m_logo, m_photo});
        const QVariantList files = run.pick(false).toList();
        QCOMPARE(run.asked, QList<bool>{false});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].toMap().value("path").toString(), m_logo);
    }

    void cancelYieldsNull_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("panel cancelled") << true;
        QTest::newRow("nothing chosen") << false;
    }
    void cancelYieldsNull()
    {
        QFETCH(bool, cancelled);
        // No answer and an answer with zero files are different optionals, yet both must reach the
        // caller as null rather than as an empty list.
        Run run(cancelled ? std::nullopt : std::optional<QStringList>(QStringList{}));
        const QVariant answer = run.pick(true);
        QVERIFY(answer.isNull());
    }

    void unreadableFileIsAnError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("removed since chosen") << m_dir.filePath(QStringLiteral("gone.png")) << "gone.png";
        // A directory exists, so an existence check alone would let it through.
        QTest::newRow("a directory") << m_dir.path() << QFileInfo(m_dir.path()).fileName();
    }
    void unreadableFileIsAnError()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // The readable photo comes first: one bad file must fail the entire pick, not shorten the
        // list.
        Run run(QStringList{m_photo, path});
        try {
            run.pick(true);
            QFAIL("the pick succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("read-failed"));
            QVERIFY2(error.message().startsWith(QStringLiteral("Could not read ") + name), qPrintable(error.message()));
        }
    }

    void refusedCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("no multiple flag") << "pickImages" << QVariantMap{} << ErrorCode::BadArguments;
        // QVariant would convert the text "yes" to true, so this row passes only if the type
        // itself is checked.
        QTest::newRow("flag as text") << "pickImages" << QVariantMap{{"multiple", "yes"}} << ErrorCode::BadArguments;
        // The arguments are valid here, which leaves the method name as the only ground for
        // refusal.
        QTest::newRow("unknown method") << "pickVideo" << QVariantMap{{"multiple", false}} << ErrorCode::NotImplemented;
    }
    void refusedCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, code);
        Run run(QStringList{m_photo});
        try {
            runTask(run.registry.invoke(kavri::channels::FilePanels, method, arguments));
            QFAIL("the call succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), code);
        }
        QVERIFY(run.asked.isEmpty()); // no panel for a refused call
    }
};

QTEST_GUILESS_MAIN(TestFilePanelsPlugin)
#include "tst_file_panels_plugin.moc"
