// The backend's server stops while a visitor has a listing open, then comes back: what the page says
// meanwhile names the problem in plain words (no address, method or path), and F5 loads the page
// again in place once the server answers.

#include "features/auth/providers/auth_providers.h"
#include "features/listings/screens/listing_detail_screen_state.h"
#include "support/local_app_fixture.h"
#include "support/local_backend_server.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace kavri;
using kavri::listings::ListingDetailScreenState;
using kavri::test::LocalAppFixture;

namespace {

constexpr int Wait = 15000;

// Amina's iPhone of the demo data.
const QString Listing = QStringLiteral("a0000000-0000-4000-8000-000000000001");

} // namespace

class TestBackendOutageE2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    void theListingPageRecoversInPlace()
    {
        LocalAppFixture f;
        guestMode = true; // after the program's parts, which start signed out and not as a guest
        f.router.go(QStringLiteral("/product/") + Listing);
        QQuickItem *app = f.view.load(QStringLiteral("KavriApp.qml"));
        QVERIFY(app);
        QTRY_COMPARE_WITH_TIMEOUT(app->findChildren<ListingDetailScreenState *>().size(), 1, Wait);
        ListingDetailScreenState *page = app->findChildren<ListingDetailScreenState *>().constFirst();
        QTRY_COMPARE_WITH_TIMEOUT(page->phase(), QStringLiteral("loaded"), Wait);
        const QString title = f.view.textOf(QStringLiteral("listingTitle"));
        QVERIFY(!title.isEmpty());

        kavri::test::LocalBackendServer server;
        QVERIFY(server.stop());
        QTest::keyClick(f.view.window(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(page->phase(), QStringLiteral("error"), Wait);
        const QString shown = f.view.textOf(QStringLiteral("listingMessage"));
        QCOMPARE(shown, QStringLiteral("Failed to load listing: the server cannot be reached"));

        QVERIFY(server.start());
        QTest::keyClick(f.view.window(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(page->phase(), QStringLiteral("loaded"), Wait);
        // The same page, loaded again where it stood.
        QCOMPARE(app->findChildren<ListingDetailScreenState *>().constFirst(), page);
        QCOMPARE(f.router.stack().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.textOf(QStringLiteral("listingTitle")), title, Wait);
    }
};

QTEST_MAIN(TestBackendOutageE2e)
#include "tst_backend_outage_e2e.moc"
