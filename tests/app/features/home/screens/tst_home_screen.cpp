// The home screen offscreen: what each section shows for each state of its list (placeholders,
// empty texts, an error shown as empty, the recommended section only with products), pull-to-refresh
// reloading exactly the four lists, and where each control leads.

#include "core/i18n/locale_provider.h"
#include "features/home/providers/home_provider.h"
#include "features/home/screens/home_screen_state.h"
#include "support/app_fixture.h"
#include "support/scroll_bar_room.h"

#include <QCoro/QCoroTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <stdexcept>

using namespace kavri;
using namespace kavri::home;
using namespace std::chrono_literals;
using kavri::data::Product;
using kavri::data::Service;
using kavri::test::AppFixture;

namespace {

// How a list ends: Pending stays loading, Empty and Filled succeed, and Failed throws.
enum class Outcome { Pending, Empty, Failed, Filled };

// Ids are the prefix and a number from 1, so products("t", 3) gives t1, t2 and t3, priced 1000,
// 2000 and 3000. The prefix keeps the ids of different lists apart.
QList<Product> products(const QString &prefix, int count)
{
    QList<Product> list;
    for (int i = 1; i <= count; ++i) {
        Product::Fields fields;
        fields.id = prefix + QString::number(i);
        fields.sellerId = QStringLiteral("s1");
        fields.title = QStringLiteral("Item %1").arg(i);
        fields.price = 1000 * i;
        fields.sellerName = QStringLiteral("Seller");
        list.append(Product(std::move(fields)));
    }
    return list;
}

QList<Service> services(int count)
{
    QList<Service> list;
    for (int i = 1; i <= count; ++i) {
        Service::Fields fields;
        fields.id = QStringLiteral("sv%1").arg(i);
        fields.providerId = QStringLiteral("u1");
        fields.title = QStringLiteral("Service %1").arg(i);
        fields.providerName = QStringLiteral("Provider");
        list.append(Service(std::move(fields)));
    }
    return list;
}

// The body of each replaced list. The list is taken by value, so it lives in the coroutine while
// that is suspended. The counter is a pointer and has to outlive the task.
template<typename T>
QCoro::Task<QList<T>> settle(Outcome outcome, QList<T> filled, int *builds, std::chrono::milliseconds delay)
{
    // Counted before any wait, so a build that never finishes is counted as well.
    ++*builds;
    // An hour is far longer than a test runs, so the list stays in its loading state.
    if (outcome == Outcome::Pending)
        co_await QCoro::sleepFor(1h);
    // Without a delay there is no suspension at all, and the list is ready as soon as it is built.
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
    // The exception is kept in the task and reaches whoever awaits it, which is how the provider
    // gets its error state.
    if (outcome == Outcome::Failed)
        throw std::runtime_error("no answer");
    co_return outcome == Outcome::Filled ? filled : QList<T>();
}

// The four lists replaced by ones that end as told (after `delay` when reloaded), counting builds.
struct Lists
{
    Outcome outcome = Outcome::Filled;
    int trendingBuilds = 0;
    int servicesBuilds = 0;
    int justListedBuilds = 0;
    int recommendedBuilds = 0;
    std::chrono::milliseconds delay{0};

    // The callbacks hold a pointer to this object, so it must stay where it is and outlive the
    // container. They read outcome and delay at each build, so a test can change them between
    // loads.
    std::vector<state::Override> overrides()
    {
        return {
            trendingProductsProvider.overrideWith([this](state::Ref &) {
                // The counter is compared before settle() raises it: the first build sees 0 and
                // gets no delay, and a reload sees 1 and waits for the given time.
                return settle(outcome, products("t", 3), &trendingBuilds, trendingBuilds > 0 ? delay : 0ms);
            }),
            featuredServicesProvider.overrideWith([this](state::Ref &) {
                return settle(outcome, services(2), &servicesBuilds, servicesBuilds > 0 ? delay : 0ms);
            }),
            justListedProvider.overrideWith([this](state::Ref &) {
                return settle(outcome, products("j", 4), &justListedBuilds, justListedBuilds > 0 ? delay : 0ms);
            }),
            recommendedProductsProvider.overrideWith([this](state::Ref &) {
                return settle(outcome, products("r", 2), &recommendedBuilds, recommendedBuilds > 0 ? delay : 0ms);
            }),
        };
    }
};

// The parts that come and go with the state of the lists. The order matters, because
// visibleParts() reports in this order and the expected lists are compared element by element.
const QStringList kParts{"recommendedSection", "trendingShimmer", "trendingEmpty", "trendingRow", "servicesShimmer",
                         "servicesEmpty", "servicesRow", "justListedHeader", "justListedShimmer", "justListedGrid"};

QStringList visibleParts(AppFixture &f)
{
    QStringList shown;
    for (const QString &name : kParts) {
        if (f.view.find(name))
            shown << name;
    }
    return shown;
}

// A loaded home screen over scripted lists. The lists are declared before the application fixture,
// both because its constructor takes their overrides and because they are then destroyed after it.
struct Screen
{
    Lists lists;
    AppFixture f;
    QQuickItem *root = nullptr;

    explicit Screen(Outcome outcome, const QByteArray &wrapper = {})
        : lists{outcome}, f(std::nullopt, QSize(400, 800), lists.overrides())
    {
        // A global switch, set before the screen loads so that the first build already sees a
        // guest. cleanup() puts it back.
        guestMode = true;
        f.router.go(QStringLiteral("/home"));
        // The wrapper is QML text that holds the screen inside another item. Either way root is
        // the outermost item, which is why state() searches its children.
        root = wrapper.isEmpty() ? f.view.load(QStringLiteral("features/home/screens/HomeScreen.qml"))
                                 : f.view.loadText(wrapper);
    }
    HomeScreenState *state() const { return root->findChild<HomeScreenState *>(); }
};

} // namespace

// Makes the type known to the meta-type system that carries the test data. The macro belongs at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class TestHomeScreen : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, even one that ended early on a failed check, so guest mode does
    // not leak into the next.
    void cleanup() { guestMode = false; }

    void sectionsFollowTheirLists_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("shown");
        // The header of the just listed section is there in every state, unlike the recommended
        // section, which waits until it has products.
        QTest::newRow("first load: placeholders, no recommended")
            << Outcome::Pending
            << QStringList{"trendingShimmer", "servicesShimmer", "justListedHeader", "justListedShimmer"};
        QTest::newRow("empty: messages, header alone")
            << Outcome::Empty << QStringList{"trendingEmpty", "servicesEmpty", "justListedHeader"};
        QTest::newRow("failed: as empty") << Outcome::Failed
                                          << QStringList{"trendingEmpty", "servicesEmpty", "justListedHeader"};
        QTest::newRow("filled") << Outcome::Filled
                                << QStringList{"recommendedSection", "trendingRow", "servicesRow", "justListedHeader",
                                               "justListedGrid"};
    }
    void sectionsFollowTheirLists()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, shown);
        Screen s(outcome);
        QVERIFY(s.root);
        QTRY_COMPARE(visibleParts(s.f), shown);
        // The first comparison passes as soon as the parts match. Waiting a little and comparing
        // again catches a screen that matched only in passing.
        s.f.view.settle(50);
        QCOMPARE(visibleParts(s.f), shown);
        const i18n::Translator tr = s.f.container.read(i18n::translateProvider);
        // The empty and the failed rows both come through here, so a failure has to show the same
        // text as an empty list.
        if (shown.contains("trendingEmpty")) {
            QCOMPARE(s.f.view.find("trendingEmpty")->findChild<QQuickItem *>("emptyMessage")->property("text").toString(),
                     tr(QStringLiteral("home.empty")));
            QCOMPARE(s.f.view.find("servicesEmpty")->findChild<QQuickItem *>("emptyMessage")->property("text").toString(),
                     tr(QStringLiteral("home.noServices")));
        }
        if (shown.contains("recommendedSection")) {
            QCOMPARE(s.f.view.find("recommendedHeader")->property("title").toString(),
                     tr(QStringLiteral("home.recommended")));
            // The counts are those given in Lists::overrides(): three products with prefix t and
            // four with j.
            QCOMPARE(s.state()->trending()->rowCount(), 3);
            QCOMPARE(s.state()->justListed()->rowCount(), 4);
        }
        // Checked in all four states: the section headers stay, whatever their lists are doing.
        QCOMPARE(s.f.view.find("trendingHeader")->property("title").toString(), tr(QStringLiteral("home.trendingNear")));
        QCOMPARE(s.f.view.find("servicesHeader")->property("title").toString(), tr(QStringLiteral("home.topServices")));
        QCOMPARE(s.f.view.find("justListedHeader")->property("title").toString(), tr(QStringLiteral("home.justListed")));
        // The scroll bar has a strip of its own: the rows' cards never pass under it.
        QVERIFY(kavri::test::clearOfScrollBar(s.f.view, QStringLiteral("homeSections")));
    }

    // F5 (as a pull) invalidates the four lists, each showing its placeholder until it is back; the
    // banners and the categories are not asked again.
    void refreshReloadsExactlyTheFourLists()
    {
        Screen s(Outcome::Filled);
        QTRY_COMPARE(visibleParts(s.f), (QStringList{"recommendedSection", "trendingRow", "servicesRow",
                                                     "justListedHeader", "justListedGrid"}));
        // The four lists are replaced and do not reach the backend, so what is counted here comes
        // from the rest of the screen. The number must not move during the refresh.
        const int categoryRequests = s.f.backend.fake().requestCount();
        // Set after the first load, so it slows only the reload. Without it the placeholders would
        // be gone before the polling comparison could see them.
        s.lists.delay = 300ms;
        // The key goes to the item with focus, so the screen has to hold it before F5 is sent.
        s.root->forceActiveFocus();
        QTest::keyClick(s.f.view.window(), Qt::Key_F5);
        // The recommended section stays up during its reload, whereas on a first load it is absent
        // until products arrive.
        QTRY_COMPARE(visibleParts(s.f), (QStringList{"recommendedSection", "trendingShimmer", "servicesShimmer",
                                                     "justListedHeader", "justListedShimmer"}));
        QTRY_COMPARE(visibleParts(s.f), (QStringList{"recommendedSection", "trendingRow", "servicesRow",
                                                     "justListedHeader", "justListedGrid"}));
        // One build for the first load and one for the refresh. A count of 3 would mean that a
        // list was invalidated twice.
        QCOMPARE(s.lists.trendingBuilds, 2);
        QCOMPARE(s.lists.servicesBuilds, 2);
        QCOMPARE(s.lists.justListedBuilds, 2);
        QCOMPARE(s.lists.recommendedBuilds, 2);
        QCOMPARE(s.f.backend.fake().requestCount(), categoryRequests);
    }

    // Tab paths switch tabs; other paths open above the shell.
    void controlsLeadWhereTheySay_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("location");
        // The size of the router's stack: 1 when the path replaced the tab, 2 when it was opened
        // on top of the shell.
        QTest::addColumn<int>("depth");
        QTest::newRow("search field") << "homeSearchBar" << "/search" << 1;
        QTest::newRow("bar's search icon") << "homeSearchIcon" << "/search" << 1;
        QTest::newRow("bar's menu") << "homeSettingsIcon" << "/settings" << 2;
        QTest::newRow("properties") << "propertiesShortcut" << "/properties" << 2;
        QTest::newRow("businesses") << "businessesShortcut" << "/businesses" << 2;
        QTest::newRow("see all") << "seeAll" << "/search" << 1;
        QTest::newRow("first banner: a tab") << "bannerCard0" << "/create" << 1;
    }
    void controlsLeadWhereTheySay()
    {
        QFETCH(QString, control);
        QFETCH(QString, location);
        QFETCH(int, depth);
        Screen s(Outcome::Filled);
        // The filled row is awaited first, so that the click does not land while the sections are
        // still changing places.
        QTRY_VERIFY(s.f.view.find("trendingRow"));
        QVERIFY(s.f.view.click(control));
        QCOMPARE(s.f.router.location(), location);
        QCOMPARE(s.f.router.stack().size(), depth);
    }

    void bannerPathsOutsideTheTabsOpenAbove_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("depth");
        // "/create" is a tab and "/create/service" is not, so sharing the start of a tab's path is
        // not enough to switch tabs.
        QTest::newRow("b2") << "/create/service" << 2;
        QTest::newRow("b3") << "/businesses" << 2;
        QTest::newRow("b1") << "/create" << 1;
    }
    void bannerPathsOutsideTheTabsOpenAbove()
    {
        QFETCH(QString, route);
        QFETCH(int, depth);
        Screen s(Outcome::Filled);
        // Calls the screen's state directly, which covers the paths without having to bring each
        // banner into view.
        s.state()->open(route);
        QCOMPARE(s.f.router.location(), route);
        QCOMPARE(s.f.router.stack().size(), depth);
    }

    // Nothing answers: the samples fill the feed, the chips hold "All" alone, and no error shows.
    // A guest's feed asks nothing per user (no interests, no favourites).
    void unreachableBackendShowsTheSamples()
    {
        // No lists are replaced here, so the real providers run and meet a backend that has been
        // given no answers.
        AppFixture f;
        guestMode = true;
        f.router.go(QStringLiteral("/home"));
        QQuickItem *root = f.view.load(QStringLiteral("features/home/screens/HomeScreen.qml"));
        QVERIFY(root);
        auto *state = root->findChild<HomeScreenState *>();
        // The recommended section is missing because there are no products for it, and the sample
        // lists do not fill it.
        QTRY_COMPARE(visibleParts(f), (QStringList{"trendingRow", "servicesRow", "justListedHeader", "justListedGrid"}));
        QCOMPARE(state->trending()->rowCount(), 6);
        QCOMPARE(state->trending()->keyAt(0), QStringLiteral("p1"));
        QCOMPARE(state->services()->rowCount(), 5);
        QCOMPARE(state->justListed()->rowCount(), 6);
        // Rows count from 0, so this is the last of the six. Together with the first key above it
        // shows that the samples arrive in their own order.
        QCOMPARE(state->justListed()->keyAt(5), QStringLiteral("jl6"));
        QVERIFY(f.view.find("categoryChip0"));
        // Chip 0 is the "All" chip. A second one would mean that categories had come from
        // somewhere.
        QVERIFY(!f.view.find("categoryChip1"));
        QVERIFY(!f.context.messages()->shown());
        QVERIFY(f.view.warnings().isEmpty());

        QStringList tables;
        // The last segment of the path is the table: a path ending in "/products" gives
        // "products".
        for (const auto &request : f.backend.fake().requests())
            tables << request.url.path().section(QLatin1Char('/'), -1);
        // A table may be asked more than once and in no fixed order, so the names are made unique
        // and sorted before comparing. A request for a user's own data would add a name and fail
        // the comparison.
        tables.removeDuplicates();
        tables.sort();
        QCOMPARE(tables, (QStringList{"categories", "products", "services"}));
    }

    // Only the header texts change with the language.
    void sectionOrderIsTheSameInArabic()
    {
        Screen s(Outcome::Filled);
        // The language is changed on the loaded screen, so the headers have to follow while it is
        // showing.
        kavri::test::runTask(s.f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QTRY_VERIFY(s.f.view.find("justListedGrid"));
        QStringList order;
        for (const char *name : {"recommendedHeader", "trendingHeader", "servicesHeader", "justListedHeader"}) {
            QQuickItem *header = s.f.view.find(name);
            QVERIFY(header);
            QVERIFY(header->property("title").toString() != QLatin1String("Trending near you"));
            // Padding with zeros makes text order agree with number order: 96 and 1040 become
            // "000096" and "001040", while unpadded "1040" would sort before "96".
            order << QString::number(header->mapToScene(QPointF()).y(), 'f', 0).rightJustified(6, '0');
        }
        QStringList sorted = order;
        sorted.sort();
        // The headers were gathered in the expected order, so if sorting by height changes
        // nothing, they stand in that order from top to bottom.
        QCOMPARE(order, sorted);

    }

    // Mirrored as the program mirrors right-to-left languages, the texts keep their room between
    // their icons (icons do not mirror themselves, so they must not hold the texts' anchors).
    void mirroredTextsKeepTheirRoom()
    {
        // childrenInherit carries the mirroring down to the items inside the screen. Without it
        // the setting would stop at the outer item.
        Screen s(Outcome::Filled, "import QtQuick\nimport Kavri\n"
                                  "Item { LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
                                  "  HomeScreen { anchors.fill: parent } }");
        QVERIFY(s.root);
        QTRY_VERIFY(s.f.view.find("trendingRow"));
        for (const char *name : {"searchPlaceholder", "propertiesLabel", "businessesLabel"}) {
            QQuickItem *text = s.f.view.find(name);
            QVERIFY(text);
            // A text squeezed between wrongly placed anchors shrinks to almost nothing, so a
            // modest minimum is enough to notice it. The name is passed along to show which text
            // failed.
            QVERIFY2(text->width() > 40, name);
        }
    }
};

// Unlike the provider test, this one opens a window and sends it keys and clicks, so it needs the
// full GUI application.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
