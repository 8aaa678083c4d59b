// The layers of src/app, read from the includes (and the QML types used) of the source tree. From
// the bottom: core/, data/, shared/, features/, shell/, then main.cpp at the top.
//   - core/ includes nothing of data/, features/, shell/ or main.h;
//   - data/ includes nothing of features/, shell/ or main.h;
//   - shared/ includes nothing of features/, shell/ or main.h, and its views use no view of them;
//   - a feature may include another feature's providers/, models/ and widgets/ (its public parts),
//     never its screens/ or anything else of it, and nothing of shell/ or main.h;
//   - the shell may include features; only main.cpp includes main.h;
//   - every source file of src/app is in one of these folders (or is main.cpp / main.h);
//   - every header of src/app is included by its path from src/app (in src/app, tests and bench), never
//     by its bare name or a relative path.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

const QString kSourceDir = QStringLiteral(KAVRI_SOURCE_DIR);

struct Include
{
    QString file; // relative to the source dir
    int line = 0;
    QString target; // as written between the quotes
};

QList<Include> quotedIncludes(const QString &folder)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QList<Include> out;
    QDirIterator it(kSourceDir + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    const QDir root(kSourceDir);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString text = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = pattern.match(text);
            if (match.hasMatch())
                out.append({root.relativeFilePath(path), number, match.captured(1)});
        }
    }
    return out;
}

QString where(const Include &include)
{
    // A view's "include" is a type it uses, named by the file that defines it.
    const QString verb =
        include.file.endsWith(QLatin1String(".qml")) ? QStringLiteral(" uses ") : QStringLiteral(" includes ");
    return include.file + QLatin1Char(':') + QString::number(include.line) + verb + QStringLiteral("\"")
           + include.target + QStringLiteral("\"");
}

// The feature a path from src/app belongs to ("features/home/..." -> "home"), or empty.
QString featureOf(const QString &appPath)
{
    const QStringList parts = appPath.split(QLatin1Char('/'));
    return parts.size() > 2 && parts[0] == QLatin1String("features") ? parts[1] : QString();
}

// The folders of src/app from the bottom up, each with what it must not include.
struct Layer
{
    QString folder;
    QStringList above;
};

const QList<Layer> &layers()
{
    static const QString data = QStringLiteral("data/"), features = QStringLiteral("features/"),
                         shell = QStringLiteral("shell/"), main = QStringLiteral("main.h");
    static const QList<Layer> all{
        {QStringLiteral("core/"), {data, features, shell, main}},
        {data, {features, shell, main}},
        {QStringLiteral("shared/"), {features, shell, main}},
        {features, {shell, main}},
        {shell, {main}},
    };
    return all;
}

// The offences of the layer rules in the includes of src/app; with `features` false, of the layers
// alone (not which part of another feature is used).
QStringList layerOffences(const QList<Include> &includes, bool features = true)
{
    static const QStringList publicParts{QStringLiteral("providers"), QStringLiteral("models"),
                                         QStringLiteral("widgets")};
    QStringList offences;
    for (const Include &include : includes) {
        const QString from = include.file.mid(QStringLiteral("src/app/").size());
        const QString to = include.target;
        for (const Layer &layer : layers()) {
            if (!from.startsWith(layer.folder))
                continue;
            for (const QString &above : layer.above) {
                if (above.endsWith(QLatin1Char('/')) ? to.startsWith(above) : to == above)
                    offences.append(where(include) + QStringLiteral(": ") + layer.folder
                                    + QStringLiteral(" is below ") + above);
            }
        }
        const QString ownFeature = featureOf(from);
        const QString otherFeature = featureOf(to);
        if (features && !ownFeature.isEmpty() && !otherFeature.isEmpty() && ownFeature != otherFeature) {
            const QString part = to.split(QLatin1Char('/')).value(2);
            if (!publicParts.contains(part))
                offences.append(where(include) + QStringLiteral(": another feature's private file"));
        }
    }
    return offences;
}

// The QML types of src/app (views by their file name, C++ types by their class name), each with the
// path from src/app of the file that defines it.
QHash<QString, QString> qmlTypes()
{
    static const QRegularExpression classPattern(
        QStringLiteral(R"re(^\s*(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\b[^;]*$)re"));
    static const QRegularExpression registration(QStringLiteral(R"re(^\s*QML_(?:ELEMENT|SINGLETON)\b)re"));
    const QDir root(kSourceDir + QStringLiteral("/src/app"));
    QHash<QString, QString> types;
    QDirIterator it(root.path(), {QStringLiteral("*.qml"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (path.endsWith(QLatin1String(".qml"))) {
            types.insert(QFileInfo(path).completeBaseName(), relative);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString lastClass;
        while (!file.atEnd()) {
            const QString text = QString::fromUtf8(file.readLine());
            const QRegularExpressionMatch match = classPattern.match(text);
            if (match.hasMatch())
                lastClass = match.captured(1);
            else if (registration.match(text).hasMatch() && !lastClass.isEmpty())
                types.insert(lastClass, relative);
        }
    }
    return types;
}

// The QML files of src/app with the types they use, each written as an include of the file that
// defines the type (comments, texts and names after a dot left out).
QList<Include> qmlTypeUses()
{
    // Not a raw string: moc would read its comment marks.
    static const QRegularExpression noise(
        QStringLiteral("//[^\\n]*|/\\*.*?\\*/|\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*'"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression typeName(QStringLiteral(R"re((?<![\w.])[A-Z]\w*)re"));
    const QHash<QString, QString> types = qmlTypes();
    const QDir root(kSourceDir);
    QList<Include> out;
    QDirIterator it(kSourceDir + QStringLiteral("/src/app"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        // Blanked in place, so line numbers stay.
        for (QRegularExpressionMatchIterator m = noise.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
                if (text[i] != QLatin1Char('\n'))
                    text[i] = QLatin1Char(' ');
            }
        }
        const QString source = root.relativeFilePath(path);
        for (QRegularExpressionMatchIterator m = typeName.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString definedIn = types.value(match.captured());
            if (definedIn.isEmpty() || QStringLiteral("src/app/") + definedIn == source)
                continue;
            const int line = int(text.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            out.append({source, line, definedIn});
        }
    }
    return out;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private slots:
    void sourceTreeIsThere()
    {
        QVERIFY2(QFile::exists(kSourceDir + QStringLiteral("/src/app/main.cpp")), qPrintable(kSourceDir));
        QVERIFY(quotedIncludes(QStringLiteral("src/app")).size() > 100);
    }

    void layersIncludeOnlyWhatIsBelowThem()
    {
        const QStringList offences = layerOffences(quotedIncludes(QStringLiteral("src/app")));
        for (const QString &offence : offences)
            qWarning().noquote() << offence; // the failure's message below is cut short
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }

    // A view uses the views and C++ types of its own layer and those below, as its C++ does, and of
    // another feature only its public parts.
    void viewsUseOnlyWhatIsBelowThem()
    {
        const QList<Include> uses = qmlTypeUses();
        QVERIFY(uses.size() > 100);
        const QStringList offences = layerOffences(uses);
        for (const QString &offence : offences)
            qWarning().noquote() << offence;
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }

    // A new top folder gets its place among the layers first.
    void everySourceIsInALayer()
    {
        static const QStringList top{QStringLiteral("main.cpp"), QStringLiteral("main.h"),
                                     QStringLiteral("KavriApp.qml")};
        const QDir root(kSourceDir + QStringLiteral("/src/app"));
        QStringList outside;
        QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            const bool inLayer = std::any_of(layers().begin(), layers().end(),
                                             [&path](const Layer &layer) { return path.startsWith(layer.folder); });
            if (!inLayer && !top.contains(path))
                outside.append(path);
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    }

    // The rules themselves, on made-up includes.
    void rulesCatchEachKindOfOffence_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offends");
        const std::tuple<const char *, const char *, const char *, bool> cases[] = {
            {"backend uses a record", "core/backend/x.cpp", "data/models/product.h", true},
            {"state uses a feature", "core/state/x.h", "features/home/providers/home_providers.h", true},
            {"platform uses a repository", "core/platform/x.cpp", "data/repositories/a.h", true},
            {"data uses a feature", "data/repositories/x.cpp", "features/auth/screens/s.h", true},
            {"feature opens another's screen", "features/home/x.cpp", "features/auth/screens/login_state.h", true},
            {"feature uses another's helper file", "features/home/x.cpp", "features/legal/legal_texts.h", true},
            {"feature uses another's providers", "features/home/x.cpp", "features/auth/providers/p.h", false},
            {"feature uses another's models", "features/home/x.cpp", "features/notifications/models/n.h", false},
            {"feature uses another's widgets", "features/home/x.cpp", "features/listings/widgets/card.h", false},
            {"feature uses its own screen", "features/home/x.cpp", "features/home/screens/home_state.h", false},
            {"core providers use a repository", "core/providers/x.cpp", "data/repositories/a.h", true},
            {"a core service uses the start-up", "core/services/x.cpp", "main.h", true},
            {"core uses the shell", "core/router/x.cpp", "shell/main_scaffold_state.h", true},
            {"core uses a feature's providers", "core/ui/x.cpp", "features/auth/providers/p.h", true},
            {"data uses the shell", "data/models/x.cpp", "shell/s.h", true},
            {"shared uses a feature's providers", "shared/widgets/x.cpp", "features/messaging/providers/p.h", true},
            {"shared uses a feature's widget", "shared/widgets/X.qml", "features/businesses/widgets/Y.qml", true},
            {"shared uses the shell", "shared/widgets/x.h", "shell/s.h", true},
            {"feature uses the shell", "features/home/x.cpp", "shell/main_scaffold_state.h", true},
            {"feature uses the start-up", "features/home/x.cpp", "main.h", true},
            {"shell uses a feature's providers", "shell/x.cpp", "features/messaging/providers/p.h", false},
            {"shell uses a feature's screen", "shell/X.qml", "features/home/screens/HomeScreen.qml", false},
            {"shell uses shared widgets", "shell/x.qml", "shared/widgets/Icon.qml", false},
            {"start-up uses the shell", "main.cpp", "shell/s.h", false},
            {"data uses the backend", "data/models/x.cpp", "core/backend/json.h", false},
            {"shared uses core", "shared/widgets/x.cpp", "core/ui/app_context.h", false},
        };
        for (const auto &[name, file, target, offends] : cases)
            QTest::newRow(name) << QString::fromLatin1(file) << QString::fromLatin1(target) << offends;
    }
    void rulesCatchEachKindOfOffence()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(bool, offends);
        const QList<Include> one{{QStringLiteral("src/app/") + file, 1, target}};
        QCOMPARE(layerOffences(one).size(), offends ? 1 : 0);
    }

    void appHeadersAreIncludedByTheirPath()
    {
        // Every header of src/app by its bare name.
        QSet<QString> appHeaders;
        QDirIterator headers(kSourceDir + QStringLiteral("/src/app"), {QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (headers.hasNext())
            appHeaders.insert(QFileInfo(headers.next()).fileName());

        QStringList offences;
        for (const char *folder : {"src/app", "tests", "bench"}) {
            for (const Include &include : quotedIncludes(QString::fromLatin1(folder))) {
                const bool byPath = QFile::exists(kSourceDir + QStringLiteral("/src/app/") + include.target);
                const QString name = include.target.section(QLatin1Char('/'), -1);
                // Test files may include their own helpers beside them or from tests/.
                const QString besides = QFileInfo(kSourceDir + QLatin1Char('/') + include.file).path()
                                        + QLatin1Char('/') + include.target;
                const bool testHelper = !include.file.startsWith(QLatin1String("src/"))
                                        && (QFile::exists(besides)
                                            || QFile::exists(kSourceDir + QStringLiteral("/tests/") + include.target));
                if (!byPath && !testHelper && appHeaders.contains(name))
                    offences.append(where(include));
                else if (byPath && include.target.contains(QLatin1String("..")))
                    offences.append(where(include));
            }
        }
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
