// The two legal pages as views: what they show, how they follow the theme, the way back, and that
// nobody needs an account to open them.

#include "core/providers/settings_providers.h"
#include "features/legal/legal_texts.h"
#include "support/app_fixture.h"

#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

using namespace kavri;
using kavri::legal::LegalSection;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

// Checks the legal pages as drawn, loading each QML view through AppFixture and finding its items
// by object name. The tests pass the screen name around as a plain string: sectionsOf turns it
// into the expected sections and viewOf into the QML path, and the router reports the same name
// for the page on top. The theme test changes the mode through the fixture's container, and the
// navigation tests drive its router. Every test function builds its own AppFixture, so each data
// row starts from a new one.
const QList<LegalSection> &sectionsOf(const QString &screen)
{
    return screen == QLatin1String("TermsScreen") ? legal::termsSections() : legal::privacySections();
}

// The screen name has to equal the QML file's base name: "TermsScreen" gives
// "features/legal/screens/TermsScreen.qml".
QString viewOf(const QString &screen)
{
    return QStringLiteral("features/legal/screens/") + screen + QStringLiteral(".qml");
}

// A missing item gives an invalid QColor, which equals none of the expected colours, so the
// comparison fails instead of a null pointer being read.
QColor colorOf(QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

void addScreens()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("terms") << "TermsScreen";
    QTest::newRow("privacy") << "PrivacyPolicyScreen";
}

// y of an item in the scrolling column's coordinates.
qreal topIn(QQuickItem *item, QQuickItem *column)
{
    // Mapping adds up the offsets of any parents in between, so the result holds even when the
    // item is not a direct child of the column.
    return item->mapToItem(column, QPointF(0, 0)).y();
}

} // namespace

class TestLegalPages : public QObject
{
    Q_OBJECT
private slots:
    // The bar title and the heading have a column each because the privacy page's heading is
    // longer than its bar title.
    void showsTheTexts_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("barTitle");
        QTest::addColumn<QString>("heading");
        QTest::newRow("terms") << "TermsScreen" << "Terms & Conditions" << "Terms & Conditions";
        QTest::newRow("privacy") << "PrivacyPolicyScreen" << "Privacy Policy" << "KAVRI Privacy Policy";
    }
    void showsTheTexts()
    {
        QFETCH(QString, screen);
        QFETCH(QString, barTitle);
        QFETCH(QString, heading);
        AppFixture f;
        QVERIFY(f.view.load(viewOf(screen)));
        QCOMPARE(f.view.textOf("appBarTitle"), barTitle);
        QCOMPARE(f.view.textOf("legalHeading"), heading);
        QCOMPARE(f.view.textOf("legalMeta"), QStringLiteral("Last updated: June 2026"));

        const QList<LegalSection> &sections = sectionsOf(screen);
        for (int i = 0; i < sections.size(); ++i) {
            const QString n = QString::number(i);
            QCOMPARE(f.view.textOf(QStringLiteral("legalSectionTitle") + n), sections[i].title);
            QCOMPARE(f.view.textOf(QStringLiteral("legalSectionBody") + n), sections[i].body);
        }
        // The item one past the last index must not exist, so the page draws no more sections than
        // the list holds: with 27 sections, numbered 0 to 26, legalSectionTitle27 must be absent.
        QVERIFY(!f.view.find(QStringLiteral("legalSectionTitle") + QString::number(sections.size())));
    }

    // The gaps between the parts of the page and the body size, measured on the drawn items.
    void spacesThePage()
    {
        AppFixture f;
        QVERIFY(f.view.load(viewOf(QStringLiteral("TermsScreen"))));
        auto *scroller = qobject_cast<QQuickItem *>(f.view.find("legalScroller"));
        QQuickItem *column = f.view.find("legalContent");
        QQuickItem *heading = f.view.find("legalHeading");
        QQuickItem *meta = f.view.find("legalMeta");
        // QVERIFY leaves the function on failure, so the pointers below are not read when an item
        // is missing.
        QVERIFY(scroller && column && heading && meta);

        // 20 of padding on every side.
        QCOMPARE(column->x(), 20.0);
        QCOMPARE(column->y(), 20.0);
        QCOMPARE(column->width(), scroller->width() - 40);
        QCOMPARE(topIn(heading, column), 0.0);
        // The date line's text starts 4 below the heading.
        QCOMPARE(topIn(meta, column) + meta->property("topPadding").toReal(), heading->height() + 4);

        // The bottom edge of whatever precedes the next section, in column coordinates. It starts
        // 20 below the date line, so the first title sits 20 + 24 = 44 under it, while later
        // titles sit 24 under the previous body.
        qreal above = topIn(meta, column) + meta->height() + 20;
        const int count = int(legal::termsSections().size());
        for (int i = 0; i < count; ++i) {
            QQuickItem *title = f.view.find(QStringLiteral("legalSectionTitle") + QString::number(i));
            QQuickItem *body = f.view.find(QStringLiteral("legalSectionBody") + QString::number(i));
            QVERIFY(title && body);
            QCOMPARE(topIn(title, column), above + 24);
            QCOMPARE(topIn(body, column), topIn(title, column) + title->height() + 8);
            // Still measured from the column's top, which lies 20 below the top of the content;
            // the height sum after the loop therefore begins with 20.
            above = topIn(body, column) + body->height();
        }
        // 32 and 40 after the last section, then the bottom padding.
        QCOMPARE(scroller->property("contentHeight").toReal(), 20 + above + 32 + 40 + 20);
        // The content must be taller than the viewport, or the page would have nothing to scroll.
        QVERIFY(scroller->property("contentHeight").toReal() > scroller->height());

        // The body's 13.5 is given in points; drawn, it is 13.5 logical pixels.
        const QFont bodyFont = f.view.find("legalSectionBody0")->property("font").value<QFont>();
        // A point is 1/72 inch, so at 96 dots per inch 10.125 points make 10.125 * 96 / 72 = 13.5.
        // A font set in pixels reports a point size of -1 and fails here.
        QCOMPARE(bodyFont.pointSizeF() * f.view.window()->screen()->logicalDotsPerInchY() / 72, 13.5);
    }

    void followsTheTheme_data() { addScreens(); }
    // The page is loaded once and stays loaded through both switches, so its colours have to
    // change in place.
    void followsTheTheme()
    {
        QFETCH(QString, screen);
        AppFixture f;
        QVERIFY(f.view.load(viewOf(screen)));
        const int count = int(sectionsOf(screen).size());

        // The colours that differ between the themes. The date line is not among them, as it keeps
        // one grey in both.
        struct Look
        {
            QColor appBar, appBarText, page, heading, title, body;
        };
        const Look light{QColor(0xFFFFFF), QColor(0x0A0A0A), QColor(0xF3F4F6),
                         QColor(0x0A0A0A), QColor(0x0A0A0A), QColor(0x4B5563)};
        const Look dark{QColor(0x1F2937), QColor(0xFFFFFF), QColor(0x0A0A0A),
                        QColor(0xFFFFFF), QColor(0xFFFFFF), QColor(0xE5E7EB)};

        // A failed check returns from the lambda only: the failure is recorded and the test
        // function carries on with its next step. The section checks print which pass they belong
        // to.
        const auto check = [&](const Look &look, const char *which) {
            QCOMPARE(colorOf(f.view.find("legalAppBar")), look.appBar);
            QCOMPARE(colorOf(f.view.find("appBarTitle")), look.appBarText);
            QCOMPARE(colorOf(f.view.find("legalBackground")), look.page);
            QCOMPARE(colorOf(f.view.find("legalHeading")), look.heading);
            QCOMPARE(colorOf(f.view.find("legalMeta")), QColor(0x9CA3AF));
            for (int i = 0; i < count; ++i) {
                const QString n = QString::number(i);
                QVERIFY2(colorOf(f.view.find(QStringLiteral("legalSectionTitle") + n)) == look.title, which);
                QVERIFY2(colorOf(f.view.find(QStringLiteral("legalSectionBody") + n)) == look.body, which);
            }
        };

        check(light, "light");
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        QVERIFY(f.context.dark());
        check(dark, "dark");
        // Going back to light shows that no item keeps a dark colour after the switch.
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::light));
        check(light, "light again");
    }

    // Opened from the sign-in screen, by location or directly as a screen, the back arrow returns
    // to the sign-in screen.
    void backArrowReturnsToThePageBelow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("location");
        QTest::newRow("terms by location") << "TermsScreen" << "/terms";
        QTest::newRow("privacy by location") << "PrivacyPolicyScreen" << "/privacy";
        // An empty location makes the test push the screen by name instead of by path.
        QTest::newRow("terms as a screen") << "TermsScreen" << QString();
        QTest::newRow("privacy as a screen") << "PrivacyPolicyScreen" << QString();
    }
    void backArrowReturnsToThePageBelow()
    {
        QFETCH(QString, screen);
        QFETCH(QString, location);
        AppFixture f;
        f.router.go(QStringLiteral("/login"));
        // Read from the router before the push, so the test can compare the page underneath
        // without naming its screen.
        const QString below = f.router.top().screen();
        if (location.isEmpty())
            f.router.pushScreen(screen);
        else
            f.router.push(location);
        // The sign-in page plus the legal page: a push must add to the stack, not replace what is
        // there.
        QCOMPARE(f.router.stack().size(), 2);
        QCOMPARE(f.router.top().screen(), screen);

        // Pushing is checked on the router's stack alone; the view is loaded here so that there is
        // an arrow to click, and the click must then act on that same router.
        QVERIFY(f.view.load(viewOf(screen)));
        QVERIFY(f.view.click("appBarBack"));
        QCOMPARE(f.router.stack().size(), 1);
        QCOMPARE(f.router.top().screen(), below);
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
    }

    void openSignedOutByPath_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::newRow("terms") << "/terms" << "TermsScreen";
        QTest::newRow("privacy") << "/privacy" << "PrivacyPolicyScreen";
    }
    void openSignedOutByPath()
    {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        AppFixture f;
        f.router.go(location);
        // No sign-in comes before this, and a redirect would show up as a different location.
        QCOMPARE(f.router.location(), location);
        QCOMPARE(f.router.top().screen(), screen);
        QVERIFY(f.view.load(viewOf(screen)));
        QVERIFY(f.view.find("legalHeading"));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestLegalPages)
#include "tst_legal_pages.moc"
