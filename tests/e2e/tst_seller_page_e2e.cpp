// The seller page against the local backend, in the whole program. David (who follows Amina in the
// demo data, and only reads here) sees Amina's page as the demo data made it, with the exact reads it
// sends. A freshly signed-up user follows and unfollows her (the follows row comes and goes, the count
// follows on the next load, Amina gets a notification), reports her and blocks and unblocks her from
// the dialog (a second report is refused as a duplicate). What the test writes is removed again.

#include "core/backend/backend_client.h"
#include "core/ui/message_bars.h"
#include "features/profile/screens/public_profile_screen_state.h"
#include "support/backend_rows.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::profile::PublicProfileScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::rows;
using kavri::test::runTask;
using kavri::test::signIn;

namespace {

// An upper limit in milliseconds: the waits return as soon as their condition holds, so a large
// value costs time only when something fails.
constexpr int Wait = 15000;
const QString kAmina = QStringLiteral("00000000-0000-4000-8000-000000000002");

// Wraps the fixture with the steps both tests share on Amina's page. openAmina() has to succeed
// first, because the other helpers use the loaded program or `state` without checking for null.
struct Program
{
    LocalAppFixture f{QSize(400, 2400)};
    // Found inside the loaded page and owned by it, not by this struct.
    PublicProfileScreenState *state = nullptr;

    // Amina's page in the program, once loaded (and its follow state read).
    bool openAmina()
    {
        // The route is set before the program is loaded, so it opens straight on the seller page;
        // starting elsewhere could add that page's requests to the list aminasPage() compares.
        f.router.go(QStringLiteral("/seller/") + kAmina);
        if (!f.view.load(QStringLiteral("KavriApp.qml")))
            return false;
        // The page and its state object appear while loading goes on, so both are looked up afresh
        // at every poll, and the wait ends when the phase reaches "page".
        const bool loaded = QTest::qWaitFor([&] {
            QQuickItem *page = f.view.find(QStringLiteral("publicProfileScreen"));
            state = page ? page->findChild<PublicProfileScreenState *>() : nullptr;
            return state && state->phase() == QLatin1String("page");
        }, Wait);
        // The follow state may still be on its way when the phase changes, so the requests have to
        // finish too.
        return loaded && f.counter->waitIdle();
    }
    bool navigatorBusy() const { return f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool(); }
    // A page above the seller page, closed again: the seller page reads again.
    bool coverAndReturn()
    {
        f.router.push(QStringLiteral("/terms"));
        // Waits for the end of the transition and for the seller page to notice that it is
        // covered. Without the second condition, the wait after pop() could be met at once by a
        // pageShown() that had never turned false.
        if (!QTest::qWaitFor([&] { return !navigatorBusy() && !state->pageShown(); }, Wait))
            return false;
        f.router.pop();
        return QTest::qWaitFor([&] { return state->pageShown(); }, Wait) && f.counter->waitIdle();
    }
    // Several stats hold a child with the same name "statValue", so the search starts at the given
    // stat and looks at its direct children. It returns an empty string if there is none, which
    // toInt() turns into 0.
    QString statValue(const QString &stat) const
    {
        for (QQuickItem *child : f.view.find(stat)->childItems()) {
            if (child->objectName() == QLatin1String("statValue"))
                return child->property("text").toString();
        }
        return QString();
    }
    QStringList tileTitles() const
    {
        // In reading order: the grid's cells are not its children in order.
        QList<QQuickItem *> titles;
        // Walks the item tree level by level: the first item is taken off the list and its
        // children are added at the end, until nothing is left.
        QList<QQuickItem *> todo = f.view.find(QStringLiteral("sellerListings"))->childItems();
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("tileTitle"))
                titles.append(item);
            todo.append(item->childItems());
        }
        // Each title's own position is relative to its parent, so the points are mapped to the
        // scene before comparing. The pair puts y before x: a tile at x 200, y 0 comes before one
        // at x 0, y 300.
        std::sort(titles.begin(), titles.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        QStringList out;
        for (QQuickItem *title : titles)
            out.append(title->property("text").toString());
        return out;
    }
    // Waits for the next message and gives its text.
    QString message()
    {
        // A timeout gives an empty text, so the caller's comparison fails and shows the words it
        // expected. Hiding the bar makes the next call wait for a new message instead of reading
        // this one again.
        const bool shown = QTest::qWaitFor([&] { return f.context.messages()->shown(); }, Wait);
        const QString text = shown ? f.context.messages()->current().text : QString();
        f.context.messages()->hide();
        return text;
    }
    // Goes through the actions menu to the dialog. Each step waits for its item to exist and then
    // lets the view settle before going on, and the last line lets requests still running finish.
    bool openDialog()
    {
        if (!f.view.click(QStringLiteral("profileActionsButton")))
            return false;
        if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("reportOrBlockEntry")) != nullptr; }, Wait))
            return false;
        f.view.settle(300);
        if (!f.view.click(QStringLiteral("reportOrBlockEntry")))
            return false;
        if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("reportButton")) != nullptr; }, Wait))
            return false;
        f.view.settle(350);
        return f.counter->waitIdle();
    }
};

} // namespace

// The first test uses a demo account and only reads; the second writes, so it signs up a user of
// its own and removes the follow, notification, block and report it made.
class TestSellerPageE2e : public QObject
{
    Q_OBJECT
private slots:
    // Amina's page as the demo data made it, for David, who follows her: the three reads and his
    // follow state, nothing more; her paused listing is not among the tiles.
    void aminasPage()
    {
        Program david;
        signIn(*david.f.client, QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        // The sign-in above goes straight to the client, so the container is given the user's id
        // by hand, before the page is opened.
        david.f.container.setUserKey(david.f.currentUserId());
        QVERIFY(david.f.counter->waitIdle());
        david.f.counter->take();

        QVERIFY(david.openAmina());
        const QString me = david.f.currentUserId();
        // Compared in order, so a read that is added, dropped or moved fails here. The first
        // follows read is filtered by Amina alone and covers all her followers; the last is
        // narrowed to David's own row.
        QCOMPARE(david.f.counter->take(),
                 (QStringList{
                     "GET profiles?select=id,first_name,last_name,profile_photo,cover_photo,bio,city,country,rating,"
                     "review_count,verification_level,handle&id=eq." + kAmina,
                     "GET follows?select=follower_id&following_id=eq." + kAmina,
                     "GET products?select=id,title,price,currency,product_images(image_url)&seller_id=eq." + kAmina
                         + "&status=in.(\"approved\",\"sold\")&order=created_at.desc.nullslast&limit=30",
                     "GET follows?select=follower_id&follower_id=eq." + me + "&following_id=eq." + kAmina,
                 }));

        // The expected numbers are read from the database now rather than written out, so they
        // hold when other programs have changed them. The row is copied out of the temporary
        // result.
        const Json profile = rows(*david.f.client, QStringLiteral("profiles"), QStringLiteral("rating,review_count"),
                                  {{QStringLiteral("id"), kAmina}})[0];
        QCOMPARE(david.f.view.textOf(QStringLiteral("sellerName")), QStringLiteral("Amina Nakato"));
        QVERIFY(david.f.view.find(QStringLiteral("sellerVerified")));
        QCOMPARE(david.f.view.textOf(QStringLiteral("sellerTierText")), QStringLiteral("🏢 Business Verified"));
        QCOMPARE(david.f.view.textOf(QStringLiteral("sellerHandle")), QStringLiteral("@amina"));
        QCOMPARE(david.f.view.textOf(QStringLiteral("sellerPlace")), QStringLiteral("📍 Kampala, Uganda"));
        // Uses the program's own formatter, so this checks that the right value is shown, not how
        // a rating is written.
        QCOMPARE(david.statValue(QStringLiteral("ratingStat")), profile::SellerTexts::rating(profile));
        QCOMPARE(david.statValue(QStringLiteral("reviewsStat")), QString::number(profile["review_count"].get<int>()));
        const Json followers = rows(*david.f.client, QStringLiteral("follows"), QStringLiteral("follower_id"),
                                    {{QStringLiteral("following_id"), kAmina}});
        QCOMPARE(david.statValue(QStringLiteral("followersStat")), QString::number(followers.size()));
        QCOMPARE(david.f.view.textOf(QStringLiteral("followLabel")), QStringLiteral("Following"));

        // Read without a status filter, so the loop can do its own sorting: approved and sold rows
        // are counted, a paused one gives its title, and other statuses are passed over.
        const Json listed = rows(*david.f.client, QStringLiteral("products"), QStringLiteral("title,status"),
                                 {{QStringLiteral("seller_id"), kAmina}});
        int onSaleOrSold = 0;
        QString paused;
        for (const Json &row : listed) {
            const QString status = row["status"].get<QString>();
            if (status == QLatin1String("approved") || status == QLatin1String("sold"))
                ++onSaleOrSold;
            else if (status == QLatin1String("paused"))
                paused = row["title"].get<QString>();
        }
        // Without a paused listing the last check of this test would pass while proving nothing.
        QVERIFY(!paused.isEmpty());
        // The page asks for at most 30 listings, so the heading and the tiles stop there: 12 rows
        // give "Listings (12)", 34 give "Listings (30)".
        QCOMPARE(david.f.view.textOf(QStringLiteral("listingsHeading")),
                 QStringLiteral("Listings (%1)").arg(std::min(onSaleOrSold, 30)));
        const QStringList titles = david.tileTitles();
        QCOMPARE(titles.size(), std::min(onSaleOrSold, 30));
        QVERIFY(!titles.contains(paused));
    }

    // A fresh user follows Amina (the row, "Following", the count on the next load, her
    // notification), unfollows her (the row gone, the count back), then reports and blocks and
    // unblocks her through the dialog.
    void followReportAndBlock()
    {
        Program fresh;
        // Part of a fresh UUID makes the address new in every run, so signing up does not meet an
        // account from an earlier one. The Id128 form has no braces or dashes.
        const QString email = QStringLiteral("seller-page-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const auto outcome = runTask(fresh.f.client->auth().signUp(email, QStringLiteral("secret-pass-seller")));
        // Signing up must yield a session at once, as the user's id is taken from it on the next
        // line.
        QVERIFY(outcome.session);
        const QString me = outcome.session->user().id();
        fresh.f.container.setUserKey(me);
        // A name of this run alone, by which the notification is picked out of Amina's list
        // further down.
        const QString firstName = QStringLiteral("Tester") + QUuid::createUuid().toString(QUuid::Id128).left(6);
        backend::QueryBuilder name = fresh.f.client->from(QStringLiteral("profiles"));
        // The name has to be stored before the follow, because the notification's text begins with
        // it. The eq() keeps the update to this user's own row.
        name.update(Json{{"first_name", firstName}}).eq(QStringLiteral("id"), Json(me));
        runTask(name.execute());

        QVERIFY(fresh.openAmina());
        QCOMPARE(fresh.f.view.textOf(QStringLiteral("followLabel")), QStringLiteral("Follow"));
        // Kept as a starting point, since the number of followers in the shared database is not
        // fixed; later checks compare with it.
        const int before = fresh.statValue(QStringLiteral("followersStat")).toInt();
        fresh.f.counter->take();

        // Follow.
        QVERIFY(fresh.f.view.click(QStringLiteral("followButton")));
        QTRY_COMPARE_WITH_TIMEOUT(fresh.f.view.textOf(QStringLiteral("followLabel")), QStringLiteral("Following"), Wait);
        QVERIFY(fresh.f.counter->waitIdle());
        // Following sends one POST and reads nothing back.
        QCOMPARE(fresh.f.counter->take(), QStringList{QStringLiteral("POST follows")});
        QCOMPARE(rows(*fresh.f.client, QStringLiteral("follows"), QStringLiteral("follower_id"),
                      {{QStringLiteral("follower_id"), me}, {QStringLiteral("following_id"), kAmina}}).size(), 1u);
        // The count on the open page therefore stays as it was, although the label has changed.
        QCOMPARE(fresh.statValue(QStringLiteral("followersStat")).toInt(), before);
        QVERIFY(fresh.coverAndReturn());
        // Coming back reads the page again, and now the new row counts: 4 before becomes 5.
        QTRY_COMPARE_WITH_TIMEOUT(fresh.statValue(QStringLiteral("followersStat")).toInt(), before + 1, Wait);
        QCOMPARE(fresh.f.view.textOf(QStringLiteral("followLabel")), QStringLiteral("Following"));

        // Amina was told.
        LocalAppFixture amina;
        signIn(*amina.client, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        const Json told = rows(*amina.client, QStringLiteral("notifications"), QStringLiteral("id,type,body"),
                               {{QStringLiteral("user_id"), kAmina}, {QStringLiteral("type"), QStringLiteral("follow")}});
        QString notification;
        for (const Json &row : told) {
            // The type is checked first because reading a null body as a string would throw. The
            // whole sentence is compared, so follows by other users are passed over.
            if (row["body"].is_string() && row["body"].get<QString>() == firstName + QStringLiteral(" started following you"))
                notification = row["id"].get<QString>();
        }
        // Prints the rows that were read, to show on a failure what Amina did get.
        QVERIFY2(!notification.isEmpty(), told.dump().c_str());
        backend::QueryBuilder forget = amina.client->from(QStringLiteral("notifications"));
        // Deleted by id and in Amina's session, so her other notifications stay.
        forget.deleteRows().eq(QStringLiteral("id"), Json(notification));
        runTask(forget.execute());

        // Unfollow.
        fresh.f.counter->take();
        QVERIFY(fresh.f.view.click(QStringLiteral("followButton")));
        QTRY_COMPARE_WITH_TIMEOUT(fresh.f.view.textOf(QStringLiteral("followLabel")), QStringLiteral("Follow"), Wait);
        QVERIFY(fresh.f.counter->waitIdle());
        // Both filters matter: with the follower alone, the request would remove everyone this
        // user follows.
        QCOMPARE(fresh.f.counter->take(),
                 QStringList{"DELETE follows?follower_id=eq." + me + "&following_id=eq." + kAmina});
        QCOMPARE(rows(*fresh.f.client, QStringLiteral("follows"), QStringLiteral("follower_id"),
                      {{QStringLiteral("follower_id"), me}, {QStringLiteral("following_id"), kAmina}}).size(), 0u);
        QVERIFY(fresh.coverAndReturn());
        QTRY_COMPARE_WITH_TIMEOUT(fresh.statValue(QStringLiteral("followersStat")).toInt(), before, Wait);

        // Report, through the dialog and the report sheet.
        QVERIFY(fresh.openDialog());
        QVERIFY(fresh.f.view.click(QStringLiteral("reportButton")));
        QVERIFY(QTest::qWaitFor([&] { return fresh.f.view.find(QStringLiteral("sendReportButton")) != nullptr; }, Wait));
        fresh.f.view.settle(350);
        QVERIFY(fresh.f.view.click(QStringLiteral("sendReportButton")));
        QCOMPARE(fresh.message(), QStringLiteral("Report sent — thank you. Our team will review it."));
        // The user is new, so filtering by reporter is enough to find exactly this report.
        const Json reports = rows(*fresh.f.client, QStringLiteral("reports"), QStringLiteral("id,target_type,target_id,reason"),
                                  {{QStringLiteral("reporter_id"), me}});
        QCOMPARE(reports.size(), 1u);
        // From this page the report is about the person, so the target is "user" with Amina's id,
        // not a product.
        QCOMPARE(reports[0]["target_type"].get<QString>(), QStringLiteral("user"));
        QCOMPARE(reports[0]["target_id"].get<QString>(), kAmina);
        // The same report again is refused by the backend as a duplicate.
        QVERIFY(fresh.f.view.click(QStringLiteral("reportButton")));
        QVERIFY(QTest::qWaitFor([&] { return fresh.f.view.find(QStringLiteral("sendReportButton")) != nullptr; }, Wait));
        fresh.f.view.settle(350);
        QVERIFY(fresh.f.view.click(QStringLiteral("sendReportButton")));
        QCOMPARE(fresh.message(), QStringLiteral("You already reported this — our team is on it."));

        // Block and unblock.
        QVERIFY(fresh.f.view.click(QStringLiteral("blockButton")));
        QCOMPARE(fresh.message(), QStringLiteral("Blocked — they can no longer message you."));
        QCOMPARE(rows(*fresh.f.client, QStringLiteral("blocks"), QStringLiteral("blocked_id"),
                      {{QStringLiteral("blocker_id"), me}, {QStringLiteral("blocked_id"), kAmina}}).size(), 1u);
        // Retried because the label may change a little after the message appears.
        QTRY_COMPARE(fresh.f.view.textOf(QStringLiteral("blockLabel")), QStringLiteral("Unblock"));
        QVERIFY(fresh.f.view.click(QStringLiteral("blockButton")));
        QCOMPARE(fresh.message(), QStringLiteral("Unblocked."));
        // Filtered by the blocker alone, so this shows that the user has no block left at all, not
        // just none on Amina.
        QCOMPARE(rows(*fresh.f.client, QStringLiteral("blocks"), QStringLiteral("blocked_id"),
                      {{QStringLiteral("blocker_id"), me}}).size(), 0u);

        // Only an administrator may take the report away again.
        signIn(*amina.client, QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
        backend::QueryBuilder unreport = amina.client->from(QStringLiteral("reports"));
        // Uses the id read earlier, so only the report made here is deleted.
        unreport.deleteRows().eq(QStringLiteral("id"), Json(reports[0]["id"].get<QString>()));
        runTask(unreport.execute());
        // Asked through the reporter's client, which saw the row before, so an empty answer means
        // that it is gone.
        QCOMPARE(rows(*fresh.f.client, QStringLiteral("reports"), QStringLiteral("id"), {{QStringLiteral("reporter_id"), me}}).size(),
                 0u);
    }
};

QTEST_MAIN(TestSellerPageE2e)
#include "tst_seller_page_e2e.moc"
