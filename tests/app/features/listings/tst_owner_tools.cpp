// The owner's tools on the listing page: who sees the card, its wording and buttons per status, what
// each action sends and which lists load again, the mark-sold dialog's check, and the shared edit
// sheet (its checks, pasted and fractional prices, success and failure texts) and review call.

#include "features/home/providers/home_provider.h"
#include "features/listings/screens/owner_edit_card_state.h"
#include "features/listings/widgets/listing_actions.h"
#include "core/ui/user_text.h"
#include "features/profile/providers/my_listings_provider.h"
#include "features/sales/providers/my_sales_provider.h"
#include "support/app_fixture.h"
#include "support/async.h"
#include "support/pause_meter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::listings::EditListingValues;
using kavri::listings::OwnerEditCardState;
using kavri::listings::PriceInput;
using kavri::test::AppFixture;
namespace state = kavri::state;

namespace {

// Both the listing's seller_id and the default signed-in user, so a plain Page is the owner's
// view. A test for somebody else passes another id, or std::nullopt for signed out.
const QString kSeller = QStringLiteral("seller-1");

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// "PATCH products {"status":"paused"}", "GET products", "POST rpc/increment_product_views", ...
QString brief(const HttpRequest &request)
{
    // section() keeps what follows the first "/rest/v1/", so a path ending in
    // /rest/v1/rpc/increment_product_views becomes "rpc/increment_product_views". The query is not
    // part of path(), which is why the handler in Page looks at the url's query separately to
    // recognise the listing's own load.
    QString out = request.method + QLatin1Char(' ') + request.url.path().section(QLatin1String("/rest/v1/"), 1);
    // Bodies are added just where the tests compare them. They are compared as text, so the order
    // of the keys and the way numbers are written (1200.0, not 1200) belong to the expectation.
    if (request.method == QLatin1String("PATCH") || (request.method == QLatin1String("POST") && out.endsWith("reviews")))
        out += QLatin1Char(' ') + QString::fromUtf8(request.body);
    return out;
}

// The lists the owner's changes load again, each counting its builds.
struct Feeds
{
    // A QMap walks its keys in sorted order, so Page::rebuilt() returns names alphabetically, and
    // the expected lists further down have to be written in that order.
    QMap<QString, int> builds;

    // The builders keep a pointer to this object, so it must stay at its address and outlive the
    // container that calls them. They answer with empty lists and send no request, which keeps
    // these four lists out of what Page::take() returns.
    std::vector<state::Override> overrides()
    {
        using Products = QList<kavri::data::Product>;
        const auto counted = [this](const char *name) {
            // Captures of a coroutine lambda live in the lambda object and not in the coroutine
            // frame. The body has no co_await, so `this` and `name` are read before it could be
            // suspended; code added after a co_await could not rely on them in the same way.
            return [this, name](state::Ref &) -> QCoro::Task<Products> {
                ++builds[QString::fromLatin1(name)];
                co_return Products();
            };
        };
        return {kavri::home::trendingProductsProvider.overrideWith(counted("trending")),
                kavri::home::justListedProvider.overrideWith(counted("justListed")),
                kavri::profile::myListingsProvider.overrideWith(counted("myListings")),
                kavri::sales::mySalesProvider.overrideWith([this](state::Ref &) -> QCoro::Task<kavri::sales::SalesSummary> {
                    ++builds[QStringLiteral("mySales")];
                    co_return kavri::sales::SalesSummary{};
                })};
    }
};

// One listing page over a fake backend that holds a single product. An accepted PATCH is merged
// into `row`, and the next load returns the merged row, so a test sees the page change as it would
// with a real store. The usual order is: construct, open(), take() and rebuilt() to drop what the
// opening caused, act, then take() and rebuilt() again for the effects. Handler and builders
// capture `this`, so a Page must not be copied or moved.
struct Page
{
    // An empty `user` means signed out. The default price is fractional on purpose of the edit
    // sheet's rows, which expect 1500.4 to be shown as "1500.40" and sent back as 1500.4.
    explicit Page(std::optional<QString> user = kSeller, QString status = QStringLiteral("approved"), double price = 1500.4)
        : f(std::move(user), QSize(400, 1600), feeds.overrides())
    {
        // The handler reads this row when a request comes in, not when it is installed, so a test
        // may still change it between the constructor and open().
        row = Json{{"id", "p1"},          {"seller_id", kSeller.toStdString()}, {"category_id", 2},
                   {"title", "Sofa"},     {"description", "Blue"},              {"price", price},
                   {"currency", "UGX"},   {"status", status.toStdString()},     {"view_count", 3},
                   {"created_at", "2026-12-17T08:00:00Z"}};
        // The first matching branch answers, so the order counts: the two refusals stand before
        // the branches that would accept the same request, and the empty array at the end takes
        // whatever is left.
        f.backend.fake().setHandler([this](const HttpRequest &r) -> HttpResponse {
            const QString b = brief(r);
            // Recorded before the answer is chosen, so a refused request also shows up in take().
            sent.append(b);
            // Returns before the merge below, so `row` keeps its old values. The four fields of
            // this body are what the edit sheet's failure text spells out: message, code, details
            // and hint.
            if (refuse && r.method == QLatin1String("PATCH"))
                return json(400, Json{{"code", "42501"}, {"message", "not allowed"}, {"details", nullptr}, {"hint", nullptr}});
            if (r.method == QLatin1String("PATCH")) {
                const Json changes = Json::parse(r.body.toStdString());
                // Overwrites the sent columns and leaves the others: {"status":"paused"} changes
                // the status while title and price stay as they were.
                for (auto it = changes.begin(); it != changes.end(); ++it)
                    row[it.key()] = it.value();
                return HttpResponse{204, {}, {}};
            }
            // Asks for the id filter as well, because brief() gives "GET products" for other
            // product queries too; those get the empty list at the end.
            if (b == QLatin1String("GET products") && r.url.query().contains(QLatin1String("id=eq.p1")))
                return json(200, Json::array({row}));
            // A duplicate key (23505) is answered with 409, the other refusals with 403. The code
            // and message that the texts are made from travel in the body.
            if (b.startsWith(QLatin1String("POST reviews")) && !reviewRefusal.is_null())
                return json(reviewRefusal["code"] == "23505" ? 409 : 403, reviewRefusal);
            if (b.startsWith(QLatin1String("POST reviews"))) {
                // Answers an insert with the stored row: the sent columns plus the id and creation
                // time that a database would fill in.
                Json stored = Json::parse(r.body.toStdString());
                stored["id"] = "r1";
                stored["created_at"] = "2026-12-17T09:00:00Z";
                return json(201, Json::array({stored}));
            }
            if (b.startsWith(QLatin1String("POST rpc")))
                return HttpResponse{204, {}, {}};
            return json(200, Json::array());
        });
        // Must come before the listening below: the builds are counted from zero, and a reset
        // after it would wipe out the first one.
        for (const char *name : {"trending", "justListed", "myListings", "mySales"})
            feeds.builds[QString::fromLatin1(name)] = 0;
        // The callbacks are empty because the counts are taken in the builders. Holding the
        // subscriptions in `watches` keeps the four lists listened to for as long as the Page
        // lives.
        watches.push_back(f.container.listen(kavri::home::trendingProductsProvider, [] {}));
        watches.push_back(f.container.listen(kavri::home::justListedProvider, [] {}));
        watches.push_back(f.container.listen(kavri::profile::myListingsProvider, [] {}));
        watches.push_back(f.container.listen(kavri::sales::mySalesProvider, [] {}));
    }

    // Loads the page and finds the owner card's state object. False means that the page did not
    // load or has no such card. A hidden card still counts as found, so this also returns true for
    // visitors and guests.
    bool open()
    {
        root = f.view.load(QStringLiteral("features/listings/screens/ListingDetailScreen.qml"),
                           {{QStringLiteral("itemId"), QStringLiteral("p1")}});
        if (!root)
            return false;
        // Waits for the listing to arrive, but gives up after 100 rounds without failing by
        // itself; the search for the card below then decides the result.
        for (int i = 0; i < 100 && !f.view.find(QStringLiteral("detailsCard")); ++i)
            f.view.settle(30);
        f.view.settle(50);
        // view.find() does not return the card while it is hidden, as the visitor test checks, so
        // the search goes through findAny().
        QQuickItem *cardItem = findAny(root, QStringLiteral("ownerEditCard"));
        card = cardItem ? cardItem->findChild<OwnerEditCardState *>() : nullptr;
        return card != nullptr;
    }
    // Depth-first over the visual children, starting with the item itself, and without regard to
    // visibility. Returns the first item with this object name, or null.
    static QQuickItem *findAny(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findAny(child, name))
                return found;
        return nullptr;
    }
    // What was sent since the last call, after the backend went quiet.
    QStringList take()
    {
        // Without this wait a late request would be missing here and turn up in the next take(),
        // where it would look like the effect of a later action.
        f.view.settle(80);
        QStringList out = sent;
        sent.clear();
        return out;
    }
    // The lists built again since the last call.
    QStringList rebuilt()
    {
        QStringList out;
        for (auto it = feeds.builds.begin(); it != feeds.builds.end(); ++it) {
            // One build is the resting state, so a list is reported from the second on: a reload
            // takes the count from 1 to 2, the name is returned, and the count goes back to 1.
            // Call it after take(), whose wait lets pending builds finish; a first build that came
            // after this reset would be reported as a reload.
            if (it.value() > 1)
                out.append(it.key());
            it.value() = 1;
        }
        return out;
    }
    // Empty when nothing is shown, so a test can compare with QString() to state that nothing was
    // said.
    QString message()
    {
        return f.context.messages()->shown() ? f.context.messages()->current().text : QString();
    }
    // Unlike message() this does not ask whether a message is shown, so check message() first.
    QColor messageColor() { return f.context.messages()->current().background; }

    // Has to be declared before `f`: members are initialised in this order, and f's initialiser
    // calls feeds.overrides(). It is also destroyed after `f`, so the builders never outlive their
    // counters.
    Feeds feeds;
    AppFixture f;
    Json row;
    // Refuses PATCH requests while true. The tests set it once the page is open, just before the
    // change they want refused.
    bool refuse = false;
    Json reviewRefusal; // when set, the answer to a review's insert
    QStringList sent;
    // Declared after `f`, so the subscriptions end before the container they belong to.
    std::vector<state::ProviderSubscription> watches;
    // This and `card` are null until open() has succeeded; both point into the loaded page and are
    // not owned here.
    QQuickItem *root = nullptr;
    OwnerEditCardState *card = nullptr;
};

const QStringList kAllFeeds{"justListed", "myListings", "mySales", "trending"};
// Saving the edit sheet changes title, description and price but not the status, so the sales are
// not loaded again.
const QStringList kFeedsButSales{"justListed", "myListings", "trending"};

} // namespace

// Qt Test calls the slots in the order of declaration, and a slot with a _data partner once per
// row. The tests that need a page build a new Page inside the slot, so one row's changes to the
// listing do not reach the next.
class TestOwnerTools : public QObject
{
    Q_OBJECT
private slots:
    void wordingAndButtonsPerStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        const QString live = "This is your listing — edit, pause, or mark it sold.";
        QTest::newRow("approved") << "approved" << live << QStringList{"edit", "pause", "markSold"};
        // "pending" stands for the statuses other than paused and sold: the card gives them the
        // wording and buttons of a live listing.
        QTest::newRow("any other status is live") << "pending" << live << QStringList{"edit", "pause", "markSold"};
        QTest::newRow("paused") << "paused" << "Paused — hidden from buyers. Activate to relist."
                                << QStringList{"edit", "activate", "markSold"};
        QTest::newRow("sold") << "sold" << "Sold — removed from the marketplace and added to revenue."
                              << QStringList{"edit", "relist"};
    }
    void wordingAndButtonsPerStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        Page p(kSeller, status);
        QVERIFY(p.open());
        QVERIFY(p.card->shown());
        QCOMPARE(p.f.view.textOf(QStringLiteral("ownerStatusText")), text);
        QStringList shownButtons;
        // Checked twice: here the keys and their order in the card's state, below that each key
        // has a visible "owner_<key>" item on the page.
        for (const QVariant &b : p.card->buttons())
            shownButtons.append(b.toMap().value(QStringLiteral("key")).toString());
        QCOMPARE(shownButtons, buttons);
        for (const QString &key : buttons)
            QVERIFY2(p.f.view.find(QStringLiteral("owner_") + key), qPrintable(key));
    }

    // Nobody but the signed-in seller sees the card; it takes no space for them.
    void onlyTheSellerSeesTheCard_data()
    {
        // A QVariant column because a row needs to say "nobody": an invalid value becomes
        // std::nullopt, which is the signed-out page.
        QTest::addColumn<QVariant>("user");
        QTest::newRow("visitor") << QVariant("buyer-1");
        QTest::newRow("guest") << QVariant();
    }
    void onlyTheSellerSeesTheCard()
    {
        QFETCH(QVariant, user);
        Page p(user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt);
        QVERIFY(p.open());
        QVERIFY(!p.card->shown());
        QVERIFY(!p.f.view.find(QStringLiteral("ownerEditCard")));
        // The item exists for visitors too, so being hidden is not enough; with a height left over
        // the page would show a gap.
        QCOMPARE(Page::findAny(p.root, QStringLiteral("ownerEditCard"))->height(), 0.0);
        // There is no button to click, so the action is called directly: even then it must not
        // send an update for somebody else's listing.
        p.card->run(QStringLiteral("pause"), p.root);
        // The requests of opening the page are still in the list, as nothing has taken them yet,
        // so the check is for the absence of a PATCH and not for an empty list.
        QVERIFY(!p.take().join(' ').contains(QLatin1String("PATCH")));
    }

    // Each status change: one update, then the page and every list load again, then the green text.
    void statusChanges_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("message");
        QTest::newRow("pause") << "approved" << "pause" << R"(PATCH products {"status":"paused"})"
                               << "Listing paused — hidden from the marketplace (still in My Listings).";
        QTest::newRow("activate") << "paused" << "activate" << R"(PATCH products {"status":"approved"})"
                                  << "Listing is live again on the marketplace.";
        // Sends the same update as "activate"; what differs is the status it starts from and the
        // text.
        QTest::newRow("relist") << "sold" << "relist" << R"(PATCH products {"status":"approved"})"
                                << "Relisted — live on the marketplace again.";
    }
    void statusChanges()
    {
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, update);
        QFETCH(QString, message);
        Page p(kSeller, status);
        QVERIFY(p.open());
        p.take();
        p.rebuilt();
        QVERIFY(p.f.view.click(QStringLiteral("owner_") + button));
        // The message comes after the update has been answered, so waiting for it ensures that the
        // request was sent before take() looks.
        QTRY_COMPARE(p.message(), message);
        const QStringList sent = p.take();
        // The update has to be the first request. The loads after it may come in another order, so
        // they are checked by presence.
        QCOMPARE(sent.value(0), update);
        QVERIFY2(sent.contains(QStringLiteral("GET products")), qPrintable(sent.join('\n')));
        QCOMPARE(p.rebuilt(), kAllFeeds);
        // Compared a second time because the page has loaded again in between, and that must not
        // take the message away.
        QCOMPARE(p.message(), message);
        QCOMPARE(p.messageColor(), QColor::fromRgb(0x10B981));
        // The page shows the card in its new status once the listing has loaded again.
        QCOMPARE(p.card->statusKind(), OwnerEditCardState::kindOf(QString::fromStdString(p.row["status"].get<std::string>())));
    }

    // A refused change shows nothing and loads nothing again; the card stays as it was.
    void refusedChangeLeavesEverything()
    {
        Page p;
        QVERIFY(p.open());
        p.take();
        p.rebuilt();
        p.refuse = true;
        // The failure ends as a warning in the log instead of a message to the user. The
        // expectation has to be set before the action, and Qt Test fails the test if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unhandled failure"));
        p.card->run(QStringLiteral("pause"), p.root);
        // The whole list is compared: the refused update and no load after it.
        QCOMPARE(p.take(), QStringList{R"(PATCH products {"status":"paused"})"});
        QCOMPARE(p.rebuilt(), QStringList());
        QCOMPARE(p.message(), QString());
        QCOMPARE(p.card->statusKind(), QStringLiteral("live"));
    }

    // The dialog starts from the exact listed price; what it lets through is stored as the sale price.
    void markSold_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("typed"); // "=": left as filled in; "cancel": Cancel
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("update"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        const QString sold = "Marked as sold — added to your revenue.";
        // The field shows two decimals, yet the number sent is the listed 99.6.
        QTest::newRow("left as filled in, fractional")
            << 99.6 << "=" << "99.60" << R"(PATCH products {"status":"sold","sold_price":99.6})" << sold;
        // The field shows a whole price without decimals, while the JSON has 1500.0 because the
        // value is a double.
        QTest::newRow("whole price") << 1500.0 << "=" << "1500" << R"(PATCH products {"status":"sold","sold_price":1500.0})"
                                     << sold;
        QTest::newRow("typed, blanks around") << 1500.0 << " 1200 " << "1500"
                                              << R"(PATCH products {"status":"sold","sold_price":1200.0})" << sold;
        QTest::newRow("zero is a price") << 1500.0 << "0" << "1500" << R"(PATCH products {"status":"sold","sold_price":0.0})"
                                         << sold;
        QTest::newRow("negative refused") << 1500.0 << "-5" << "1500" << "" << "Enter a valid price";
        QTest::newRow("letters refused") << 1500.0 << "abc" << "1500" << "" << "Enter a valid price";
        QTest::newRow("not finite refused") << 1500.0 << "inf" << "1500" << "" << "Enter a valid price";
        QTest::newRow("cancel") << 1500.0 << "cancel" << "1500" << "" << "";
    }
    void markSold()
    {
        QFETCH(double, price);
        QFETCH(QString, typed);
        QFETCH(QString, shownText);
        QFETCH(QString, update);
        QFETCH(QString, message);
        Page p(kSeller, QStringLiteral("approved"), price);
        QVERIFY(p.open());
        p.take();
        p.rebuilt();
        p.card->run(QStringLiteral("markSold"), p.root);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("salePriceField")));
        p.f.view.settle(350); // slid in
        QQuickItem *field = p.f.view.find(QStringLiteral("salePriceField"));
        QCOMPARE(field->property("text").toString(), shownText);
        QCOMPARE(p.f.view.textOf(QStringLiteral("salePricePrefix")), QStringLiteral("UGX "));
        if (typed == QLatin1String("cancel")) {
            QVERIFY(p.f.view.click(QStringLiteral("markSoldCancel")));
        } else {
            // Setting the property replaces the filled-in price; typed keys would have to deal
            // with the text that is already there.
            if (typed != QLatin1String("="))
                field->setProperty("text", typed);
            QVERIFY(p.f.view.click(QStringLiteral("confirmSoldButton")));
        }
        // For the cancel row the empty message below matches at once, so this wait is what gives a
        // wrong message or a late request the time to appear.
        p.f.view.settle(400);
        QTRY_COMPARE(p.message(), message);
        const QStringList sent = p.take();
        if (update.isEmpty()) {
            QCOMPARE(sent, QStringList());
            QCOMPARE(p.rebuilt(), QStringList());
            // A refused price keeps the dialog open with what was typed.
            QCOMPARE(bool(p.f.view.find(QStringLiteral("salePriceField"))), typed != QLatin1String("cancel"));
            return;
        }
        QCOMPARE(sent.value(0), update);
        QCOMPARE(p.rebuilt(), kAllFeeds);
        // Retried because the card takes the new status from the listing, which has to load again
        // first.
        QTRY_COMPARE(p.card->statusKind(), QStringLiteral("sold"));
    }

    // The listing page's edit sheet: what a save sends, says and loads again.
    void editSheet_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price"); // "=": left as filled in
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("update"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        const QString invalid = "Enter a valid title and price";
        const QString drop = "Listing updated — buyers who saved it will be notified of the price drop.";
        // The text "1500.40" has to read back as exactly 1500.4. Any loss on the way could make
        // the saved price lower than the listed one and announce a drop that did not happen.
        QTest::newRow("untouched fractional price: same price, no drop")
            << "=" << "=" << "=" << false << R"(PATCH products {"title":"Sofa","description":"Blue","price":1500.4})"
            << "Listing updated.";
        // Title and description are trimmed. A blank description is sent as "", so it clears the
        // stored one, whereas a blank review comment is left out of its request.
        QTest::newRow("lower price")
            << " Big sofa " << "1200" << " " << false << R"(PATCH products {"title":"Big sofa","description":"","price":1200.0})"
            << drop;
        // 1500.39 against 1500.4: the comparison is on the exact prices, so a cent is enough for
        // the price-drop text.
        QTest::newRow("lower by a cent") << "=" << "1500.39" << "=" << false
                                         << R"(PATCH products {"title":"Sofa","description":"Blue","price":1500.39})" << drop;
        QTest::newRow("higher price") << "=" << "2000.5" << "=" << false
                                      << R"(PATCH products {"title":"Sofa","description":"Blue","price":2000.5})"
                                      << "Listing updated.";
        // Zero is refused for a listing but accepted as a sale price in the mark-sold dialog.
        QTest::newRow("zero") << "=" << "0" << "=" << false << "" << invalid;
        QTest::newRow("negative") << "=" << "-3" << "=" << false << "" << invalid;
        QTest::newRow("letters") << "=" << "12a" << "=" << false << "" << invalid;
        // Refused as a whole; reading it as 1 or guessing 1500 would store a price the owner did
        // not confirm.
        QTest::newRow("pasted thousands separator") << "=" << "1,500" << "=" << false << "" << invalid;
        QTest::newRow("not finite") << "=" << "inf" << "=" << false << "" << invalid;
        QTest::newRow("empty price") << "=" << "" << "=" << false << "" << invalid;
        QTest::newRow("blank title") << "   " << "=" << "=" << false << "" << invalid;
        QTest::newRow("refused update") << "=" << "=" << "=" << true
                                        << R"(PATCH products {"title":"Sofa","description":"Blue","price":1500.4})"
                                        << "Could not update: PostgrestException(message: not allowed, code: 42501, "
                                           "details: null, hint: null)";
    }
    void editSheet()
    {
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(QString, description);
        QFETCH(bool, refuse);
        QFETCH(QString, update);
        QFETCH(QString, message);
        Page p;
        QVERIFY(p.open());
        p.take();
        p.rebuilt();
        p.refuse = refuse;
        p.card->run(QStringLiteral("edit"), p.root);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("saveListingButton")));
        p.f.view.settle(350); // slid in
        QCOMPARE(p.f.view.textOf(QStringLiteral("editTitleField")), QStringLiteral("Sofa"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("editPriceField")), QStringLiteral("1500.40"));
        QCOMPARE(p.f.view.find(QStringLiteral("editPriceField"))->property("label").toString(), QStringLiteral("Price (UGX)"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("editDescriptionField")), QStringLiteral("Blue"));
        if (title != QLatin1String("="))
            p.f.view.find(QStringLiteral("editTitleField"))->setProperty("text", title);
        if (price != QLatin1String("="))
            p.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", price);
        if (description != QLatin1String("="))
            p.f.view.find(QStringLiteral("editDescriptionField"))->setProperty("text", description);
        QVERIFY(p.f.view.click(QStringLiteral("saveListingButton")));
        QTRY_COMPARE(p.message(), message);
        const QStringList sent = p.take();
        // The sheet closes when an update was sent and accepted. Invalid input sends nothing and a
        // refused update fails, and both leave it open.
        const bool closes = !update.isEmpty() && !refuse;
        QTRY_COMPARE(bool(p.f.view.find(QStringLiteral("saveListingButton"))), !closes);
        if (update.isEmpty()) {
            QCOMPARE(sent, QStringList());
            return;
        }
        QCOMPARE(sent.value(0), update);
        if (refuse) {
            // The page did not change on the backend, so there is nothing to load again.
            QCOMPARE(p.rebuilt(), QStringList());
            // Open with what was typed, and it can be saved again.
            QVERIFY(p.f.view.find(QStringLiteral("saveListingButton"))->isEnabled());
            QCOMPARE(p.f.view.textOf(QStringLiteral("editPriceField")), QStringLiteral("1500.40"));
            return;
        }
        QCOMPARE(p.messageColor(), QColor::fromRgb(0x10B981));
        QCOMPARE(p.rebuilt(), kFeedsButSales);
        QVERIFY(sent.contains(QStringLiteral("GET products")));
    }

    // A megabyte title and description (one word, or lines of words): the sheet opens at once
    // showing their first parts, and saving sends them whole, also after the description was
    // clicked and so took the whole text.
    void longTextsOpenQuicklyAndStayWhole_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsOpenQuicklyAndStayWhole()
    {
        QFETCH(QString, text);
        Page p;
        // Set before open(), so the first load already brings the long texts.
        p.row["title"] = text.toStdString();
        p.row["description"] = text.toStdString();
        QVERIFY(p.open());
        p.take();
        // Started after the page has opened, so that the pauses it measures are those of opening
        // the sheet and not of loading the page.
        kavri::test::PauseMeter pauses;
        p.card->run(QStringLiteral("edit"), p.root);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("saveListingButton")));
        p.f.view.settle(350);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // Until a field is clicked it holds the shortened text that shown() gives, not the whole
        // one.
        QCOMPARE(p.f.view.textOf(QStringLiteral("editTitleField")), kavri::ui::user_text::shown(text));
        QCOMPARE(p.f.view.textOf(QStringLiteral("editDescriptionField")), kavri::ui::user_text::shown(text));

        // The click makes the description field take the whole text. The title is not clicked, so
        // the save below covers both cases: a field holding everything and one holding its first
        // part.
        QVERIFY(p.f.view.click(QStringLiteral("editDescriptionField")));
        QTRY_COMPARE(p.f.view.textOf(QStringLiteral("editDescriptionField")).size(), text.size());
        QVERIFY(p.f.view.click(QStringLiteral("saveListingButton")));
        QTRY_COMPARE(p.message(), QStringLiteral("Listing updated."));
        const QString update = p.take().value(0);
        const QString prefix = QStringLiteral("PATCH products ");
        QVERIFY(update.startsWith(prefix));
        // What follows the prefix is the request's JSON body. It is parsed so that the two texts
        // can be compared by themselves.
        const Json sent = Json::parse(update.mid(prefix.size()).toStdString());
        // The title field still held the shortened text at the save, so this fails if the sheet
        // sends what the field shows. Saving trims, hence trimmed() on the expected side.
        QCOMPARE(QString::fromStdString(sent["title"].get<std::string>()), text.trimmed());
        QCOMPARE(QString::fromStdString(sent["description"].get<std::string>()), text.trimmed());
    }

    // Dismissing the sheet discards what was typed: nothing is sent, nothing is said, and the next
    // opening starts from the listing again.
    void dismissedSheetSendsNothing()
    {
        Page p;
        QVERIFY(p.open());
        p.take();
        p.card->run(QStringLiteral("edit"), p.root);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("saveListingButton")));
        p.f.view.settle(350);
        // A valid, lower price: had the sheet saved on closing, both a request and a price-drop
        // text would appear.
        p.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("99"));
        QTest::keyClick(p.f.view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!p.f.view.find(QStringLiteral("saveListingButton")));
        p.f.view.settle(300);
        QCOMPARE(p.take(), QStringList());
        QCOMPARE(p.message(), QString());
        p.card->run(QStringLiteral("edit"), p.root);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("saveListingButton")));
        QCOMPARE(p.f.view.textOf(QStringLiteral("editPriceField")), QStringLiteral("1500.40"));
    }

    void priceTexts_data()
    {
        QTest::addColumn<QString>("text");
        // In both columns an invalid QVariant means that the text is refused.
        QTest::addColumn<QVariant>("listing");
        QTest::addColumn<QVariant>("sale");
        QTest::newRow("whole") << "1500" << QVariant(1500.0) << QVariant(1500.0);
        QTest::newRow("fraction, blanks") << " 12.5 " << QVariant(12.5) << QVariant(12.5);
        // The one row where the two rules differ: a listing needs a price above zero, a sale may
        // be for nothing.
        QTest::newRow("zero") << "0" << QVariant() << QVariant(0.0);
        QTest::newRow("negative") << "-1" << QVariant() << QVariant();
        QTest::newRow("separator") << "1,500" << QVariant() << QVariant();
        QTest::newRow("nan") << "nan" << QVariant() << QVariant();
        QTest::newRow("empty") << "" << QVariant() << QVariant();
    }
    void priceTexts()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, listing);
        QFETCH(QVariant, sale);
        // Turns "no price" into an invalid QVariant, so that one comparison covers both a refusal
        // and a wrong number.
        const auto asVariant = [](std::optional<double> v) { return v ? QVariant(*v) : QVariant(); };
        QCOMPARE(asVariant(PriceInput::listingPrice(text)), listing);
        QCOMPARE(asVariant(PriceInput::salePrice(text)), sale);
    }

    void priceFieldTexts()
    {
        // Whole prices get no decimals and others at least two: 1500 gives "1500", 1500.4 gives
        // "1500.40".
        QCOMPARE(PriceInput::fieldText(1500), QStringLiteral("1500"));
        QCOMPARE(PriceInput::fieldText(1500.4), QStringLiteral("1500.40"));
        QCOMPARE(PriceInput::fieldText(99.6), QStringLiteral("99.60"));
        // More decimals than cents are not rounded away.
        QCOMPARE(PriceInput::fieldText(0.125), QStringLiteral("0.125"));
        // Text and number must survive the round trip exactly, which also rules out a thousands
        // separator, since parsing would refuse it.
        QCOMPARE(PriceInput::parse(PriceInput::fieldText(1234567.89)).value(), 1234567.89);
    }

    // Another page's sheet: its own label and price-drop text, and the caller's save.
    void sharedSheetForOtherPages()
    {
        // Signed in as somebody other than the seller: the sheet works from the values and the
        // save function it is handed and does not ask who owns the page's listing.
        Page p(QStringLiteral("buyer-1"));
        QVERIFY(p.open());
        QStringList saved;
        // The description is not set, and the sheet has to show that as an empty field.
        EditListingValues values;
        values.title = QStringLiteral("Plumbing");
        values.price = 1500;
        values.currency = QStringLiteral("KES");
        values.priceLabel = QStringLiteral("Starting price");
        kavri::listings::showEditListingSheet(p.root, values, [&](QString t, QString d, double price) -> QCoro::Task<void> {
            // QString::number(1200.0) gives "1200", which is why the expected list has no
            // decimals.
            saved << t << d << QString::number(price);
            co_return;
        });
        QTRY_VERIFY(p.f.view.find(QStringLiteral("saveListingButton")));
        p.f.view.settle(350); // slid in
        QCOMPARE(p.f.view.find(QStringLiteral("editPriceField"))->property("label").toString(),
                 QStringLiteral("Starting price (KES)"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("editDescriptionField")), QString());
        p.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("1200"));
        QVERIFY(p.f.view.click(QStringLiteral("saveListingButton")));
        // Compared without waiting: the save function does not suspend, so it has already run when
        // the click returns.
        QCOMPARE(saved, (QStringList{"Plumbing", "", "1200"}));
        QCOMPARE(p.message(), QStringLiteral("Updated — buyers who saved it will be notified of the price drop."));
        QTRY_VERIFY(!p.f.view.find(QStringLiteral("saveListingButton")));
    }

    // The owner's strip on a service or property page: its message and "Edit".
    void ownerBanner()
    {
        AppFixture f;
        // The small QML item counts the banner's edit signals in `edits`, so the test can tell one
        // click from none or two.
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nItem {\n  property int edits: 0\n"
                                           "  OwnerEditBanner { width: 400; message: \"This is your service.\"; "
                                           "onEdit: parent.edits++ }\n}\n");
        QVERIFY(root);
        QCOMPARE(f.view.textOf(QStringLiteral("ownerBannerMessage")), QStringLiteral("This is your service."));
        QVERIFY(f.view.click(QStringLiteral("ownerBannerEdit")));
        QCOMPARE(root->property("edits").toInt(), 1);
    }

    // The shared review call: what it stores for the named entity, when it thanks, and its failures.
    void writeReviewDialog_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QString>("comment"); // "cancel": Cancel
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // the backend's answer to the insert: code|message
        // The rating is 4.0 because the test clicks "inputStar3" and the stars are numbered from
        // 0.
        QTest::newRow("blank comment stores none")
            << QVariant("buyer-1") << "   "
            << R"(POST reviews {"reviewer_id":"buyer-1","entity_type":"service","entity_id":"s1","rating":4.0})"
            << "Thanks for your review!" << "";
        QTest::newRow("comment trimmed")
            << QVariant("buyer-1") << " Great work "
            << R"(POST reviews {"reviewer_id":"buyer-1","entity_type":"service","entity_id":"s1","rating":4.0,"comment":"Great work"})"
            << "Thanks for your review!" << "";
        QTest::newRow("cancel stores and says nothing") << QVariant("buyer-1") << "cancel" << "" << "" << "";
        // The dialog opens for a guest too; the failure comes at submit, before a request is sent.
        QTest::newRow("signed out") << QVariant() << "" << "" << "Could not submit review: Not authenticated" << "";
        const QString stored = R"(POST reviews {"reviewer_id":"buyer-1","entity_type":"service","entity_id":"s1","rating":4.0})";
        // The three refusals show three treatments: 23505 gets a text of its own, 42501 passes on
        // the backend's message alone, and 23503 appears as the full exception text.
        QTest::newRow("second review of the same thing")
            << QVariant("buyer-1") << "" << stored << "Could not submit review: You have already reviewed this."
            << R"(23505|duplicate key value violates unique constraint "reviews_reviewer_entity_key")";
        QTest::newRow("own listing")
            << QVariant("buyer-1") << "" << stored << "Could not submit review: You cannot review your own listing."
            << "42501|You cannot review your own listing.";
        QTest::newRow("other refusals as the backend gives them")
            << QVariant("buyer-1") << "" << stored
            << "Could not submit review: PostgrestException(message: The reviewed item does not exist., code: 23503, "
               "details: null, hint: null)"
            << "23503|The reviewed item does not exist.";
    }
    void writeReviewDialog()
    {
        QFETCH(QVariant, user);
        QFETCH(QString, comment);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        Page p(user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt);
        // Split at the first bar: "42501|You cannot review your own listing." gives the code 42501
        // and the rest as the message.
        if (!refusal.isEmpty())
            p.reviewRefusal = Json{{"code", refusal.section(u'|', 0, 0)}, {"message", refusal.section(u'|', 1)},
                                   {"details", nullptr}, {"hint", nullptr}};
        QVERIFY(p.open());
        p.take();
        // A marker that message() does not return here: if it is still there at the end, the
        // callback did not run, while an empty string means that it ran with no message on screen.
        QString messageWhenDone = QStringLiteral("not called");
        // The returned task is kept but not awaited; the dialog is still open at this point, and
        // the clicks below are what let it finish.
        auto running = kavri::listings::showWriteReviewDialog(
            p.root, QStringLiteral("s1"), kavri::data::ReviewEntityType::service, [&]() -> QCoro::Task<void> {
                messageWhenDone = p.message();
                co_return;
            });
        QTRY_VERIFY(p.f.view.find(QStringLiteral("reviewSubmitButton")));
        p.f.view.settle(350); // slid in
        if (comment == QLatin1String("cancel")) {
            QVERIFY(p.f.view.click(QStringLiteral("reviewCancelButton")));
        } else {
            QVERIFY(p.f.view.click(QStringLiteral("inputStar3")));
            // An empty comment leaves the field untouched, while the row with three blanks types
            // them, so both ways to a missing comment are covered.
            if (!comment.isEmpty())
                QVERIFY(p.f.view.type(QStringLiteral("reviewCommentField"), comment));
            QVERIFY(p.f.view.click(QStringLiteral("reviewSubmitButton")));
        }
        p.f.view.settle(400);
        QTRY_COMPARE(p.message(), message);
        const QStringList sent = p.take();
        if (stored.isEmpty()) {
            QVERIFY(!sent.join(' ').contains(QLatin1String("POST reviews")));
            QCOMPARE(messageWhenDone, QStringLiteral("not called"));
            return;
        }
        // No comment key at all for a blank comment: the row's comment stays empty (null).
        QCOMPARE(sent.value(0), stored);
        // After a refused insert the caller's refresh must not run, as nothing new was stored.
        if (!refusal.isEmpty()) {
            QCOMPARE(messageWhenDone, QStringLiteral("not called"));
            return;
        }
        // The caller's refresh ran before the thanks.
        QCOMPARE(messageWhenDone, QString());
    }
};

// Supplies main(), which creates the application and runs the slots. The class with Q_OBJECT is
// declared in a .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(TestOwnerTools)
#include "tst_owner_tools.moc"
