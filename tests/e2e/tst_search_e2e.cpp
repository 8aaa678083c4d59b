// Against the local backend, as the demo buyer: the heart of a product card stores and removes the
// favourites row, and searching "phone" finds products and services, with the requests each step
// sends.

#include "data/repositories/products_repository.h"
#include "features/search/providers/search_provider.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::data::Product;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Compared with the signed-in user and written into the expected favourites request.
const QString DavidId = QStringLiteral("00000000-0000-4000-8000-000000000005");

// Signs in through the client directly, without the login page, and empties the counter last, so a
// test starts with no requests of the sign-in in its list.
void signInAsDavid(LocalAppFixture &f)
{
    runTask(f.client->auth().signInWithPassword(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026")));
    QCOMPARE(f.currentUserId(), DavidId);
    QVERIFY(f.counter->waitIdle());
    f.counter->take();
}

// The texts of the visible items with this objectName, through the item tree (delegates included).
void collect(QQuickItem *item, const QString &name, QStringList &out)
{
    // Leaving here skips the whole subtree: in Qt Quick the children of a hidden item are not
    // visible either, so texts on a hidden page are not collected.
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

// Sorted, so that the expected lists do not depend on the order in which a view creates its
// delegates.
QStringList textsOf(QQuickItem *root, const QString &name)
{
    QStringList out;
    collect(root, name, out);
    out.sort();
    return out;
}

} // namespace

class TestSearchE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void heartStoresAndRemovesTheFavourite()
    {
        LocalAppFixture f;
        signInAsDavid(f);
        data::ProductsRepository repository(*f.client);
        const QList<Product> found = runTask(repository.search(QStringLiteral("Samsung Galaxy Tab"), std::nullopt));
        QCOMPARE(found.size(), 1);
        const Product tab = found.first();
        // The favourite must not exist yet, or the first click on the heart would remove it
        // instead of storing it.
        QVERIFY(!runTask(repository.isFavorited(tab.id())));
        // The search and the lookup above go through the same client, so they are drained before
        // the card is loaded.
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QVERIFY(f.view.load(QStringLiteral("features/listings/widgets/ProductCard.qml"),
                            {{QStringLiteral("product"), QVariant::fromValue(tab)}}));
        QVERIFY(f.counter->waitIdle());
        const QString lookup = QStringLiteral("GET favorites?select=*&user_id=eq.%1&entity_type=eq.product&entity_id=eq.%2")
                                   .arg(DavidId, tab.id());
        QStringList sent = f.counter->take();
        sent.removeIf([](const QString &l) { return !l.contains(QLatin1String("favorites")); }); // pictures
        QCOMPARE(sent, QStringList{lookup});
        QVERIFY(!f.view.find(QStringLiteral("wishlistButton"))->property("saved").toBool());

        QVERIFY(f.view.click(QStringLiteral("wishlistButton")));
        QVERIFY(f.counter->waitIdle());
        // The click repeats the lookup before it posts, so two requests are expected where loading
        // the card sent one.
        QCOMPARE(f.counter->take(), (QStringList{lookup, QStringLiteral("POST favorites")}));
        QVERIFY(f.view.find(QStringLiteral("wishlistButton"))->property("saved").toBool());
        // Asks the backend as well as the button, since the button's property alone would not
        // prove that a row was stored.
        QVERIFY(runTask(repository.isFavorited(tab.id())));

        // The second click undoes the first, which also leaves the database as the next run needs
        // it.
        QVERIFY(f.view.click(QStringLiteral("wishlistButton")));
        QVERIFY(f.counter->waitIdle());
        QVERIFY(!f.view.find(QStringLiteral("wishlistButton"))->property("saved").toBool());
        QVERIFY(!runTask(repository.isFavorited(tab.id())));
    }

    void phoneFindsProductsAndServices()
    {
        LocalAppFixture f;
        signInAsDavid(f);
        // The query lives in a provider outside the screen, so it is cleared before the screen is
        // loaded and typing starts from an empty text.
        f.container.read(search::searchQueryProvider.notifier).setState(QString());
        QQuickItem *root = f.view.load(QStringLiteral("features/search/screens/SearchScreen.qml"));
        QVERIFY(root);
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QVERIFY(f.view.type(QStringLiteral("searchField"), QStringLiteral("phone")));
        QVERIFY(f.counter->waitIdle());
        QStringList sent = f.counter->take();
        sent.removeIf([](const QString &l) { return !l.startsWith(QLatin1String("GET products")); });
        // "phone" has five letters and each sends its own search, so a delay that merged
        // keystrokes would change this number. The last request carries the whole word.
        QCOMPARE(sent.size(), 5); // one per keystroke
        QVERIFY(sent.last().contains(QLatin1String("title=ilike.%phone%")));
        QVERIFY(sent.last().contains(QLatin1String("limit=30")));
        f.view.settle(100);
        // The pattern matches inside words and ignores case, hence "Headphones" and "iPhone".
        // "Sony" comes first because the sort is case-sensitive and capitals precede small
        // letters.
        QCOMPARE(textsOf(root, QStringLiteral("gridCardTitle")),
                 (QStringList{"Sony WH-1000XM4 Headphones", "iPhone 13 Pro 256GB"}));

        QVERIFY(f.view.click(QStringLiteral("searchTab1")));
        QVERIFY(f.counter->waitIdle());
        sent = f.counter->take();
        // Picture downloads are dropped and other reads kept, so the size check also catches any
        // unexpected read. Opening the tab must send one services request for the finished word,
        // not five.
        sent.removeIf([](const QString &l) { return !l.startsWith(QLatin1String("GET ")) || l.contains(QLatin1String("storage")); });
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().startsWith(QLatin1String("GET services?")));
        f.view.settle(100);
        QCOMPARE(textsOf(root, QStringLiteral("serviceTitle")), QStringList{"Phone Screen Repair"});
    }
};

QTEST_MAIN(TestSearchE2e)
#include "tst_search_e2e.moc"
