// A private chat picture, fetched through its signed link while signed in, leaves nothing in the
// picture cache folder once its user signs out or another user takes over.

#include "core/ui/image_network.h"
#include "support/local_app_fixture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Encodes the picture wholly in memory: the buffer writes straight into the byte array, so no file
// of the test's own can be mistaken for a cached one.
QByteArray jpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x99, 0x33, 0xcc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Each call makes a new address from 12 digits of a fresh UUID, so a second call on the same
// fixture yields a different user. The session is dereferenced unchecked, so sign-up has to return
// one.
QString signUp(LocalAppFixture &f)
{
    const QString email =
        QStringLiteral("pictures-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const auto outcome = runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-pictures")));
    return outcome.session->user().id();
}

// Walks subfolders too, so a picture counts as left behind at whatever depth it was stored.
QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT
private slots:
    void leavingUserLeavesNoPictures_data()
    {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("sign out") << false;
        QTest::newRow("another user signs in") << true;
    }
    void leavingUserLeavesNoPictures()
    {
        QFETCH(bool, anotherUser);
        QTemporaryDir cache;
        LocalAppFixture f;
        ui::CachingNetworkFactory::install(f.view.engine(), cache.path());
        // Held in a named variable so that the subscription lasts until the method ends. Locals
        // are destroyed in reverse order: this first, then the fixture, then the cache folder.
        const backend::Subscription clearing = ui::clearPicturesOnUserChange(f.view.engine(), *f.client);

        const QString user = signUp(f);
        const QString object = user + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::Id128) + ".jpg";
        runTask(f.client->storage().from(QStringLiteral("chat-media")).upload(object, jpeg()));
        const QString link = runTask(f.client->storage().from(QStringLiteral("chat-media")).createSignedUrl(object, 3600));

        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\n"
                                           "Item { property url address\n"
                                           "  NetworkImage { objectName: \"picture\"; width: 64; height: 48; source: parent.address } }\n",
                                           {{QStringLiteral("address"), QUrl(link)}});
        QVERIFY(root);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.find(QStringLiteral("picture"))->property("status").toInt(), 2, 15000);
        // Proves that a picture was cached at all; without this, the final check for an empty
        // folder could pass on a folder that was never filled.
        QTRY_VERIFY(!filesIn(cache.path()).isEmpty());

        // The second sign-up runs without a sign-out before it, so the user changes directly from
        // one to the other.
        if (anotherUser)
            signUp(f);
        else
            runTask(f.client->auth().signOut());
        // Listed once, without retrying: the folder must already be empty when the sign-out or
        // sign-up task has finished. A failure prints the remaining paths.
        const QStringList left = filesIn(cache.path());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPictureCache)
#include "tst_picture_cache_e2e.moc"
