// Posting a listing against the local backend: the demo seller Esther in Nairobi opens the form,
// picks three JPEG pictures, fills every field and posts. The listing row is live with its stock, its
// three image rows are in the pictures' order, the three files lie in her folder of the listing, and
// the newest listings near her show it. Only rows this test made are looked at (the title is unique).

#include "features/auth/providers/auth_providers.h"
#include "core/state/state.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/listings/screens/post_listing_screen_state.h"
#include "support/local_app_fixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace kavri;
using kavri::backend::Json;
using kavri::listings::PostListingScreenState;
using kavri::test::InMemoryPlatform;
using kavri::test::LocalAppFixture;

namespace {

QString text(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

struct Seller
{
    LocalAppFixture f{QSize(700, 1800)};
    QQuickItem *app = nullptr;
    QTemporaryDir dir;

    Seller()
    {
        guestMode = false;
        test::runTask(f.store->setString(QStringLiteral("loc_city"), QStringLiteral("Nairobi")));
        test::runTask(f.store->setString(QStringLiteral("loc_label"), QStringLiteral("Nairobi, Kenya")));
        const bool signedIn = test::runTask(f.container.read(authProvider.notifier)
                                                .signInWithPassword(QStringLiteral("esther@kavri.local"),
                                                                    QStringLiteral("esther-demo-2026")));
        if (!signedIn)
            qFatal("the demo seller could not sign in");
        f.container.setUserKey(f.currentUserId());
        f.counter->waitIdle();
        f.counter->take();
    }

    PostListingScreenState *open()
    {
        f.router.go(QStringLiteral("/create/product"));
        app = f.view.load(QStringLiteral("KavriApp.qml"));
        if (!app || !QTest::qWaitFor([this] { return !app->findChildren<PostListingScreenState *>().isEmpty(); }))
            return nullptr;
        return app->findChildren<PostListingScreenState *>().constFirst();
    }

    // Three JPEG files of different colours, as the picker hands them back.
    void offerPictures()
    {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            QImage image(40 + i, 30, QImage::Format_RGB32);
            image.fill(colours[i]);
            const QString name = QStringLiteral("market-%1.jpg").arg(i + 1);
            const QString path = dir.filePath(name);
            if (!image.save(path, "JPEG"))
                qFatal("cannot write %s", qPrintable(path));
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            f.platform.filePanels().files.append(InMemoryPlatform::PickedFile{path, name, file.readAll()});
        }
    }

    Json rows(const QString &table, const QString &select, const QString &column, const QString &value,
              const QString &order = QString())
    {
        backend::QueryBuilder query = f.client->from(table).select(select).eq(column, value);
        if (!order.isEmpty())
            query.order(order, true);
        return test::runTask(query.execute());
    }
};

} // namespace

class TestPostListingE2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    void sellerPostsWithThreePictures()
    {
        Seller s;
        const QString uid = s.f.currentUserId();
        const QString title = QStringLiteral("Avocado crate %1").arg(QDateTime::currentMSecsSinceEpoch());
        s.offerPictures();
        PostListingScreenState *state = s.open();
        QVERIFY(state);

        QVERIFY(s.f.view.click(QStringLiteral("addPhotoTile")));
        QTRY_COMPARE(state->photoCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(s.f.view.find(QStringLiteral("categoryChip_Food & Agriculture")), 10000);
        // Placed by the next frame (before it, every chip lies at the start of the flow).
        QTRY_VERIFY(s.f.view.find(QStringLiteral("categoryChip_Food & Agriculture"))->y() > 0);
        QVERIFY(s.f.view.click(QStringLiteral("categoryChip_Food & Agriculture")));
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), title));
        QVERIFY(s.f.view.type(QStringLiteral("descriptionFieldArea"), QStringLiteral("Hass avocados, 10 kg")));
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("45,000")));
        QVERIFY(s.f.view.click(QStringLiteral("currencyBox")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("currency_EUR")));
        s.f.view.settle(300);
        QVERIFY(s.f.view.click(QStringLiteral("currency_EUR")));
        QTRY_COMPARE(state->currency(), QStringLiteral("EUR"));
        // The list is gone before the next click, which would otherwise land on it.
        QTRY_VERIFY(!s.f.view.find(QStringLiteral("currency_GBP")));
        s.f.view.settle(100);
        QVERIFY(s.f.view.click(QStringLiteral("conditionChip_New")));
        QVERIFY(s.f.view.type(QStringLiteral("locationFieldInput"), QStringLiteral("Nairobi, Kenya")));
        QVERIFY(s.f.view.type(QStringLiteral("stockFieldInput"), QStringLiteral("5")));
        QVERIFY(state->canPost());

        QVERIFY(s.f.view.click(QStringLiteral("sendButton")));
        QTRY_COMPARE_WITH_TIMEOUT(s.f.context.messages()->current().text, QStringLiteral("Listing posted successfully!"),
                                  15000);
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));

        // The row: live, with its stock and every value as entered.
        const Json products = s.rows(QStringLiteral("products"),
                                     QStringLiteral("id, seller_id, status, stock_quantity, price, currency, "
                                                    "condition, location, description, category_id"),
                                     QStringLiteral("title"), title);
        QCOMPARE(int(products.size()), 1);
        const Json &row = products[0];
        const QString id = text(row["id"]);
        QCOMPARE(text(row["seller_id"]), uid);
        QCOMPARE(text(row["status"]), QStringLiteral("approved"));
        QCOMPARE(row["stock_quantity"].get<int>(), 5);
        QCOMPARE(row["price"].get<double>(), 45000.0);
        QCOMPARE(text(row["currency"]), QStringLiteral("EUR"));
        QCOMPARE(text(row["condition"]), QStringLiteral("New"));
        QCOMPARE(text(row["location"]), QStringLiteral("Nairobi, Kenya"));
        QCOMPARE(text(row["description"]), QStringLiteral("Hass avocados, 10 kg"));
        QCOMPARE(row["category_id"].get<int>(), 10);

        // Three image rows in the pictures' order, each a file in <uid>/<id>/.
        const Json images = s.rows(QStringLiteral("product_images"), QStringLiteral("image_url, sort_order"),
                                   QStringLiteral("product_id"), id, QStringLiteral("sort_order"));
        QCOMPARE(int(images.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(images[i]["sort_order"].get<int>(), i);
            QVERIFY2(text(images[i]["image_url"]).contains(uid + QLatin1Char('/') + id + QLatin1Char('/')),
                     qPrintable(text(images[i]["image_url"])));
        }
        const Json stored =
            test::runTask(s.f.client->storage().from(QStringLiteral("product-images")).list(uid + QLatin1Char('/') + id));
        QCOMPARE(int(stored.size()), 3);

        // The newest listings near Nairobi show it.
        const QList<data::Product> justListed = test::runTask(s.f.container.readFuture(home::justListedProvider));
        QVERIFY(std::any_of(justListed.cbegin(), justListed.cend(), [&](const data::Product &p) { return p.id() == id; }));

        // The form is back at its start.
        QVERIFY(s.f.container.read(listings::postListingProvider).images().isEmpty());
    }
};

QTEST_MAIN(TestPostListingE2e)
#include "tst_post_listing_e2e.moc"
