// The product listing page against the local backend: the demo user Brian opens Amina's iPhone (a1)
// and sees its pictures, seller, specifications, reviews and similar listings with the requests of a
// first load and a counted view; he writes a review; "Message Seller" finds his conversation with
// David and starts one with Amina, whom he never wrote to; Amina sees her own layout; a guest sees the
// guest layout; an unknown id reads "Listing not found." and counts no view; David orders Amina's
// laptop at the price she lowered it to while his page was open; a buyer who saved the laptop sees
// the lowered price on the open page as its notification arrives. Brian, not the demo buyer David,
// elsewhere: the views and the review count as interests, and the home test reads David's.

#include "features/auth/providers/auth_providers.h"
#include "features/notifications/providers/notification_providers.h"
#include "core/state/state.h"
#include "features/listings/screens/listing_detail_screen_state.h"
#include "support/backend_rows.h"
#include "support/card_readers.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace kavri;
using kavri::backend::Json;
using kavri::listings::ListingDetailScreenState;
using kavri::test::LocalAppFixture;

namespace {

QString demo(char kind, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-%3")
        .arg(QChar::fromLatin1(kind))
        .arg(QStringLiteral("0000000"))
        .arg(n, 12, 10, QLatin1Char('0'));
}

QString demoUser(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A request line without its long select list.
QString shape(QString line)
{
    static const QRegularExpression select(QStringLiteral("select=[^&]*&?"));
    return line.remove(select);
}

struct Page
{
    // Tall enough to show the whole page without scrolling.
    LocalAppFixture f{QSize(400, 2400)};
    QQuickItem *app = nullptr;

    explicit Page(const QString &email = QString(), const QString &password = QString())
    {
        guestMode = email.isEmpty();
        if (!email.isEmpty()) {
            const bool signedIn =
                test::runTask(f.container.read(authProvider.notifier).signInWithPassword(email, password));
            if (!signedIn)
                qFatal("a demo user could not sign in");
        }
        f.container.setUserKey(f.currentUserId());
        f.counter->waitIdle();
        f.counter->take();
    }

    bool open(const QString &id)
    {
        f.router.go(QStringLiteral("/product/") + id);
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        // The page it replaced is gone before the test looks for buttons.
        return app != nullptr && QTest::qWaitFor([this] {
                   return app->findChildren<ListingDetailScreenState *>().size() == 1;
               });
    }

    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }

    ListingDetailScreenState *state() const
    {
        const QList<ListingDetailScreenState *> all = app->findChildren<ListingDetailScreenState *>();
        return all.isEmpty() ? nullptr : all.constLast();
    }

    QString phase() const
    {
        ListingDetailScreenState *s = state();
        return s ? s->phase() : QString();
    }

    Json rows(const QString &table, const QString &select, const QString &column, const QString &value)
    {
        return test::runTask(f.client->from(table).select(select).eq(column, value).execute());
    }

    qint64 views(const QString &id)
    {
        return rows(QStringLiteral("products"), QStringLiteral("view_count"), QStringLiteral("id"), id)[0]["view_count"]
            .get<qint64>();
    }

    // Only the page's own requests: the home tab under it and the cards' hearts are left out.
    QStringList pageShapes()
    {
        QStringList out;
        for (const QString &line : f.counter->take()) {
            const QString s = shape(line);
            if (s.startsWith(QLatin1String("GET products?status=eq.approved&location"))
                || s.startsWith(QLatin1String("GET products?status=eq.approved&category_id=in."))
                || s.startsWith(QLatin1String("GET services")) || s.startsWith(QLatin1String("GET categories"))
                || s.startsWith(QLatin1String("GET messages")) || s.contains(QLatin1String("user_interest"))
                || s.contains(QLatin1String("select=entity_id")) || s.startsWith(QLatin1String("GET notifications"))
                || (s.startsWith(QLatin1String("GET favorites")) && !s.endsWith(QLatin1String("entity_id=eq.")
                                                                                 + demo('a', 1))))
                continue;
            out << s;
        }
        out.sort();
        return out;
    }
};

} // namespace

class TestListingPageE2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    void buyerSeesTheListingAndWritesAReview()
    {
        Page p(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"));
        const QString a1 = demo('a', 1);
        const qint64 viewsBefore = p.views(a1);
        const int reviewsBefore = int(p.rows(QStringLiteral("reviews"), QStringLiteral("id"), QStringLiteral("entity_id"), a1).size());
        p.f.counter->take();

        QVERIFY(p.open(a1));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        ListingDetailScreenState *s = p.state();
        QTRY_COMPARE_WITH_TIMEOUT(s->similarState(), QStringLiteral("shown"), 10000);
        QTRY_COMPARE(s->reviewsHeading(), QStringLiteral("Reviews (%1)").arg(reviewsBefore));
        QVERIFY(p.f.counter->waitIdle());
        const QString me = p.f.currentUserId();
        QStringList expected{
            "GET products?id=eq." + a1,
            "POST rpc/increment_product_views",
            "GET favorites?user_id=eq." + me + "&entity_type=eq.product&entity_id=eq." + a1,
            "GET reviews?entity_type=eq.product&entity_id=eq." + a1 + "&order=created_at.desc.nullslast&limit=20",
            "GET products?status=eq.approved&category_id=eq.2&order=is_sponsored.desc.nullslast,"
            "trending_score.desc.nullslast,created_at.desc.nullslast&offset=0&limit=6",
            "GET product_specs?product_id=eq." + a1 + "&order=sort_order.desc.nullslast",
            "GET blocks?blocker_id=eq." + me + "&blocked_id=eq." + demoUser(2),
        };
        expected.sort();
        const QStringList sent = p.pageShapes();
        QVERIFY2(sent == expected, qPrintable(sent.join(QLatin1Char('\n'))));
        QCOMPARE(p.views(a1), viewsBefore + 1);

        // What the page shows of the demo listing.
        QCOMPARE(s->images().size(), 2);
        QVERIFY(p.f.view.find(QStringLiteral("galleryDots"))->isVisible());
        QCOMPARE(s->badgeText(), QStringLiteral("Sponsored"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 3.2M"));
        QCOMPARE(s->sellerName(), QStringLiteral("Amina Nakato"));
        QCOMPARE(s->viewer(), QStringLiteral("visitor"));
        QVERIFY(s->ordersShown());
        QVERIFY(p.f.view.find(QStringLiteral("viewShopButton"))->isEnabled());
        QCOMPARE(test::shownSpecLines(p.f.view, p.f.view.find(QStringLiteral("specsCard"))),
                 (QStringList{"Storage=256 GB", "Colour=Graphite", "Battery=91%"}));
        QVERIFY(p.shown(QStringLiteral("codOrderButton")));
        QVERIFY(p.shown(QStringLiteral("reportBlockRow")));
        for (int i = 0; i < s->similar()->rowCount(); ++i)
            QVERIFY(s->similar()->keyAt(i) != a1);

        // A four-star review: stored, counted in the heading, the listing read again (another view).
        QVERIFY(p.f.view.click(QStringLiteral("writeReviewButton")));
        QTRY_VERIFY(p.f.view.find(QStringLiteral("reviewSubmitButton")));
        p.f.view.settle(300);
        QVERIFY(p.f.view.click(QStringLiteral("inputStar3")));
        // Its own words, so a review left by an earlier run on the same database is not counted.
        const QString words = QStringLiteral("Battery as described %1").arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(p.f.view.type(QStringLiteral("reviewCommentField"), words));
        QVERIFY(p.f.view.click(QStringLiteral("reviewSubmitButton")));
        QTRY_COMPARE_WITH_TIMEOUT(p.f.context.messages()->current().text, QStringLiteral("Thanks for your review!"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(s->reviewsHeading(), QStringLiteral("Reviews (%1)").arg(reviewsBefore + 1), 10000);
        QVERIFY(p.f.counter->waitIdle());
        const Json mine = test::runTask(p.f.client->from(QStringLiteral("reviews"))
                                            .select(QStringLiteral("rating, comment"))
                                            .eq(QStringLiteral("entity_id"), a1)
                                            .eq(QStringLiteral("reviewer_id"), me)
                                            .eq(QStringLiteral("comment"), words)
                                            .execute());
        QCOMPARE(int(mine.size()), 1);
        QCOMPARE(mine[0]["rating"].get<double>(), 4.0);
        QCOMPARE(p.views(a1), viewsBefore + 2);
    }

    // The conversation with David (a14's seller) is found; one with Amina (a1's) is made with both
    // people, or found when an earlier run on the same database made it.
    void messageSeller()
    {
        Page p(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"));
        QVERIFY(p.open(demo('a', 14)));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        QVERIFY(p.f.view.click(QStringLiteral("messageSellerButton")));
        QTRY_COMPARE_WITH_TIMEOUT(p.f.router.location(), QStringLiteral("/chat/") + demo('e', 2), 10000);
        QCOMPARE(p.f.router.stack().constLast().arguments().value(QStringLiteral("otherUserName")).toString(),
                 QStringLiteral("David Kato"));

        const QString amina = demoUser(2);
        const QString me = p.f.currentUserId();
        QVERIFY(p.open(demo('a', 1)));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        QVERIFY(p.f.view.click(QStringLiteral("messageSellerButton")));
        QTRY_VERIFY_WITH_TIMEOUT(p.f.router.location().startsWith(QStringLiteral("/chat/")), 10000);
        const QString conversation = p.f.router.location().mid(6);
        QVERIFY(conversation != demo('e', 1) && conversation != demo('e', 3));
        const Json people = p.rows(QStringLiteral("conversation_participants"), QStringLiteral("user_id"),
                                   QStringLiteral("conversation_id"), conversation);
        QStringList ids;
        for (const Json &row : people)
            ids << QString::fromStdString(row["user_id"].get<std::string>());
        ids.sort();
        QStringList both{me, amina};
        both.sort();
        QCOMPARE(ids, both);
    }

    // Amina on her own listing: no order, report or bottom bar, no "Write a review".
    // Amina lowers her laptop's price while David has its page open: ordering reads the listing again,
    // the sheet and the page show the new price, and the order stores the new total. (The laptop is
    // in the category David likes most already, so his view and order leave his interests' ranking
    // as the home test expects it; nobody saved it, so the lower price notifies nobody.)
    void anOrderCarriesTheCurrentPrice()
    {
        const QString laptop = demo('a', 3);
        test::LocalBackendClient amina;
        test::runTask(amina.client->start());
        test::signIn(*amina.client, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        const auto setPrice = [&](double price) {
            backend::QueryBuilder update = amina.client->from(QStringLiteral("products"));
            update.update(Json{{"price", price}}).eq(QStringLiteral("id"), Json(laptop));
            test::runTask(update.execute());
        };
        const double listed =
            test::rows(*amina.client, QStringLiteral("products"), QStringLiteral("price"), {{"id", laptop}})[0]["price"]
                .get<double>();
        // Other tests read the laptop's price: it goes back whatever happens here.
        const std::unique_ptr<void, std::function<void(void *)>> restore(reinterpret_cast<void *>(1),
                                                                          [&](void *) { setPrice(listed); });

        Page p(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        QVERIFY(p.open(laptop));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        QTRY_VERIFY(p.f.view.find(QStringLiteral("orderNowButton")));
        setPrice(2399000);
        QVERIFY(p.f.counter->waitIdle());
        p.f.counter->take();

        QVERIFY(p.f.view.click(QStringLiteral("orderNowButton")));
        QTRY_VERIFY_WITH_TIMEOUT(p.f.view.find(QStringLiteral("placeOrderButton")), 10000);
        QCOMPARE(p.f.view.textOf(QStringLiteral("orderPrice")), QStringLiteral("Price: UGX 2,399,000"));
        QCOMPARE(p.f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 2.4M"));
        p.f.view.settle(300);
        const QString phone = QStringLiteral("+2567%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        p.f.view.find(QStringLiteral("orderQuantityField"))->setProperty("text", QString());
        QVERIFY(p.f.view.type(QStringLiteral("orderQuantityField"), QStringLiteral("2")));
        QVERIFY(p.f.view.type(QStringLiteral("orderPhoneField"), phone));
        QVERIFY(p.f.view.type(QStringLiteral("orderAddressField"), QStringLiteral("Plot 9, Ntinda")));
        QVERIFY(p.f.view.click(QStringLiteral("placeOrderButton")));
        QTRY_VERIFY_WITH_TIMEOUT(p.f.context.messages()->current().text
                                     == QStringLiteral("Order placed ✓ — the seller will confirm."),
                                 10000);
        QVERIFY(p.f.counter->waitIdle());
        const QStringList sent = p.f.counter->take().filter(QRegularExpression(QStringLiteral("^[A-Z]+ product")));
        QCOMPARE(sent, (QStringList{QStringLiteral("GET products?select=price,currency&id=eq.") + laptop,
                                    QStringLiteral("POST product_orders")}));

        const Json orders = test::rows(*p.f.client, QStringLiteral("product_orders"), QStringLiteral("quantity,total"),
                                       {{"buyer_id", demoUser(5)}, {"phone", phone}});
        QCOMPARE(orders.size(), size_t(1));
        QCOMPARE(orders[0]["quantity"].get<int>(), 2);
        QCOMPARE(orders[0]["total"].get<double>(), 4798000.0);
    }

    // A buyer who saved the laptop has its page open over the tab shell when Amina lowers its price:
    // the price-drop notification makes the page read the price again (one request, no view counted)
    // and show it, with nothing pressed.
    void aPriceDropShowsOnTheOpenPage()
    {
        const QString laptop = demo('a', 3);
        test::LocalBackendClient amina;
        test::runTask(amina.client->start());
        test::signIn(*amina.client, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        const auto setPrice = [&](double price) {
            backend::QueryBuilder update = amina.client->from(QStringLiteral("products"));
            update.update(Json{{"price", price}}).eq(QStringLiteral("id"), Json(laptop));
            test::runTask(update.execute());
        };
        const double listed =
            test::rows(*amina.client, QStringLiteral("products"), QStringLiteral("price"), {{"id", laptop}})[0]["price"]
                .get<double>();

        LocalAppFixture f(QSize(400, 1200));
        const QString email =
            QStringLiteral("pricewatch-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const auto outcome = test::runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-price")));
        const QString buyer = outcome.session->user().id();
        f.container.setUserKey(buyer);
        test::runTask(f.client->from(QStringLiteral("favorites"))
                          .insert(Json{{"user_id", buyer.toStdString()},
                                       {"entity_type", "product"},
                                       {"entity_id", laptop.toStdString()}})
                          .execute());
        // The laptop's price and popularity go back whatever happens here: other tests read them.
        const std::unique_ptr<void, std::function<void(void *)>> restore(reinterpret_cast<void *>(1), [&](void *) {
            setPrice(listed);
            test::runTask(f.client->from(QStringLiteral("favorites"))
                              .deleteRows()
                              .eq(QStringLiteral("user_id"), buyer.toStdString())
                              .execute());
        });

        f.router.go(QStringLiteral("/home"));
        QQuickItem *app = f.view.load(QStringLiteral("KavriApp.qml"));
        QVERIFY(app);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto latest = f.container.read(notifications::latestNotificationProvider);
                return latest.hasValue() && !latest.isLoading();
            }(),
            15000);
        f.router.push(QStringLiteral("/product/") + laptop);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChildren<ListingDetailScreenState *>().size() == 1, 10000);
        ListingDetailScreenState *page = app->findChildren<ListingDetailScreenState *>().constFirst();
        QTRY_COMPARE_WITH_TIMEOUT(page->phase(), QStringLiteral("loaded"), 10000);
        QVERIFY(f.view.textOf(QStringLiteral("listingPrice")) != QStringLiteral("UGX 2.4M"));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        setPrice(2399000);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.textOf(QStringLiteral("listingPrice")), QStringLiteral("UGX 2.4M"), 15000);
        QCOMPARE(page->product()->price(), 2399000.0);
        QVERIFY(f.counter->waitIdle());
        const QStringList sent =
            f.counter->take().filter(QRegularExpression(QStringLiteral("^[A-Z]+ (products|rpc/increment)")));
        QCOMPARE(sent, QStringList{QStringLiteral("GET products?select=price,currency&id=eq.") + laptop});
    }

    void ownerLayout()
    {
        Page p(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        QVERIFY(p.open(demo('a', 1)));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        ListingDetailScreenState *s = p.state();
        QCOMPARE(s->viewer(), QStringLiteral("owner"));
        QVERIFY(!s->ordersShown());
        QVERIFY(!p.shown(QStringLiteral("actionBar")));
        QTRY_VERIFY(p.f.view.find(QStringLiteral("reviewsHeading")));
        QVERIFY(!p.shown(QStringLiteral("writeReviewButton")));
    }

    // A guest: the listing with its order button and bottom bar, no "Write a review"; the heart
    // stores nothing; an unknown id is not found and counts no view.
    void guest()
    {
        Page p;
        const QString a16 = demo('a', 16);
        QVERIFY(p.open(a16));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("loaded"), 10000);
        ListingDetailScreenState *s = p.state();
        QCOMPARE(s->viewer(), QStringLiteral("guest"));
        QVERIFY(p.shown(QStringLiteral("actionBar")));
        QTRY_VERIFY(p.f.view.find(QStringLiteral("reviewsHeading")));
        QVERIFY(!p.shown(QStringLiteral("writeReviewButton")));
        QVERIFY(p.f.counter->waitIdle());
        p.f.counter->take();
        QVERIFY(p.f.view.click(QStringLiteral("heartButton")));
        QCOMPARE(p.f.context.messages()->current().text, QStringLiteral("Sign in to save listings."));
        QVERIFY(!s->saved());
        QVERIFY(p.f.view.click(QStringLiteral("messageSellerButton")));
        QVERIFY(p.f.counter->waitIdle());
        QCOMPARE(p.f.counter->take(), QStringList());

        QVERIFY(p.open(QStringLiteral("nope")));
        QTRY_COMPARE_WITH_TIMEOUT(p.phase(), QStringLiteral("notFound"), 10000);
        QCOMPARE(p.f.view.textOf(QStringLiteral("listingMessage")), QStringLiteral("Listing not found."));
        QVERIFY(p.f.counter->waitIdle());
        for (const QString &line : p.f.counter->take())
            QVERIFY2(!line.contains(QLatin1String("increment_product_views")), qPrintable(line));
    }
};

QTEST_MAIN(TestListingPageE2e)
#include "tst_listing_page_e2e.moc"
