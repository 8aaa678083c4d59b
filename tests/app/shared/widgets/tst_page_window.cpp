// A long list inside a scrolling page: 10,000 rows under a header build the delegates of one
// screenful wherever the page is scrolled, and the rows built are the ones in sight.

#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using kavri::test::AppFixture;

namespace {

// A page 600 high: a 300-high header, then the view of 10,000 rows 50 high (a grid: 5,000 rows of
// two cells), then a footer.
QByteArray page(const QByteArray &view)
{
    return "import QtQuick\nimport Kavri\n"
           "Flickable {\n"
           "  id: page\n"
           "  width: 400; height: 600\n"
           "  contentHeight: column.height\n"
           "  Column {\n"
           "    id: column\n"
           "    width: page.width\n"
           "    Rectangle { width: 10; height: 300 }\n"
           "    PageWindow {\n"
           "      objectName: \"room\"\n"
           "      width: column.width\n"
           "      page: page\n"
           "      view: list\n"
           + view +
           "    }\n"
           "    Rectangle { objectName: \"footer\"; width: 10; height: 100 }\n"
           "  }\n"
           "}\n";
}

const QByteArray kDelegate = "      delegate: Rectangle { objectName: \"row\"; required property int index;"
                             " width: 200; height: 50 }\n";

QList<QQuickItem *> rows(QQuickItem *root)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == QLatin1String("row"))
            out.append(item);
        todo.append(item->childItems());
    }
    return out;
}

} // namespace

class TestPageWindow : public QObject
{
    Q_OBJECT
private slots:
    void buildsWhatIsInSight_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<int>("perRow");
        QTest::newRow("list") << QByteArray("    ListView { id: list; width: parent.width; model: 10000\n" + kDelegate + "    }\n")
                              << 1;
        QTest::newRow("grid") << QByteArray("    GridView { id: list; width: parent.width; cellWidth: 200; cellHeight: 50;"
                                            " model: 10000\n" + kDelegate + "    }\n")
                              << 2;
    }
    void buildsWhatIsInSight()
    {
        QFETCH(QByteArray, view);
        QFETCH(int, perRow);
        AppFixture f(std::nullopt, QSize(400, 600));
        QQuickItem *root = f.view.loadText(page(view));
        QVERIFY(root);
        f.view.settle();
        QCOMPARE(f.view.find(QStringLiteral("room"))->height(), 10000.0 / perRow * 50);
        // A screenful is 12 rows; the view's cache adds a few on either side.
        const int most = 30 * perRow;
        for (const qreal contentY : {0.0, 300.0, 250000.0 / perRow, 500000.0 / perRow + 300 - 600}) {
            root->setProperty("contentY", contentY);
            f.view.settle();
            const QList<QQuickItem *> built = rows(root);
            QVERIFY2(built.size() <= most, qPrintable(QStringLiteral("%1 rows at %2").arg(built.size()).arg(contentY)));
            // Every row in sight is built, where the page puts it.
            QSet<int> shown;
            for (QQuickItem *row : built) {
                const qreal top = row->mapToItem(root, QPointF()).y();
                if (row->isVisible() && top >= 0 && top + row->height() <= root->height()) {
                    const int index = row->property("index").toInt();
                    QCOMPARE(top, 300 + (index / perRow) * 50.0 - contentY);
                    shown.insert(index);
                }
            }
            const qreal listTop = std::max(0.0, contentY - 300);
            const qreal listBottom = std::min(10000.0 / perRow * 50, contentY + 600 - 300);
            const int expected = listBottom > listTop ? int((std::floor(listBottom / 50) - std::ceil(listTop / 50)) * perRow) : 0;
            QVERIFY2(shown.size() >= expected, qPrintable(QStringLiteral("%1 of %2 at %3").arg(shown.size()).arg(expected).arg(contentY)));
        }
        // The footer follows the whole list.
        QCOMPARE(f.view.find(QStringLiteral("footer"))->mapToItem(root, QPointF()).y(),
                 300 + 10000.0 / perRow * 50 - root->property("contentY").toReal());
    }
};

QTEST_MAIN(TestPageWindow)
#include "tst_page_window.moc"
