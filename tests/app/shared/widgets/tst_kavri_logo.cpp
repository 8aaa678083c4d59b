// The brand logo with its painted stand-by bag and wordmark, and the verified badge.

#include "shared/widgets/bag_painter.h"
#include "support/app_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using kavri::shared::BagPainter;
using kavri::test::AppFixture;

namespace {

const QByteArray logoQml = "import QtQuick\n"
                           "import Kavri\n"
                           "Item {\n"
                           "    property alias logoSize: logo.size\n"
                           "    property alias wordmark: logo.showWordmark\n"
                           "    property alias logoSource: logo.source\n"
                           "    KavriLogo { id: logo }\n"
                           "}\n";

QQuickItem *logoOf(QQuickItem *root) { return root->findChild<QQuickItem *>(QStringLiteral("kavriLogo")); }

// Distance between two colours, channel by channel, alpha included.
int colourDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

QImage renderBag(int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BagPainter::paintBag(&painter, edge, edge);
    painter.end();
    return image;
}

} // namespace

class TestKavriLogo : public QObject
{
    Q_OBJECT
private slots:
    // The asset loads; the column is as tall as the square, plus the gap and the wordmark line.
    void heightFollowsTheWordmark_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("wordmark");
        QTest::newRow("splash: 110 alone") << 110.0 << false;
        QTest::newRow("sign-in: 64 with wordmark") << 64.0 << true;
    }
    void heightFollowsTheWordmark()
    {
        QFETCH(qreal, size);
        QFETCH(bool, wordmark);
        AppFixture f;
        QQuickItem *root = f.view.loadText(logoQml, {{"logoSize", size}, {"wordmark", wordmark}});
        QVERIFY(root);
        QQuickItem *logo = logoOf(root);
        QQuickItem *image = f.view.find(QStringLiteral("logoImage"));
        QVERIFY2(image, "the logo asset is shown");
        QCOMPARE(image->property("status").toInt(), 1 /* Image.Ready */);
        QCOMPARE(image->size(), QSizeF(size, size));
        QVERIFY(f.view.find(QStringLiteral("logoFallback")) == nullptr);

        QQuickItem *text = f.view.find(QStringLiteral("logoWordmark"));
        if (!wordmark) {
            QVERIFY(text == nullptr);
            QCOMPARE(logo->height(), size);
            return;
        }
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("KAVRI"));
        QCOMPARE(text->property("color").value<QColor>(), QColor(0x7C, 0x3A, 0xED));
        const QFont font = text->property("font").value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Inter"));
        QCOMPARE(font.weight(), QFont::Black);
        QCOMPARE(font.letterSpacing(), 2.0);
        QCOMPARE(font.pixelSize(), 22); // 0.35 × 64
        // One line of that font under the square and a gap of 10.
        QVERIFY(std::abs(text->height() - QFontMetricsF(font).height()) <= 1.0);
        QCOMPARE(text->y(), size + 10);
        QCOMPARE(logo->height(), size + 10 + text->height());
    }

    // A logo that cannot be loaded leaves the painted bag of the same size in its place, and the
    // wordmark still follows it.
    void unreadableLogoShowsThePaintedBag_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << QStringLiteral("qrc:/qt/qml/Kavri/assets/images/missing.png")
                                 << QStringLiteral("Cannot open");
        QTest::newRow("not an image") << QStringLiteral("broken") << QStringLiteral("Error decoding");
        QTest::newRow("no source") << QString() << QString();
    }
    void unreadableLogoShowsThePaintedBag()
    {
        QFETCH(QString, source);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        if (source == QLatin1String("broken")) {
            QFile file(dir.filePath(QStringLiteral("logo.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x89PNG\r\n\x1a\nthis is not the rest of an image");
            file.close();
            source = QUrl::fromLocalFile(file.fileName()).toString();
        }
        AppFixture f;
        QQuickItem *root = f.view.loadText(logoQml, {{"logoSize", 64.0}, {"wordmark", true}, {"logoSource", source}});
        QVERIFY(root);
        if (!warning.isEmpty()) {
            const auto warnings = f.view.takeWarnings();
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().description().contains(warning), qPrintable(warnings.first().description()));
        }

        QVERIFY(f.view.find(QStringLiteral("logoImage")) == nullptr);
        QQuickItem *bag = f.view.find(QStringLiteral("logoFallback"));
        QVERIFY2(bag, "the painted bag stands in");
        QCOMPARE(bag->size(), QSizeF(64, 64));
        QCOMPARE(bag->y(), 0.0);
        QQuickItem *text = f.view.find(QStringLiteral("logoWordmark"));
        QVERIFY(text);
        QCOMPARE(text->y(), 64.0 + 10);
        QCOMPARE(logoOf(root)->height(), 64 + 10 + text->height());

        // The item really paints: the body's violet at the bag's lower right.
        const QImage shot = f.view.window()->grabWindow();
        const QPointF inBody = bag->mapToScene(QPointF(0.85 * 64, 0.75 * 64));
        const QColor pixel = shot.pixelColor(inBody.toPoint());
        QVERIFY2(pixel.blue() > 120 && pixel.green() < 80, qPrintable(pixel.name()));
    }

    // The bag's drawing: where the body, its gradient, the handles and the letter fall, and where
    // nothing is drawn.
    void bagPainterDrawsTheBag()
    {
        const int edge = 200;
        const QImage bag = renderBag(edge);
        auto at = [&](qreal fx, qreal fy) { return bag.pixelColor(int(fx * edge), int(fy * edge)); };
        const QColor transparent(0, 0, 0, 0);

        // Gradient: light violet towards the top left of the body, deep violet at the bottom right.
        QVERIFY2(colourDistance(at(0.25, 0.30), QColor(129, 82, 230)) <= 8, qPrintable(at(0.25, 0.30).name()));
        QVERIFY2(colourDistance(at(0.85, 0.80), QColor(84, 37, 162)) <= 8, qPrintable(at(0.85, 0.80).name()));
        // Handles: the upper halves, stroked in the dark ink, open inside.
        for (const qreal centre : {0.35, 0.65}) {
            QCOMPARE(colourDistance(at(centre, 0.11), QColor(0x1A, 0x1A, 0x2E)), 0);
            QCOMPARE(colourDistance(at(centre, 0.18), transparent), 0);
        }
        // Outside the outline: the corners of the box, left of the slanted side, the rounded top
        // right corner and below the curved bottom.
        for (const QPointF p : {QPointF(0.02, 0.02), QPointF(0.98, 0.98), QPointF(0.10, 0.30), QPointF(0.91, 0.23),
                                QPointF(0.05, 0.95), QPointF(0.50, 0.97)})
            QVERIFY2(at(p.x(), p.y()).alpha() == 0, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        // Inside the corners' curves.
        QVERIFY(at(0.90, 0.30).alpha() == 255);
        QVERIFY(at(0.83, 0.82).alpha() == 255);

        // The white "k": only in the middle of the body, a little below the centre.
        int whiteInside = 0, whiteOutside = 0;
        qreal sumY = 0;
        for (int y = 0; y < edge; ++y) {
            for (int x = 0; x < edge; ++x) {
                const QColor c = bag.pixelColor(x, y);
                if (c.red() < 240 || c.green() < 240 || c.blue() < 240)
                    continue;
                const bool middle = x > 0.3 * edge && x < 0.7 * edge && y > 0.35 * edge && y < 0.9 * edge;
                (middle ? whiteInside : whiteOutside)++;
                sumY += y;
            }
        }
        QVERIFY2(whiteInside > 300, qPrintable(QString::number(whiteInside)));
        QCOMPARE(whiteOutside, 0);
        QVERIFY(sumY / whiteInside > 0.5 * edge);
    }

    // The verified tick at the sizes the screens use: one glyph of the icon font, in blue.
    void verifiedBadge_data()
    {
        QTest::addColumn<qreal>("size");
        for (const qreal size : {14.0, 16.0, 18.0, 22.0})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void verifiedBadge()
    {
        QFETCH(qreal, size);
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\nItem { property alias badgeSize: "
                                           "badge.size\n VerifiedBadge { id: badge } }\n",
                                           {{"badgeSize", size}});
        QVERIFY(root);
        QQuickItem *badge = f.view.find(QStringLiteral("verifiedBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->size(), QSizeF(size, size));
        QCOMPARE(badge->property("color").value<QColor>(), QColor(0x1D, 0x9B, 0xF0));
        QCOMPARE(badge->property("text").toString(), QStringLiteral("verified"));
        // The name became one icon glyph (an unknown name would show its eight letters).
        QVERIFY2(badge->property("contentWidth").toReal() <= size + 0.5,
                 qPrintable(badge->property("contentWidth").toString()));
    }
};

QTEST_MAIN(TestKavriLogo)
#include "tst_kavri_logo.moc"
