// The layers of src/app, read from the includes of the source tree:
//   - core/backend, core/state and core/platform include nothing of data/ or features/;
//   - data/ includes nothing of features/;
//   - a feature may include another feature's providers/, models/ and widgets/ (its public parts),
//     never its screens/ or anything else of it;
//   - every header of src/app is included by its path from src/app (in src/app, tests and bench), never
//     by its bare name or a relative path.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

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
    return include.file + QLatin1Char(':') + QString::number(include.line) + QStringLiteral(" includes \"")
           + include.target + QLatin1Char('"');
}

// The feature a path from src/app belongs to ("features/home/..." -> "home"), or empty.
QString featureOf(const QString &appPath)
{
    const QStringList parts = appPath.split(QLatin1Char('/'));
    return parts.size() > 2 && parts[0] == QLatin1String("features") ? parts[1] : QString();
}

// The offences of the layer rules in the includes of src/app.
QStringList layerOffences(const QList<Include> &includes)
{
    static const QStringList lowerLayers{QStringLiteral("core/backend/"), QStringLiteral("core/state/"),
                                         QStringLiteral("core/platform/")};
    static const QStringList publicParts{QStringLiteral("providers"), QStringLiteral("models"),
                                         QStringLiteral("widgets")};
    QStringList offences;
    for (const Include &include : includes) {
        const QString from = include.file.mid(QStringLiteral("src/app/").size());
        const QString to = include.target;
        const bool toData = to.startsWith(QLatin1String("data/"));
        const bool toFeatures = to.startsWith(QLatin1String("features/"));
        for (const QString &layer : lowerLayers) {
            if (from.startsWith(layer) && (toData || toFeatures))
                offences.append(where(include) + QStringLiteral(": ") + layer + QStringLiteral(" is below data/ and features/"));
        }
        if (from.startsWith(QLatin1String("data/")) && toFeatures)
            offences.append(where(include) + QStringLiteral(": data/ is below features/"));
        const QString ownFeature = featureOf(from);
        const QString otherFeature = featureOf(to);
        if (!ownFeature.isEmpty() && !otherFeature.isEmpty() && ownFeature != otherFeature) {
            const QString part = to.split(QLatin1Char('/')).value(2);
            if (!publicParts.contains(part))
                offences.append(where(include) + QStringLiteral(": another feature's private file"));
        }
    }
    return offences;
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
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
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
            {"providers use data", "core/providers/x.cpp", "data/repositories/a.h", false},
            {"data uses the backend", "data/models/x.cpp", "core/backend/json.h", false},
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
