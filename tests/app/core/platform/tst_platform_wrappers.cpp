/*
 * Drives the small platform wrappers against an in-memory platform and compares what they return
 * with what that platform recorded. Each test builds a registry, attaches an InMemoryPlatform to
 * it, and hands the same registry to the wrapper, so calls travel through channels without
 * touching the real system. runTask waits for each asynchronous result and lets its exception
 * through. The registry is declared first because the platform and the wrapper both refer to it
 * and must be destroyed before it.
 */
#include "channel_names.h"
#include "core/platform/deep_links.h"
#include "core/platform/image_picker.h"
#include "core/platform/package_info.h"
#include "core/platform/share_sheet.h"
#include "core/platform/sqlite_database.h"
#include "core/platform/standard_directories.h"
#include "core/platform/url_launcher.h"
#include "support/async.h"
#include "support/in_memory_platform.h"

#include <QDir>
#include <QTest>

using namespace kavri::engine;
using namespace kavri::platform;
using kavri::test::InMemoryPlatform;
using kavri::test::runTask;

// The wrappers with one or two calls each.
class TestPlatformWrappers : public QObject
{
    Q_OBJECT
private slots:
    void imagePicker()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // The contents start with bytes that are not valid UTF-8, so a detour through text on the
        // way back would change them and fail the comparisons below.
        platform.filePanels().files = {{"/home/u/Pictures/a.jpg", "a.jpg", QByteArray("\xFF\xD8jpeg")},
                                       {"/home/u/Pictures/b.png", "b.png", QByteArray("\x89PNG")}};
        const ImagePicker picker(&registry);

        // Two files are on offer, and the single pick returns the first.
        const auto one = runTask(picker.pickImage());
        QVERIFY(one.has_value());
        QCOMPARE(one->path, QStringLiteral("/home/u/Pictures/a.jpg"));
        QCOMPARE(one->name, QStringLiteral("a.jpg"));
        QCOMPARE(one->bytes, QByteArray("\xFF\xD8jpeg"));

        const auto several = runTask(picker.pickMultiImage());
        QCOMPARE(several.size(), 2);
        QCOMPARE(several[1].name, QStringLiteral("b.png"));
        QCOMPARE(several[1].bytes, QByteArray("\x89PNG"));
        // One flag is recorded per request: false for the single pick, true for the multiple one.
        QCOMPARE(platform.filePanels().requests, (QList<bool>{false, true}));

        // Cancelling is an ordinary outcome, not an error: the single pick gives no value and the
        // multiple pick an empty list.
        platform.filePanels().cancel = true;
        QCOMPARE(runTask(picker.pickImage()), std::nullopt);
        QVERIFY(runTask(picker.pickMultiImage()).isEmpty());

        // A failed read, unlike a cancelled panel, must reach the caller as an exception and not
        // as an empty list.
        platform.failCalls(kavri::channels::FilePanels, "pickImages", "read-failed", "Could not read a.jpg: denied");
        QVERIFY_THROWS_EXCEPTION(ChannelError, runTask(picker.pickMultiImage()));
    }

    void urlLauncher()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        const UrlLauncher launcher(&registry);
        // The space and the dash are left unencoded on purpose. The platform must receive them
        // percent-encoded: each space as %20, and the dash as its three UTF-8 bytes, %E2%80%94.
        const QUrl whatsapp(QStringLiteral("https://wa.me/?text=Shoes — UGX 50K"));
        QCOMPARE(runTask(launcher.canLaunch(whatsapp)), true);
        QCOMPARE(runTask(launcher.launch(whatsapp)), true);
        QCOMPARE(runTask(launcher.launch(QUrl("tel:+256700000000"))), true);
        QCOMPARE(platform.urls().launched,
                 (QStringList{"https://wa.me/?text=Shoes%20%E2%80%94%20UGX%2050K", "tel:+256700000000"}));

        // canLaunch depends on the scheme, so taking mailto out of the set is enough to turn its
        // answer to false.
        platform.urls().openableSchemes.remove("mailto");
        QCOMPARE(runTask(launcher.canLaunch(QUrl("mailto:support@kavri.app"))), false);
        // A refused launch comes back as false and does not throw.
        platform.urls().launchSucceeds = false;
        QCOMPARE(runTask(launcher.launch(QUrl("https://kavri.app"))), false);
    }

    void shareSheet()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        const ShareSheet sheet(&registry);
        // The in-memory platform answers that the text went to the clipboard, and the wrapper
        // turns that answer into the enum value.
        QCOMPARE(runTask(sheet.share("Shoes by Ann on KAVRI")), SharedVia::Clipboard);
        QCOMPARE(runTask(sheet.share("Join me on KAVRI", QString("KAVRI"))), SharedVia::Clipboard);
        QCOMPARE(platform.sharedTexts().size(), 2);
        QCOMPARE(platform.sharedTexts()[0].text, QStringLiteral("Shoes by Ann on KAVRI"));
        // A share without a subject must arrive as no value, which is distinct from an empty
        // subject.
        QCOMPARE(platform.sharedTexts()[0].subject, std::nullopt);
        QCOMPARE(platform.sharedTexts()[1].subject, std::optional<QString>("KAVRI"));
    }

    void packageInfo()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // version() and buildNumber() return references, and the values must be set before
        // fromPlatform asks for them.
        platform.version() = "1.2.0";
        platform.buildNumber() = "7";
        const PackageInfo info = runTask(PackageInfo::fromPlatform(&registry));
        QCOMPARE(info.version(), QStringLiteral("1.2.0"));
        QCOMPARE(info.buildNumber(), QStringLiteral("7"));
        platform.failCalls(kavri::channels::PackageInfo, "getAll", "error", "no bundle");
        QVERIFY_THROWS_EXCEPTION(ChannelError, runTask(PackageInfo::fromPlatform(&registry)));
    }

    void standardDirectories()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        const StandardDirectories directories(&registry);
        // Each getter is compared with a differently named directory, so two getters with swapped
        // names would fail here.
        QCOMPARE(runTask(directories.supportDirectory()), platform.directory("support"));
        QCOMPARE(runTask(directories.cacheDirectory()), platform.directory("cache"));
        QCOMPARE(runTask(directories.temporaryDirectory()), platform.directory("temporary"));
        QCOMPARE(runTask(directories.documentsDirectory()), platform.directory("documents"));
    }

    void deepLinks()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        // The link the program was started with arrives before App listens.
        platform.emitDeepLink("kavriapp://login-callback?code=first");
        // Declared outside the inner block because the listeners capture it by reference and it is
        // compared again after links is destroyed.
        QList<QUrl> received;
        {
            DeepLinks links(&registry);
            const int id = links.listen([&](const QUrl &link) { received.append(link); });
            // A held link is delivered through the event loop, so the test has to wait for it.
            QTRY_COMPARE(received.size(), 1);
            platform.emitDeepLink("kavriapp://login-callback#error_description=denied");
            // With a listener in place the link is delivered during emitDeepLink itself, so no
            // waiting is needed.
            QCOMPARE(received.size(), 2);
            QCOMPARE(received[1].fragment(), QStringLiteral("error_description=denied"));
            // From here links still exists but has no listener, so the next link is held until
            // listen is called again.
            links.unlisten(id);
            platform.emitDeepLink("kavriapp://login-callback?code=held");

            links.listen([&](const QUrl &link) { received.append(link); });
            QTRY_COMPARE(received.size(), 3);
        }
        // Gone with its listeners: the next link is held for the next listener, not delivered.
        platform.emitDeepLink("kavriapp://late");
        DeepLinks later(&registry);
        QList<QUrl> laterReceived;
        later.listen([&](const QUrl &link) { laterReceived.append(link); });
        QTRY_COMPARE(laterReceived, QList<QUrl>{QUrl("kavriapp://late")});
        // Three links in order of emission: none was lost, delivered twice, or passed to the old
        // listener after its block ended.
        QCOMPARE(received, (QList<QUrl>{QUrl("kavriapp://login-callback?code=first"),
                                        QUrl("kavriapp://login-callback#error_description=denied"),
                                        QUrl("kavriapp://login-callback?code=held")}));
    }

    void sqliteDatabase()
    {
        PluginRegistry registry;
        InMemoryPlatform platform(registry);
        platform.sqlite().queryAnswer = [](const QString &, const QVariantList &args) {
            return QVariantList{QVariantMap{{"key", args.value(0)}, {"relativePath", "a.png"}, {"eTag", QVariant()}}};
        };
        const QString path = platform.directory("support") + "/imageCache.db";
        auto db = runTask(SqliteDatabase::open(path, &registry));
        QCOMPARE(platform.sqlite().openedPaths, QStringList{path});

        const SqliteChange change = runTask(db->execute("INSERT INTO cacheObject (key, url) VALUES (?, ?)",
                                                        {"k1", "https://x/a.png"}));
        QCOMPARE(change.rowsAffected, 1);
        // The id is optional, so the expected value is wrapped to tell an id of 1 from no id.
        QCOMPARE(change.lastInsertId, std::optional<qint64>(1));
        const auto rows = runTask(db->query("SELECT * FROM cacheObject WHERE key = ?", {"k1"}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("relativePath"), QVariant("a.png"));
        QCOMPARE(rows[0].value("key"), QVariant("k1"));

        const auto &statements = platform.sqlite().statements;
        QCOMPARE(statements.size(), 2);
        QCOMPARE(statements[0].method, QStringLiteral("execute"));
        // Statements carry the handle that open returned, which ties them to this database.
        QCOMPARE(statements[0].handle, db->handle());
        QCOMPARE(statements[0].arguments, (QVariantList{"k1", "https://x/a.png"}));
        QCOMPARE(statements[1].method, QStringLiteral("query"));

        // Closing must release the platform's handle. A later query then fails with BadArguments
        // instead of returning an empty result.
        runTask(db->close());
        QVERIFY(platform.sqlite().openHandles.isEmpty());
        try {
            runTask(db->query("SELECT 1"));
            QFAIL("a closed database answered");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), ErrorCode::BadArguments);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlatformWrappers)
#include "tst_platform_wrappers.moc"
