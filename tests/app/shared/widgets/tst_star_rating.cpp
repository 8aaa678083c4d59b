// Stars shown and picked: the partial fill and its direction, the theme colours, and picking by
// tap, drag and keys, mirrored in right-to-left layouts.

#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using kavri::test::AppFixture;

namespace {

QByteArray shown(bool mirrored)
{
    return QByteArray("import QtQuick\nimport Kavri\n"
                      "Item { width: 200; height: 50\n"
                      "  LayoutMirroring.enabled: ")
        + (mirrored ? "true" : "false")
        + "\n  LayoutMirroring.childrenInherit: true\n"
          "  StarRating { objectName: \"stars\"; rating: 3.7 } }\n";
}

QByteArray picked(bool mirrored)
{
    return QByteArray("import QtQuick\nimport Kavri\n"
                      "Item { width: 300; height: 60\n"
                      "  LayoutMirroring.enabled: ")
        + (mirrored ? "true" : "false")
        + "\n  LayoutMirroring.childrenInherit: true\n"
          "  StarRatingInput { objectName: \"input\"; size: 20 } }\n";
}

QPoint scenePoint(QQuickItem *item, qreal x)
{
    return item->mapToScene(QPointF(x, item->height() / 2)).toPoint();
}

} // namespace

class TestStarRating : public QObject
{
    Q_OBJECT
private slots:
    void partialFillFollowsTheLayoutDirection_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void partialFillFollowsTheLayoutDirection()
    {
        QFETCH(bool, mirrored);
        AppFixture f;
        QVERIFY(f.view.loadText(shown(mirrored)));
        QQuickItem *stars = f.view.find(QStringLiteral("stars"));
        QCOMPARE(stars->width(), 60.0);
        QCOMPARE(stars->property("color").value<QColor>(), QColor(0xFB, 0xBF, 0x24));
        const QList<double> widths{12, 12, 12, 12 * 0.7, 0};
        for (int i = 0; i < 5; ++i) {
            QQuickItem *fill = f.view.find(QStringLiteral("starFill%1").arg(i));
            QVERIFY(fill);
            QVERIFY(qAbs(fill->width() - widths[i]) < 0.01);
        }
        // The fourth star: mirrored, it is second from the left and its fill hugs its right edge.
        QQuickItem *fourth = f.view.find(QStringLiteral("star3"));
        QQuickItem *fill = f.view.find(QStringLiteral("starFill3"));
        QCOMPARE(fourth->x(), mirrored ? 12.0 : 36.0);
        QVERIFY(qAbs(fill->x() - (mirrored ? 12 * 0.3 : 0)) < 0.01);
        // The filled glyph lines up with the star it fills.
        QQuickItem *glyph = fill->childItems().value(0);
        QVERIFY(qAbs(glyph->mapToItem(fourth, QPointF(0, 0)).x()) < 0.01);
    }

    void pickedByTapDragAndKeys_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void pickedByTapDragAndKeys()
    {
        QFETCH(bool, mirrored);
        AppFixture f;
        QVERIFY(f.view.loadText(picked(mirrored)));
        QQuickItem *input = f.view.find(QStringLiteral("input"));
        QCOMPARE(input->property("value").toInt(), 5);
        QCOMPARE(input->property("color").value<QColor>(), QColor(0xF5, 0x9E, 0x0B));
        QQuickItem *area = f.view.find(QStringLiteral("starRatingArea"));
        QVERIFY(area);
        QCOMPARE(area->width(), 100.0);
        // Star n (1-based) sits at its own place along the reading direction.
        auto along = [&](int star) { return mirrored ? 100 - (star - 0.5) * 20 : (star - 0.5) * 20; };

        QTest::mouseClick(f.view.window(), Qt::LeftButton, Qt::NoModifier, scenePoint(area, along(2)));
        QCOMPARE(input->property("value").toInt(), 2);

        // Dragging from the second to the fourth star, and on past the row's end.
        QTest::mousePress(f.view.window(), Qt::LeftButton, Qt::NoModifier, scenePoint(area, along(2)));
        QTest::mouseMove(f.view.window(), scenePoint(area, along(3)));
        QTest::mouseMove(f.view.window(), scenePoint(area, along(4)));
        QCOMPARE(input->property("value").toInt(), 4);
        QTest::mouseMove(f.view.window(), scenePoint(area, mirrored ? -40 : 140));
        QTest::mouseRelease(f.view.window(), Qt::LeftButton, Qt::NoModifier, scenePoint(area, mirrored ? -40 : 140));
        QCOMPARE(input->property("value").toInt(), 5);

        // Keys: towards the first star lowers, never below one.
        QVERIFY(input->hasActiveFocus());
        const Qt::Key lower = mirrored ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key raise = mirrored ? Qt::Key_Left : Qt::Key_Right;
        QTest::keyClick(f.view.window(), raise);
        QCOMPARE(input->property("value").toInt(), 5);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(f.view.window(), lower);
        QCOMPARE(input->property("value").toInt(), 1);
        QTest::keyClick(f.view.window(), raise);
        QCOMPARE(input->property("value").toInt(), 2);

        // Dragged before the first star: still one, not zero.
        QTest::mouseClick(f.view.window(), Qt::LeftButton, Qt::NoModifier, scenePoint(area, mirrored ? 99 : 1));
        QCOMPARE(input->property("value").toInt(), 1);
    }
};

QTEST_MAIN(TestStarRating)
#include "tst_star_rating.moc"
