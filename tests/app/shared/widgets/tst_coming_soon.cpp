// The coming-soon sheet: its sentence, how it opens from a screen, and the three ways it closes.

#include "shared/widgets/coming_soon.h"
#include "support/app_fixture.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using kavri::shared::comingSoonMessage;
using kavri::shared::showComingSoon;
using kavri::test::AppFixture;

namespace {

// A screen whose content sits in a column narrower than the window, as on wide windows; its button
// opens the sheet the way screens do.
const QByteArray pageQml = "import QtQuick\n"
                           "import QtQuick.Controls\n"
                           "import Kavri\n"
                           "Item {\n"
                           "    Item {\n"
                           "        id: column\n"
                           "        objectName: \"pageColumn\"\n"
                           "        x: 50\n"
                           "        width: 300\n"
                           "        height: 700\n"
                           "        Button {\n"
                           "            objectName: \"adsEntry\"\n"
                           "            text: \"Ads\"\n"
                           "            onClicked: ComingSoon.showComingSoon(column, \"Ad campaigns\")\n"
                           "        }\n"
                           "    }\n"
                           "}\n";

// The search runs through QObject children at every depth, so the page's root also finds a sheet
// opened on the column inside it. Null means no sheet is there.
QObject *sheetIn(QQuickItem *root) { return root->findChild<QObject *>(QStringLiteral("comingSoonSheet")); }

// Opens the sheet from the screen's button and waits until it has slid fully up.
QPointer<QObject> openSheet(AppFixture &f, QQuickItem *root)
{
    // A null result stands for each way of failing here: the button could not be clicked, no sheet
    // appeared, or it did not open in time. Callers check the result before they use it.
    if (!f.view.click(QStringLiteral("adsEntry")))
        return nullptr;
    QObject *sheet = sheetIn(root);
    // `opened` is read by name because the sheet is known here only as a QObject. Waiting for it
    // matters: places measured or clicked while the sheet still moves would be wrong.
    if (sheet == nullptr || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }))
        return nullptr;
    // The QPointer turns null by itself when the sheet is destroyed. The tests rely on that to see
    // that a closed sheet is gone, and not just hidden.
    return sheet;
}

} // namespace

// Each case that shows a sheet builds its own AppFixture and page, so a sheet left open by one
// case cannot be found by the next.
class TestComingSoon : public QObject
{
    Q_OBJECT
private slots:
    void message_data()
    {
        QTest::addColumn<QString>("featureName");
        QTest::addColumn<QString>("sentence");
        // The blank belongs to this part, so a name joins it with nothing in between. With an
        // empty name the sentence is therefore this part alone, its leading blank kept.
        const QString rest = QStringLiteral(" is on the way. We're putting the finishing touches on it — check back shortly!");
        QTest::newRow("create hub") << QStringLiteral("Ad campaigns") << QStringLiteral("Ad campaigns") + rest;
        QTest::newRow("settings") << QStringLiteral("Ads") << QStringLiteral("Ads") + rest;
        QTest::newRow("empty name starts with a blank") << QString() << rest;
    }
    void message()
    {
        QFETCH(QString, featureName);
        QFETCH(QString, sentence);
        QCOMPARE(comingSoonMessage(featureName), sentence);
    }

    // One call from a screen shows the sheet at the bottom of the page column, as wide as it, with
    // its texts; "Got it" closes it and nothing of it stays.
    void opensInThePageColumnAndGotItCloses()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(pageQml);
        QVERIFY(root);
        QPointer<QObject> sheet = openSheet(f, root);
        QVERIFY(sheet);

        auto *column = root->findChild<QQuickItem *>(QStringLiteral("pageColumn"));
        auto *panel = f.view.find(QStringLiteral("comingSoonPanel"));
        QVERIFY(panel);
        // The sheet has to hang on the item passed to the call, here the column. The width and
        // place checked next follow that item and not the window.
        QCOMPARE(sheet->property("parent").value<QQuickItem *>(), column);
        QCOMPARE(panel->width(), 300.0);
        // The panel's own rectangle starts at 0,0 wherever it sits, so it is mapped to the scene
        // first. The column starts at x 50 and is 700 high, which gives the left edge 50 and the
        // bottom 700.
        const QRectF panelInScene = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QCOMPARE(panelInScene.left(), 50.0);
        QCOMPARE(panelInScene.bottom(), 700.0);
        QCOMPARE(panel->property("radius").toReal(), 20.0);

        QCOMPARE(f.view.textOf(QStringLiteral("comingSoonTitle")), QStringLiteral("Opening soon"));
        QCOMPARE(f.view.textOf(QStringLiteral("comingSoonMessage")), comingSoonMessage(QStringLiteral("Ad campaigns")));
        QCOMPARE(f.view.textOf(QStringLiteral("comingSoonIcon")), QStringLiteral("rocket_launch"));
        QQuickItem *gotIt = f.view.find(QStringLiteral("comingSoonGotIt"));
        QVERIFY(gotIt);
        QCOMPARE(gotIt->property("text").toString(), QStringLiteral("Got it"));
        // The button fills the panel but for a margin of 24 on either side: 300 - 48 = 252.
        QCOMPARE(gotIt->width(), 300.0 - 2 * 24);
        QVERIFY(gotIt->height() >= 50);

        QVERIFY(f.view.click(QStringLiteral("comingSoonGotIt")));
        // Closing takes a while, so this keeps running the event loop until the sheet object is
        // destroyed or the time is up.
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(f.view.find(QStringLiteral("comingSoonTitle")) == nullptr);
        QVERIFY2(f.context.messages()->shown() == false, "closing does nothing else");
    }

    // Dismissing without the button: a tap above the sheet or beside the page column, or a drag
    // down on it.
    void tapOutsideOrDragDownDismisses_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QPoint>("tapAt");
        // x 200 lies within the column, which spans 50 to 350, while x 20 lies left of it. The
        // second tap thus shows that the area outside the column dismisses too.
        QTest::newRow("tap above") << false << QPoint(200, 100);
        QTest::newRow("tap beside the column") << false << QPoint(20, 650);
        QTest::newRow("drag down") << true << QPoint();
    }
    void tapOutsideOrDragDownDismisses()
    {
        QFETCH(bool, drag);
        QFETCH(QPoint, tapAt);
        AppFixture f;
        QQuickItem *root = f.view.loadText(pageQml);
        QVERIFY(root);
        QPointer<QObject> sheet = openSheet(f, root);
        QVERIFY(sheet);
        QQuickWindow *window = f.view.window();

        if (!drag) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, tapAt);
        } else {
            QQuickItem *title = f.view.find(QStringLiteral("comingSoonTitle"));
            // The mouse functions of QTest take window coordinates, so the middle of the title is
            // mapped out of the title's own.
            QPoint at = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            // Twelve moves of 20 pull the sheet 240 down. The many small moves, each after 16 ms,
            // look like a real drag, where one jump might not be followed.
            for (int step = 0; step < 12; ++step) {
                at += QPoint(0, 20);
                QTest::mouseMove(window, at, 16);
            }
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        }
        QTRY_VERIFY(sheet.isNull());
    }

    // A small drag springs back; the sheet stays open.
    void shortDragKeepsTheSheet()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(pageQml);
        QVERIFY(root);
        QPointer<QObject> sheet = openSheet(f, root);
        QVERIFY(sheet);
        QQuickWindow *window = f.view.window();
        QQuickItem *title = f.view.find(QStringLiteral("comingSoonTitle"));
        QPoint at = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        // Three moves of 10 come to 30, against the 240 of the drag that dismisses.
        for (int step = 0; step < 3; ++step) {
            at += QPoint(0, 10);
            QTest::mouseMove(window, at, 16);
        }
        // This must be seen before the release. Without it the case would also pass if the drag
        // had never taken hold of the sheet.
        QTRY_VERIFY(sheet->property("dragOffset").toReal() > 0);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        f.view.settle(50);
        // The pointer is checked first, since a sheet that had closed would leave it null for the
        // property reads below.
        QVERIFY(sheet);
        QVERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("dragOffset").toReal(), 0.0);
    }

    // From C++ the call needs an item made by a view; a bare item is refused without a crash.
    void cppCallOpensOnTheGivenItem()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(pageQml);
        QVERIFY(root);
        // The root is passed instead of the column, so the panel comes out 400 wide and not 300:
        // its width follows the given item.
        showComingSoon(root, QStringLiteral("Ads"));
        QObject *sheet = sheetIn(root);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(f.view.textOf(QStringLiteral("comingSoonMessage")), comingSoonMessage(QStringLiteral("Ads")));
        QCOMPARE(f.view.find(QStringLiteral("comingSoonPanel"))->width(), 400.0);

        QQuickItem bare;
        // The expected warning has to be announced before the call that prints it. QTest also
        // fails the case if the warning never comes, so this checks the refusal itself.
        QTest::ignoreMessage(QtWarningMsg, "showComingSoon: the page was not made by a QML engine");
        showComingSoon(&bare, QStringLiteral("Ads"));
        // A sheet made in spite of the warning would show up as a child of the item.
        QVERIFY(bare.children().isEmpty());
    }
};

// The test class is declared in a .cpp, so its moc output is included below, after the class it
// needs.
QTEST_MAIN(TestComingSoon)
#include "tst_coming_soon.moc"
