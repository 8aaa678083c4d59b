// Other users' texts as views show them: a bounded prefix, so no text holds the UI thread however
// long it is; and isolated inside the program's own sentences, so a direction override in a name or
// note cannot reverse the words after it.

#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"

#include <QQuickItem>
#include <QTest>
#include <QTextLayout>

using kavri::test::AppFixture;
using kavri::test::PauseMeter;
namespace user_text = kavri::ui::user_text;

namespace {

const QString RLO(QChar(0x202E)), RLE(QChar(0x202B)), PDF(QChar(0x202C)), RLI(QChar(0x2067)), FSI(QChar(0x2068)),
    PDI(QChar(0x2069));

// The x of each character of `text` from `from` on, laid out as one left-to-right line.
QList<qreal> positions(const QString &text, qsizetype from)
{
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<qreal> out;
    for (qsizetype i = from; i < text.size(); ++i)
        out.append(line.cursorToX(int(i)));
    return out;
}

} // namespace

class TestUserText : public QObject
{
    Q_OBJECT
private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString full = QString(5000, QLatin1Char('a'));
        QTest::newRow("short") << QStringLiteral("Blue bike") << QStringLiteral("Blue bike");
        QTest::newRow("at the limit") << full << full;
        QTest::newRow("one over") << full + QLatin1Char('b') << full + QChar(0x2026);
        // An emoji across the limit is left out whole.
        const QString emoji = QString(4999, QLatin1Char('a')) + QString::fromUtf8("😀") + QLatin1Char('b');
        QTest::newRow("half a pair") << emoji << QString(4999, QLatin1Char('a')) + QChar(0x2026);
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(user_text::shown(text), expected);
    }

    // Inside “…” followed by the program's words: whatever the text holds, the words after it keep
    // their order and nothing of the text's own is lost but a stray pop.
    void isolatedKeepsTheWordsAround_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // the text without the isolate around it
        QTest::newRow("override") << RLO + QStringLiteral("gnp.exe") << RLO + QStringLiteral("gnp.exe");
        QTest::newRow("embedding") << RLE + QStringLiteral("gnp.exe") << RLE + QStringLiteral("gnp.exe");
        QTest::newRow("stray pop, then override")
            << PDI + RLO + QStringLiteral("gnp.exe") << RLO + QStringLiteral("gnp.exe");
        QTest::newRow("open isolate, then override")
            << RLI + QStringLiteral("x") + RLO + QStringLiteral("gnp.exe") << RLI + QStringLiteral("x") + RLO + QStringLiteral("gnp.exe") + PDI;
        QTest::newRow("closed override") << RLO + QStringLiteral("gnp") + PDF + QStringLiteral(".exe")
                                         << RLO + QStringLiteral("gnp") + PDF + QStringLiteral(".exe");
        QTest::newRow("hebrew") << QStringLiteral("שלום") << QStringLiteral("שלום");
    }
    void isolatedKeepsTheWordsAround()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QString isolated = user_text::isolated(text);
        QCOMPARE(isolated, FSI + kept + PDI);
        const QString sentence = QStringLiteral("Note “") + isolated + QStringLiteral("” seen today");
        const QList<qreal> after = positions(sentence, sentence.size() - 12);
        for (qsizetype i = 1; i < after.size(); ++i)
            QVERIFY2(after[i] > after[i - 1], qPrintable(QStringLiteral("character %1 of the words after").arg(i)));
        const QList<qreal> before = positions(sentence, 0).mid(0, 6);
        for (qsizetype i = 1; i < before.size(); ++i)
            QVERIFY(before[i] > before[i - 1]);
        QVERIFY(after.first() > before.last());
    }

    void isolatedLeavesPlainTextAlone()
    {
        QCOMPARE(user_text::isolated(QStringLiteral("Sony WH-1000XM4 (new)")), QStringLiteral("Sony WH-1000XM4 (new)"));
        // Each paragraph is isolated on its own: isolates end with their paragraph.
        QCOMPARE(user_text::isolated(RLO + QStringLiteral("a\nb")),
                 FSI + RLO + QStringLiteral("a") + PDI + QStringLiteral("\n") + FSI + QStringLiteral("b") + PDI);
        QCOMPARE(user_text::isolated(RLO + QString(6000, QLatin1Char('a'))).size(), 5000 + 3);
    }

    // A megabyte in one word or in lines of words, in a wrapped KavriText as the pages use it: the
    // view shows the first part, and showing it is quick.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        AppFixture f;
        PauseMeter pauses;
        QQuickItem *root = f.view.loadText("import QtQuick\nimport Kavri\n"
                                           "Item { width: 400; height: 800; property string value\n"
                                           "  KavriText { objectName: \"shown\"; width: 368; wrapMode: Text.Wrap; userText: parent.value } }\n",
                                           {{QStringLiteral("value"), text}});
        QVERIFY(root);
        f.view.settle(20);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        QQuickItem *shown = f.view.find(QStringLiteral("shown"));
        QCOMPARE(shown->property("text").toString(), user_text::shown(text));
        QVERIFY(shown->property("contentWidth").toReal() <= shown->width() + 0.5);
    }
};

QTEST_MAIN(TestUserText)
#include "tst_user_text.moc"
