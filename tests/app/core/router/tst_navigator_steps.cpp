// What the root navigator does to follow the router's stack: keep, pop, push, replace.

#include "core/router/navigator_steps.h"

#include <QTest>

using namespace kavri::router;

namespace {

// All pages share one screen name and differ only in serial and animation, so the serial is what
// tells a kept page from a rebuilt one.
Page page(int serial, bool animated = true)
{
    return PageBuilder(QStringLiteral("Screen")).serial(serial).animated(animated).build();
}

// Writes each step as kind, index, serial and animation: "push 1 2 animated" is the page with
// serial 2 sliding in at index 1.
QStringList describe(const QList<NavigatorStep> &steps)
{
    QStringList text;
    for (const NavigatorStep &step : steps) {
        QString line = step.kind + QLatin1Char(' ') + QString::number(step.index);
        // These two kinds are described by their index alone, so no serial is added for them.
        if (step.kind != QLatin1String("popTo") && step.kind != QLatin1String("keep"))
            line += QLatin1Char(' ') + QString::number(step.page.serial());
        if (step.animated)
            line += QStringLiteral(" animated");
        text << line;
    }
    return text;
}

} // namespace

class TestNavigatorSteps : public QObject
{
    Q_OBJECT
private slots:
    void steps_data()
    {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<Page>>("pages");
        QTest::addColumn<QStringList>("steps");
        // The page is built animated, but with nothing shown before it the push must not be.
        QTest::newRow("first page appears at once") << QList<int>{} << QList<Page>{page(1)} << QStringList{"push 0 1"};
        QTest::newRow("unchanged: kept") << QList<int>{1, 2} << QList<Page>{page(1), page(2)}
                                         << QStringList{"keep 0", "keep 1"};
        QTest::newRow("push slides in") << QList<int>{1} << QList<Page>{page(1), page(2)}
                                        << QStringList{"keep 0", "push 1 2 animated"};
        QTest::newRow("push of a page shown at once") << QList<int>{1} << QList<Page>{page(1), page(2, false)}
                                                      << QStringList{"keep 0", "push 1 2"};
        // Page 2 is animated too, yet it ends up covered by page 3, so its own push stays still.
        QTest::newRow("two pushed: only the last slides")
            << QList<int>{1} << QList<Page>{page(1), page(2), page(3)}
            << QStringList{"keep 0", "push 1 2", "push 2 3 animated"};
        // One popTo names the index that stays on top, so both pages above it leave in a single
        // step.
        QTest::newRow("pop slides out") << QList<int>{1, 2, 3} << QList<Page>{page(1)}
                                        << QStringList{"keep 0", "popTo 0 animated"};
        QTest::newRow("top rebuilt: replaced") << QList<int>{1, 2} << QList<Page>{page(1), page(4)}
                                               << QStringList{"keep 0", "replace 1 4 animated"};
        // Serial 1 is not 5, so nothing is kept. The popTo still leaves the bottom frame in place,
        // and the replace then fills it, so the stack never runs empty.
        QTest::newRow("whole stack rebuilt") << QList<int>{1, 2, 3} << QList<Page>{page(5, false)}
                                             << QStringList{"popTo 0", "replace 0 5"};
        // Serial 1 matches; 2 against 6 does not. Serial 3 goes first without animation, 6 takes
        // index 1, and only the final push of 7 slides.
        QTest::newRow("rebuilt above the first, deeper")
            << QList<int>{1, 2, 3} << QList<Page>{page(1), page(6), page(7)}
            << QStringList{"keep 0", "popTo 1", "replace 1 6", "push 2 7 animated"};
    }
    void steps()
    {
        QFETCH(QList<int>, shown);
        QFETCH(QList<Page>, pages);
        QFETCH(QStringList, steps);
        QCOMPARE(describe(navigatorSteps(shown, pages)), steps);
    }
};

QTEST_GUILESS_MAIN(TestNavigatorSteps)
#include "tst_navigator_steps.moc"
