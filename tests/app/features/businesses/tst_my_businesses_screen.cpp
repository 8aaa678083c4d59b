// My businesses over a scripted backend: the one query of the signed-in user's rows, the rows'
// names, subtitles and logos, the spinner only until the first load ends, the empty view for a user
// without businesses, for a signed-out user (nothing asked) and after a failed load, the ways to a
// page and to the form, and a save in the edit sheet loading the list again without a spinner.

#include "features/businesses/screens/my_businesses_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::businesses::MyBusinessesScreenState;
using kavri::businesses::MyBusinessRow;
using kavri::test::AppFixture;

// Runs the screen against canned answers, then checks what it draws and which requests it sends. A
// screen test builds a Screen, changes whatever the first load must see (rows, failure flag,
// delay), then calls open(), which loads the QML and finds the state object. The request handler
// reads the fixture's fields as each request arrives, so a PATCH changes what the next list read
// returns. The row parsing test needs no screen, but its data column holds Json, which is why that
// type is declared to Qt's meta-type system here.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// The visible items with this objectName under `item`, in the order of the item tree.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // A hidden item ends the walk for its whole subtree, since in Qt Quick the children of an
    // invisible item are not visible either. The same test covers a null root.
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

// The handler captures this, so a Screen has to stay where it was built while requests can arrive.
struct Screen
{
    explicit Screen(std::optional<QString> user = QStringLiteral("amina")) : f(std::move(user), QSize(400, 1400))
    {
        // The order of the checks matters: the PATCH and the single-row read are answered before
        // the failure flag is looked at, so that flag affects only the remaining requests, such as
        // the list read.
        f.backend.fake().setHandler([this](const HttpRequest &r) {
            const QString select = QUrlQuery(r.url).queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded);
            if (r.method == QLatin1String("PATCH")) {
                // The new name is fixed and the request body is ignored, so a test can save the
                // form without typing. It needs at least one row, and the change lasts for later
                // reads.
                rows[0]["business_name"] = "Amani Couture";
                return json(200, Json::array({Json{{"id", "d1"}}}));
            }
            // The start of the select list tells the two reads apart: "id,owner_id" asks for one
            // business, while the list query begins with "id,business_name". This answer takes its
            // name from the current first row, so it agrees with the list after a PATCH.
            if (select.startsWith(QLatin1String("id,owner_id")))
                return json(200, Json::array({Json{{"id", "d1"}, {"owner_id", "amina"},
                                                   {"business_name", rows[0]["business_name"]}}}));
            if (fails)
                return json(500, Json{{"message", "down"}});
            return json(200, rows);
        });
    }
    bool open()
    {
        root = f.view.load(QStringLiteral("features/businesses/screens/MyBusinessesScreen.qml"));
        // The state object is looked up among the root's descendants; a failed load or a missing
        // state makes open() return false, so callers verify it before using state.
        state = root ? root->findChild<MyBusinessesScreenState *>() : nullptr;
        return state != nullptr;
    }
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    QStringList texts(const char *name) const
    {
        QStringList out;
        for (QQuickItem *item : shownItems(root, QString::fromLatin1(name)))
            out << item->property("text").toString();
        return out;
    }

    // Three cases in one list: every field set, null type and logo, and a null name with the other
    // fields absent. Declared before the fixture, rows is destroyed after it and outlives the
    // backend whose handler reads it.
    Json rows = Json::array({
        Json{{"id", "d1"}, {"business_name", "Amani Fashion House"}, {"business_type", "Clothing Store"},
             {"city", "Kampala"}, {"logo_url", "https://img.test/logo.png"}},
        Json{{"id", "d5"}, {"business_name", "Amani Gadgets"}, {"business_type", nullptr}, {"city", "Entebbe"},
             {"logo_url", nullptr}},
        Json{{"id", "d6"}, {"business_name", nullptr}},
    });
    bool fails = false;
    AppFixture f;
    QQuickItem *root = nullptr;
    MyBusinessesScreenState *state = nullptr;
};

} // namespace

class TestMyBusinessesScreen : public QObject
{
    Q_OBJECT
private slots:
    void rowTexts_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("type and city") << Json{{"id", "a"}, {"business_name", "Amani"}, {"business_type", "Bakery"},
                                               {"city", "Kampala"}}
                                       << "Amani" << "Bakery · Kampala";
        // Here the type is absent, while the next row has a null city; both must drop the part
        // together with its " · " separator.
        QTest::newRow("city alone") << Json{{"id", "a"}, {"business_name", "Amani"}, {"city", "Kampala"}} << "Amani"
                                    << "Kampala";
        QTest::newRow("type alone, city null")
            << Json{{"id", "a"}, {"business_name", "Amani"}, {"business_type", "Bakery"}, {"city", nullptr}} << "Amani"
            << "Bakery";
        QTest::newRow("neither, no name") << Json{{"id", "a"}, {"business_name", nullptr}} << "" << "";
    }
    void rowTexts()
    {
        QFETCH(Json, row);
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        const MyBusinessRow read = MyBusinessRow::fromJson(row);
        QCOMPARE(read.name(), name);
        QCOMPARE(read.subtitle(), subtitle);
    }

    // One query for the user's rows, newest first and without a limit; the rows as loaded.
    void rows()
    {
        Screen s;
        // The delay has to be set before open(), because the first load starts there; it leaves
        // time to see the spinner before the answer arrives.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 40; });
        QVERIFY(s.open());
        QVERIFY(s.shown(QStringLiteral("myBusinessesSpinner")));
        QVERIFY(!s.shown(QStringLiteral("myBusinessesEmpty")));
        QTRY_VERIFY(!s.state->loading());
        QVERIFY(!s.shown(QStringLiteral("myBusinessesSpinner")));
        QCOMPARE(s.f.backend.fake().requests().size(), 1);
        const HttpRequest &sent = s.f.backend.fake().requests().constFirst();
        QCOMPARE(sent.method, QStringLiteral("GET"));
        QCOMPARE(sent.url.path(), QStringLiteral("/rest/v1/businesses"));
        QCOMPARE(sent.url.query(QUrl::FullyDecoded),
                 QStringLiteral("select=id,business_name,description,phone,city,country,logo_url,delivery_areas,"
                                "business_type&owner_id=eq.amina&order=created_at.desc.nullslast"));
        s.f.view.settle(30);
        // The third row has a null name and still takes its place in the list, with an empty text.
        QCOMPARE(s.texts("myBusinessName"), (QStringList{"Amani Fashion House", "Amani Gadgets", ""}));
        QCOMPARE(s.texts("myBusinessSubtitle"), (QStringList{"Clothing Store · Kampala", "Entebbe", ""}));
        // Only the first row has a logo address, so the other two, one with a null logo and one
        // without the field, show the store icon: 3 - 1 = 2.
        QCOMPARE(s.texts("myBusinessStoreIcon").size(), 2);

        // Starting from a known location proves that the click itself led to the business page.
        s.f.router.go(QStringLiteral("/home"));
        QVERIFY(s.f.view.click(QStringLiteral("myBusinessRow")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/business/d1"));
    }

    // Without businesses, signed out (nothing asked) or after a failed load: the empty view.
    void empty_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("requests");
        QTest::newRow("no businesses") << true << false << 1;
        QTest::newRow("signed out") << false << false << 0;
        QTest::newRow("failed load") << true << true << 1;
    }
    void empty()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, fails);
        QFETCH(int, requests);
        Screen s(signedIn ? std::optional<QString>(QStringLiteral("david")) : std::nullopt);
        // The handler reads rows and fails when a request comes in, so replacing them after
        // construction but before open() is enough.
        s.rows = Json::array();
        s.fails = fails;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("myBusinessesEmpty")));
        QVERIFY(!s.shown(QStringLiteral("myBusinessesSpinner")));
        // For the failed load, a count of 1 also shows that the list had not been asked for a
        // second time by then.
        QCOMPARE(s.f.backend.fake().requests().size(), requests);
        // A failed load shows no message either, so it looks just like having no businesses.
        QVERIFY(!s.f.context.messages()->shown());
        if (signedIn) {
            QVERIFY(s.f.view.click(QStringLiteral("createBusinessButton")));
            QCOMPARE(s.f.router.location(), QStringLiteral("/create/business"));
        }
    }

    // A save in the sheet loads the list again; the rows stay meanwhile, with no spinner.
    void editLoadsAgain()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_VERIFY(!s.state->loading());
        s.f.view.settle(50);
        QVERIFY(s.f.view.click(QStringLiteral("myBusinessEdit")));
        // The save button appears only once the sheet has its content, so the test waits for it,
        // then lets the view settle before clicking.
        QTRY_VERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")) != nullptr);
        s.f.view.settle(300);
        // Slowing the answers only now keeps the opening quick, yet gives the save and the reload
        // time in which a wrongly shown spinner could be noticed.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 40; });
        QVERIFY(s.f.view.click(QStringLiteral("saveBusinessButton")));
        bool spinnerSeen = false;
        // The comma expression runs at every poll: it first records whether the spinner shows,
        // then tests the first name. Once true, spinnerSeen stays true. The outer parentheses keep
        // the comma from splitting the macro's argument, and value(0) gives an empty string if no
        // name is shown at that moment.
        QTRY_VERIFY((spinnerSeen = spinnerSeen || s.shown(QStringLiteral("myBusinessesSpinner")),
                     s.texts("myBusinessName").value(0) == QLatin1String("Amani Couture")));
        QVERIFY(!spinnerSeen);
        QCOMPARE(s.texts("myBusinessName").size(), 3);
        int listReads = 0;
        for (const HttpRequest &r : s.f.backend.fake().requests())
            listReads += QUrlQuery(r.url).queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded).startsWith(QLatin1String("id,business_name"));
        QCOMPARE(listReads, 2);
    }
};

QTEST_MAIN(TestMyBusinessesScreen)
#include "tst_my_businesses_screen.moc"
