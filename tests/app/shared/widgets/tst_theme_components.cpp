// The component looks of the theme that pages share: app bar, card, primary button, text input.

#include "core/i18n/locale_provider.h"
#include "core/providers/settings_providers.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

// Loads small QML pages into an AppFixture, finds their items by object name and compares colours,
// sizes and positions. The tests then change the theme, the language, the route or a property and
// check that the items already loaded follow, without loading the page again. The first four tests
// share this page, and the later ones load QML of their own. The object names are the link between
// the QML text and the lookups, so both must change together.
const QByteArray kPage = "import QtQuick\n"
                         "import Kavri\n"
                         "Column {\n"
                         "    width: 400\n"
                         "    KavriAppBar { objectName: \"bar\"; width: 400; title: \"Orders\" }\n"
                         "    KavriCard { objectName: \"card\"; width: 100; height: 50 }\n"
                         "    PrimaryButton { objectName: \"button\"; width: 400; text: \"Save\" }\n"
                         "    KavriTextField { objectName: \"field\"; width: 400; label: \"Title\" }\n"
                         "}\n";

// Reads the colour through the property system, as the QML types have no C++ class here. The item
// must not be null. One without a colour property gives an invalid QColor, which matches none of
// the expected colours.
QColor colorOf(QQuickItem *item)
{
    return item->property("color").value<QColor>();
}

// Searches the whole tree of QObject children below root, so it also reaches parts inside a
// component, such as the title in the app bar. It gives null when no item has the name.
QQuickItem *child(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

} // namespace

// The class has no members. Each slot builds its own fixture on the stack, and the item pointers
// it looks up are used within that slot alone.
class TestThemeComponents : public QObject
{
    Q_OBJECT
private slots:
    // Compares the light colours first and then the dark ones on the same item pointers, so the
    // bindings have to update in place. Nothing sets the light mode here: the test relies on the
    // fixture starting with it.
    void looksFollowTheTheme()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(kPage);
        QVERIFY(root);
        QQuickItem *bar = child(root, "bar");
        QQuickItem *card = child(root, "card");
        QQuickItem *field = child(root, "field");
        QCOMPARE(colorOf(bar), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(colorOf(child(bar, "appBarTitle")), QColor(0x0A, 0x0A, 0x0A));
        QCOMPARE(colorOf(card), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(card->property("radius").toInt(), 16);
        QCOMPARE(colorOf(child(field, "textFieldBackground")), QColor(0xF3, 0xF4, 0xF6));

        // The checks below compare once and do not wait, so the new colours must be in place when
        // runTask returns. A colour that faded in over time would fail them.
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        QCOMPARE(colorOf(bar), QColor(0x1F, 0x29, 0x37));
        QCOMPARE(colorOf(child(bar, "appBarTitle")), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(colorOf(card), QColor(0x1F, 0x29, 0x37));
        QCOMPARE(colorOf(child(field, "textFieldBackground")), QColor(0x1F, 0x29, 0x37));
    }

    void appBarTitleBackAndShadow()
    {
        AppFixture f;
        // The back button needs a page to return to, so /terms is pushed on top of /login. The
        // click at the end must then lead back to /login.
        f.router.go(QStringLiteral("/login"));
        f.router.push(QStringLiteral("/terms"));
        QQuickItem *root = f.view.loadText(kPage);
        QQuickItem *bar = child(root, "bar");
        QQuickItem *title = child(bar, "appBarTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Orders"));
        QCOMPARE(title->property("font").value<QFont>().pixelSize(), 18);
        QCOMPARE(title->property("font").value<QFont>().weight(), QFont::DemiBold);
        QCOMPARE(bar->height(), 56.0);
        // The shadow must not be found at all until the page has scrolled under the bar. Setting
        // the property by hand stands for that scrolling.
        QVERIFY(!f.view.find(QStringLiteral("appBarShadow")));
        bar->setProperty("scrolledUnder", true);
        QVERIFY(f.view.find(QStringLiteral("appBarShadow")));
        QVERIFY(f.view.click(QStringLiteral("appBarBack")));
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
    }

    void primaryButtonAndItsBusyState()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(kPage);
        QQuickItem *button = child(root, "button");
        QCOMPARE(button->height(), 52.0);
        QCOMPARE(button->width(), 400.0);
        // Radius and colour belong to the control's background item, not to the button, so they
        // are read through that property.
        QCOMPARE(button->property("background").value<QQuickItem *>()->property("radius").toInt(), 12);
        QCOMPARE(colorOf(button->property("background").value<QQuickItem *>()), QColor(0x7C, 0x3A, 0xED));
        QQuickItem *label = child(button, "primaryButtonLabel");
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 16);
        QCOMPARE(colorOf(label), QColor(0xFF, 0xFF, 0xFF));
        // Busy must do three things at once: block further clicks, hide the label and show the
        // spinner. isVisible also takes the parents into account, so the spinner must not sit
        // inside something hidden.
        button->setProperty("busy", true);
        QVERIFY(!button->isEnabled());
        QVERIFY(!label->isVisible());
        QVERIFY(child(button, "spinner")->isVisible());
    }

    void fieldBorderOnFocusAndFloatingLabel()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText(kPage);
        QQuickItem *field = child(root, "field");
        QQuickItem *background = child(field, "textFieldBackground");
        QQuickItem *label = child(field, "textFieldLabel");
        QCOMPARE(background->property("radius").toInt(), 12);
        // The border is a grouped QML property, which C++ reads as an object with its own width
        // and colour. Width 0 means no border while the field has no focus.
        QCOMPARE(background->property("border").value<QObject *>()->property("width").toReal(), 0.0);
        // Must be read before the typing below, which moves the label.
        const qreal restingY = label->y();
        QVERIFY(f.view.type(QStringLiteral("field"), QStringLiteral("Bike")));
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(background->property("border").value<QObject *>()->property("width").toReal(), 1.5);
        QCOMPARE(background->property("border").value<QObject *>()->property("color").value<QColor>(),
                 QColor(0x7C, 0x3A, 0xED));
        // Waits because the label may take time to move up. The font size after it is compared
        // once, so it must already be 12 as soon as the label has left its resting place.
        QTRY_VERIFY(label->y() < restingY);
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 12);
    }

    // The icon, its room and the room at the end change sides with the layout.
    void fieldIconAndPaddingsFollowTheTextDirection()
    {
        AppFixture f;
        QQuickItem *root = f.view.loadText("import QtQuick\n"
                                           "import Kavri\n"
                                           "Item {\n"
                                           "    width: 400; height: 60\n"
                                           "    LayoutMirroring.enabled: AppContext.rightToLeft\n"
                                           "    LayoutMirroring.childrenInherit: true\n"
                                           "    KavriTextField { objectName: \"field\"; width: 400; iconName: \"lock_outline\";"
                                           " endPadding: 48; label: \"Password\" }\n"
                                           "}\n");
        // Sets English explicitly, so the first half does not depend on the language the fixture
        // starts with.
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("en")));
        QQuickItem *field = child(root, "field");
        QQuickItem *icon = child(field, "textFieldIcon");
        QQuickItem *label = child(field, "textFieldLabel");
        QCOMPARE(icon->x(), 16.0);
        // Both sides are 48 here, one for the icon and one from endPadding, so these values alone
        // could not show a swap. The change to 20 further down makes the sides differ.
        QCOMPARE(field->property("leftPadding").toReal(), 48.0);
        QCOMPARE(field->property("rightPadding").toReal(), 48.0);
        QCOMPARE(label->x(), 48.0);

        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        // In Arabic the same gaps count from the right: the icon ends 16 before the edge at 400,
        // and the label ends at 400 - 48 = 352.
        QCOMPARE(icon->x(), 400.0 - icon->width() - 16.0);
        QCOMPARE(label->x() + label->width(), 400.0 - 48.0);
        // With an end padding of 20 the sides can be told apart: the end is now on the left, and
        // the icon keeps its 48 on the right.
        field->setProperty("endPadding", 20);
        QCOMPARE(field->property("leftPadding").toReal(), 20.0);
        QCOMPARE(field->property("rightPadding").toReal(), 48.0);
    }

    // A form's parts narrower than the form start at the start edge, also after they grow and when
    // the language changes; a centred part stays centred.
    void formPartsStartAtTheStartEdge_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("other");
        QTest::newRow("english") << "en" << "ar";
        QTest::newRow("arabic") << "ar" << "en";
    }

    // Checks the heading's place three times: as first laid out, after its text grows, and after a
    // switch to the other language. Running from both languages covers the switch in each
    // direction.
    void formPartsStartAtTheStartEdge()
    {
        QFETCH(QString, language);
        QFETCH(QString, other);
        AppFixture f;
        // Set before the page loads, so the first check sees the layout as built in this language
        // and not as changed later.
        runTask(f.container.read(i18n::localeProvider.notifier).set(language));
        QQuickItem *root = f.view.loadText("import QtQuick\n"
                                           "import Kavri\n"
                                           "FormColumn {\n"
                                           "    width: 400; height: 600\n"
                                           "    KavriText { objectName: \"heading\"; text: \"Title\" }\n"
                                           "    Rectangle { objectName: \"centred\"; width: 40; height: 40;"
                                           " anchors.horizontalCenter: parent.horizontalCenter }\n"
                                           "}\n");
        QVERIFY(root);
        QQuickItem *heading = child(root, "heading");
        QQuickItem *centred = child(root, "centred");
        const qreal width = root->property("columnWidth").toReal();
        // If the heading filled the column, its start and end edges would coincide and the checks
        // below would pass on either side.
        QVERIFY(heading->width() < width);
        // In Arabic the heading's right edge must meet the column's width, otherwise its left edge
        // must be at 0. Half a pixel is allowed because text widths can be fractions. Position and
        // width are read anew on each call, which the retries below need.
        const auto startsAtStart = [&](const QString &code) {
            return code == QLatin1String("ar") ? qAbs(heading->x() + heading->width() - width) < 0.5
                                               : qAbs(heading->x()) < 0.5;
        };
        QTRY_VERIFY2(startsAtStart(language), qPrintable(QString::number(heading->x())));
        QCOMPARE(centred->x(), (width - 40) / 2);

        // A wider heading must keep its start edge. In Arabic that means its x has to move left as
        // the text grows.
        heading->setProperty("text", QStringLiteral("A much longer title"));
        QTRY_VERIFY2(startsAtStart(language), qPrintable(QString::number(heading->x())));

        runTask(f.container.read(i18n::localeProvider.notifier).set(other));
        QTRY_VERIFY2(startsAtStart(other), qPrintable(QString::number(heading->x())));
        QCOMPARE(centred->x(), (width - 40) / 2);
    }

    // A drop-down's entries (in the window's overlay, outside the page) start at the start edge too.
    void dropDownEntriesFollowTheTextDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("alignment");
        // Kept as an int because the property is read back as one.
        QTest::newRow("english") << "en" << int(Qt::AlignLeft);
        QTest::newRow("arabic") << "ar" << int(Qt::AlignRight);
    }

    void dropDownEntriesFollowTheTextDirection()
    {
        QFETCH(QString, language);
        QFETCH(int, alignment);
        AppFixture f;
        runTask(f.container.read(i18n::localeProvider.notifier).set(language));
        QQuickItem *root = f.view.loadText("import QtQuick\n"
                                           "import QtQuick.Controls\n"
                                           "import Kavri\n"
                                           "ComboBox {\n"
                                           "    id: box\n"
                                           "    objectName: \"box\"; width: 200\n"
                                           "    model: [\"KES\", \"UGX\"]\n"
                                           "    delegate: PopupEntry {\n"
                                           "        id: entry\n"
                                           "        required property string modelData\n"
                                           "        width: box.width\n"
                                           "        contentItem: KavriText { objectName: \"entry_\" + entry.modelData;"
                                           " text: entry.modelData }\n"
                                           "    }\n"
                                           "}\n");
        QVERIFY(root);
        // The popup is reached as a plain QObject, so open is called by name. The call returns
        // false if there is no such method, which fails the test here.
        QVERIFY(QMetaObject::invokeMethod(root->property("popup").value<QObject *>(), "open"));
        // The entries may not exist until the popup has opened, so the lookup is repeated until
        // one appears.
        QTRY_VERIFY(f.view.find(QStringLiteral("entry_UGX")));
        QQuickItem *text = f.view.find(QStringLiteral("entry_UGX"));
        // The effective alignment is the one after mirroring. The plain horizontalAlignment keeps
        // the value that was set and would not show the change of side.
        QCOMPARE(text->property("effectiveHorizontalAlignment").toInt(), alignment);
    }
};

// Creates the GUI application before any slot runs, which the windows and items in the fixtures
// need.
QTEST_MAIN(TestThemeComponents)
#include "tst_theme_components.moc"
