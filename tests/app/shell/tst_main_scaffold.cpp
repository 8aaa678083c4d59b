// The tab shell: the selected item from the location, the five labels, the inbox badge from the two
// unread counters, and the banner for a new unread notification.

#include "core/i18n/app_locales.h"
#include "core/i18n/locale_provider.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "features/notifications/providers/notification_providers.h"
#include "shell/main_scaffold_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::notifications::NotificationModel;
using kavri::shell::MainScaffoldState;
using kavri::state::StreamSink;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

using Latest = std::optional<NotificationModel>;

// Streams the test feeds by hand: the two counters and the newest notification.
struct Feeds
{
    std::optional<StreamSink<int>> chats;
    std::optional<StreamSink<int>> notes;
    std::optional<StreamSink<Latest>> latest;

    std::vector<state::Override> overrides()
    {
        return {messaging::unreadCountProvider.overrideWith([this](state::Ref &, StreamSink<int> sink) { chats = sink; }),
                notifications::unreadNotificationsProvider.overrideWith(
                    [this](state::Ref &, StreamSink<int> sink) { notes = sink; }),
                notifications::latestNotificationProvider.overrideWith(
                    [this](state::Ref &, StreamSink<Latest> sink) { latest = sink; })};
    }
};

// A signed-in fixture with the shell on "/home" and its State.
struct Shell
{
    Shell() : f(QStringLiteral("user-1"), QSize(400, 800), feeds.overrides())
    {
        f.router.go(QStringLiteral("/home"));
        state = std::make_unique<MainScaffoldState>(f.context);
    }

    Feeds feeds;
    AppFixture f;
    std::unique_ptr<MainScaffoldState> state;
};

NotificationModel note(const char *id, std::optional<QString> title, std::optional<QString> body, bool read = false)
{
    return NotificationModel(QString::fromLatin1(id), std::move(title), std::move(body), read);
}

} // namespace

class TestMainScaffold : public QObject
{
    Q_OBJECT
private slots:
    void selectedItemByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::newRow("home") << "/home" << 0;
        QTest::newRow("search") << "/search" << 1;
        QTest::newRow("create") << "/create" << 2;
        QTest::newRow("messages") << "/messages" << 3;
        QTest::newRow("profile") << "/profile" << 4;
        QTest::newRow("other") << "/settings" << 0;
        QTest::newRow("below a tab") << "/profile/x" << 0;
        QTest::newRow("case matters") << "/Profile" << 0;
    }

    void selectedItemByPath()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QCOMPARE(MainScaffoldState::locationIndex(path), index);
    }

    void tappingAnItemGoesToItsLocation()
    {
        Shell s;
        s.f.router.go(QStringLiteral("/profile?tab=saved"));
        QCOMPARE(s.state->selectedIndex(), 4);
        QCOMPARE(s.f.router.top().tab()->pageKey(), QStringLiteral("profile-saved"));
        // The profile item always opens the first tab of the profile.
        s.state->select(4);
        QCOMPARE(s.f.router.location(), QStringLiteral("/profile"));
        QCOMPARE(s.f.router.top().tab()->pageKey(), QStringLiteral("profile-listings"));
        s.state->select(1);
        QCOMPARE(s.f.router.location(), QStringLiteral("/search"));
        QCOMPARE(s.state->selectedIndex(), 1);
        // Going, not pushing: the shell stays the only page.
        QCOMPARE(s.f.router.stack().size(), 1);
    }

    void labelsFollowTheLanguage()
    {
        Shell s;
        runTask(s.f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("en")));
        QCOMPARE(s.state->labels(), (QStringList{"Home", "Explore", "Sell", "Inbox", "Profile"}));
        runTask(s.f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("fr")));
        QCOMPARE(s.state->labels().value(3), QStringLiteral("Messages"));
    }

    // Each language's longest label fits its fifth of the bar or is cut with an ellipsis, at the
    // narrowest window and at the column's full width.
    void tabLabelsStayInTheirItem_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("600") << 600;
    }
    void tabLabelsStayInTheirItem()
    {
        QFETCH(int, width);
        AppFixture f(QStringLiteral("user-1"), QSize(width, 700));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("tabLabel0")));
        for (const i18n::AppLocale &locale : i18n::kAppLocales) {
            runTask(f.container.read(i18n::localeProvider.notifier).set(locale.code()));
            f.view.settle();
            // The selected item draws larger, so every item is checked both ways.
            for (int selected : {0, 4}) {
                QVERIFY(f.view.click(QStringLiteral("tabItem%1").arg(selected)));
                f.view.settle();
                for (int index = 0; index < 5; ++index) {
                    QQuickItem *item = f.view.find(QStringLiteral("tabItem%1").arg(index));
                    QQuickItem *label = f.view.find(QStringLiteral("tabLabel%1").arg(index));
                    QVERIFY(item && label);
                    const QRectF itemRect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    const qreal drawn = std::min(label->property("contentWidth").toReal(), label->width());
                    const QPointF centre = label->mapToScene(QPointF(label->width() / 2, 0));
                    const QString what = locale.code() + QLatin1Char(' ') + label->property("text").toString();
                    QVERIFY2(label->width() <= item->width(), qPrintable(what));
                    QVERIFY2(label->property("contentWidth").toReal() <= item->width() + 0.5, qPrintable(what));
                    QVERIFY2(centre.x() - drawn / 2 >= itemRect.left() - 0.5
                                 && centre.x() + drawn / 2 <= itemRect.right() + 0.5,
                             qPrintable(what));
                }
            }
        }
    }

    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("below zero") << -2 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("nine") << 9 << "9";
        QTest::newRow("ten") << 10 << "9+";
        QTest::newRow("many") << 250 << "9+";
    }

    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MainScaffoldState::badgeTextFor(count), text);
    }

    void badgePlacement_data()
    {
        QTest::addColumn<QSizeF>("text");
        QTest::addColumn<QRectF>("badge");
        // A 24 icon: 4 above it, the right edge 6 beyond its own, never smaller than 16.
        QTest::newRow("one digit") << QSizeF(5, 11) << QRectF(14, -4, 16, 16);
        QTest::newRow("9+ at the minimum") << QSizeF(12, 12) << QRectF(14, -4, 16, 16);
        QTest::newRow("wider text grows left") << QSizeF(20, 12) << QRectF(6, -4, 24, 16);
        QTest::newRow("taller text") << QSizeF(10, 15) << QRectF(14, -4, 16, 19);
    }
    void badgePlacement()
    {
        QFETCH(QSizeF, text);
        QFETCH(QRectF, badge);
        QCOMPARE(MainScaffoldState::badgeRectFor(QSizeF(24, 24), text), badge);
    }

    void inboxCountAddsBothCounters_data()
    {
        QTest::addColumn<int>("chats");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("badge");
        QTest::newRow("0 and 0") << 0 << 0 << "";
        QTest::newRow("3 and 4") << 3 << 4 << "7";
        QTest::newRow("9 and 0") << 9 << 0 << "9";
        QTest::newRow("9 and 1") << 9 << 1 << "9+";
    }

    void inboxCountAddsBothCounters()
    {
        QFETCH(int, chats);
        QFETCH(int, notes);
        QFETCH(QString, badge);
        Feeds feeds;
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800), feeds.overrides());
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(feeds.chats && feeds.notes);
        feeds.chats->add(chats);
        feeds.notes->add(notes);
        QTRY_COMPARE(f.view.find(QStringLiteral("badge")) != nullptr, !badge.isEmpty());
        if (!badge.isEmpty()) {
            QCOMPARE(f.view.textOf(QStringLiteral("badgeText")), badge);
            // The view places the badge where the State says.
            QQuickItem *pill = f.view.find(QStringLiteral("badge"));
            QQuickItem *label = f.view.find(QStringLiteral("badgeText"));
            const QRectF expected = MainScaffoldState::badgeRectFor(
                pill->parentItem()->size(), QSizeF(label->implicitWidth(), label->implicitHeight()));
            QCOMPARE(QRectF(pill->position(), pill->size()), expected);
        }
    }

    void countersWithoutValueCountAsNothing()
    {
        Shell s;
        QTRY_VERIFY(s.feeds.chats && s.feeds.notes);
        QCOMPARE(s.state->inboxCount(), 0);
        s.feeds.chats->add(2);
        QTRY_COMPARE(s.state->inboxCount(), 2);
        // A failure keeps the last value of that counter; a counter failing at once counts 0.
        s.feeds.chats->addError(std::make_exception_ptr(std::runtime_error("offline")));
        s.feeds.notes->addError(std::make_exception_ptr(std::runtime_error("offline")));
        QTest::qWait(10);
        QCOMPARE(s.state->inboxCount(), 2);
    }

    void bannerForANewUnreadNotification()
    {
        Shell s;
        QTRY_VERIFY(s.feeds.latest);
        ui::MessageBars &bars = *s.f.context.messages();
        auto shown = [&] { return bars.shown() ? bars.current().text : QString(); };

        // The first value after the start never brings a banner, read or not.
        s.feeds.latest->add(note("n1", QStringLiteral("Order placed"), QStringLiteral("Your order is in")));
        QTest::qWait(10);
        QVERIFY(!bars.shown());

        // The same notification again (marked read, say): nothing.
        s.feeds.latest->add(note("n1", QStringLiteral("Order placed"), QStringLiteral("Your order is in"), true));
        QTest::qWait(10);
        QVERIFY(!bars.shown());

        // Another, already read: nothing.
        s.feeds.latest->add(note("n2", QStringLiteral("Old news"), std::nullopt, true));
        QTest::qWait(10);
        QVERIFY(!bars.shown());

        // Another, unread: the banner, replacing a bar on screen, staying until dismissed.
        bars.showFailure(QStringLiteral("Could not save: x"));
        s.feeds.latest->add(note("n3", QStringLiteral("New message"), QStringLiteral("Hello there")));
        QTRY_COMPARE(shown(), QStringLiteral("New message"));
        const ui::MessageBar banner = bars.current();
        QCOMPARE(banner.detail, QStringLiteral("Hello there"));
        QCOMPARE(banner.background, QColor(0x4C, 0x1D, 0x95));
        QCOMPARE(banner.radius, 12);
        QCOMPARE(banner.icon, QStringLiteral("notifications_active"));
        QCOMPARE(banner.iconSize, 20);
        QCOMPARE(banner.iconGap, 10);
        QVERIFY(banner.boldText);
        QCOMPARE(banner.textSize, 13);
        QCOMPARE(banner.actionLabel, QStringLiteral("View"));
        QCOMPARE(banner.actionColor, QColor(0x7C, 0x3A, 0xED));
        QCOMPARE(bars.remainingMs(), -1);
        // It stays a long time: beneath any sheet or dialog opened meanwhile.
        QVERIFY(banner.beneathModals);

        // Without a title, and with an empty body.
        s.feeds.latest->add(note("n4", std::nullopt, QString()));
        QTRY_COMPARE(shown(), QStringLiteral("New notification"));
        QCOMPARE(bars.current().detail, QString());

        // "View" opens the notifications above the shell.
        bars.triggerAction();
        QVERIFY(!bars.shown());
        QCOMPARE(s.f.router.location(), QStringLiteral("/notifications"));
        QCOMPARE(s.f.router.stack().size(), 2);
    }

    void noBannerAfterNothing()
    {
        // A user who had no notification receives the first one: no banner.
        Shell s;
        QTRY_VERIFY(s.feeds.latest);
        s.feeds.latest->add(std::nullopt);
        s.feeds.latest->add(note("n1", QStringLiteral("Welcome"), std::nullopt));
        QTest::qWait(10);
        QVERIFY(!s.f.context.messages()->shown());
        // The stream failing shows nothing either.
        s.feeds.latest->addError(std::make_exception_ptr(std::runtime_error("offline")));
        QTest::qWait(10);
        QVERIFY(!s.f.context.messages()->shown());
    }

    // Another account while the shell shows: the counters start again for the new user and the badge
    // follows them without a binding loop (any QML warning fails the test).
    void accountSwitchWithTheShellShown()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.backend.fake().setHandler([](const backend::HttpRequest &r) {
            return backend::HttpResponse{200, {}, r.method == "GET" ? "[{\"id\":\"x\"}]" : ""};
        });
        f.container.setUserKey(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_COMPARE(f.view.textOf(QStringLiteral("badgeText")), QStringLiteral("2"));
        for (const char *user : {"user-2", "", "user-1"}) {
            f.container.setUserKey(QString::fromLatin1(user));
            f.view.settle(50);
            QCOMPARE(f.view.textOf(QStringLiteral("badgeText")), QStringLiteral("2"));
        }
        QVERIFY(f.view.warnings().isEmpty());
    }

    // Accounts with other counts while the shell shows: the badge appears, changes and goes without
    // a binding loop (any QML warning fails the test).
    void badgeFollowsAccountsWithOtherCounts()
    {
        Feeds feeds;
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800), feeds.overrides());
        f.container.setUserKey(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(feeds.chats && feeds.notes && f.view.find(QStringLiteral("tabIcon3")));
        const auto badge = [&] { return f.view.find(QStringLiteral("tabIcon3"))->property("badge").toString(); };
        feeds.chats->add(2);
        feeds.notes->add(0);
        QTRY_COMPARE(badge(), QStringLiteral("2"));
        struct Step
        {
            const char *user;
            int chats;
            int notes;
            const char *badge;
        };
        for (const Step &step : {Step{"user-2", 0, 0, ""}, Step{"user-1", 12, 1, "9+"}, Step{"user-2", 3, 0, "3"},
                                 Step{"", 0, 0, ""}, Step{"user-1", 1, 1, "2"}}) {
            const StreamSink<int> before = *feeds.chats;
            f.container.setUserKey(QString::fromLatin1(step.user));
            QTRY_VERIFY(feeds.chats->isActive() && !before.isActive());
            QTRY_VERIFY(feeds.notes->isActive());
            feeds.chats->add(step.chats);
            feeds.notes->add(step.notes);
            QTRY_COMPARE(badge(), QString::fromLatin1(step.badge));
            f.view.settle(30);
        }
        QVERIFY(f.view.warnings().isEmpty());
    }

    // The banner compares a user's notifications with that user's own: the newest of the account
    // switched to is its first value, not a change.
    void noBannerForTheNextAccountsNewest()
    {
        Shell s;
        s.f.container.setUserKey(QStringLiteral("user-1"));
        QTRY_VERIFY(s.feeds.latest);
        s.feeds.latest->add(note("n1", QStringLiteral("Old"), std::nullopt));
        QTest::qWait(10);
        const auto first = s.feeds.latest;
        s.f.container.setUserKey(QStringLiteral("user-2"));
        QTRY_VERIFY(s.feeds.latest && s.feeds.latest->isActive() && !first->isActive());
        s.feeds.latest->add(note("n9", QStringLiteral("Theirs"), std::nullopt));
        QTest::qWait(10);
        QVERIFY(!s.f.context.messages()->shown());
        s.feeds.latest->add(note("n10", QStringLiteral("Fresh"), std::nullopt));
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Fresh"));
    }

    void shellViewShowsTheTabAndSwitches()
    {
        AppFixture f(QStringLiteral("user-1"));
        f.router.go(QStringLiteral("/home"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        QCOMPARE(f.view.textOf(QStringLiteral("tabLabel3")), f.container.read(i18n::translateProvider)(QStringLiteral("tab.inbox")));
        QTRY_VERIFY(f.view.find(QStringLiteral("homeScreen")));
        QVERIFY(f.view.click(QStringLiteral("tabItem1")));
        QCOMPARE(f.router.location(), QStringLiteral("/search"));
        QTRY_VERIFY(f.view.find(QStringLiteral("searchScreen")));
        // The selected item takes the accent.
        QQuickItem *label = f.view.find(QStringLiteral("tabLabel1"));
        QCOMPARE(label->property("color").value<QColor>(), QColor(0x7C, 0x3A, 0xED));
        QCOMPARE(f.view.find(QStringLiteral("tabLabel0"))->property("color").value<QColor>(), QColor(0x9C, 0xA3, 0xAF));
    }
};

QTEST_MAIN(TestMainScaffold)
#include "tst_main_scaffold.moc"
