// The interface in Arabic: every page is the mirror of its left-to-right layout. The back control
// sits at the right with its arrow turned; rows, the profile header and a sheet's rows start at the
// right; icons without a direction keep their drawing.

#include "core/backend/json.h"
#include "core/i18n/locale_provider.h"
#include "core/router/route_table.h"
#include "core/ui/back_navigation.h"
#include "core/ui/modals.h"
#include "shared/widgets/icon_glyphs.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::runTask;

namespace {

// The tests take half of this width, 210, as the line between left and right, so a window of
// another width needs its own middle.
const QSize kWindow(420, 900);

HttpResponse json(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Every read finds the signed-in user's profile and one listing "x1", and nothing else.
HttpResponse answer(const HttpRequest &request)
{
    // The match is on the end of the path and ignores the query, so a list request and a request
    // for one id get the same row.
    if (request.url.path().endsWith(QLatin1String("/rest/v1/products")))
        return json(Json::array({Json{{"id", "x1"},
                                      {"seller_id", "user-2"},
                                      {"title", "Desk lamp"},
                                      {"price", 45000},
                                      {"currency", "UGX"},
                                      {"status", "active"},
                                      {"location", "Kampala"},
                                      {"created_at", "2026-12-17T08:00:00Z"}}}));
    // The sponsored flag and the embedded broker are there for the property cases of
    // leadingPartsStartAtTheStart, which look for the sponsored labels and the broker's avatar.
    if (request.url.path().endsWith(QLatin1String("/rest/v1/properties")))
        return json(Json::array({Json{{"id", "x1"},
                                      {"broker_id", "user-2"},
                                      {"property_type", "villa"},
                                      {"title", "Palm Villa"},
                                      {"price", 2500000},
                                      {"currency", "USD"},
                                      {"city", "Dubai"},
                                      {"bedrooms", 5},
                                      {"is_sponsored", true},
                                      {"broker", Json{{"first_name", "Chloe"}, {"last_name", "Haddad"}}}}}));
    // City, bio, rating and review count are filled in because profileHeaderStartsAtTheRight
    // measures the items for place, bio and figures.
    if (request.url.path().endsWith(QLatin1String("/rest/v1/profiles")))
        return json(Json::array({Json{{"id", "user-1"},
                                      {"user_id", "user-1"},
                                      {"first_name", "Amina"},
                                      {"last_name", "Nakato"},
                                      {"city", "Kampala"},
                                      {"country", "Uganda"},
                                      {"bio", "Fresh fruit daily"},
                                      {"rating", 4},
                                      {"review_count", 12}}}));
    // Other paths get status 200 with an empty list, so a page that reads something else meets "no
    // rows" and not a failed request.
    return json(Json::array());
}

// Runs the program in one language for a signed-in user, against the canned answers above.
// Construct it, call open() with a location, then measure items through f.view or page(); open()
// settles the window first, so positions are read after the page has come to rest.
struct Program
{
    explicit Program(const QString &language, QSize window = kWindow) : f(QStringLiteral("user-1"), window)
    {
        // The handler goes in before the language is set and before a page loads, so requests from
        // either already find the canned answers.
        f.backend.fake().setHandler(&answer);
        runTask(f.container.read(i18n::localeProvider.notifier).set(language));
    }

    // Sets the route first and loads the interface afterwards, so the program starts on the wanted
    // page. A tab location is gone to directly; another is pushed over /home, which leaves a page
    // to go back to. Returns false if the QML does not load.
    bool open(const QString &location, bool tab)
    {
        f.router.go(QStringLiteral("/home"));
        if (tab)
            f.router.go(location);
        else
            f.router.push(location);
        if (!f.view.load(QStringLiteral("KavriApp.qml")))
            return false;
        settle();
        return true;
    }

    void settle()
    {
        QQuickItem *navigator = f.view.find(QStringLiteral("rootNavigator"));
        // While the navigator is busy a page may still be sliding, and its coordinates would be
        // those of a moment in the movement. The macro polls the property and by default leaves
        // with a bare return on failure, which needs a void function.
        QTRY_VERIFY(navigator && !navigator->property("busy").toBool());
        f.view.settle(300);
    }

    QQuickItem *page() const
    {
        QQuickItem *navigator = f.view.find(QStringLiteral("rootNavigator"));
        // Gives null when there is no navigator or its current item is not a QQuickItem, so
        // callers check the result before searching in it.
        return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    AppFixture f;
};

QRectF sceneRect(const QQuickItem *item)
{
    // Scene coordinates make items under different parents comparable; an item's own x says
    // nothing about which side of the window it is on.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Where an item shows: a text's drawn line within its box (by its alignment), anything else its box.
QRectF shownRect(const QQuickItem *item)
{
    // A label may be as wide as its card while its words fill a small part of it, so the box alone
    // would hide the side they are on. With a box from 100 to 300, no padding and 50 of drawn
    // width, right alignment gives 250 to 300, centred it is 175 to 225.
    const QRectF box = sceneRect(item);
    // Tested by class name, which also matches QML types built on Text.
    if (!item->inherits("QQuickText"))
        return box;
    const double drawn = item->property("contentWidth").toDouble();
    // The effective alignment includes mirroring; the plain horizontalAlignment keeps the value as
    // written, even when the text is drawn at the other side.
    const int alignment = item->property("effectiveHorizontalAlignment").toInt();
    const double left = box.left() + item->property("leftPadding").toDouble();
    const double right = box.right() - item->property("rightPadding").toDouble();
    double x = left;
    if (alignment & Qt::AlignRight)
        x = right - drawn;
    else if (alignment & Qt::AlignHCenter)
        x = (left + right - drawn) / 2;
    return QRectF(x, box.top(), drawn, box.height());
}

// The first visible icon under `item`.
QQuickItem *iconIn(QQuickItem *item)
{
    // A hidden item ends the search in its branch, so an icon inside it is not returned. The
    // search goes depth first in child order and can return the starting item itself.
    if (item == nullptr || !item->isVisible())
        return nullptr;
    // An icon is known by its shape: a text that has both a "mirrored" and a "name" property. For
    // a property that does not exist, property() returns an invalid QVariant.
    if (item->property("mirrored").isValid() && item->property("name").isValid() && item->inherits("QQuickText"))
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *icon = iconIn(child))
            return icon;
    }
    return nullptr;
}

// The location of a route with its parameters filled in.
QString locationOf(const QString &pattern)
{
    // Splitting and joining on the slash keeps the leading one, as an empty first segment.
    // "/a/:b/c" becomes "/a/x1/c", and x1 is the id of the canned listings.
    QStringList segments = pattern.split(QLatin1Char('/'));
    for (QString &segment : segments) {
        if (segment.startsWith(QLatin1Char(':')))
            segment = QStringLiteral("x1");
    }
    return segments.join(QLatin1Char('/'));
}

} // namespace

// Checks mirroring from the smallest part to whole pages: single icons, the back control of each
// route, then rows, the profile header, leading parts and a sheet. Page tests open a Program in a
// language and compare scene rectangles or effective alignments. Several run the same checks in
// English too, so a layout fixed to the right would fail there.
class TestRightToLeft : public QObject
{
    Q_OBJECT
private slots:
    void iconsKnowTheirDirection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("direction");
        for (const char *name : {"arrow_back", "arrow_back_ios_new", "arrow_forward", "chevron_left", "chevron_right", "send"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"search", "favorite", "notifications_none", "close", "verified", "location_on"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void iconsKnowTheirDirection()
    {
        QFETCH(QString, name);
        QFETCH(bool, direction);
        QCOMPARE(shared::iconHasDirection(name), direction);
        AppFixture f;
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("ar")));
        QQuickItem *icon = f.view.loadText("import QtQuick\nimport Kavri\nItem { Icon { objectName: \"icon\"; name: \""
                                           + name.toLatin1() + "\" } }\n");
        QVERIFY(icon);
        QCOMPARE(f.view.find(QStringLiteral("icon"))->property("mirrored").toBool(), direction);
        // The language changes while the icon is already loaded, so this also checks that the icon
        // follows a switch. In a left-to-right language even the directional icons are drawn
        // unturned.
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("fr")));
        QVERIFY(!f.view.find(QStringLiteral("icon"))->property("mirrored").toBool());
    }

    void everyRouteIsMirrored_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("tab");
        // The rows come from the program's own route table, so a route added there is tested
        // without a change here. onShell decides whether open() goes to the location or pushes it.
        for (const router::RouteDefinition &route : router::routeTable())
            QTest::newRow(qPrintable(route.pattern)) << locationOf(route.pattern) << route.onShell;
    }
    void everyRouteIsMirrored()
    {
        QFETCH(QString, location);
        QFETCH(bool, tab);
        Program p(QStringLiteral("ar"));
        QVERIFY(p.open(location, tab));
        QQuickItem *page = p.page();
        QVERIFY(page);
        // The search starts at the current page and not at the window, so a control on the page
        // beneath is not taken for this one.
        QQuickItem *back = ui::BackNavigation::backControlIn(page);
        // A page without a back control passes here, having shown that it opens in Arabic.
        if (back == nullptr)
            return;
        const QRectF where = sceneRect(back);
        QVERIFY2(where.center().x() > kWindow.width() / 2.0, qPrintable(QString::number(where.center().x())));
        // An arrow turns to point right; a full-screen form's close cross stays as drawn.
        QQuickItem *icon = iconIn(back);
        QVERIFY(icon);
        const QString glyph = icon->property("name").toString();
        QVERIFY2(glyph.startsWith(QLatin1String("arrow_back")) || glyph == QLatin1String("close"), qPrintable(glyph));
        QCOMPARE(icon->property("mirrored").toBool(), glyph != QLatin1String("close"));
    }

    // In Arabic a settings row starts with its icon at the right and its title aligned there; the
    // dividers are inset from the right. In English all of it is on the left.
    void settingsRowsStartAtTheStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("arabic") << "ar" << true;
        QTest::newRow("english") << "en" << false;
    }
    void settingsRowsStartAtTheStart()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        Program p(language);
        QVERIFY(p.open(QStringLiteral("/settings"), false));
        QQuickItem *icon = p.f.view.find(QStringLiteral("rowIcon-language"));
        QQuickItem *title = p.f.view.find(QStringLiteral("rowTitle-language"));
        QVERIFY(icon && title);
        const double middle = kWindow.width() / 2.0;
        QCOMPARE(sceneRect(icon).center().x() > middle, rightToLeft);
        QCOMPARE(int(title->property("effectiveHorizontalAlignment").toInt()),
                 int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        QQuickItem *divider = p.f.view.find(QStringLiteral("rowDivider"));
        QVERIFY(divider);
        const QRectF line = sceneRect(divider);
        const QRectF row = sceneRect(divider->parentItem());
        // The divider is inset by more than 40 on the side where the row starts and by no more
        // than that on the other. In English the left check is true and the right one false; in
        // Arabic they swap.
        QCOMPARE(line.left() > row.left() + 40, !rightToLeft);
        QCOMPARE(line.right() < row.right() - 40, rightToLeft);
    }

    // The profile header is one mirrored block: avatar, name, place and figures at the right.
    void profileHeaderStartsAtTheRight()
    {
        Program p(QStringLiteral("ar"));
        QVERIFY(p.open(QStringLiteral("/profile"), true));
        const double middle = kWindow.width() / 2.0;
        // The place comes from the profile answer, which may arrive after the page has settled, so
        // the test waits for it before measuring the header.
        QTRY_VERIFY(p.f.view.find(QStringLiteral("profileLocation")));
        const QRectF avatar = sceneRect(p.f.view.find(QStringLiteral("profileAvatar")));
        QVERIFY(avatar.center().x() > middle);
        // Place and figures start beside the avatar, as the name does.
        for (const char *name : {"profileName", "profileLocation", "profileFigures"}) {
            QQuickItem *item = p.f.view.find(QString::fromLatin1(name));
            // A container can span more than its contents, so its first child is measured; an item
            // without children, such as a plain text, is measured itself.
            QQuickItem *first = item->childItems().isEmpty() ? item : item->childItems().first();
            // The right edge may end at most 24 short of the avatar's left edge: with the avatar
            // starting at 300, it has to lie beyond 276. An item left at the far side of the
            // header fails.
            QVERIFY2(sceneRect(first).right() > avatar.left() - 24, name);
        }
        QCOMPARE(int(p.f.view.find(QStringLiteral("profileBio"))->property("effectiveHorizontalAlignment").toInt()),
                 int(Qt::AlignRight));
    }

    // The part that leads a card, row, heading or label starts its box: at the right in Arabic, at
    // the left in English. Each case names the route, the part and the box it leads.
    void leadingPartsStartAtTheStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("box");
        struct Case
        {
            const char *location, *part, *box;
        };
        // The names are object names looked up in the view, so renaming one in the QML needs the
        // same change here. The box is the part's reference, so a part can be checked within a
        // card that does not fill the window.
        const Case cases[]{
            {"/admin", "metricCard0Label", "metricCard0"},
            {"/admin", "topSellersHeading", "dashboardScroller"},
            {"/analytics", "revenueCardLabel", "revenueCard"},
            {"/analytics", "topProductsHeading", "analyticsScroller"},
            {"/create", "offeringIcon", "offeringsSelector"},
            {"/create/ad", "titleFieldLabel", "titleField"},
            {"/create/product", "titleFieldLabel", "titleField"},
            {"/create/product", "descriptionFieldLabel", "descriptionField"},
            {"/create/service", "titleFieldLabel", "titleField"},
            {"/properties", "propertyCardSponsored", "propertyCard"},
            {"/properties", "propertyCardPrice", "propertyCard"},
            {"/property/x1", "gallerySponsored", "gallery"},
            {"/property/x1", "propertyPrice", "propertyScroller"},
            {"/property/x1", "brokerAvatar", "brokerCard"},
            {"/property/x1", "reviewsTitle", "reviewsSection"},
        };
        // Each case runs in both languages, which makes 30 rows from the 15 cases.
        for (const char *language : {"ar", "en"}) {
            for (const Case &c : cases)
                QTest::addRow("%s %s %s", language, c.location, c.part) << language << c.location << c.part << c.box;
        }
    }
    void leadingPartsStartAtTheStart()
    {
        QFETCH(QString, language);
        QFETCH(QString, location);
        QFETCH(QString, part);
        QFETCH(QString, box);
        Program p(language);
        QVERIFY(p.open(location, false));
        // Parts that show backend data may appear late or start without a width. The part is
        // looked up again on each poll, so one that is created or replaced meanwhile is found.
        QTRY_VERIFY(p.f.view.find(part) && p.f.view.find(part)->isVisible() && p.f.view.find(part)->width() > 0);
        p.f.view.settle(100);
        const QRectF shown = shownRect(p.f.view.find(part));
        QQuickItem *container = p.f.view.find(box);
        QVERIFY(container);
        const QRectF outer = sceneRect(container);
        // Centres are compared, not edges, so padding does not matter. In a box from 0 to 420, a
        // label drawn from 344 to 404 has its centre at 374, right of 210; drawn from 16 to 76 its
        // centre is 46, on the left.
        const bool atTheRight = shown.center().x() > outer.center().x();
        // An equality and not a plain check: a part at the right fails in English just as one at
        // the left fails in Arabic.
        QVERIFY2(atTheRight == (language == QLatin1String("ar")),
                 qPrintable(QStringLiteral("%1 in %2 to %3").arg(shown.left()).arg(shown.right()).arg(outer.width())));
    }

    // A sheet's rows: the radio button at the start of its row (never in its middle), the texts
    // beside it; right to left both sit at the right.
    void sheetRowsStartAtTheStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("arabic") << "ar" << true;
        QTest::newRow("english") << "en" << false;
    }
    void sheetRowsStartAtTheStart()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        // Much taller than kWindow, to give the settings list and the sheet opened over it room;
        // the width is unchanged.
        Program p(language, QSize(420, 2400));
        QVERIFY(p.open(QStringLiteral("/settings"), false));
        QVERIFY(p.f.view.click(QStringLiteral("row-language")));
        QTRY_VERIFY(p.f.view.find(QStringLiteral("pickerPanel")));
        // The panel exists before it has finished opening, so the sheet gets time to come to rest
        // before its rows are measured.
        p.f.view.settle(350);
        QQuickItem *option = p.f.view.find(QStringLiteral("pickerOption-fr"));
        QVERIFY(option);
        auto *indicator = option->property("indicator").value<QQuickItem *>();
        QVERIFY(indicator);
        const QRectF rowRect = sceneRect(option);
        const QRectF dot = sceneRect(indicator);
        // The dot must lie within 16 of the edge where the row starts. One centred in a wide row
        // fails in both languages.
        if (rightToLeft)
            QVERIFY2(dot.right() > rowRect.right() - 16, qPrintable(QString::number(dot.right())));
        else
            QVERIFY2(dot.left() < rowRect.left() + 16, qPrintable(QString::number(dot.left())));
        QQuickItem *label = p.f.view.find(QStringLiteral("pickerLabel-fr"));
        QCOMPARE(int(label->property("effectiveHorizontalAlignment").toInt()),
                 int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        // The texts run from beside the dot.
        const QRectF text = sceneRect(label);
        // The label must end where the dot begins, or start where it ends; the 1 of tolerance
        // allows for fractional positions.
        if (rightToLeft)
            QVERIFY(text.right() <= dot.left() + 1);
        else
            QVERIFY(text.left() >= dot.right() - 1);
    }
};

QTEST_MAIN(TestRightToLeft)
#include "tst_right_to_left.moc"
