// The business directory over a scripted backend: the search over demo-like rows, the texts it
// decides (letters, distances, the nearby bar in English and Arabic), the ranking shown for no place,
// a city and a position, the one request of a first load and of a pull, the empty view, the ways to a
// page and to the form, and the location button (success, failure, the spinner meanwhile).

#include "core/services/location_service.h"
#include "features/businesses/screens/businesses_screen_state.h"
#include "support/app_fixture.h"
#include "support/fake_transport.h"
#include "support/located_device.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::businesses::BusinessesScreenState;
using kavri::businesses::DirectoryEntry;
using kavri::businesses::DirectoryTexts;
using kavri::businesses::RankedBusiness;
using kavri::home::UserLocation;
using kavri::test::AppFixture;
using kavri::test::FakeTransport;

namespace {

// The visible items with this objectName under `item`, in the order of the item tree.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // An item counts as invisible when an ancestor is hidden, so a hidden branch is cut here
    // without losing a shown match; null ends the walk too.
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

// Like the demo's three pages, newest first, and one without description, place or coordinates.
Json demoFeed()
{
    // The ids are out of numeric order, so a list sorted by id could not pass for the feed's
    // order. Only d1 is verified, only d2 has a logo, and d4 has a lower-case name, a null
    // description and nothing else to show.
    return Json::array({
        Json{{"id", "d2"}, {"owner_id", "esther"}, {"business_name", "Jambo Cafe"},
             {"description", "Coffee, breakfast and lunch in Kilimani."}, {"city", "Nairobi"}, {"country", "Kenya"},
             {"latitude", -1.29}, {"longitude", 36.785}, {"logo_url", "https://img.test/cafe.png"}},
        Json{{"id", "d4"}, {"owner_id", "olga"}, {"business_name", "zawadi crafts"}, {"description", nullptr}},
        Json{{"id", "d3"}, {"owner_id", "brian"}, {"business_name", "Otieno Plumbing & Media"},
             {"description", "Plumbing, photography and websites from one team."}, {"city", "Nairobi"},
             {"country", "Kenya"}, {"latitude", -1.2833}, {"longitude", 36.8167}},
        Json{{"id", "d1"}, {"owner_id", "amina"}, {"business_name", "Amani Fashion House"},
             {"description", "Kitenge dresses, leather bags, watches and sneakers."}, {"city", "Kampala"},
             {"country", "Uganda"}, {"latitude", 0.3136}, {"longitude", 32.5811}, {"verified_status", "verified"}},
    });
}

QList<RankedBusiness> rankedDemo()
{
    QList<RankedBusiness> out;
    for (const Json &row : demoFeed())
        out.append(RankedBusiness(data::Business::fromJson(row), std::nullopt));
    return out;
}

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

using Device = test::LocatedDevice;

// One directory screen with its own backend, request log and fixture. The backend handler captures
// `this`, so a Screen must stay where it was built. Set the feed, the stored place and any delay
// of the first load before open(); shownIds() and distances() use `state` unchecked, so open()
// must have succeeded first.
struct Screen
{
    // Only a given device replaces the location service; without one the list of overrides is
    // empty. Both branches name the vector type because a bare braced list cannot stand in a
    // conditional expression.
    explicit Screen(Device *device = nullptr)
        : f(QStringLiteral("user-1"), QSize(400, 1600),
            device ? std::vector<state::Override>{home::locationServiceProvider.overrideWithValue(device->service)}
                   : std::vector<state::Override>{})
    {
        // path() leaves the query out and section() keeps what follows the service prefix, so a
        // request to /rest/v1/businesses is logged as "GET businesses". The feed is read at each
        // request, so a test changes the next answer by changing `feed`.
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            requests.append(r.method + QLatin1Char(' ') + r.url.path().section(QLatin1String("/rest/v1/"), 1));
            return json(200, feed);
        });
    }
    // The place an earlier run stored.
    void storePlace(const QVariantMap &place)
    {
        // The variant's type chooses the setter: 0.3476 goes in as a double, "Kampala" as a
        // string. A coordinate written as a whole number, such as 1, would be an int and end up
        // stored as text.
        for (auto it = place.begin(); it != place.end(); ++it) {
            if (it.value().typeId() == QMetaType::Double)
                test::runTask(f.store->setDouble(it.key(), it.value().toDouble()));
            else
                test::runTask(f.store->setString(it.key(), it.value().toString()));
        }
    }
    // Works again after the root was deleted: the fixture and the request log live on while `root`
    // and `state` are set anew. False means that the QML did not load or holds no state object.
    bool open()
    {
        root = f.view.load(QStringLiteral("features/businesses/screens/BusinessesScreen.qml"));
        state = root ? root->findChild<BusinessesScreenState *>() : nullptr;
        return state != nullptr;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < state->entries()->rowCount(); ++row)
            ids << state->entries()->keyAt(row);
        return ids;
    }
    // A text of the interface language, as the screen shows it.
    QString tr(const QString &key, const i18n::TranslationParams &params = {})
    {
        return f.container.read(i18n::translateProvider)(key, params);
    }
    QString away(const QString &distance)
    {
        return distance.isEmpty() ? QString() : tr(QStringLiteral("businesses.away"), {{QStringLiteral("distance"), distance}});
    }
    QStringList distances() const
    {
        QStringList out;
        for (int row = 0; row < state->entries()->rowCount(); ++row)
            out << state->entries()
                       ->data(state->entries()->index(row), ui::KeyedListModel::RecordRole)
                       .value<DirectoryEntry>()
                       .distanceText();
        return out;
    }
    // In the order seen from top to bottom. The item tree need not follow the layout, so the cards
    // are sorted by their scene position once the view has settled; callers may then match the
    // n-th card to the n-th id.
    QList<QQuickItem *> cards()
    {
        f.view.settle(20);
        QList<QQuickItem *> cards = shownItems(root, QStringLiteral("businessCard"));
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return cards;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }

    // Declared before `f`, as is `requests`, and so destroyed after it: the handler given to the
    // fixture's backend uses both.
    Json feed = demoFeed();
    QStringList requests;
    AppFixture f;
    // Not reset when a test deletes the root: this pointer and `state` are stale until open() runs
    // again.
    QQuickItem *root = nullptr;
    BusinessesScreenState *state = nullptr;
};

} // namespace

// Slots that need a view build their own Screen, so no typed query or changed feed passes from one
// to the next. QTest runs a slot once for each row of the _data slot of the same name.
class TestBusinessesScreen : public QObject
{
    Q_OBJECT
private slots:
    // The query is the field's text lower-cased and untrimmed; the name or the description holds it.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("nothing typed") << "" << QStringList{"d2", "d4", "d3", "d1"};
        QTest::newRow("by name, any case") << "CAFE" << QStringList{"d2"};
        QTest::newRow("by description") << "sneakers" << QStringList{"d1"};
        QTest::newRow("name or description") << "plumbing" << QStringList{"d3"};
        // "and" in the descriptions of d2 and d3 and "amani" in the name of d1 hold these letters;
        // "zawadi crafts" does not.
        QTest::newRow("a word in two") << "an" << QStringList{"d2", "d3", "d1"};
        QTest::newRow("without a description, the name alone") << "crafts" << QStringList{"d4"};
        // "house" ends the name of d1, so nothing follows it that could match the space; trimming
        // the query would find d1.
        QTest::newRow("a trailing space must be in the text") << "house " << QStringList{};
        QTest::newRow("a space inside matches") << "fashion " << QStringList{"d1"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        QStringList filtered;
        for (const RankedBusiness &entry : DirectoryTexts::filter(rankedDemo(), typed.toLower()))
            filtered << entry.id();
        QCOMPARE(filtered, ids);

        // The same through the field; searching sends nothing.
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.type(QStringLiteral("directorySearch"), typed));
        QCOMPARE(s.state->query(), typed.toLower());
        // Model, cards, empty view and request log must agree: for "zzz" that is no id, no card,
        // the empty view and still the one request of the load.
        QCOMPARE(s.shownIds(), ids);
        QCOMPARE(s.cards().size(), ids.size());
        QCOMPARE(s.shown(QStringLiteral("directoryEmpty")), ids.isEmpty());
        QCOMPARE(s.requests.size(), 1);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<UserLocation>("place");
        QTest::addColumn<QString>("near");
        QTest::addColumn<QString>("button");
        const UserLocation cityOnly(QStringLiteral("Kampala"), QStringLiteral("Kampala, Uganda"), std::nullopt,
                                    std::nullopt);
        // Half a position is no position: with a latitude alone the button still offers to find
        // the place and the title says "you".
        const UserLocation latOnly(std::nullopt, std::nullopt, 0.3, std::nullopt);
        const UserLocation both(QStringLiteral("Kampala"), QStringLiteral("Kampala, Uganda"), 0.3, 32.5);
        QTest::newRow("nothing known") << "en" << UserLocation() << "Businesses near you" << "Use my exact location";
        QTest::newRow("a label, no position") << "en" << cityOnly << "Businesses near Kampala, Uganda"
                                              << "Use my exact location";
        QTest::newRow("a latitude alone") << "en" << latOnly << "Businesses near you" << "Use my exact location";
        QTest::newRow("a position") << "en" << both << "Businesses near Kampala, Uganda" << "Update my location";
        // copyWith(true) marks the place as being located. That changes the button even though a
        // position is known, while the title keeps the known label.
        QTest::newRow("detecting") << "en" << both.copyWith(true) << "Businesses near Kampala, Uganda" << "Locating…";
        QTest::newRow("Arabic") << "ar" << UserLocation() << "الأعمال بالقرب من مكانك" << "استخدم موقعي الدقيق";
    }
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(UserLocation, place);
        QFETCH(QString, near);
        QFETCH(QString, button);
        const i18n::Translator tr(language);
        QCOMPARE(DirectoryTexts::nearTitle(tr, place), near);
        QCOMPARE(DirectoryTexts::locationButtonText(tr, place), button);
    }

    // Distances come in kilometres and lose precision as they grow: 0.35 is told as 350 m, 3.46
    // with one decimal as 3.5 km, 12.6 as a whole number, 13 km. No distance gives an empty text,
    // and an empty name gives the letter B.
    void lettersAndDistances()
    {
        QCOMPARE(DirectoryTexts::logoLetter(QStringLiteral("amani")), QStringLiteral("A"));
        QCOMPARE(DirectoryTexts::logoLetter(QString()), QStringLiteral("B"));
        QCOMPARE(DirectoryTexts::logoLetter(QStringLiteral("ébène")), QStringLiteral("É"));
        const i18n::Translator en(QStringLiteral("en"));
        QCOMPARE(DirectoryTexts::distanceText(en, 0.35), QStringLiteral("350 m away"));
        QCOMPARE(DirectoryTexts::distanceText(en, 3.46), QStringLiteral("3.5 km away"));
        QCOMPARE(DirectoryTexts::distanceText(en, 12.6), QStringLiteral("13 km away"));
        QCOMPARE(DirectoryTexts::distanceText(en, std::nullopt), QString());
        QCOMPARE(DirectoryTexts::distanceText(i18n::Translator(QStringLiteral("de")), 3.46),
                 QStringLiteral("3.5 km entfernt"));
    }

    // What the list shows for each kind of place, and that the first load is one request.
    void ranking_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("distances");
        QTest::newRow("no place: the feed's order") << QVariantMap() << QStringList{"d2", "d4", "d3", "d1"}
                                                    << QStringList{"", "", "", ""};
        // The stored city is lower-case and the row's is "Kampala", so the match ignores case. d1
        // moves to the front, the others keep the feed's order, and a city alone gives no
        // distance.
        QTest::newRow("a city: its businesses first") << QVariantMap{{"loc_city", "kampala"}}
                                                      << QStringList{"d1", "d2", "d4", "d3"}
                                                      << QStringList{"", "", "", ""};
        // d1 lies 0.034 degrees of latitude south of the stored position, and at about 111 km a
        // degree that makes 3.8 km. d4 has no coordinates, so it goes last and without a distance.
        QTest::newRow("a position: nearest first, none without coordinates")
            << QVariantMap{{"loc_city", "Kampala"}, {"loc_label", "Kampala, Uganda"}, {"loc_lat", 0.3476},
                           {"loc_lng", 32.5825}}
            << QStringList{"d1", "d2", "d3", "d4"}
            << QStringList{"3.8 km", "502 km", "505 km", ""};
    }
    void ranking()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, distances);
        Screen s;
        s.storePlace(stored);
        // Holds the answer back so that the loading phase lasts long enough to be checked.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open());
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("directoryShimmer")));
        QVERIFY(!s.shown(QStringLiteral("directoryEmpty")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(!s.shown(QStringLiteral("directoryShimmer")));
        QCOMPARE(s.shownIds(), ids);
        QStringList shownDistances;
        for (const QString &distance : distances)
            shownDistances << s.away(distance);
        QCOMPARE(s.distances(), shownDistances);
        // Leaves time for a second request to show up before the log is compared.
        s.f.view.settle(50);
        QCOMPARE(s.requests, QStringList{"GET businesses"});
        const QUrl sent = s.f.backend.fake().requests().constFirst().url;
        QCOMPARE(sent.query(QUrl::FullyDecoded),
                 QStringLiteral("select=*,business_images(image_url,sort_order)&order=created_at.desc.nullslast&limit=30"));

        // The cards show what the entries hold: the verified mark, the place line, the distance chip.
        const QList<QQuickItem *> cards = s.cards();
        QCOMPARE(cards.size(), 4);
        // Relies on the cards, from top to bottom, having the order of `ids`. An id missing from
        // `ids` would give index -1, so ask only for the four of the feed.
        auto cardOf = [&](const QString &id) -> QQuickItem * {
            return cards.at(ids.indexOf(id));
        };
        auto childShown = [](QQuickItem *card, const char *name) {
            return !shownItems(card, QString::fromLatin1(name)).isEmpty();
        };
        QVERIFY(childShown(cardOf("d1"), "businessCardVerified"));
        QVERIFY(!childShown(cardOf("d2"), "businessCardVerified"));
        // No place and no distance: no place line; no description: none shown.
        QVERIFY(!childShown(cardOf("d4"), "businessCardPlace"));
        QVERIFY(!childShown(cardOf("d4"), "businessCardDescription"));
        QVERIFY(childShown(cardOf("d4"), "businessCardLetter"));
        QVERIFY(childShown(cardOf("d3"), "businessCardPlace"));
        // `distances` is in row order, so its first entry belongs to d1 just when d1 is ranked
        // first. With a position that is "3.8 km" and the chip shows; in the other two rows all
        // the distances are empty and there is none.
        QCOMPARE(childShown(cardOf("d1"), "businessCardDistance"), !distances.constFirst().isEmpty());
    }

    // A pull loads the feed again and keeps the cards meanwhile; a reopened directory asks nothing
    // and starts with an empty search.
    void pullAndReopen()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // "cafe" leaves d2 alone, the row that is dropped from the feed next: the reload then
        // shows as an empty result under the same query.
        QVERIFY(s.f.view.type(QStringLiteral("directorySearch"), QStringLiteral("cafe")));
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 60; });
        s.feed.erase(s.feed.begin());
        s.state->refresh();
        // Checked right after refresh(): the phase must not fall back to "loading", the phase in
        // which the shimmer is shown.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.shownIds(), QStringList{"d2"});
        QTRY_COMPARE(s.shownIds(), QStringList{});
        QVERIFY(s.shown(QStringLiteral("directoryEmpty")));
        QCOMPARE(s.requests.size(), 2);

        // The screen's state goes with it; the container stays in the fixture, so the loaded feed
        // survives and the query does not.
        delete s.root;
        QVERIFY(s.open());
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.state->query(), QString());
        QCOMPARE(s.shownIds(), (QStringList{"d4", "d3", "d1"}));
        s.f.view.settle(50);
        QCOMPARE(s.requests.size(), 2);
    }

    // An empty directory offers the form; the bar's action does too; a card opens its page.
    void navigation()
    {
        Screen s;
        s.feed = Json::array();
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("directoryEmpty")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("directoryEmptyText")), s.tr(QStringLiteral("businesses.empty")));
        // The add icon before the label, not a typed "+".
        QQuickItem *add = s.f.view.find(QStringLiteral("directoryAddButton"));
        QCOMPARE(add->findChild<QQuickItem *>(QStringLiteral("primaryButtonLabel"))->property("text").toString(),
                 s.tr(QStringLiteral("businesses.addYours")));
        QQuickItem *addIcon = add->findChild<QQuickItem *>(QStringLiteral("primaryButtonIcon"));
        QVERIFY(addIcon && addIcon->isVisible());
        QCOMPARE(addIcon->property("name").toString(), QStringLiteral("add"));
        QVERIFY(s.f.view.click(QStringLiteral("directoryAddButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/business"));
        // Without going back, the location would still be the form's from the first click, and the
        // next check would hold whatever the action did.
        s.f.router.go(QStringLiteral("/home"));
        QVERIFY(s.f.view.click(QStringLiteral("addBusinessAction")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/business"));

        Screen t;
        t.feed = demoFeed();
        // A slash in an id would split the path into one segment more, so the page's address must
        // carry it as %2F.
        t.feed[0]["id"] = "a/b";
        QVERIFY(t.open());
        QTRY_COMPARE(t.cards().size(), 4);
        t.f.router.go(QStringLiteral("/home"));
        // With no place stored the cards have the feed's order, so the topmost one is row 0, whose
        // id was changed.
        QVERIFY(t.f.view.clickAt(t.cards().constFirst()));
        QCOMPARE(t.f.router.location(), QStringLiteral("/business/a%2Fb"));
    }

    // "Use my exact location": the spinner and the disabled button meanwhile, then the new place
    // and the distances; a failure is told in red and keeps the place.
    void useMyLocation()
    {
        // Declared before the Screen so that it is destroyed after it, as the screen is given its
        // location service.
        Device device;
        Screen s(&device);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("nearTitle")),
                 s.tr(QStringLiteral("businesses.near"), {{QStringLiteral("place"), s.tr(QStringLiteral("businesses.you"))}}));
        QCOMPARE(s.f.view.textOf(QStringLiteral("locationButtonText")), s.tr(QStringLiteral("businesses.useLocation")));
        // What the bar showed along the way, and whether the list stayed while the ranking ran again.
        s.f.view.settle(50);
        QStringList buttonTexts;
        bool listKept = true;
        // The steps in between could be missed by polling, so they are recorded as the signal
        // comes. The state is also the context object, so the connection ends with it.
        QObject::connect(s.state, &BusinessesScreenState::placeChanged, s.state, [&] {
            buttonTexts << s.state->locationButtonText();
            listKept = listKept && s.state->entries()->rowCount() == 4 && s.state->phase() == QLatin1String("loaded");
        });
        QVERIFY(s.f.view.click(QStringLiteral("locationButton")));
        QVERIFY(s.state->detecting());
        QCOMPARE(s.f.view.textOf(QStringLiteral("locationButtonText")), s.tr(QStringLiteral("businesses.locating")));
        QVERIFY(s.shown(QStringLiteral("locatingSpinner")));
        s.f.view.settle();
        QVERIFY(!s.f.view.find(QStringLiteral("locationButton"))->isEnabled());
        QTRY_VERIFY(!s.state->detecting());
        QCOMPARE(buttonTexts.constFirst(), s.tr(QStringLiteral("businesses.locating")));
        QVERIFY(listKept);
        QCOMPARE(s.f.view.textOf(QStringLiteral("nearTitle")), s.tr(QStringLiteral("businesses.near"), {{QStringLiteral("place"), QStringLiteral("Kampala, Uganda")}}));
        QCOMPARE(s.f.view.textOf(QStringLiteral("locationButtonText")), s.tr(QStringLiteral("businesses.updateLocation")));
        // Waits, because the ranking may follow the new place a moment later than the title does.
        // The distance is that of the position row in ranking().
        QTRY_COMPARE(s.distances().constFirst(), s.away(QStringLiteral("3.8 km")));
        QVERIFY(!s.f.context.messages()->shown());
        // The ranking is computed here: the backend was asked once.
        QCOMPARE(s.requests.size(), 1);

        device.platform.location().serviceEnabled = false;
        QVERIFY(s.f.view.click(QStringLiteral("locationButton")));
        QTRY_VERIFY(s.f.context.messages()->shown());
        QCOMPARE(s.f.context.messages()->current().text, QStringLiteral("Location services are turned off."));
        QCOMPARE(s.f.context.messages()->current().background, QColor(0xFFEF4444));
        // The place found by the first click is still held, so the title and the ranking stay as
        // they were.
        QCOMPARE(s.f.view.textOf(QStringLiteral("nearTitle")), s.tr(QStringLiteral("businesses.near"), {{QStringLiteral("place"), QStringLiteral("Kampala, Uganda")}}));
        QCOMPARE(s.distances().constFirst(), s.away(QStringLiteral("3.8 km")));
    }
};

// The test class is declared in this .cpp, so the moc output included below must be compiled with
// it; otherwise its meta-object would be undefined at link time.
QTEST_MAIN(TestBusinessesScreen)
#include "tst_businesses_screen.moc"
