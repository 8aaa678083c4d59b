// The program's message bars: one at a time, the time they stay, their action, and the floating
// view that draws them.

#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "support/app_fixture.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>

#include <QTest>

using namespace kavri;
using kavri::test::AppFixture;
using kavri::ui::MessageBar;
using kavri::ui::MessageBars;

class TestMessageBars : public QObject
{
    Q_OBJECT
private slots:
    void looks()
    {
        const MessageBar failure = MessageBar::failure(QStringLiteral("Could not save: x"));
        QCOMPARE(failure.background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(failure.durationMs, 4000);
        QVERIFY(failure.icon.isEmpty());
        const MessageBar success = MessageBar::success(QStringLiteral("Saved"));
        QCOMPARE(success.background, QColor(0x10, 0xB9, 0x81));
        QCOMPARE(success.icon, QStringLiteral("check_circle"));
        QCOMPARE(success.iconGap, 8);
    }

    void oneBarAtATimeForItsTime()
    {
        MessageBars bars;
        QSignalSpy changes(&bars, &MessageBars::currentChanged);
        bars.show(MessageBar::plain(QStringLiteral("first")).withDuration(60));
        bars.show(MessageBar::plain(QStringLiteral("second")).withDuration(120));
        QCOMPARE(bars.current().text, QStringLiteral("second"));
        QCOMPARE(bars.serial(), 2);
        // The replaced bar's time does not end the new one.
        QTest::qWait(80);
        QVERIFY(bars.shown());
        QTRY_VERIFY(!bars.shown());

        // A bar without a time stays until hidden.
        bars.show(MessageBar::plain(QStringLiteral("stays")).withDuration(0));
        QCOMPARE(bars.remainingMs(), -1);
        QTest::qWait(50);
        QVERIFY(bars.shown());
        bars.hide();
        QVERIFY(!bars.shown());
    }

    void actionRunsOnceAndHides()
    {
        MessageBars bars;
        int runs = 0;
        bars.show(MessageBar::plain(QStringLiteral("x")).withAction(QStringLiteral("View"), Qt::white), [&] { ++runs; });
        bars.triggerAction();
        bars.triggerAction();
        QCOMPARE(runs, 1);
        QVERIFY(!bars.shown());
        // A replaced bar's action is gone with it.
        bars.show(MessageBar::plain(QStringLiteral("a")), [&] { ++runs; });
        bars.show(MessageBar::plain(QStringLiteral("b")));
        bars.triggerAction();
        QCOMPARE(runs, 1);
    }

    void hostDrawsTheBarFloatingAndSwipesItAway()
    {
        AppFixture f(std::nullopt, QSize(400, 600));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        int views = 0;
        f.context.messages()->show(MessageBar::success(QStringLiteral("Welcome back!"))
                                       .withRadius(10)
                                       .withAction(QStringLiteral("View"), QColor(0x7C, 0x3A, 0xED)),
                                   [&] { ++views; });
        QQuickItem *bar = f.view.find(QStringLiteral("messageBar"));
        QVERIFY(bar);
        QCOMPARE(f.view.textOf(QStringLiteral("messageBarText")), QStringLiteral("Welcome back!"));
        QVERIFY(f.view.find(QStringLiteral("messageBarIcon")));
        QCOMPARE(bar->property("radius").toInt(), 10);
        // Floating: margins around it, above the bottom edge.
        const QPointF corner = bar->mapToScene(QPointF(0, 0));
        QCOMPARE(corner.x(), 16.0);
        QCOMPARE(bar->width(), 400.0 - 32);
        QCOMPARE(corner.y() + bar->height(), 600.0 - 16);
        QVERIFY(f.view.click(QStringLiteral("messageBarAction")));
        QCOMPARE(views, 1);
        QVERIFY(!f.view.find(QStringLiteral("messageBar")));

        // A sideways swipe dismisses it.
        f.context.messages()->show(MessageBar::plain(QStringLiteral("Swipe me")));
        bar = f.view.find(QStringLiteral("messageBar"));
        QVERIFY(bar);
        const QPoint start = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint();
        QTest::mousePress(f.view.window(), Qt::LeftButton, {}, start);
        for (int dx = 20; dx <= 300; dx += 20)
            QTest::mouseMove(f.view.window(), start + QPoint(dx, 0), 5);
        QTest::mouseRelease(f.view.window(), Qt::LeftButton, {}, start + QPoint(300, 0));
        QTRY_VERIFY(!f.context.messages()->shown());
    }

    // A bar shown while a sheet or dialog is open is drawn above it and takes its own clicks; the
    // dialog stays open.
    void barStaysAboveAnOpenDialog()
    {
        AppFixture f(std::nullopt, QSize(400, 600));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *page = f.view.find(QStringLiteral("appColumn"));
        QVERIFY(page);
        QObject *dialog = kavri::ui::openModal(page, kavri::ui::moduleView(QStringLiteral("features/listings/widgets/WriteReviewDialog.qml")), {});
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        int views = 0;
        f.context.messages()->show(MessageBar::failure(QStringLiteral("Enter a valid title and price"))
                                       .withAction(QStringLiteral("View"), QColor(0x7C, 0x3A, 0xED)),
                                   [&] { ++views; });
        QVERIFY(f.view.click(QStringLiteral("messageBarAction")));
        QCOMPARE(views, 1);
        QTest::qWait(300);
        QVERIFY(dialog->property("opened").toBool());
    }

    // A bar that stays (the notification banner) is drawn with the pages: an open dialog covers it
    // and takes the presses there; once the dialog has gone, the bar's action works.
    void aBannerStaysBeneathAnOpenDialog()
    {
        AppFixture f(std::nullopt, QSize(400, 600));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QQuickItem *page = f.view.find(QStringLiteral("appColumn"));
        QPointer<QObject> dialog = kavri::ui::openModal(page, kavri::ui::moduleView(QStringLiteral("features/listings/widgets/WriteReviewDialog.qml")), {});
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        int views = 0;
        f.context.messages()->show(MessageBar::plain(QStringLiteral("New message"))
                                       .withAction(QStringLiteral("View"), QColor(0x7C, 0x3A, 0xED))
                                       .withDuration(0)
                                       .drawnBeneathModals(),
                                   [&] { ++views; });
        QVERIFY(f.view.find(QStringLiteral("messageBar")));
        QVERIFY(f.view.click(QStringLiteral("messageBarAction")));
        QCOMPARE(views, 0);
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
        QVERIFY(f.context.messages()->shown());
        QVERIFY(f.view.click(QStringLiteral("messageBarAction")));
        QCOMPARE(views, 1);
    }

    // What a bar says comes from the backend or from the user (a typed address, a notification's
    // title): shown as written, never as markup, and never fetching what markup points at.
    void barTextsArePlain()
    {
        QTcpServer pictureHost;
        QVERIFY(pictureHost.listen(QHostAddress::LocalHost));
        const QString picture = QStringLiteral("<img src=\"http://127.0.0.1:%1/r.png\">").arg(pictureHost.serverPort());
        const QString typed = QStringLiteral("<b>x</b>") + picture + QStringLiteral("@a.b");

        AppFixture f(std::nullopt, QSize(400, 600));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        f.context.messages()->show(MessageBar::plain(QStringLiteral("Password reset link sent to ") + typed)
                                       .withDetail(QStringLiteral("<i>body</i>") + picture)
                                       .withAction(QStringLiteral("<u>View</u>"), QColor(0x7C, 0x3A, 0xED)));
        for (const char *name : {"messageBarText", "messageBarDetail"}) {
            QQuickItem *text = f.view.find(QLatin1String(name));
            QVERIFY(text);
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QCOMPARE(f.view.textOf(QStringLiteral("messageBarText")), QStringLiteral("Password reset link sent to ") + typed);
        // The rendered line is as long as the literal text, tags included.
        QQuickItem *text = f.view.find(QStringLiteral("messageBarText"));
        QVERIFY(text->property("lineCount").toInt() > 1 || text->property("contentWidth").toReal() > 300);
        QTest::qWait(300);
        QVERIFY2(!pictureHost.hasPendingConnections(), "the bar fetched a picture");
    }
};

QTEST_MAIN(TestMessageBars)
#include "tst_message_bars.moc"
