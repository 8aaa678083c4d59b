// The home feed against the local backend, as the demo buyer David in Kampala: the four sections
// from the demo data, the requests of the first load (each shown product's heart asked once) and none
// at all on a later visit (the hearts of cards made anew read the kept states), and the category
// chips narrowing the lists down to an empty category's texts.

#include "features/auth/providers/auth_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/home/screens/home_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace kavri;
using namespace kavri::home;
using kavri::test::LocalAppFixture;

namespace {

// A request line without its long select list, so the lists below stay readable.
QString shape(QString line)
{
    static const QRegularExpression select(QStringLiteral("select=[^&]*&?"));
    return line.remove(select);
}

QStringList shapes(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << shape(line);
    out.sort();
    return out;
}

const QRegularExpression &heartLookUp()
{
    static const QRegularExpression heart(QStringLiteral("^GET favorites\\?user_id=eq\\.[^&]+&entity_type=eq\\.product"
                                                         "&entity_id=eq\\.(.+)$"));
    return heart;
}

// The feed's own requests: without the look-ups of the cards' hearts, nor the shell's unread counts of
// messages and notifications (their own tests list those).
QStringList feedShapes(const QStringList &lines)
{
    QStringList out = shapes(lines);
    out.removeIf([](const QString &line) {
        return heartLookUp().match(line).hasMatch() || line.startsWith(QLatin1String("GET messages?"))
               || line.startsWith(QLatin1String("GET notifications?"));
    });
    return out;
}

// The products whose hearts were looked up, in the order asked.
QStringList heartIds(const QStringList &lines)
{
    QStringList ids;
    for (const QString &line : shapes(lines)) {
        const QRegularExpressionMatch match = heartLookUp().match(line);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    return ids;
}

// The demo rows' ids by their short names: "a0000000-0000-4000-8000-000000000016" is "a16".
QStringList idsOf(ui::KeyedListModel *model)
{
    static const QRegularExpression demoId(QStringLiteral("^([a-z])0+-0000-4000-8000-0*([0-9]+)$"));
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRegularExpressionMatch match = demoId.match(model->keyAt(row));
        ids << (match.hasMatch() ? match.captured(1) + match.captured(2) : model->keyAt(row));
    }
    return ids;
}

// The same, leaving out rows other tests made (their ids are not demo ids).
QStringList demoIdsOf(ui::KeyedListModel *model)
{
    static const QRegularExpression shortId(QStringLiteral("^[a-z][0-9]+$"));
    return idsOf(model).filter(shortId);
}

struct Home
{
    LocalAppFixture f;
    QQuickItem *app = nullptr;

    Home()
    {
        guestMode = false;
        test::runTask(f.store->setString(QStringLiteral("loc_city"), QStringLiteral("Kampala")));
        test::runTask(f.store->setString(QStringLiteral("loc_label"), QStringLiteral("Kampala, Uganda")));
        const bool signedIn = test::runTask(f.container.read(authProvider.notifier)
                                                .signInWithPassword(QStringLiteral("david@kavri.local"),
                                                                    QStringLiteral("david-demo-2026")));
        if (!signedIn)
            qFatal("the demo buyer could not sign in");
        f.container.setUserKey(f.currentUserId());
        f.counter->waitIdle();
        f.counter->take();
    }

    bool open()
    {
        f.router.go(QStringLiteral("/home"));
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        return app != nullptr;
    }

    HomeScreenState *state() const
    {
        QQuickItem *screen = f.view.find(QStringLiteral("homeScreen"));
        return screen ? screen->findChild<HomeScreenState *>() : nullptr;
    }

    bool filled()
    {
        return f.view.find(QStringLiteral("trendingRow")) && f.view.find(QStringLiteral("servicesRow"))
               && f.view.find(QStringLiteral("justListedGrid"));
    }
};

} // namespace

class TestHomeE2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    void firstVisitLoadsTheFeedAndAVisitLaterAsksNothingOfIt()
    {
        Home h;
        QVERIFY(h.open());
        QTRY_VERIFY_WITH_TIMEOUT(h.filled() && h.f.view.find("recommendedSection"), 10000);
        QVERIFY(h.f.counter->waitIdle());
        const QStringList sent = h.f.counter->take();
        HomeScreenState *state = h.state();
        QVERIFY(state);
        // Sponsored first; services newest first.
        QCOMPARE(idsOf(state->trending()).value(0), QStringLiteral("a1"));
        QCOMPARE(state->trending()->rowCount(), 8);
        // Kampala has 8 demo listings; other tests may have listed more there meanwhile (up to the 10 shown).
        QVERIFY2(state->justListed()->rowCount() >= 8 && state->justListed()->rowCount() <= 10,
                 qPrintable(QString::number(state->justListed()->rowCount())));
        QCOMPARE(demoIdsOf(state->services()), (QStringList{"b1", "b5", "b4", "b2", "b3", "b6"}));
        const QStringList recommended = demoIdsOf(state->recommended());
        QVERIFY(!recommended.isEmpty());
        for (const QString &id : recommended)
            QVERIFY2(QStringList({"a2", "a3", "a6", "a17", "a13"}).contains(id), qPrintable(id));

        const QString user = h.f.currentUserId();
        QCOMPARE(feedShapes(sent), shapes({
                           "GET categories?is_active=eq.true&order=sort_order.desc.nullslast",
                           "GET favorites?select=entity_id&user_id=eq." + user + "&entity_type=eq.product",
                           "GET products?status=eq.approved&category_id=in.(1,2,3,5)&seller_id=neq." + user
                               + "&order=trending_score.desc.nullslast,created_at.desc.nullslast&limit=14",
                           "GET products?status=eq.approved&location=ilike.%Kampala%&country=ilike.%Uganda%"
                           "&order=is_sponsored.desc.nullslast,trending_score.desc.nullslast,created_at.desc.nullslast"
                           "&offset=0&limit=10",
                           "GET products?status=eq.approved&location=ilike.%Kampala%"
                           "&order=created_at.desc.nullslast&limit=10",
                           "GET services?status=eq.approved&order=created_at.desc.nullslast&limit=8",
                           "POST rpc/user_interest_categories",
                       }));

        // The row cards' hearts: each product asked once, also when two rows show it.
        const QStringList hearts = heartIds(sent);
        QVERIFY(!hearts.isEmpty());
        QCOMPARE(QSet<QString>(hearts.begin(), hearts.end()).size(), hearts.size());

        // Another tab and back, a page above the shell and back: the lists and the hearts' states are
        // kept, so nothing at all is sent.
        for (const char *away : {"/search", "/terms"}) {
            h.f.router.go(QString::fromLatin1(away));
            QTRY_COMPARE(h.f.router.location(), QString::fromLatin1(away));
            h.f.router.go(QStringLiteral("/home"));
            QTRY_VERIFY(h.filled());
            QVERIFY(h.f.counter->waitIdle());
            QCOMPARE(h.f.counter->take(), QStringList());
        }
    }

    // "Vehicles" widens to anywhere and finds one car; "Babies & Kids" has nothing: the empty texts.
    void chipsNarrowTheFeed()
    {
        Home h;
        QVERIFY(h.open());
        QTRY_VERIFY_WITH_TIMEOUT(h.filled(), 10000);
        QTRY_VERIFY(h.f.view.find("categoryChip3"));
        QVERIFY(h.f.counter->waitIdle());
        h.f.counter->take();

        QCOMPARE(h.f.view.find("categoryChip3")->property("text").toString(), QStringLiteral("Vehicles"));
        QVERIFY(h.f.view.click("categoryChip3"));
        QTRY_VERIFY(h.f.view.find("trendingRow") && !h.f.view.find("trendingShimmer"));
        QVERIFY(h.f.counter->waitIdle());
        QCOMPARE(idsOf(h.state()->trending()), QStringList{"a16"});
        QVERIFY(!h.f.view.find("recommendedSection"));
        QCOMPARE(feedShapes(h.f.counter->take()),
                 shapes({"GET products?status=eq.approved&category_id=eq.3&location=ilike.%Kampala%"
                         "&country=ilike.%Uganda%&order=is_sponsored.desc.nullslast,trending_score.desc.nullslast,"
                         "created_at.desc.nullslast&offset=0&limit=10",
                         "GET products?status=eq.approved&category_id=eq.3&country=ilike.%Uganda%"
                         "&order=is_sponsored.desc.nullslast,trending_score.desc.nullslast,created_at.desc.nullslast"
                         "&offset=0&limit=10",
                         "GET products?status=eq.approved&category_id=eq.3&order=is_sponsored.desc.nullslast,"
                         "trending_score.desc.nullslast,created_at.desc.nullslast&offset=0&limit=10",
                         "GET products?status=eq.approved&category_id=eq.3&location=ilike.%Kampala%"
                         "&order=created_at.desc.nullslast&limit=10",
                         "GET products?status=eq.approved&category_id=eq.3&order=created_at.desc.nullslast&limit=10"}));

        // The chip row scrolls sideways to the later chips.
        QMetaObject::invokeMethod(h.f.view.find("categoryChips"), "positionViewAtIndex", Q_ARG(int, 9), Q_ARG(int, 4));
        QTRY_VERIFY(h.f.view.find("categoryChip9"));
        QCOMPARE(h.f.view.find("categoryChip9")->property("text").toString(), QStringLiteral("Babies & Kids"));
        QVERIFY(h.f.view.click("categoryChip9"));
        QTRY_VERIFY(h.f.view.find("trendingEmpty"));
        QCOMPARE(h.f.view.find("trendingEmpty")->findChild<QQuickItem *>("emptyMessage")->property("text").toString(),
                 QString::fromUtf8("No listings yet — be the first to sell!"));
        QTRY_VERIFY(h.f.view.find("justListedHeader") && !h.f.view.find("justListedGrid")
                    && !h.f.view.find("justListedShimmer"));

        QVERIFY(h.f.view.click("categoryChip0"));
        QTRY_VERIFY(h.filled() && h.f.view.find("recommendedSection"));
    }
};

QTEST_MAIN(TestHomeE2e)
#include "tst_home_e2e.moc"
