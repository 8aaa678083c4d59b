// The root view: the router's pages inside the responsive shell, in the current theme and text
// direction.

#include "core/i18n/locale_provider.h"
#include "core/providers/settings_providers.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

using namespace kavri;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

QColor colorOf(QQuickItem *item)
{
    return item->property("color").value<QColor>();
}

// The item of the current page of the root navigator.
QQuickItem *currentFrame(AppFixture &f)
{
    auto *navigator = f.view.find(QStringLiteral("rootNavigator"));
    // Without a navigator this gives null instead of crashing, so a caller can poll it inside a
    // QTRY check.
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

// Scene coordinates make items with different parents comparable, such as a message bar and the
// tab bar it floats above.
QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Every button in the window, popups included, that is on screen.
QList<QQuickItem *> visibleButtons(AppFixture &f)
{
    QList<QQuickItem *> buttons;
    // The walk keeps its own stack of items still to visit. It starts at the window's content item
    // rather than the root view, because the popup overlay is a child of the content item too.
    QList<QQuickItem *> pending{f.view.window()->contentItem()};
    while (!pending.isEmpty()) {
        // isVisible() is also false when an ancestor is hidden, so dropping a hidden item together
        // with its children misses no visible button.
        QQuickItem *item = pending.takeLast();
        if (!item->isVisible())
            continue;
        // The class is matched by name because QQuickAbstractButton is a private Qt type. The name
        // also matches everything derived from it.
        if (item->inherits("QQuickAbstractButton"))
            buttons.append(item);
        pending.append(item->childItems());
    }
    return buttons;
}

QFont fontOf(QQuickItem *item)
{
    return item->property("font").value<QFont>();
}

// Whether the control draws the keyboard focus ring.
bool ringShown(QQuickItem *control)
{
    // The ring is recognised by its "shown" property, at whatever depth it sits in the control. An
    // item without that property returns an invalid variant, which reads as false and is passed
    // over.
    const auto items = control->findChildren<QQuickItem *>();
    return std::any_of(items.begin(), items.end(), [](QQuickItem *item) {
        return item->property("shown").toBool() && item->isVisible();
    });
}

} // namespace

class TestKavriApp : public QObject
{
    Q_OBJECT
private slots:
    void responsiveShell_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("backdrop");
        QTest::addColumn<int>("columnX");
        QTest::addColumn<int>("columnWidth");
        // The backdrop appears only above 600. Up to there the column is as wide as the window and
        // starts at 0; beyond it the column stays 600 wide and is centred, so 1280 gives (1280 -
        // 600) / 2 = 340.
        QTest::newRow("phone") << 400 << false << 0 << 400;
        QTest::newRow("exactly 600") << 600 << false << 0 << 600;
        // The one spare pixel would put the column at 0.5. The test casts x to int, which cuts 0.5
        // down to 0, so the expected 1 holds only if the column itself is moved to a whole pixel.
        QTest::newRow("601") << 601 << true << 1 << 600;
        QTest::newRow("desktop") << 1280 << true << 340 << 600;
    }

    void responsiveShell()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, backdrop);
        QFETCH(int, columnX);
        QFETCH(int, columnWidth);
        AppFixture f(std::nullopt, QSize(windowWidth, 700));
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QCOMPARE(f.view.find(QStringLiteral("backdrop")) != nullptr, backdrop);
        QQuickItem *column = f.view.root()->findChild<QQuickItem *>(QStringLiteral("appColumn"));
        QVERIFY(column);
        QCOMPARE(int(column->x()), columnX);
        QCOMPARE(int(column->width()), columnWidth);
        // Clipping goes with the backdrop: beside a narrower column, overflowing content would be
        // drawn onto the backdrop, while in a narrow window the window's own edge cuts it.
        QCOMPARE(column->clip(), backdrop);
        // The page and the message bars read the column's width.
        QQuickItem *page = f.view.find(QStringLiteral("simpleLoginScreen"));
        QVERIFY(page);
        QCOMPARE(int(page->width()), columnWidth);
        QCOMPARE(int(f.view.find(QStringLiteral("messageBarHost"))->width()), columnWidth);
        QCOMPARE(int(page->height()), 700);
    }

    void resizingAcross600SwitchesAtOnce()
    {
        AppFixture f(std::nullopt, QSize(600, 700));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        // The pointer is taken once and read after both resizes, so the column must be the same
        // item throughout. A layout that rebuilt it on crossing 600 would break this test.
        QQuickItem *column = f.view.root()->findChild<QQuickItem *>(QStringLiteral("appColumn"));
        QVERIFY(!f.view.find(QStringLiteral("backdrop")));
        f.view.resize(QSize(900, 700));
        QTRY_VERIFY(f.view.find(QStringLiteral("backdrop")));
        // (900 - 600) / 2 = 150.
        QCOMPARE(column->x(), 150.0);
        f.view.resize(QSize(500, 700));
        QTRY_VERIFY(!f.view.find(QStringLiteral("backdrop")));
        QCOMPARE(column->width(), 500.0);
    }

    void themeModeRecoloursBackdropAndPages()
    {
        AppFixture f(std::nullopt, QSize(1000, 700));
        f.router.go(QStringLiteral("/terms"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *backdrop = f.view.find(QStringLiteral("backdrop"));
        QCOMPARE(colorOf(backdrop), QColor(0xE5, 0xE7, 0xEB));
        // The backdrop is compared directly after the mode is set, without a retry, and the same
        // item must change colour rather than be replaced.
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        QCOMPARE(colorOf(backdrop), QColor(0x0A, 0x0A, 0x0A));
        QCOMPARE(f.view.root()->property("dark").toBool(), true);

        // "system" follows the desktop's setting.
        f.systemDark = false;
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::system));
        QCOMPARE(colorOf(backdrop), QColor(0xE5, 0xE7, 0xEB));
        f.systemDark = true;
        // Setting the source has to re-evaluate the theme by itself: the next comparison follows
        // at once and does not wait for the event loop.
        f.context.setSystemDarkSource([] { return true; });
        QCOMPARE(colorOf(backdrop), QColor(0x0A, 0x0A, 0x0A));
    }

    void arabicLaysOutRightToLeft()
    {
        AppFixture f;
        // Starting from an explicit left-to-right language keeps the first check independent of
        // the language the fixture would otherwise pick.
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("en")));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        auto mirrored = [&] { return f.view.root()->property("mirrored").toBool(); };
        QVERIFY(!mirrored());
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QVERIFY(mirrored());
        QCOMPARE(f.context.locale().language(), QLocale::Arabic);
        // Going on to French shows that mirroring is undone again, not just switched on once.
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("fr")));
        QVERIFY(!mirrored());
    }

    // Alt+Left and the mouse's back button go back where the page shows a back control.
    void backGesturesFollowTheBackControl()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        auto *navigator = f.view.find(QStringLiteral("rootNavigator"));
        // Pages take input only after their transition, so each step waits for the navigator to
        // come to rest before a key or mouse event is sent. The stack size is then compared
        // without a retry, since QTest delivers the event before it returns.
        const auto settle = [&] { QTRY_VERIFY(!navigator->property("busy").toBool()); };

        f.router.push(QStringLiteral("/terms"));
        settle();
        QTest::keyClick(f.view.window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.router.stack().size(), 1);
        settle();

        f.router.push(QStringLiteral("/privacy"));
        settle();
        QTest::mouseClick(f.view.window(), Qt::BackButton, {}, QPoint(200, 400));
        QCOMPARE(f.router.stack().size(), 1);
        settle();

        // The sign-in page has no back control: nothing happens on it, even with a page below.
        f.router.go(QStringLiteral("/terms"));
        // With /terms below, the stack holds two pages and a pop would be possible. That it still
        // holds two after both gestures shows that the missing back control decides, not an empty
        // stack.
        f.router.push(QStringLiteral("/login"));
        settle();
        QTRY_VERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));
        QTest::keyClick(f.view.window(), Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(f.view.window(), Qt::BackButton, {}, QPoint(200, 400));
        QCOMPARE(f.router.stack().size(), 2);
    }

    void navigatorFollowsTheRouter()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        // The first page's item is kept so that later checks can compare identity: after a pop it
        // must be this very item, after a go a different one.
        QQuickItem *login = currentFrame(f);
        QVERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));

        // A push adds a page above; pop returns to the same page, not a new one.
        f.router.push(QStringLiteral("/privacy"));
        QTRY_VERIFY(f.view.find(QStringLiteral("privacyPolicyScreen")));
        QCOMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 2);
        f.router.pop();
        QTRY_COMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 1);
        QCOMPARE(currentFrame(f), login);

        // A go rebuilds the stack.
        f.router.push(QStringLiteral("/terms"));
        f.router.go(QStringLiteral("/privacy"));
        // Both pages above the start are gone after the go, so the depth falls to 1. The old
        // sign-in page alone would also give depth 1, which is why the current item is compared
        // next.
        QTRY_COMPARE(f.view.find(QStringLiteral("rootNavigator"))->property("depth").toInt(), 1);
        QTRY_VERIFY(currentFrame(f) != login);

        // A location without a route shows the error page (a guest is not sent to the splash);
        // its "Home" goes home.
        guestMode = true;
        f.router.go(QStringLiteral("/nowhere"));
        QTRY_VERIFY(f.view.find(QStringLiteral("routerErrorPage")));
        // Pages take input once their transition is over.
        QTRY_VERIFY(!f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool());
        QVERIFY(f.view.click(QStringLiteral("routerErrorHome")));
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        // guestMode lives outside the fixture and outlasts it, so it is put back for the tests
        // that follow.
        guestMode = false;
    }

    void routeArgumentsReachTheScreen()
    {
        // The path's id reaches the seller page as its user id, and nothing else of the location.
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/seller/u-2?from=card"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("publicProfileScreen")));
        QCOMPARE(f.view.find(QStringLiteral("publicProfileScreen"))->property("userId").toString(), QStringLiteral("u-2"));
        const router::Page page = f.router.top();
        // The whole map is compared, not just the id, so a "from" entry taken over from the query
        // would fail here.
        QCOMPARE(page.viewProperties(), (QVariantMap{{"userId", "u-2"}}));
    }

    // Opened through the router, the code page has its first box focused, every time: digits typed
    // at once land in it.
    void codePageFocusesTheFirstBoxOnEveryOpening()
    {
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        // The second pass catches focus that is only set up the first time the page opens.
        for (int opening = 0; opening < 2; ++opening) {
            f.router.push(QStringLiteral("/otp"), QStringLiteral("+256700100200"));
            QTRY_VERIFY(f.view.find(QStringLiteral("otpBox0")));
            QTRY_VERIFY(!f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool());
            QTRY_COMPARE(f.view.window()->activeFocusItem(), f.view.find(QStringLiteral("otpBox0")));
            // The key goes to the window, not to the box, so the digit arrives only where the
            // focus really is.
            QTest::keyClick(f.view.window(), Qt::Key_4, Qt::NoModifier);
            QCOMPARE(f.view.textOf(QStringLiteral("otpBox0")), QStringLiteral("4"));
            f.router.pop();
            // The first opening's box must be gone before the next push, or the next lookup could
            // find the old box and pass without a new page.
            QTRY_VERIFY(!f.view.find(QStringLiteral("otpBox0")));
        }
    }

    // A bar floats above the tab bar while the shell is the top page, so the tabs stay in reach
    // (a banner stays until dismissed); above any other page it sits at the bottom.
    void messageBarsFloatAboveTheTabBar()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("bottomBar")));
        // Duration 0 keeps the bar up until it is dismissed, so the same bar can be measured again
        // after the push instead of running out between the two checks.
        f.context.messages()->show(ui::MessageBar::plain(QStringLiteral("New message")).withDuration(0));
        QQuickItem *bar = f.view.find(QStringLiteral("messageBar"));
        QVERIFY(bar);
        const QRectF tabs = sceneRect(f.view.find(QStringLiteral("bottomBar")));
        // The gap is 16 from the bar's lower edge to the tab bar's upper edge. The comparison is
        // retried because the bar may still be moving.
        QTRY_COMPARE(sceneRect(bar).bottom(), tabs.top() - 16);

        f.router.push(QStringLiteral("/terms"));
        QTRY_VERIFY(f.view.find(QStringLiteral("termsScreen")) || f.router.top().screen() == "TermsScreen");
        // No bottom bar counts here, so the gap is measured from the window's lower edge: 800 - 16
        // = 784.
        QTRY_COMPARE(sceneRect(bar).bottom(), 800.0 - 16);
    }

    // Above a page with a bottom action bar (the listing page's buttons) a bar floats above that bar,
    // never over it; the notification banner included.
    void messageBarsFloatAboveAPagesActionBar()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const backend::HttpRequest &request) {
            backend::Json rows = backend::Json::array();
            // Only the products request gets a row. Requests to other paths are answered with an
            // empty array, which is a valid reply, so they do not bring the page into an error
            // state.
            if (request.url.path().endsWith(QLatin1String("/rest/v1/products")))
                rows.push_back(backend::Json{{"id", "p1"}, {"seller_id", "u-9"}, {"title", "Lamp"}, {"price", 450},
                                             {"currency", "UGX"}, {"status", "approved"}, {"product_images", backend::Json::array()}});
            return backend::HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(rows.dump())};
        });
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        f.router.push(QStringLiteral("/product/p1"));
        QTRY_VERIFY(f.view.find(QStringLiteral("actionBar")));
        // The action bar's rectangle is measured once and reused for both bars, so the page has to
        // be at rest first. Measured during the transition, it would give a position the bars
        // never line up with.
        f.view.settle(400);
        const QRectF actions = sceneRect(f.view.find(QStringLiteral("actionBar")));
        QCOMPARE(actions.bottom(), 800.0);
        // Both kinds are tried: an ordinary timed bar, and one that stays and is drawn beneath
        // modals, as the notification banner is. The second replaces the first, so the item is
        // looked up again in each pass.
        for (ui::MessageBar shown : {ui::MessageBar::plain(QStringLiteral("Saved")),
                                     ui::MessageBar::plain(QStringLiteral("New message")).withDuration(0).drawnBeneathModals()}) {
            f.context.messages()->show(shown);
            QQuickItem *bar = f.view.find(QStringLiteral("messageBar"));
            QVERIFY(bar);
            QTRY_COMPARE(sceneRect(bar).bottom(), actions.top() - 16);
        }
        // Back on the shell, above the tab bar.
        f.router.pop();
        // The bar from the last pass has duration 0 and is still showing, so it must move by
        // itself when the shell is on top again. Both items are looked up anew on each retry.
        QTRY_COMPARE(sceneRect(f.view.find(QStringLiteral("messageBar"))).bottom(),
                     sceneRect(f.view.find(QStringLiteral("bottomBar"))).top() - 16);
    }

    // Every screen that loads data asks again with F5 and with Ctrl+R, also from its error state.
    void screensReloadFromTheirErrorState_data()
    {
        QTest::addColumn<QString>("location");
        // The object name of the item that each screen shows when loading fails; finding it is the
        // sign that the error state is reached.
        QTest::addColumn<QString>("error");
        QTest::newRow("listing") << "/product/p1" << "listingMessage";
        QTest::newRow("service") << "/service/s1" << "serviceMessage";
        QTest::newRow("property") << "/property/h1" << "propertyMessage";
        QTest::newRow("business") << "/business/b1" << "businessMessage";
        QTest::newRow("inbox") << "/messages" << "chatsError";
        QTest::newRow("notifications") << "/notifications" << "notificationsError";
        QTest::newRow("ads") << "/ads" << "adError";
    }
    void screensReloadFromTheirErrorState()
    {
        QFETCH(QString, location);
        QFETCH(QString, error);
        AppFixture f(QStringLiteral("user-1"));
        // Every request fails with 503, so a reload leads back to the error state and the second
        // shortcut starts from there as well.
        f.backend.fake().setHandler([](const backend::HttpRequest &) {
            return backend::HttpResponse{503, {{"Content-Type", "application/json"}}, R"({"message":"unavailable"})"};
        });
        f.router.go(location);
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        for (const QKeyCombination keys : {QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::ControlModifier, Qt::Key_R)}) {
            QTRY_VERIFY_WITH_TIMEOUT(f.view.find(error), 5000);
            // Requests still under way are given time to go out before the count is taken. One
            // that arrived later would raise the count and pass for the answer to the key.
            f.view.settle(200);
            const int asked = f.backend.fake().requestCount();
            QTest::keyClick(f.view.window(), keys.key(), keys.keyboardModifiers());
            // A higher count is the proof of a reload. The screen's look cannot serve, because it
            // shows the same error before and after.
            QTRY_VERIFY2(f.backend.fake().requestCount() > asked, qPrintable(keys.key() == Qt::Key_F5 ? "F5" : "Ctrl+R"));
        }
    }

    // Pages of the router draw on the theme's page colour, and every button of the program shows
    // its text as written (Material would upper-case it).
    void pagesTakeTheThemeAndButtonsTheirText_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::newRow("seller page") << QStringLiteral("/seller/u-2") << QStringLiteral("publicProfileScreen");
        QTest::newRow("error") << QStringLiteral("/nowhere") << QStringLiteral("routerErrorPage");
        // The fixture is signed in, and the sign-in page is still expected at this location with
        // its addAccount query.
        QTest::newRow("sign-in") << QStringLiteral("/login?addAccount=1") << QStringLiteral("simpleLoginScreen");
        QTest::newRow("shell") << QStringLiteral("/home") << QStringLiteral("mainScaffold");
    }
    void pagesTakeTheThemeAndButtonsTheirText()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        for (const bool dark : {false, true}) {
            // Each theme gets a fresh fixture and view, so the dark pass sees pages created in
            // dark rather than recoloured ones.
            AppFixture f(QStringLiteral("user-1"));
            runTask(f.container.read(themeModeProvider.notifier).set(dark ? ThemeMode::dark : ThemeMode::light));
            f.router.go(location);
            QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
            QTRY_VERIFY(f.view.find(page));
            // The background is compared for these two pages only; the other rows check just their
            // buttons. The expected colour comes from the theme in use, so one line covers light
            // and dark.
            if (page == QLatin1String("publicProfileScreen") || page == QLatin1String("routerErrorPage")) {
                auto *background = f.view.find(page)->property("background").value<QQuickItem *>();
                QVERIFY(background);
                QCOMPARE(colorOf(background), f.context.theme().pageBackground);
            }
            const QList<QQuickItem *> buttons = visibleButtons(f);
            // Without this check a page with no button found would pass, as the loop below would
            // have nothing to test.
            QVERIFY(!buttons.isEmpty());
            for (QQuickItem *button : buttons)
                QVERIFY2(fontOf(button).capitalization() == QFont::MixedCase, qPrintable(button->objectName()));
        }
    }

    void errorPageHomeReadsAsWritten()
    {
        AppFixture f;
        guestMode = true;
        f.router.go(QStringLiteral("/nowhere"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("routerErrorHome")));
        QQuickItem *home = f.view.find(QStringLiteral("routerErrorHome"));
        // The text property stays "Home" even when the font draws it in capitals, so the font's
        // capitalization is checked as well.
        QCOMPARE(home->property("text").toString(), QStringLiteral("Home"));
        QCOMPARE(fontOf(home).capitalization(), QFont::MixedCase);
        // Reached by keyboard, the button shows the ring; Enter takes it home.
        QVERIFY(!ringShown(home));
        // The Tab reason marks this as keyboard focus. Called without a reason, forceActiveFocus()
        // reports OtherFocusReason, which does not stand for a key press.
        home->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ringShown(home));
        QTest::keyClick(f.view.window(), Qt::Key_Return);
        QTRY_COMPARE(f.router.location(), QStringLiteral("/home"));
        guestMode = false;
    }

    // On a wide window a sheet's or dialog's dim covers the 600-wide column, not the backdrop.
    void modalDimStaysInTheColumn()
    {
        AppFixture f(std::nullopt, QSize(1280, 800));
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("forgotPasswordLink")));
        QVERIFY(f.view.click(QStringLiteral("forgotPasswordLink")));
        QTRY_VERIFY(f.view.find(QStringLiteral("resetEmailField")));
        QQuickItem *scrim = f.view.find(QStringLiteral("modalScrim"));
        QVERIFY(scrim);
        // The column's rectangle in a 1280-wide window: it starts at (1280 - 600) / 2 = 340, is
        // 600 wide and takes the full height of 800.
        QCOMPARE(sceneRect(scrim), QRectF(340, 0, 600, 800));
        // Nothing the popup layer shows reaches beyond the column.
        QQuickItem *overlay = nullptr;
        // The overlay is found by class name among the content item's direct children, since it
        // lies beside the root view and not within it.
        for (QQuickItem *item : f.view.window()->contentItem()->childItems()) {
            if (item->inherits("QQuickOverlay"))
                overlay = item;
        }
        QVERIFY(overlay);
        for (QQuickItem *item : overlay->childItems()) {
            // Hidden children are skipped because they draw nothing, wherever they lie. A failure
            // prints the class name, which is there even for items without an object name.
            if (item->isVisible())
                QVERIFY2(QRectF(340, 0, 600, 800).contains(sceneRect(item)), qPrintable(item->metaObject()->className()));
        }
    }
};

QTEST_MAIN(TestKavriApp)
#include "tst_kavri_app.moc"
