// The owner's tools against the local backend. Amina posts listings of her own for the test (demo rows
// stay as the other tests expect them), then on the listing page pauses, activates, marks sold with a
// price (the sales summary counts it) and relists; she edits the price of a listing Esther saved
// (Esther is told of a drop, not of an untouched save; a price of 0 sends nothing). The shared sheet
// and review call serve a service page: Brian edits his own service's starting price, Esther reviews
// it, a signed-out visitor is told why nothing was stored.

#include "features/auth/providers/auth_providers.h"
#include "core/state/state.h"
#include "data/repositories/products_repository.h"
#include "data/repositories/services_repository.h"
#include "features/listings/screens/owner_edit_card_state.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/sales/providers/my_sales_provider.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::listings::OwnerEditCardState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

const QString kEsther = QStringLiteral("00000000-0000-4000-8000-000000000006");

// One user's program together with the rows it made. Several sessions can live in one test, each
// with its own client, and each removes only what its own lists name.
struct Session
{
    LocalAppFixture f{QSize(400, 2400)};
    // Null until the first open(), which loads the program; later calls only change the route.
    QQuickItem *app = nullptr;
    // What this session made: removed again, so the other tests' lists stay as the demo data made them.
    QStringList products;
    QStringList services;

    // The body runs before the fixture is destroyed, so the client is still there and still signed
    // in as the user who made the rows.
    ~Session()
    {
        data::ProductsRepository repository(*f.client);
        for (const QString &id : products)
            runTask(repository.deleteProduct(id));
        for (const QString &id : services) {
            backend::QueryBuilder remove = f.client->from(QStringLiteral("services"));
            remove.deleteRows().eq(QStringLiteral("id"), Json(id));
            runTask(remove.execute());
        }
    }

    // An empty email makes a signed-out visitor. A failed sign-in ends the whole program, because
    // a QVERIFY here would only leave the constructor and the test would go on without a user.
    Session(const QString &email, const QString &password)
    {
        // This flag is shared by all sessions in the process, so the one made last decides it.
        // That is why the visitor is made at the very end of its test.
        guestMode = email.isEmpty();
        if (!email.isEmpty() && !runTask(f.container.read(authProvider.notifier).signInWithPassword(email, password)))
            qFatal("a demo user could not sign in");
        // The id is known only after the sign-in, so this has to come last.
        f.container.setUserKey(f.currentUserId());
    }

    // The rows whose `column` equals `value`, as an array. Callers that take [0] rely on the row
    // being there.
    Json rows(const QString &table, const QString &select, const QString &column, const QString &value)
    {
        return runTask(f.client->from(table).select(select).eq(column, value).execute());
    }

    // A listing of the signed-in user's own, made for this test.
    QString post(const QString &title, double price)
    {
        // Any category will do; the listing just needs the id of one that exists.
        const Json category = runTask(f.client->from(QStringLiteral("categories")).select(QStringLiteral("id")).limit(1).execute());
        data::ProductsRepository repository(*f.client);
        const QString id = runTask(repository.createProduct(title, QStringLiteral("Made by a test"), QStringLiteral("UGX"),
                                                            QStringLiteral("Used"), QStringLiteral("Testville"), price,
                                                            category[0]["id"].get<qint64>(), std::nullopt, {}));
        // Noted right after it is made, so the listing is removed even when a later check fails.
        products.append(id);
        return id;
    }

    // The route is set before the program is first loaded, so it starts on the listing's page.
    // Callers check the result for null, which means no card was found.
    OwnerEditCardState *open(const QString &id)
    {
        f.router.go(QStringLiteral("/product/") + id);
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        OwnerEditCardState *card = nullptr;
        // The card is made inside the loaded page's body, so it is looked for in the drawn items.
        (void)QTest::qWaitFor([&] {
            QQuickItem *item = f.view.find(QStringLiteral("ownerEditCard"));
            card = item ? item->findChild<OwnerEditCardState *>() : nullptr;
            // The id is compared as well, since a card of a page opened earlier could still be
            // among the drawn items.
            return card && card->shown() && card->productValue().value<data::Product>().id() == id;
        }, 10000);
        // Gives the page time to come to rest before the caller clicks on it.
        f.view.settle(200);
        return card;
    }

    // Waits for the next message and gives its text.
    QString message()
    {
        // Gives an empty text when nothing shows within ten seconds, so the caller's comparison
        // fails and prints what was expected.
        const bool shown = QTest::qWaitFor([&] { return f.context.messages()->shown(); }, 10000);
        const QString text = shown ? f.context.messages()->current().text : QString();
        // Without this the next call would find the same bar still up and return the old text at
        // once.
        f.context.messages()->hide();
        return text;
    }

    // The stored word, which differs from the card's: a listing stored as "approved" is "live" in
    // statusKind().
    QString status(const QString &id)
    {
        return rows(QStringLiteral("products"), QStringLiteral("status"), QStringLiteral("id"), id)[0]["status"].get<QString>();
    }
};

// The Id128 form has no braces or dashes, so the first eight characters are all hex digits, as in
// "Owner tools lamp 3f9a01c2". Titles of repeated runs stay apart.
QString unique(const QString &stem)
{
    return stem + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

} // namespace

// Each slot makes its own sessions and rows, so the slots do not depend on one another or on their
// order.
class TestOwnerToolsE2e : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each slot, failed ones included. The visitor session leaves the
    // flag true, and it would otherwise carry over.
    void cleanup() { guestMode = false; }

    // Takes one listing through live, paused, live, sold and live again. Each step clicks, reads
    // the message, then checks the stored row and the card. The row is read once because the
    // message is expected only after the write; the card follows in its own time and is waited
    // for.
    void statusCycle()
    {
        Session amina(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        const QString id = amina.post(unique(QStringLiteral("Owner tools lamp")), 250000);
        OwnerEditCardState *card = amina.open(id);
        QVERIFY(card);
        QCOMPARE(card->statusKind(), QStringLiteral("live"));
        // The subscription is held to the end of the test, so the summary has a listener while the
        // sales change.
        auto salesWatch = amina.f.container.listen(sales::mySalesProvider, [] {});
        QVERIFY(QTest::qWaitFor([&] { return amina.f.container.read(sales::mySalesProvider).hasValue(); }, 10000));
        // Amina may have other sales, so the checks below compare with these figures instead of
        // fixed ones.
        const sales::SalesSummary before = amina.f.container.read(sales::mySalesProvider).value();

        QVERIFY(amina.f.view.click(QStringLiteral("owner_pause")));
        QCOMPARE(amina.message(), QStringLiteral("Listing paused — hidden from the marketplace (still in My Listings)."));
        QCOMPARE(amina.status(id), QStringLiteral("paused"));
        QTRY_COMPARE(card->statusKind(), QStringLiteral("paused"));
        // The next button is drawn only after the card has changed, so it is waited for before the
        // click.
        QTRY_VERIFY(amina.f.view.find(QStringLiteral("owner_activate")));

        QVERIFY(amina.f.view.click(QStringLiteral("owner_activate")));
        QCOMPARE(amina.message(), QStringLiteral("Listing is live again on the marketplace."));
        QCOMPARE(amina.status(id), QStringLiteral("approved"));
        QTRY_COMPARE(card->statusKind(), QStringLiteral("live"));
        QTRY_VERIFY(amina.f.view.find(QStringLiteral("owner_markSold")));

        QVERIFY(amina.f.view.click(QStringLiteral("owner_markSold")));
        QVERIFY(QTest::qWaitFor([&] { return amina.f.view.find(QStringLiteral("salePriceField")) != nullptr; }, 5000));
        // Finding the field means only that the sheet exists; it needs this time to finish opening
        // before a click can land on its button.
        amina.f.view.settle(350);
        QCOMPARE(amina.f.view.textOf(QStringLiteral("salePriceField")), QStringLiteral("250000"));
        // Sold for 300000 where 250000 was asked, so the checks below can tell the sale price from
        // the listing price.
        amina.f.view.find(QStringLiteral("salePriceField"))->setProperty("text", QStringLiteral("300000"));
        QVERIFY(amina.f.view.click(QStringLiteral("confirmSoldButton")));
        QCOMPARE(amina.message(), QStringLiteral("Marked as sold — added to your revenue."));
        Json row = amina.rows(QStringLiteral("products"), QStringLiteral("status,sold_price"), QStringLiteral("id"), id)[0];
        QCOMPARE(row["status"].get<QString>(), QStringLiteral("sold"));
        QCOMPARE(row["sold_price"].get<double>(), 300000.0);
        QTRY_COMPARE(card->statusKind(), QStringLiteral("sold"));
        // The sales summary loaded again and counts the sale.
        QTRY_COMPARE(amina.f.container.read(sales::mySalesProvider).valueOr({}).count, before.count + 1);
        // The count above has already moved, so the summary is the new one and the revenue needs
        // no wait.
        QCOMPARE(amina.f.container.read(sales::mySalesProvider).valueOr({}).revenue, before.revenue + 300000.0);

        QTRY_VERIFY(amina.f.view.find(QStringLiteral("owner_relist")));
        QVERIFY(amina.f.view.click(QStringLiteral("owner_relist")));
        QCOMPARE(amina.message(), QStringLiteral("Relisted — live on the marketplace again."));
        row = amina.rows(QStringLiteral("products"), QStringLiteral("status,sold_price"), QStringLiteral("id"), id)[0];
        QCOMPARE(row["status"].get<QString>(), QStringLiteral("approved"));
        // Relisting keeps the old sale price in the row. The count still falls back below, so a
        // sale is counted by its status and not by a price being present.
        QCOMPARE(row["sold_price"].get<double>(), 300000.0);
        QTRY_COMPARE(card->statusKind(), QStringLiteral("live"));
        QTRY_COMPARE(amina.f.container.read(sales::mySalesProvider).valueOr({}).count, before.count);
    }

    void priceEditTellsSavers()
    {
        Session amina(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        const QString title = unique(QStringLiteral("Owner tools chair"));
        const QString id = amina.post(title, 120000);
        {
            Session esther(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
            data::ProductsRepository repository(*esther.f.client);
            // This call flips the state. The listing is new, so the first flip saves it, and the
            // next line makes sure of that.
            runTask(repository.toggleFavorite(id));
            QVERIFY(runTask(repository.isFavorited(id)));
        }
        QVERIFY(amina.open(id));
        const auto notices = [&] {
            return amina.rows(QStringLiteral("notifications"), QStringLiteral("user_id,title,body"),
                              QStringLiteral("entity_id"), id);
        };
        // Opens the sheet, sets the price unless it is empty, saves and returns the message.
        // Failures come back as text because QVERIFY uses a bare return, which does not compile in
        // a lambda that returns a value.
        const auto edit = [&](const QString &price) {
            if (!amina.f.view.click(QStringLiteral("owner_edit")))
                return QStringLiteral("no edit button");
            if (!QTest::qWaitFor([&] { return amina.f.view.find(QStringLiteral("saveListingButton")) != nullptr; }, 5000))
                return QStringLiteral("no sheet");
            amina.f.view.settle(350);
            if (!price.isEmpty())
                amina.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", price);
            amina.f.view.click(QStringLiteral("saveListingButton"));
            return amina.message();
        };

        // Untouched: the same price is stored and nobody is told.
        amina.f.counter->waitIdle();
        // Forgets the requests made so far, so the next take() holds only those of the save.
        amina.f.counter->take();
        QCOMPARE(edit(QString()), QStringLiteral("Listing updated."));
        QVERIFY(amina.f.counter->waitIdle());
        // Only the presence of the change is checked, because the page may load other things after
        // a save.
        QVERIFY(amina.f.counter->take().contains(QStringLiteral("PATCH products?id=eq.") + id));
        QVERIFY(notices().empty());
        // The closing sheet still has its save button for a moment, and the next edit() would take
        // it for the new sheet.
        QTRY_VERIFY(!amina.f.view.find(QStringLiteral("saveListingButton")));

        // Nothing is sent for a price of 0; the sheet stays open.
        QCOMPARE(edit(QStringLiteral("0")), QStringLiteral("Enter a valid title and price"));
        // Waiting first gives a wrongly sent change time to be recorded before the list is
        // searched.
        QVERIFY(amina.f.counter->waitIdle());
        QVERIFY(!amina.f.counter->take().join('\n').contains(QLatin1String("PATCH")));
        QVERIFY(amina.f.view.find(QStringLiteral("saveListingButton")));
        // The refused sheet is still open, so the price is set in it directly; edit() would look
        // for the page's edit button. 110000 is below the stored 120000, which makes it a drop.
        amina.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("110000"));
        amina.f.view.click(QStringLiteral("saveListingButton"));
        QCOMPARE(amina.message(),
                 QStringLiteral("Listing updated — buyers who saved it will be notified of the price drop."));
        QCOMPARE(amina.rows(QStringLiteral("products"), QStringLiteral("price"), QStringLiteral("id"), id)[0]["price"].get<double>(),
                 110000.0);

        Session esther(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
        const Json told = esther.rows(QStringLiteral("notifications"), QStringLiteral("user_id,title,body"),
                                      QStringLiteral("entity_id"), id);
        // Exactly one: neither the untouched save nor the refused 0 may have added a notice.
        QCOMPARE(told.size(), size_t(1));
        QCOMPARE(told[0]["user_id"].get<QString>(), kEsther);
        QCOMPARE(told[0]["title"].get<QString>(), QStringLiteral("Price drop"));
        // The currency comes first and the thousands are grouped: 110000 becomes "UGX 110,000".
        QCOMPARE(told[0]["body"].get<QString>(), title + QStringLiteral(" is now UGX 110,000"));
    }

    // The sheet and the review call as a service page uses them.
    void serviceSheetAndReview()
    {
        Session brian(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"));
        const Json category = runTask(brian.f.client->from(QStringLiteral("categories")).select(QStringLiteral("id")).limit(1).execute());
        data::ServicesRepository services(*brian.f.client);
        const QString id = runTask(services.createService(unique(QStringLiteral("Owner tools plumbing")), QString(),
                                                          QStringLiteral("KES"), 1500, category[0]["id"].get<qint64>(),
                                                          std::nullopt));
        // Services have a list of their own because the destructor deletes them straight from
        // their table.
        brian.services.append(id);
        // A bare item is enough to host the sheet, which gets its values and its save step from
        // the caller.
        QQuickItem *page = brian.f.view.loadText("import QtQuick\nItem { width: 400; height: 1000 }\n");
        QVERIFY(page);
        listings::EditListingValues values;
        // Differs from the title the service was made with, so the stored row shows that the
        // sheet's title reaches the callback.
        values.title = QStringLiteral("Plumbing");
        values.price = 1500;
        values.currency = QStringLiteral("KES");
        values.priceLabel = QStringLiteral("Starting price");
        backend::BackendClient *client = brian.f.client.get();
        // The callback runs later, when the button is clicked, so it takes copies of the pointer
        // and the id. The client belongs to the session, which lives to the end of the test.
        listings::showEditListingSheet(page, values, [client, id](QString title, QString description, double price) {
            return data::ServicesRepository(*client).updateService(
                id, Json{{"title", title.toStdString()}, {"description", description.toStdString()}, {"starting_price", price}});
        });
        QVERIFY(QTest::qWaitFor([&] { return brian.f.view.find(QStringLiteral("saveListingButton")) != nullptr; }, 5000));
        brian.f.view.settle(350);
        // The label is the given one with the currency in brackets.
        QCOMPARE(brian.f.view.find(QStringLiteral("editPriceField"))->property("label").toString(),
                 QStringLiteral("Starting price (KES)"));
        brian.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("1800"));
        brian.f.view.click(QStringLiteral("saveListingButton"));
        QCOMPARE(brian.message(), QStringLiteral("Listing updated."));
        const Json stored = brian.rows(QStringLiteral("services"), QStringLiteral("title,description,starting_price"),
                                       QStringLiteral("id"), id)[0];
        QCOMPARE(stored["title"].get<QString>(), QStringLiteral("Plumbing"));
        QCOMPARE(stored["description"].get<QString>(), QString());
        QCOMPARE(stored["starting_price"].get<double>(), 1800.0);

        // Submits the dialog as it opens, with no rating or comment touched, and returns the
        // message. " (refreshed)" is added when the callback has run, so one string shows both the
        // outcome and whether the page was told to reload.
        const auto review = [&](Session &who) {
            QQuickItem *reviewPage = who.f.view.loadText("import QtQuick\nItem { width: 400; height: 1000 }\n");
            bool refreshed = false;
            // The task is kept in a variable until the lambda returns, because the callback writes
            // to the local `refreshed`.
            auto running = listings::showWriteReviewDialog(reviewPage, id, data::ReviewEntityType::service,
                                                           [&]() -> QCoro::Task<void> {
                                                               refreshed = true;
                                                               co_return;
                                                           });
            if (!QTest::qWaitFor([&] { return who.f.view.find(QStringLiteral("reviewSubmitButton")) != nullptr; }, 5000))
                return QStringLiteral("no dialog");
            who.f.view.settle(350);
            who.f.view.click(QStringLiteral("reviewSubmitButton"));
            const QString text = who.message();
            return text + (refreshed ? QStringLiteral(" (refreshed)") : QString());
        };
        Session esther(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"));
        QCOMPARE(review(esther), QStringLiteral("Thanks for your review! (refreshed)"));
        const Json reviews = esther.rows(QStringLiteral("reviews"), QStringLiteral("reviewer_id,entity_type,rating,comment"),
                                         QStringLiteral("entity_id"), id);
        QCOMPARE(reviews.size(), size_t(1));
        QCOMPARE(reviews[0]["reviewer_id"].get<QString>(), kEsther);
        QCOMPARE(reviews[0]["entity_type"].get<QString>(), QStringLiteral("service"));
        // An untouched dialog sends five stars, and its empty comment is stored as null instead of
        // an empty text.
        QCOMPARE(reviews[0]["rating"].get<double>(), 5.0);
        QVERIFY(reviews[0]["comment"].is_null());
        // One review per reviewer and thing, none of one's own: refused in plain words, nothing stored.
        QCOMPARE(review(esther), QStringLiteral("Could not submit review: You have already reviewed this."));
        QCOMPARE(review(brian), QStringLiteral("Could not submit review: You cannot review your own listing."));
        // Still the one from Esther's first try: neither refusal stored a row.
        QCOMPARE(esther.rows(QStringLiteral("reviews"), QStringLiteral("id"), QStringLiteral("entity_id"), id).size(), size_t(1));

        // Braces are needed here: with round brackets this line would declare a function taking
        // two parameters. The dialog opens for a visitor too, and the refusal comes only on
        // submit.
        Session visitor{QString(), QString()};
        QCOMPARE(review(visitor), QStringLiteral("Could not submit review: Not authenticated"));
    }
};

QTEST_MAIN(TestOwnerToolsE2e)
#include "tst_owner_tools_e2e.moc"
