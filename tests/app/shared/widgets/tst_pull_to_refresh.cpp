// Pull to refresh: a pull past the threshold at the top emits once on release and the indicator
// is gone at once; a short or taken-back pull emits nothing; F5 and Ctrl+R emit on a shown page.

#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using kavri::test::AppFixture;

namespace {

const QByteArray kPage = "import QtQuick\nimport Kavri\n"
                         "PullToRefresh {\n"
                         "  width: 400; height: 600\n"
                         "  ListView { objectName: \"list\"; anchors.fill: parent; model: 40\n"
                         "    delegate: Rectangle { required property int index; width: 400; height: 50 } }\n"
                         "}\n";

// Presses in the list, moves down by each step in turn (pausing between moves so the list sees a
// drag), and releases where it ended.
void drag(QQuickWindow *window, const QList<int> &steps, QQuickItem *indicatorToCheck = nullptr,
          bool *indicatorSeen = nullptr)
{
    QPoint at(200, 100);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    for (int step : steps) {
        for (int i = 0; i < 4; ++i) {
            at.ry() += step / 4;
            QTest::mouseMove(window, at, 16);
        }
        if (indicatorToCheck && indicatorSeen && indicatorToCheck->isVisible())
            *indicatorSeen = true;
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 16);
}

} // namespace

class TestPullToRefresh : public QObject
{
    Q_OBJECT
private slots:
    void pullsAndReleases_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("refreshes");
        // Past the threshold (the list gives less than the finger moves once past its top).
        QTest::newRow("long pull") << QList<int>{40, 80, 80, 80} << 1;
        QTest::newRow("short pull") << QList<int>{20, 20} << 0;
        QTest::newRow("pulled then pushed back") << QList<int>{40, 80, 80, 80, -280} << 0;
        // Scrolling the list up is no pull.
        QTest::newRow("scrolling") << QList<int>{-80, -80, -80} << 0;
    }
    void pullsAndReleases()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, refreshes);
        AppFixture f;
        QQuickItem *root = f.view.loadText(kPage);
        QVERIFY(root);
        QSignalSpy spy(root, SIGNAL(refresh()));
        QQuickItem *indicator = root->findChild<QQuickItem *>(QStringLiteral("pullIndicator"));
        QVERIFY(indicator);
        QVERIFY(!indicator->isVisible());
        bool seen = false;
        drag(f.view.window(), steps, indicator, &seen);
        QCOMPARE(spy.count(), refreshes);
        if (refreshes > 0) {
            QVERIFY(seen);
            // Ends at once: no indicator left while the list springs back.
            QVERIFY(!indicator->isVisible());
        }
    }

    void keysRefreshOnlyAShownPage()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(kPage);
        QVERIFY(root);
        QSignalSpy spy(root, SIGNAL(refresh()));
        QTest::keyClick(f.view.window(), Qt::Key_F5);
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(f.view.window(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(spy.count(), 2);
        root->setVisible(false);
        QTest::keyClick(f.view.window(), Qt::Key_F5);
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
