// Colours come from the theme: no QML file outside core/theme writes a colour of its own.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// A hex colour in quotes ("#RGB", "#RRGGBB", "#AARRGGBB") or a colour built from channel numbers.
const QRegularExpression colourLiteral(
    QStringLiteral(R"re("#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})"|\bQt\.(?:rgba|hsla|hsva)\s*\()re"));

// Works line by line and returns one entry for each line that matches, as "number: trimmed line"
// counted from 1. A line with two colours is therefore listed once.
QStringList literalsIn(const QString &text)
{
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Keeps the part before the first "//", so a colour named only in a trailing comment
        // doesn't count: 'x: 1 // was "#7C3AED"' is searched as "x: 1 ".
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
        if (colourLiteral.match(code).hasMatch())
            found.append(QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed()));
    }
    return found;
}

// CTest gives the source tree; run by hand, the tree this file was built from.
QString appSources()
{
    // An empty variable is treated like an unset one.
    const QString source = qEnvironmentVariable("KAVRI_SOURCE_DIR");
    if (!source.isEmpty())
        return QDir(source).filePath(QStringLiteral("src/app"));
    // Four steps up from tests/app/core/theme lead to the source root. Moving this file to another
    // depth means changing the number of steps.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../../../src/app"));
}

} // namespace

// Tries the recogniser on single lines first, then runs it over the application's QML tree. The
// samples matter because a pattern that matched nothing would let the tree scan pass.
class TestColourLiterals : public QObject
{
    Q_OBJECT
private slots:
    void recognisesLiterals_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("six digits") << QStringLiteral(R"(color: "#7C3AED")") << true;
        QTest::newRow("three digits") << QStringLiteral(R"(color: dark ? "#fff" : x)") << true;
        QTest::newRow("with alpha") << QStringLiteral(R"(border.color: "#807C3AED")") << true;
        QTest::newRow("channels") << QStringLiteral("color: Qt.rgba(1, 1, 1, 0.85)") << true;
        QTest::newRow("theme role") << QStringLiteral("color: AppContext.theme.primary") << false;
        // No match, because the closing quote must come right after three, six or eight hex
        // digits, and here a space follows the first digit.
        QTest::newRow("a text with a number") << QStringLiteral(R"(text: "#1 seller")") << false;
        QTest::newRow("in a comment") << QStringLiteral(R"(x: 1 // was "#7C3AED")") << false;
    }
    void recognisesLiterals()
    {
        QFETCH(QString, line);
        QFETCH(bool, flagged);
        // Only whether something was found is compared, not the reported text.
        QCOMPARE(!literalsIn(line).isEmpty(), flagged);
    }

    void noColourOutsideTheTheme()
    {
        const QDir root(appSources());
        // A wrong root would give the iterator nothing to read and so no offenders; a known file
        // must be there first.
        QVERIFY2(root.exists(QStringLiteral("KavriApp.qml")), qPrintable(root.path()));
        QStringList offenders;
        int files = 0;
        QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            // The trailing slash limits the exemption to the theme directory itself, not to a
            // sibling whose name merely begins the same way.
            if (relative.startsWith(QLatin1String("core/theme/")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Counts scanned files only; the exempt ones were skipped above.
            ++files;
            for (const QString &hit : literalsIn(QString::fromUtf8(file.readAll())))
                offenders.append(relative + QLatin1Char(':') + hit);
        }
        // Second guard against an empty scan: a broken filter or path would otherwise look like
        // success.
        QVERIFY(files > 10);
        // Offenders are gathered over the whole tree before failing, so one run lists them all as
        // path:line: text.
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestColourLiterals)
#include "tst_colour_literals.moc"
