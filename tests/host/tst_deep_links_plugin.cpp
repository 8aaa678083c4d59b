/*
 * Checks how links given to the program on its command line reach the app, whichever start of the
 * program received them. handOff() decides the role: with no instance listening under the server
 * name it returns false and the plugin listens itself; otherwise it sends its links to the running
 * instance and returns true. The running instance passes them to the registry's deep-links channel
 * once attach() has been called. Several plugins in one process stand in for separate starts,
 * joined only by the shared server name.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/deep_links_plugin.h"
#include "plugins/plugins.h"
#include "support/async.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kavri::engine;
using kavri::host::DeepLinksPlugin;
using kavri::test::runTask;

namespace {
// A new name for each test keeps it from meeting the socket of another test, of a parallel run or
// of an installed program.
QString uniqueServerName()
{
    return QStringLiteral("kavri-test-links-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// App's side: what arrives on the deep-links channel.
struct AppSide
{
    // The listener captures this and is not removed again, so the object must stay where it was
    // made, and no event may be sent once it is gone.
    explicit AppSide(PluginRegistry &registry)
    {
        registry.listen(kavri::channels::DeepLinks, [this](const QVariant &event) { links.append(event.toString()); });
    }
    QStringList links;
};

const QString Callback = QStringLiteral("kavriapp://login-callback?code=abc123");
} // namespace

class TestDeepLinksPlugin : public QObject
{
    Q_OBJECT
private slots:
    void linksAmongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("plain start") << QStringList{"/opt/kavri/KavriApp"} << QStringList{};
        QTest::newRow("start with a link") << QStringList{"KavriApp", Callback} << QStringList{Callback};
        // Scheme names ignore case; the link itself is passed on as it was written.
        QTest::newRow("scheme in capitals") << QStringList{"KavriApp", "KAVRIAPP://login-callback"}
                                            << QStringList{"KAVRIAPP://login-callback"};
        // Near misses: a longer scheme that merely begins with the same letters, and the right
        // scheme without the two slashes.
        QTest::newRow("other arguments and schemes")
            << QStringList{"KavriApp", "--style", "https://kavri.app/x", "kavriapp-evil://x", "kavriapp:", Callback}
            << QStringList{Callback};
        // The first argument is the program's own path and is skipped, even when it looks like a
        // link.
        QTest::newRow("program path itself is no link") << QStringList{"kavriapp://x"} << QStringList{};
    }
    void linksAmongArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(DeepLinksPlugin::linksIn(arguments), links);
    }

    void startUpLinkWaitsForApp()
    {
        PluginRegistry registry;
        DeepLinksPlugin first(uniqueServerName());
        // False means that no other instance took the link, so this one must go on starting; it
        // now listens and keeps its own link until it is attached.
        QVERIFY(!first.handOff({QStringLiteral("KavriApp"), Callback}));
        QVERIFY(first.isListening());
        first.attach(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        // App starts listening only later; the link is held for it.
        AppSide app(registry);
        QTRY_COMPARE(app.links, QStringList{Callback});
    }

    void laterStartHandsItsLinksToTheRunningInstance()
    {
        const QString server = uniqueServerName();
        PluginRegistry registry;
        DeepLinksPlugin running(server);
        // The running instance has to come first: its handOff() opens the server that the later
        // ones connect to.
        QVERIFY(!running.handOff({QStringLiteral("KavriApp")}));
        running.attach(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        AppSide app(registry);
        int starts = 0;
        connect(&running, &DeepLinksPlugin::anotherStart, this, [&starts] { ++starts; });

        const QString second = QStringLiteral("kavriapp://login-callback?code=second");
        DeepLinksPlugin later(server);
        // True tells the later start that it can end. Only the two links are delivered, in their
        // order; "--x" is dropped.
        QVERIFY(later.handOff({QStringLiteral("KavriApp"), Callback, QStringLiteral("--x"), second}));
        QVERIFY(!later.isListening());
        QTRY_COMPARE(app.links, (QStringList{Callback, second}));

        // A further start without links still ends and brings the window forward: the next
        // start's link is the next to arrive.
        DeepLinksPlugin plain(server);
        QVERIFY(plain.handOff({QStringLiteral("KavriApp")}));
        DeepLinksPlugin third(server);
        QVERIFY(third.handOff({QStringLiteral("KavriApp"), QStringLiteral("kavriapp://third")}));
        QTRY_COMPARE(app.links, (QStringList{Callback, second, QStringLiteral("kavriapp://third")}));
        // The three are later, plain and third; the running instance's own start does not count.
        QCOMPARE(starts, 3); // once per later start, with links or without
    }

    void onlyAppLinksAreTakenFromTheSocket()
    {
        const QString server = uniqueServerName();
        PluginRegistry registry;
        DeepLinksPlugin running(server);
        QVERIFY(!running.handOff({QStringLiteral("KavriApp")}));
        running.attach(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        AppSide app(registry);

        QLocalSocket sender;
        sender.connectToServer(server);
        QVERIFY(sender.waitForConnected(1000));
        // Four lines: two that are no app links, one of 9000 bytes, and a good link without a line
        // end, which is complete only because the sender disconnects. Only the last may arrive.
        sender.write("hello\nfile:///etc/passwd\n" + QByteArray(9000, 'k') + "\nkavriapp://ok");
        sender.flush();
        sender.disconnectFromServer();
        QTRY_COMPARE(app.links, QStringList{QStringLiteral("kavriapp://ok")});
    }

    // Senders that send nothing or junk are closed after the read time, are read only a few at a
    // time, and never raise the window; a real start then still gets through.
    void idleAndJunkSendersAreCappedAndTimedOut()
    {
        const QString server = uniqueServerName();
        PluginRegistry registry;
        DeepLinksPlugin running(server);
        // A short read time keeps the test quick, yet leaves a gap between the two rounds of
        // closing that are checked below.
        running.setReadTimeout(std::chrono::milliseconds(400));
        QVERIFY(!running.handOff({QStringLiteral("KavriApp")}));
        running.attach(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        AppSide app(registry);
        int starts = 0;
        connect(&running, &DeepLinksPlugin::anotherStart, this, [&starts] { ++starts; });

        const int extra = 4;
        std::vector<std::unique_ptr<QLocalSocket>> senders;
        // Four senders more than are read at once. The extra ones connect as well, but have to
        // wait for a free place.
        for (int i = 0; i < DeepLinksPlugin::MaxConnections + extra; ++i) {
            senders.push_back(std::make_unique<QLocalSocket>());
            senders.back()->connectToServer(server);
            QVERIFY(senders.back()->waitForConnected(1000));
        }
        senders[0]->write("hello\nfile:///etc/passwd\nkavriapp:\n"); // junk, and it stays open
        senders[0]->flush();
        // A sender counts as closed when its own socket is back in the unconnected state; the test
        // never disconnects one itself, so the plugin must have done it.
        const auto closed = [&senders] {
            return int(std::count_if(senders.begin(), senders.end(), [](const auto &socket) {
                return socket->state() == QLocalSocket::UnconnectedState;
            }));
        };
        // The first ones read are closed after the read time; the rest waited their turn.
        QTRY_VERIFY_WITH_TIMEOUT(closed() >= DeepLinksPlugin::MaxConnections, 3000);
        // Exactly the first round and no more: the read time of the waiting senders begins only
        // when they get their place, so they close about 400 ms later.
        QCOMPARE(closed(), DeepLinksPlugin::MaxConnections);
        QTRY_COMPARE_WITH_TIMEOUT(closed(), DeepLinksPlugin::MaxConnections + extra, 3000);
        // Connecting is not enough to count as a start, and neither is sending lines without an
        // app link.
        QCOMPARE(starts, 0);
        QVERIFY(app.links.isEmpty());

        // With the places free again, a real start gets through and is the first to be counted.
        DeepLinksPlugin later(server);
        QVERIFY(later.handOff({QStringLiteral("KavriApp"), Callback}));
        QTRY_COMPARE(app.links, QStringList{Callback});
        QCOMPARE(starts, 1);
    }

    void staleSocketFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString server = dir.filePath(QStringLiteral("links"));
        QFile stale(server);
        // An ordinary file at the socket's path stands for one left behind: nothing answers there,
        // yet the path is taken. The plugin has to clear it before it can listen.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        DeepLinksPlugin plugin(server);
        QVERIFY(!plugin.handOff({QStringLiteral("KavriApp")}));
        QVERIFY(plugin.isListening());
    }

    void channelCarriesEventsOnly()
    {
        PluginRegistry registry;
        // Registering adds no method handler, so a call to the channel fails as not implemented;
        // links, the first one included, come as events.
        kavri::host::registerDeepLinksPlugin(registry.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        try {
            runTask(registry.invoke(kavri::channels::DeepLinks, QStringLiteral("getInitialLink")));
            QFAIL("the call succeeded");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), ErrorCode::NotImplemented);
        }
    }
};

// Runs without a GUI application, as these tests need only an event loop and local sockets.
QTEST_GUILESS_MAIN(TestDeepLinksPlugin)
#include "tst_deep_links_plugin.moc"
