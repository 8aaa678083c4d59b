/*
 * Tests the plugins that are registered by a plain function and need no object kept by the test.
 * Each test creates its own registry, registers what it needs, invokes a method by name and checks
 * the answer or the ChannelError. Two things outlive a single test: the standard paths, switched
 * to test mode at the start, and the clipboard, which is why the program runs with a GUI
 * application.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/plugins.h"
#include "support/async.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace kavri::engine;
using kavri::test::runTask;

namespace {
// Runs a call that is expected to fail and returns its ChannelError, so a test can compare the
// code and the message as values.
ChannelError failure(PluginRegistry &registry, const QString &channel, const QString &method, const QVariant &args = {})
{
    return kavri::test::failureOf<ChannelError>(registry.invoke(channel, method, args));
}
} // namespace

// The plugins with one method each, and the three App does not use.
class TestSmallPlugins : public QObject
{
    Q_OBJECT
private slots:
    // Makes QStandardPaths answer with separate test locations, so directories the plugin may
    // create do not mix with the user's own. It must happen before the first path is asked for.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void packageInfoGivesVersionAndBuildNumber()
    {
        PluginRegistry registry;
        kavri::host::registerPackageInfoPlugin(registry.registrarForPlugin(QStringLiteral("PackageInfoPlugin")));
        const QVariantMap info = runTask(registry.invoke(kavri::channels::PackageInfo, QStringLiteral("getAll"))).toMap();
        // Exactly three groups of digits: "1.4.2" matches, "1.4" and "1.4.2+7" do not.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(info.value("version").toString()).hasMatch());
        // The type is checked as well because toString() also converts numbers: a build number
        // sent as the integer 42 would pass the text checks but fail here.
        QCOMPARE(info.value("version").typeId(), int(QMetaType::QString));
        QCOMPARE(info.value("buildNumber").typeId(), int(QMetaType::QString));
        QVERIFY(!info.value("buildNumber").toString().isEmpty());
    }

    void standardDirectories()
    {
        PluginRegistry registry;
        kavri::host::registerStandardDirectoriesPlugin(registry.registrarForPlugin(QStringLiteral("StandardDirectoriesPlugin")));
        auto directory = [&](const char *kind) {
            return runTask(registry.invoke(kavri::channels::StandardDirectories, QStringLiteral("getDirectory"),
                                           QVariantMap{{"kind", kind}}))
                .toString();
        };
        const QString support = directory("support");
        const QString cache = directory("cache");
        // The directory must already exist when the answer arrives, so a caller can write to it
        // without creating it first.
        QVERIFY(QDir(support).exists());
        QVERIFY(QDir(cache).exists());
        QVERIFY(support != cache);
        QVERIFY(QDir::isAbsolutePath(support) && QDir::isAbsolutePath(cache));
        // cleanPath() gives the normal form, without doubled or trailing separators, and the
        // plugin's answer must be in that form too.
        QCOMPARE(directory("temporary"), QDir::cleanPath(QDir::tempPath()));
        // Only the form of the path is checked; unlike support and cache, this directory need not
        // exist.
        QVERIFY(QDir::isAbsolutePath(directory("documents")));
        QCOMPARE(failure(registry, kavri::channels::StandardDirectories, "getDirectory", QVariantMap{{"kind", "downloads"}}).code(),
                 ErrorCode::BadArguments);
    }

    void sharingCopiesTheTextToTheClipboard()
    {
        PluginRegistry registry;
        kavri::host::registerSharingPlugin(registry.registrarForPlugin(QStringLiteral("SharingPlugin")));
        // The long dash and the line break check that the text arrives unchanged, beyond plain
        // ASCII and beyond one line.
        const QString text = QStringLiteral("Shoes — UGX 50K\nFind it on KAVRI");
        const QVariant answer = runTask(registry.invoke(kavri::channels::Sharing, QStringLiteral("share"),
                                                        QVariantMap{{"text", text}, {"subject", "Shoes"}}));
        // The whole map is compared, so an additional entry in the answer would fail the test.
        QCOMPARE(answer.toMap(), (QVariantMap{{"sharedVia", "clipboard"}}));
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        QCOMPARE(failure(registry, kavri::channels::Sharing, "share", QVariantMap{}).code(), ErrorCode::BadArguments);
        QCOMPARE(failure(registry, kavri::channels::Sharing, "share", QVariantMap{{"text", "x"}, {"subject", 3}}).code(),
                 ErrorCode::BadArguments);
        // The second refused call carried a valid text, "x". Finding the old text still there
        // shows that the subject is checked before the clipboard is touched.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void unusedPluginsAnswerNotImplemented_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::newRow("network reachability") << kavri::channels::NetworkReachability << "check";
        QTest::newRow("Apple sign-in") << kavri::channels::AppleSignIn << "getAppleIDCredential";
        QTest::newRow("video playback") << kavri::channels::VideoPlayer << "create";
    }
    void unusedPluginsAnswerNotImplemented()
    {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        PluginRegistry registry;
        kavri::host::registerNetworkReachabilityPlugin(registry.registrarForPlugin("NetworkReachabilityPlugin"));
        kavri::host::registerAppleSignInPlugin(registry.registrarForPlugin("AppleSignInPlugin"));
        kavri::host::registerVideoPlaybackPlugin(registry.registrarForPlugin("VideoPlaybackPlugin"));
        // A handler must be present on the channel, so the error below is the plugin's own answer
        // and not the result of an unregistered channel.
        QVERIFY(registry.hasHandler(channel));
        // The argument has no meaning to the plugins; the answer must be the same whatever is
        // passed.
        const ChannelError error = failure(registry, channel, method, QVariantMap{{"x", 1}});
        QCOMPARE(error.code(), QStringLiteral("unimplemented"));
        QCOMPARE(error.message(), QStringLiteral("not implemented"));
    }
};

// The clipboard belongs to QGuiApplication, so the main without a GUI used by tests of other
// plugins would not do here.
QTEST_MAIN(TestSmallPlugins)
#include "tst_small_plugins.moc"
