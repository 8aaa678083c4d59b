// The views at the top of the home feed: the carousel (autoplay, pauses, covering, the dots, a
// swipe, right to left), the category chips (choosing, the same chip again, a failed load and its
// retry) and the search field that only leads away.

#include "core/i18n/locale_provider.h"
#include "core/providers/backend_client_provider.h"
#include "data/models/banner_model.h"
#include "features/home/providers/home_provider.h"
#include "features/home/widgets/banner_slider_state.h"
#include "features/home/widgets/category_chips_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace kavri;
using namespace kavri::home;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

QVariantList bannerValues()
{
    QVariantList values;
    for (const data::HomeBanner &banner : data::HomeBanner::all())
        values.append(QVariant::fromValue(banner));
    return values;
}

HttpResponse jsonAnswer(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Answers categories (or fails them while `failing`) and counts the requests for them.
struct CategoryBackend
{
    bool failing = false;
    int asked = 0;

    void install(AppFixture &f)
    {
        f.backend.fake().setHandler([this](const HttpRequest &request) {
            if (!request.url.path().endsWith(QLatin1String("/categories")))
                return jsonAnswer(200, Json::array());
            ++asked;
            if (failing)
                return jsonAnswer(500, Json{{"code", "XX000"}, {"message", "down"}, {"details", nullptr}, {"hint", nullptr}});
            return jsonAnswer(200, Json::array({Json{{"id", 1}, {"name", "Electronics"}}, Json{{"id", 2}, {"name", "Vehicles"}}}));
        });
    }
};

QStringList chipTexts(AppFixture &f)
{
    QStringList texts;
    for (int i = 0;; ++i) {
        QQuickItem *chip = f.view.find(QStringLiteral("categoryChip%1").arg(i));
        if (!chip)
            return texts;
        texts << chip->property("text").toString() + (chip->property("chosen").toBool() ? "*" : "");
    }
}

} // namespace

class TestHomeWidgets : public QObject
{
    Q_OBJECT
private slots:
    // A tick moves the carousel only while nothing holds it: hovering or pressing stops the wait,
    // covering makes the tick do nothing.
    void autoplayTicksOnlyWhenFree_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("moves");
        QTest::newRow("free") << false << false << false << true;
        QTest::newRow("hovered") << true << false << false << false;
        QTest::newRow("pressed") << false << true << false << false;
        QTest::newRow("covered") << false << false << true << false;
    }
    void autoplayTicksOnlyWhenFree()
    {
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(bool, covered);
        QFETCH(bool, moves);
        BannerSliderState state;
        state.setCount(3);
        QCOMPARE(state.interval(), 4000);
        state.setHovered(hovered);
        state.setPressed(pressed);
        state.setProperty("covered", covered);
        QCOMPARE(state.playing(), !hovered && !pressed);
        QSignalSpy advances(&state, &BannerSliderState::advance);
        state.tick();
        QCOMPARE(advances.count(), moves ? 1 : 0);

        // The end of a touch starts a full wait again.
        state.setHovered(false);
        state.setPressed(false);
        QVERIFY(state.playing());
    }

    void pagesShrinkByDistanceFromTheMiddle_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("factor");
        QTest::newRow("middle") << 0.0 << 1.0;
        QTest::newRow("neighbour") << 1.0 << 0.99553;
        QTest::newRow("half way") << 0.5 << 0.99885;
        QTest::newRow("far: clamped to 0") << 25.0 << 0.0;
    }
    void pagesShrinkByDistanceFromTheMiddle()
    {
        QFETCH(double, distance);
        QFETCH(double, factor);
        QVERIFY2(qAbs(BannerSliderState::pageFactor(distance) - factor) < 1e-4,
                 qPrintable(QString::number(BannerSliderState::pageFactor(distance), 'f', 6)));
    }

    // b1, b2, b3 and b1 again, one page per interval; the stretched dot follows.
    void carouselTurnsEndlesslyWithItsDots()
    {
        AppFixture f;
        QQuickItem *root = f.view.load(QStringLiteral("features/home/widgets/BannerSlider.qml"),
                                       {{"banners", bannerValues()}});
        QVERIFY(root);
        auto *state = qvariant_cast<BannerSliderState *>(root->property("sliderState"));
        QVERIFY(state);
        QCOMPARE(state->current(), 0);
        QCOMPARE(f.view.textOf("bannerTitle"), QStringLiteral("Sell Anything,\nFor Free."));
        QCOMPARE(f.view.find("bannerDot0")->width(), 18.0);
        // The pointer away from the carousel, which it would hold still.
        QTest::mouseMove(f.view.window(), QPoint(200, 700));
        QTRY_VERIFY(!state->hovered());
        state->setInterval(800);
        QTRY_COMPARE(state->current(), 1);
        QTRY_COMPARE(f.view.find("bannerDot1")->width(), 18.0);
        QCOMPARE(f.view.find("bannerDot0")->width(), 6.0);
        QTRY_COMPARE(state->current(), 2);
        QTRY_COMPARE(state->current(), 0);

        // Hidden (another page on top): the ticks move nothing.
        state->setInterval(60000);
        root->setVisible(false);
        state->setInterval(100);
        QTest::qWait(500);
        QCOMPARE(state->current(), 0);
    }

    void swipeMovesTheDotsToo()
    {
        AppFixture f;
        QQuickItem *root = f.view.load(QStringLiteral("features/home/widgets/BannerSlider.qml"),
                                       {{"banners", bannerValues()}});
        auto *state = qvariant_cast<BannerSliderState *>(root->property("sliderState"));
        QQuickItem *pages = f.view.find("bannerPages");
        // The next page waits at the end edge: a drag toward the start edge (leftward, rightward in
        // a mirrored layout) brings it in.
        const int toStart = f.context.rightToLeft() ? 1 : -1;
        const QPoint start = pages->mapToScene(QPointF(toStart < 0 ? 300 : pages->width() - 300, 80)).toPoint();
        QTest::mousePress(f.view.window(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(f.view.window(), start + QPoint(toStart * step * 25, 0), 16);
        }
        QTest::mouseRelease(f.view.window(), Qt::LeftButton, {}, start + QPoint(toStart * 250, 0), 16);
        QTRY_COMPARE(state->current(), 1);
        QTRY_COMPARE(f.view.find("bannerDot1")->width(), 18.0);
    }

    // Right to left the next page waits on the left.
    void carouselIsMirroredRightToLeft()
    {
        AppFixture f;
        kavri::test::runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QQuickItem *root = f.view.load(QStringLiteral("features/home/widgets/BannerSlider.qml"),
                                       {{"banners", bannerValues()}});
        QVERIFY(root);
        QTRY_VERIFY(f.view.find("bannerCard1"));
        QVERIFY(f.view.find("bannerCard1")->x() < f.view.find("bannerCard0")->x());
    }

    void bannerTapOpensItsRouteEvenWithoutItsPicture()
    {
        AppFixture f;
        QQuickItem *root = f.view.load(QStringLiteral("features/home/widgets/BannerSlider.qml"),
                                       {{"banners", bannerValues()}});
        QSignalSpy opened(root, SIGNAL(opened(QString)));
        // No network in tests: the picture fails and is not drawn; the card still shows and opens.
        QTRY_VERIFY(!f.view.find("bannerPicture"));
        QCOMPARE(f.view.textOf("bannerCta"), QStringLiteral("Start Selling"));
        QVERIFY(f.view.click("bannerCard0"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("/create"));
    }

    void chipsChooseTheCategory()
    {
        AppFixture f;
        CategoryBackend backend;
        backend.install(f);
        QVERIFY(f.view.load(QStringLiteral("features/home/widgets/CategoryChips.qml")));
        QTRY_COMPARE(chipTexts(f), (QStringList{"All*", "Electronics", "Vehicles"}));

        std::vector<std::optional<qint64>> heard;
        auto subscription = f.container.listen(selectedCategoryProvider,
                                               [&heard](const std::optional<qint64> &next) { heard.push_back(next); });
        QVERIFY(f.view.click("categoryChip2"));
        QTRY_COMPARE(chipTexts(f), (QStringList{"All", "Electronics", "Vehicles*"}));
        QVERIFY(f.view.click("categoryChip2"));
        QVERIFY(f.view.click("categoryChip0"));
        QTRY_COMPARE(chipTexts(f), (QStringList{"All*", "Electronics", "Vehicles"}));
        // The same chip again changed nothing, so nothing reloads.
        QCOMPARE(heard, (std::vector<std::optional<qint64>>{2, std::nullopt}));
        QCOMPARE(backend.asked, 1);
    }

    // A failed load leaves "All" alone; chips shown anew ask again, and only after a failure.
    void failedCategoriesShowAllAndAreAskedAgain()
    {
        AppFixture f;
        CategoryBackend backend;
        backend.failing = true;
        backend.install(f);
        QVERIFY(f.view.load(QStringLiteral("features/home/widgets/CategoryChips.qml")));
        QTRY_COMPARE(backend.asked, 1);
        QTRY_VERIFY(f.container.read(categoriesProvider).hasError());
        QCOMPARE(chipTexts(f), QStringList{"All*"});

        backend.failing = false;
        QVERIFY(f.view.load(QStringLiteral("features/home/widgets/CategoryChips.qml")));
        QTRY_COMPARE(chipTexts(f), (QStringList{"All*", "Electronics", "Vehicles"}));
        QCOMPARE(backend.asked, 2);

        QVERIFY(f.view.load(QStringLiteral("features/home/widgets/CategoryChips.qml")));
        QTRY_COMPARE(chipTexts(f), (QStringList{"All*", "Electronics", "Vehicles"}));
        QCOMPARE(backend.asked, 2);
    }

    void searchFieldTakesNoTextAndLeadsAway()
    {
        AppFixture f;
        QQuickItem *root = f.view.load(QStringLiteral("features/home/widgets/HomeSearchBar.qml"));
        QVERIFY(root);
        QCOMPARE(f.view.textOf("searchPlaceholder"),
                 f.container.read(i18n::translateProvider)(QStringLiteral("search.placeholder")));
        QSignalSpy activated(root, SIGNAL(activated()));
        QVERIFY(f.view.click("homeSearchBar"));
        QCOMPARE(activated.count(), 1);
        root->forceActiveFocus();
        for (const Qt::Key key : {Qt::Key_P, Qt::Key_H, Qt::Key_O})
            QTest::keyClick(f.view.window(), key);
        QCOMPARE(f.view.textOf("searchPlaceholder"),
                 f.container.read(i18n::translateProvider)(QStringLiteral("search.placeholder")));
    }
};

QTEST_MAIN(TestHomeWidgets)
#include "tst_home_widgets.moc"
