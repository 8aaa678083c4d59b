// The save heart of a product card: its one look-up, the optimistic flip with the store or removal of
// the favourite, the heart put back on failure, taps ignored while its request runs, the saved list
// reloaded after a stored change, and a guest's tap. A card of a product shown before asks nothing
// (the kept state), another user asks again, and the built-in samples carry no heart.

#include "features/home/providers/home_provider.h"
#include "features/saved/providers/saved_listings_provider.h"
#include "support/app_fixture.h"
#include "support/async.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;

namespace {

const QString kLookup = QStringLiteral("GET favorites?select=*&user_id=eq.user-1&entity_type=eq.product&entity_id=eq.p1");
const QString kInsert = QStringLiteral("POST favorites");
const QString kRemove = QStringLiteral("DELETE favorites?user_id=eq.user-1&entity_type=eq.product&entity_id=eq.p1");
const QString kSavedIds = QStringLiteral("GET favorites?select=entity_id&user_id=eq.user-1&entity_type=eq.product");

QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// A favourites table of one user in memory; writes fail while `refuse` is set.
struct FavoritesTable
{
    bool stored = false;
    bool refuse = false;
    bool unreachable = false;

    HttpResponse answer(const HttpRequest &request)
    {
        if (unreachable)
            throw kavri::backend::TransportError("connection refused");
        const QString sent = line(request);
        if (sent == kLookup)
            return json(200, stored ? Json::array({{{"id", 7}, {"user_id", "user-1"}}}) : Json::array());
        if (sent == kSavedIds)
            return json(200, Json::array());
        if (refuse)
            return json(403, Json{{"code", "42501"}, {"message", "permission denied"}, {"details", nullptr},
                                  {"hint", nullptr}});
        if (sent == kInsert)
            stored = true;
        else if (sent == kRemove)
            stored = false;
        return HttpResponse{sent == kInsert ? 201 : 204, {}, {}};
    }

    static HttpResponse json(int status, const Json &body)
    {
        return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
    }
};

struct HeartFixture : AppFixture
{
    explicit HeartFixture(std::optional<QString> user = QStringLiteral("user-1"), bool storedAtStart = false)
        : AppFixture(std::move(user))
    {
        table.stored = storedAtStart;
        backend.fake().setHandler([this](const HttpRequest &r) { return table.answer(r); });
        // Answers take a while, so a test sees the heart while its request runs.
        backend.fake().setDelay([](const HttpRequest &) { return 40; });
    }

    static Product sofa()
    {
        Product::Fields fields;
        fields.id = QStringLiteral("p1");
        fields.title = QStringLiteral("Sofa");
        fields.images = {QStringLiteral("file:///sofa.jpg")};
        return Product(fields);
    }
    bool load(const Product &product = sofa())
    {
        card = view.load(QStringLiteral("features/listings/widgets/ProductCard.qml"),
                         {{QStringLiteral("product"), QVariant::fromValue(product)}});
        return card != nullptr;
    }
    // The card goes (as a row's delegate does when home is left) and a new one is made.
    bool makeAgain()
    {
        delete card;
        card = nullptr;
        return load();
    }
    QStringList sent()
    {
        QStringList out;
        const auto &all = backend.fake().requests();
        for (qsizetype i = m_seen; i < all.size(); ++i)
            out.append(line(all[i]));
        return out;
    }
    // Later calls of sent() list only what is sent from now on.
    void forget() { m_seen = backend.fake().requests().size(); }
    qsizetype m_seen = 0;
    bool saved() { return view.find(QStringLiteral("wishlistButton"))->property("saved").toBool(); }
    QString icon() { return view.textOf(QStringLiteral("wishlistIcon")); }
    void tap() { QVERIFY(view.click(QStringLiteral("wishlistButton"))); }

    FavoritesTable table;
    QQuickItem *card = nullptr;
};

} // namespace

class TestWishlistButton : public QObject
{
    Q_OBJECT
private slots:
    void looksUpOnceWhenCreated_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true << false << true;
        QTest::newRow("not saved") << false << false << false;
        QTest::newRow("look-up fails: empty, silent") << true << true << false;
    }
    void looksUpOnceWhenCreated()
    {
        QFETCH(bool, stored);
        QFETCH(bool, unreachable);
        QFETCH(bool, saved);
        HeartFixture f(QStringLiteral("user-1"), stored);
        f.table.unreachable = unreachable;
        QVERIFY(f.load());
        f.view.settle(300);
        QCOMPARE(f.sent(), QStringList{kLookup});
        QCOMPARE(f.saved(), saved);
        QCOMPARE(f.icon(), saved ? QStringLiteral("favorite") : QStringLiteral("favorite_border"));
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    void tapStoresAndRemovesTheFavourite()
    {
        HeartFixture f;
        QVERIFY(f.load());
        f.view.settle(300);
        int savedListBuilds = 0;
        auto subscription = f.container.listen(kavri::saved::savedListingsProvider,
                                               [&savedListBuilds](const kavri::state::AsyncValue<QList<Product>> &value) {
                                                   if (value.hasValue() && !value.isLoading())
                                                       ++savedListBuilds;
                                               }, true);
        f.view.settle(300);
        const int buildsBefore = savedListBuilds;
        f.forget();

        f.tap();
        QVERIFY(f.saved()); // at once, before any answer
        f.view.settle(300);
        QCOMPARE(f.sent(), (QStringList{kLookup, kInsert, kSavedIds}));
        QVERIFY(f.table.stored);
        QCOMPARE(savedListBuilds, buildsBefore + 1);

        f.forget();
        f.tap();
        QVERIFY(!f.saved());
        f.view.settle(300);
        QVERIFY(!f.table.stored);
        QCOMPARE(f.sent(), (QStringList{kLookup, kRemove, kSavedIds}));
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    void failedStorePutsTheHeartBack_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("refused") << false;
        QTest::newRow("unreachable") << true;
    }
    void failedStorePutsTheHeartBack()
    {
        QFETCH(bool, unreachable);
        HeartFixture f;
        QVERIFY(f.load());
        f.view.settle(300);
        f.table.refuse = !unreachable;
        f.table.unreachable = unreachable;
        f.tap();
        QVERIFY(f.saved());
        f.view.settle(300);
        QVERIFY(!f.saved());
        QCOMPARE(f.icon(), QStringLiteral("favorite_border"));
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    void tapsWhileItsRequestRunsAreIgnored()
    {
        HeartFixture f;
        QVERIFY(f.load());
        // The look-up is still on its way: the tap does nothing.
        f.tap();
        QVERIFY(!f.saved());
        f.view.settle(300);
        f.forget();
        // A second tap while the first one's look-up and insert run: ignored, the heart stays filled.
        f.tap();
        f.tap();
        f.view.settle(300);
        QVERIFY(f.saved());
        QVERIFY(f.table.stored);
        QCOMPARE(f.sent(), (QStringList{kLookup, kInsert}));
        // Once it has finished, the heart answers again.
        f.tap();
        f.view.settle(300);
        QVERIFY(!f.saved());
        QVERIFY(!f.table.stored);
    }

    // A card made again for a product shown before shows the kept state without a request: the
    // state looked up, or the one a stored tap left. A failed look-up or a refused tap keeps nothing
    // new.
    void aCardMadeAgainAsksNothing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("lookUpFails");
        QTest::addColumn<QString>("tap"); // "", "stored" or "refused"
        QTest::addColumn<QStringList>("sentAgain");
        QTest::addColumn<bool>("savedAgain");
        QTest::newRow("saved") << true << false << "" << QStringList() << true;
        QTest::newRow("not saved") << false << false << "" << QStringList() << false;
        QTest::newRow("failed look-up: asked again") << true << true << "" << QStringList{kLookup} << true;
        QTest::newRow("stored tap saves") << false << false << "stored" << QStringList() << true;
        QTest::newRow("stored tap removes") << true << false << "stored" << QStringList() << false;
        QTest::newRow("refused tap") << false << false << "refused" << QStringList() << false;
    }
    void aCardMadeAgainAsksNothing()
    {
        QFETCH(bool, stored);
        QFETCH(bool, lookUpFails);
        QFETCH(QString, tap);
        QFETCH(QStringList, sentAgain);
        QFETCH(bool, savedAgain);
        HeartFixture f(QStringLiteral("user-1"), stored);
        f.table.unreachable = lookUpFails;
        QVERIFY(f.load());
        f.view.settle(300);
        f.table.unreachable = false;
        if (!tap.isEmpty()) {
            f.table.refuse = tap == QLatin1String("refused");
            f.tap();
            f.view.settle(300);
            f.table.refuse = false;
        }
        f.forget();

        QVERIFY(f.makeAgain());
        f.view.settle(300);
        QCOMPARE(f.sent(), sentAgain);
        QCOMPARE(f.saved(), savedAgain);
        QCOMPARE(f.table.stored, savedAgain);
    }

    // Two cards of one product shown together share one look-up; afterwards each holds its own heart.
    void twoCardsOfOneProduct()
    {
        HeartFixture f;
        QVERIFY(f.view.loadText("import QtQuick\nimport Kavri\nRow {\n  required property var record\n"
                                "  ProductCard { product: parent.record }\n  ProductCard { product: parent.record }\n}\n",
                                {{QStringLiteral("record"), QVariant::fromValue(HeartFixture::sofa())}}));
        QList<QQuickItem *> hearts;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("wishlistButton"))
                hearts.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(f.view.find(QStringLiteral("productCard"))->parentItem());
        QCOMPARE(hearts.size(), 2);
        f.view.settle(300);
        QCOMPARE(f.sent(), QStringList{kLookup});

        f.forget();
        QVERIFY(f.view.clickAt(hearts[0]));
        f.view.settle(300);
        QCOMPARE(f.sent(), (QStringList{kLookup, kInsert}));
        QVERIFY(hearts[0]->property("saved").toBool());
        QVERIFY(!hearts[1]->property("saved").toBool());
    }

    // Another user's key empties a shown heart, which asks again for the new user; what the first user
    // had kept is not shown to the second.
    void anotherUserAsksAgain()
    {
        HeartFixture f(QStringLiteral("user-1"), true);
        f.container.setUserKey(QStringLiteral("user-1"));
        QVERIFY(f.load());
        f.view.settle(300);
        QVERIFY(f.saved());
        f.forget();

        f.table.stored = false;
        f.container.setUserKey(QStringLiteral("user-2"));
        QVERIFY(!f.saved());
        f.view.settle(300);
        QVERIFY(!f.saved());
        QCOMPARE(f.sent(), QStringList{kLookup});

        // The same key again (a token renewal) asks nothing; a card made again reads the new user's state.
        f.container.setUserKey(QStringLiteral("user-2"));
        QVERIFY(f.makeAgain());
        f.view.settle(300);
        QCOMPARE(f.sent(), QStringList{kLookup});
        QVERIFY(!f.saved());
    }

    // The built-in samples (the feed's fall-back when the backend fails) have no row: no heart, so
    // nothing is asked or stored for them. A backend row with a sample's id keeps its heart.
    void samplesHaveNoHeart()
    {
        HeartFixture f;
        f.table.unreachable = true;
        const QList<Product> samples = kavri::test::runTask(f.container.readFuture(kavri::home::trendingProductsProvider));
        QVERIFY(!samples.isEmpty());
        QCOMPARE(samples.first().id(), QStringLiteral("p1"));
        f.table.unreachable = false;
        f.forget();

        QVERIFY(f.load(samples.first()));
        f.view.settle(300);
        QVERIFY(f.view.find(QStringLiteral("productCard")));
        QVERIFY(!f.view.find(QStringLiteral("wishlistButton")));
        QVERIFY(f.sent().isEmpty());

        delete f.card;
        QVERIFY(f.load(HeartFixture::sofa()));
        f.view.settle(300);
        QVERIFY(f.view.find(QStringLiteral("wishlistButton")));
        QCOMPARE(f.sent(), QStringList{kLookup});
    }

    void guestTapSaysSignInAndStaysEmpty()
    {
        HeartFixture f(std::nullopt);
        kavri::guestMode = true;
        QVERIFY(f.load());
        f.tap();
        f.view.settle(300);
        QVERIFY(!f.saved());
        QVERIFY(f.sent().isEmpty());
        const auto bar = f.context.messages()->current();
        QCOMPARE(bar.text, QStringLiteral("Sign in to save listings."));
        const auto plain = kavri::ui::MessageBar::plain(QString());
        QCOMPARE(bar.background, plain.background);
        QCOMPARE(bar.foreground, plain.foreground);
    }
};

QTEST_MAIN(TestWishlistButton)
#include "tst_wishlist_button.moc"
