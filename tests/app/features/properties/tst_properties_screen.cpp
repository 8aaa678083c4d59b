// The property feed over a scripted backend: the first load's one request with "All" chosen, the
// placeholders on a change of the filters and the cards kept on a pull, the card texts a property
// gives, the empty view after a failure, the search field opening on the kept query and searching
// on each keystroke, the chips, and the ways to a property and to the form.

#include "features/properties/providers/property_providers.h"
#include "features/properties/screens/properties_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using namespace kavri::properties;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

// Loads the property feed's QML view against a fake backend and checks what is visible, which
// requests went out and where the router ends up. The Screen fixture installs a handler that
// records the filters of each request and answers with a list the test can swap, or with an error.
// A test sets the reply, the delay or the filters first, then calls open(), then acts through the
// view or its state object. Replies arrive through the event loop, so results are awaited with the
// QTRY macros, while plain compares look at the moment in between. The metatype lets a test table
// carry Json cells.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// Walks the item tree depth first and adds a match before its descendants, so the result follows
// the order of childItems().
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // A hidden item ends the walk for its whole subtree. The null check also covers a root whose
    // view failed to load.
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectShown(child, name, out);
}
QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collectShown(root, name, out);
    return out;
}

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Builds an approved villa in Dubai and lets the caller replace single fields, so a test names
// only what matters to it.
Json row(const char *id, const char *title, Json changes = Json::object())
{
    Json r{{"id", id},           {"broker_id", "chloe"}, {"title", title},   {"price", 2500000},
           {"currency", "USD"},  {"status", "approved"}, {"city", "Dubai"}, {"country", "UAE"},
           {"property_type", "villa"}, {"bedrooms", 5}, {"bathrooms", 6}};
    // Changes overwrite key by key: {"city": null} leaves the key in place with a null value, it
    // doesn't remove it.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// The handler captures this, so a Screen must stay where it was built and not be copied or moved.
struct Screen
{
    Screen() : f(QStringLiteral("user-1"), QSize(800, 1600))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            // An entry is the title filter, a blank, then the type filter, as in "ilike.%pa%
            // eq.villa". With no type the entry ends in the blank, as in "ilike.%% ".
            const QUrlQuery query(r.url);
            // Form encoding: "+" is a blank.
            requests.append(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '))
                            + QLatin1Char(' ') + query.queryItemValue(QStringLiteral("property_type"), QUrl::FullyDecoded));
            // The request is recorded before this check, so failed searches count as well.
            if (failing)
                return json(500, Json{{"message", "down"}});
            // The filters don't narrow the reply. A test that expects a shorter list must put it
            // in feed before it triggers the search.
            return json(200, feed);
        });
    }
    // Opens the screen anew while f lives on, so kept filters and lists carry over from one
    // opening to the next. Returns false if the view or its state object is missing.
    bool open()
    {
        // Deleting the old view also ends its state object, so a pointer taken from state before
        // this call must not be used afterwards. On the first call root is null and nothing
        // happens.
        delete root;
        root = f.view.load(QStringLiteral("features/properties/screens/PropertiesScreen.qml"));
        state = root ? root->findChild<PropertiesScreenState *>() : nullptr;
        return state != nullptr;
    }
    // The titles of the visible cards in tree order; empty while placeholders stand in for the
    // cards.
    QStringList titles() const
    {
        QStringList out;
        for (QQuickItem *item : shownItems(root, QStringLiteral("propertyCardTitle")))
            out << item->property("text").toString();
        return out;
    }
    bool shown(const QString &name) const { return !shownItems(root, name).isEmpty(); }

    Json feed = Json::array({row("c1", "Palm Villa"), row("c2", "Marina Apartment", Json{{"property_type", "apartment"}})});
    bool failing = false;
    QStringList requests;
    // Declared after feed, failing and requests, and so destroyed before them: the handler's data
    // outlives the backend that calls it.
    AppFixture f;
    QPointer<QQuickItem> root;
    PropertiesScreenState *state = nullptr;
};

} // namespace

class TestPropertiesScreen : public QObject
{
    Q_OBJECT
private slots:
    // The first opening asks once for every approved title, "All" chosen; a second opening shows the
    // kept list and asks nothing.
    void firstLoadAndReopen()
    {
        Screen s;
        // Set before open(), which sends the first request. The delay keeps the loading phase up
        // long enough for the two checks that follow.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 40; });
        QVERIFY(s.open());
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("propertiesShimmer")));
        QTRY_COMPARE(s.titles(), (QStringList{"Palm Villa", "Marina Apartment"}));
        QVERIFY(!s.shown(QStringLiteral("propertiesShimmer")));
        QCOMPARE(s.requests, QStringList{"ilike.%% "});
        QVERIFY(s.f.view.find(QStringLiteral("typeChip_All"))->property("selected").toBool());
        QVERIFY(!s.f.view.find(QStringLiteral("typeChip_Villa"))->property("selected").toBool());

        QVERIFY(s.open());
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.titles(), (QStringList{"Palm Villa", "Marina Apartment"}));
        // Gives an unwanted second request time to show up before the count is read.
        s.f.view.settle(80);
        QCOMPARE(s.requests.size(), 1);
    }

    // A chip shows placeholders until its list arrives and keeps the query; a pull keeps the cards
    // until the new list is there.
    void chipsAndPull()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 60; });
        // One key at a time, as a user types.
        QVERIFY(s.f.view.type(QStringLiteral("propertySearch"), QStringLiteral("p")));
        // The key is added to the "p" already in the field, so the searches are for "p" and then
        // "pa", not "a".
        QVERIFY(s.f.view.type(QStringLiteral("propertySearch"), QStringLiteral("a")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Swapped before the click, since the reply is taken from feed whatever the chip asks for.
        s.feed = Json::array({row("c1", "Palm Villa")});
        QVERIFY(s.f.view.click(QStringLiteral("typeChip_Villa")));
        // Read straight after the click, while the delayed reply is still on its way.
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("propertiesShimmer")));
        QTRY_COMPARE(s.titles(), QStringList{"Palm Villa"});
        QVERIFY(s.f.view.find(QStringLiteral("typeChip_Villa"))->property("selected").toBool());
        QVERIFY(!s.f.view.find(QStringLiteral("typeChip_All"))->property("selected").toBool());
        // The chosen chip again searches again.
        QVERIFY(s.f.view.click(QStringLiteral("typeChip_Villa")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));

        // The extra villa tells the new list from the old one, which shows when the pull's reply
        // has arrived.
        s.feed = Json::array({row("c1", "Palm Villa"), row("c9", "Pine Villa")});
        s.state->refresh();
        // Shorter than the delay of 60, so the pull is still running here and the old card must
        // still be shown in the loaded phase.
        s.f.view.settle(10);
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.titles(), QStringList{"Palm Villa"});
        QTRY_COMPARE(s.titles(), (QStringList{"Palm Villa", "Pine Villa"}));

        QVERIFY(s.f.view.click(QStringLiteral("typeChip_All")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Seven requests in order: first load, "p", "pa", the Villa chip, the same chip again, the
        // pull, and the All chip, which drops the type but keeps "pa".
        QCOMPARE(s.requests, (QStringList{"ilike.%% ", "ilike.%p% ", "ilike.%pa% ", "ilike.%pa% eq.villa",
                                          "ilike.%pa% eq.villa", "ilike.%pa% eq.villa", "ilike.%pa% "}));
    }

    // The field opens on the kept query and the chips on the kept type, with no new search.
    void keptFilters()
    {
        Screen s;
        auto &filters = s.f.container.read(propertyFiltersProvider.notifier);
        // Set before the view exists, so the view has to take both values from the provider. The
        // blank after "loft" is deliberate: it must survive in the field and in the request, where
        // it stands before the closing percent sign.
        filters.setState(PropertyFilters{QStringLiteral("loft "), QStringLiteral("apartment")});
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.f.view.find(QStringLiteral("propertySearch"))->property("text").toString(), QStringLiteral("loft "));
        QVERIFY(s.f.view.find(QStringLiteral("typeChip_Apartment"))->property("selected").toBool());
        QCOMPARE(s.requests, QStringList{"ilike.%loft % eq.apartment"});
        // Clearing the field searches every title of the kept type.
        s.f.view.find(QStringLiteral("propertySearch"))->forceActiveFocus();
        // Selecting everything and deleting it is a single change of the text, so one more request
        // is expected, not one per letter.
        QTest::keyClick(s.f.view.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(s.f.view.window(), Qt::Key_Backspace);
        QTRY_COMPARE(s.requests.size(), 2);
        QCOMPARE(s.requests.last(), QStringLiteral("ilike.%% eq.apartment"));
    }

    // What a card shows of a property.
    void cardTexts_data()
    {
        // Each Json cell is laid over the default villa by row(), and the other columns hold the
        // texts expected on the card.
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("beds");
        QTest::addColumn<QString>("baths");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("sponsored");
        QTest::newRow("everything") << Json{{"property_type", "office"}, {"is_sponsored", true}} << "Office"
                                    << "5 bd" << "6 ba" << "Dubai, UAE" << true;
        // A null count shows no text at all, not "0 bd".
        QTest::newRow("no counts") << Json{{"bedrooms", nullptr}, {"bathrooms", nullptr}} << "Villa" << "" << ""
                                   << "Dubai, UAE" << false;
        QTest::newRow("beds only") << Json{{"bedrooms", 3}, {"bathrooms", nullptr}} << "Villa" << "3 bd" << ""
                                   << "Dubai, UAE" << false;
        QTest::newRow("no type, no place")
            << Json{{"property_type", nullptr}, {"city", nullptr}, {"country", nullptr}} << "" << "5 bd" << "6 ba" << ""
            << false;
        // Empty strings act like nulls: no badge, and the country stands without a comma before
        // it.
        QTest::newRow("empty type, empty city") << Json{{"property_type", ""}, {"city", ""}} << "" << "5 bd"
                                                << "6 ba" << "UAE" << false;
    }
    void cardTexts()
    {
        QFETCH(Json, changes);
        QFETCH(QString, badge);
        QFETCH(QString, beds);
        QFETCH(QString, baths);
        QFETCH(QString, place);
        QFETCH(bool, sponsored);
        Screen s;
        s.feed = Json::array({row("c1", "Palm Villa", changes)});
        QVERIFY(s.open());
        QTRY_COMPARE(s.titles(), QStringList{"Palm Villa"});
        // Gives an empty string both for a hidden item and for a visible one without text, so an
        // empty cell in the table accepts either. Taking the first match is enough because the
        // feed holds one card.
        const auto textShown = [&](const char *name) {
            const auto items = shownItems(s.root, QLatin1String(name));
            return items.isEmpty() ? QString() : items.first()->property("text").toString();
        };
        QCOMPARE(textShown("propertyCardTypeText"), badge);
        QCOMPARE(textShown("propertyCardBeds"), beds);
        QCOMPARE(textShown("propertyCardBaths"), baths);
        QCOMPARE(textShown("propertyCardLocation"), place);
        QCOMPARE(s.shown(QStringLiteral("propertyCardSponsored")), sponsored);
        // No row changes the price, so 2500000 in USD reads the same each time, shortened to
        // millions with one decimal.
        QCOMPARE(textShown("propertyCardPrice"), QStringLiteral("USD 2.5M"));
    }

    // A failed search reads as no property: the empty view and its button, not an error.
    void failureShowsEmpty()
    {
        Screen s;
        // Must be set before open(), because the first load is the request that has to fail.
        s.failing = true;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("propertiesEmpty")));
        // Checked after the wait for the empty view, so the search has already ended when the
        // error view is ruled out.
        QVERIFY(!s.shown(QStringLiteral("propertiesError")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("propertiesEmptyText")), QStringLiteral("No properties listed yet."));
        QVERIFY(s.f.view.click(QStringLiteral("listPropertyButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/property"));
    }

    // A card opens its property; the app bar's action opens the form.
    void navigation()
    {
        Screen s;
        // Puts a home page beneath the feed, so the feed is a pushed page as it would be in use.
        s.f.router.go(QStringLiteral("/home"));
        s.f.router.push(QStringLiteral("/properties"));
        QVERIFY(s.open());
        QTRY_COMPARE(s.titles().size(), 2);
        // Index 1 is the second card in tree order, which is "c2" in the default feed.
        QVERIFY(s.f.view.clickAt(shownItems(s.root, QStringLiteral("propertyCard")).at(1)));
        QCOMPARE(s.f.router.location(), QStringLiteral("/property/c2"));
        // Goes back from the property first, so the next location can only come from the app bar's
        // action.
        s.f.router.pop();
        QVERIFY(s.f.view.click(QStringLiteral("addPropertyAction")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/property"));
    }
};

// Unlike a test of plain functions, this one needs the application object, as it loads a view and
// sends it clicks and keys.
QTEST_MAIN(TestPropertiesScreen)
#include "tst_properties_screen.moc"
