// The two fixed themes and the change between them.

#include "core/providers/settings_providers.h"
#include "core/theme/app_theme.h"
#include "support/app_fixture.h"

#include <QElapsedTimer>

#include <QTest>

using namespace kavri;
using kavri::theme::AppTheme;
using kavri::test::AppFixture;
using kavri::test::runTask;

// Compares the two fixed themes with a table of colours, then probes the blend between them, and
// last drives a real change through the provider container and the app context. The first two
// tests use only AppTheme's static functions and need no running application state; the last needs
// a whole AppFixture and a turning event loop.
class TestAppTheme : public QObject
{
    Q_OBJECT
private slots:
    void fixedColours_data()
    {
        // The order and types of these columns must match the values streamed into each row below
        // and the QFETCH types in fixedColours.
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        // QColor::fromRgb ignores the alpha byte, so each colour comes out opaque whatever the top
        // byte holds.
        auto rgb = [](QRgb value) { return QColor::fromRgb(value); };
        QTest::newRow("primary") << QByteArray("primary") << rgb(0xFF7C3AED) << rgb(0xFF7C3AED);
        QTest::newRow("secondary") << QByteArray("secondary") << rgb(0xFF10B981) << rgb(0xFF10B981);
        QTest::newRow("surface") << QByteArray("surface") << rgb(0xFFFFFFFF) << rgb(0xFF1F2937);
        QTest::newRow("error") << QByteArray("error") << rgb(0xFFEF4444) << rgb(0xFFEF4444);
        QTest::newRow("page") << QByteArray("pageBackground") << rgb(0xFFF3F4F6) << rgb(0xFF0A0A0A);
        QTest::newRow("app bar") << QByteArray("appBarBackground") << rgb(0xFFFFFFFF) << rgb(0xFF1F2937);
        QTest::newRow("app bar text") << QByteArray("appBarForeground") << rgb(0xFF0A0A0A) << rgb(0xFFFFFFFF);
        QTest::newRow("card") << QByteArray("card") << rgb(0xFFFFFFFF) << rgb(0xFF1F2937);
        QTest::newRow("input") << QByteArray("inputFill") << rgb(0xFFF3F4F6) << rgb(0xFF1F2937);
        QTest::newRow("input focus") << QByteArray("inputFocusBorder") << rgb(0xFF7C3AED) << rgb(0xFF7C3AED);
        QTest::newRow("button") << QByteArray("buttonBackground") << rgb(0xFF7C3AED) << rgb(0xFF7C3AED);
        QTest::newRow("bar") << QByteArray("bottomBarBackground") << rgb(0xFFFFFFFF) << rgb(0xFF1F2937);
        QTest::newRow("bar selected") << QByteArray("bottomBarSelected") << rgb(0xFF7C3AED) << rgb(0xFF7C3AED);
        QTest::newRow("bar unselected") << QByteArray("bottomBarUnselected") << rgb(0xFF9CA3AF) << rgb(0xFF4B5563);
        QTest::newRow("backdrop") << QByteArray("backdrop") << rgb(0xFFE5E7EB) << rgb(0xFF0A0A0A);
    }

    void fixedColours()
    {
        QFETCH(QByteArray, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        // Looks the role up by its property name, so one test body serves each row. A misspelt or
        // removed role gives index -1 and ends as an invalid QColor, which fails the comparison
        // instead of crashing.
        auto read = [&](const AppTheme &theme) {
            const QMetaObject &meta = AppTheme::staticMetaObject;
            return meta.property(meta.indexOfProperty(role)).readOnGadget(&theme).value<QColor>();
        };
        QCOMPARE(read(AppTheme::light()), light);
        QCOMPARE(read(AppTheme::dark()), dark);
        // These checks don't depend on the row; they simply run again with each one.
        QVERIFY(!AppTheme::light().isDark());
        QVERIFY(AppTheme::dark().isDark());
        QCOMPARE(AppTheme::light().fontFamily, QStringLiteral("Inter"));
        QCOMPARE(AppTheme::dark().cardRadius, 16);
    }

    void changeMovesThroughTheColours()
    {
        // For red the ends are 243 and 10: their middle is 126.5, and the expected value (243 + 10
        // + 1) / 2 = 127 fixes the rounding as upwards.
        const AppTheme half = AppTheme::lerp(AppTheme::light(), AppTheme::dark(), 0.5);
        // Half-way between F3F4F6 and 0A0A0A.
        QCOMPARE(half.pageBackground.red(), (0xF3 + 0x0A + 1) / 2);
        // Both themes share this colour, so blending must leave it exactly as it is, with no
        // rounding drift.
        QCOMPARE(half.primary, QColor::fromRgb(0xFF7C3AED));
        // At 0.0 and 1.0 the blend must hit the end colours exactly.
        QCOMPARE(AppTheme::lerp(AppTheme::light(), AppTheme::dark(), 0.0).pageBackground, QColor(0xF3, 0xF4, 0xF6));
        QCOMPARE(AppTheme::lerp(AppTheme::light(), AppTheme::dark(), 1.0).pageBackground, QColor(0x0A, 0x0A, 0x0A));
        // Brightness is a yes or no and can't be blended: it flips somewhere between 0.4 and 0.6.
        // The exact point is left open.
        QVERIFY(!AppTheme::lerp(AppTheme::light(), AppTheme::dark(), 0.4).isDark());
        QVERIFY(AppTheme::lerp(AppTheme::light(), AppTheme::dark(), 0.6).isDark());
    }

    void themeModeChangeTakes200Milliseconds()
    {
        AppFixture f;
        // The duration has to be in place before the mode changes, since it applies to the change
        // that follows.
        f.context.setThemeAnimationDuration(200);
        QElapsedTimer clock;
        clock.start();
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        // The brightness switches at once; the colours get there over the animation.
        QVERIFY(f.context.dark());
        // Read straight after the change, before the animation has had time to finish; a jump to
        // the final colour would fail here.
        QVERIFY(f.context.theme().pageBackground != QColor(0x0A, 0x0A, 0x0A));
        // QTRY_COMPARE keeps the event loop turning, which the animation needs to advance.
        QTRY_COMPARE(f.context.theme().pageBackground, QColor(0x0A, 0x0A, 0x0A));
        // The clock started before the change, so it covers the whole animation. The bound of 150
        // leaves 50 ms of slack for timer granularity.
        QVERIFY(clock.elapsed() >= 150);
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
