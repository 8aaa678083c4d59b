// The business directory, page and list against the local backend: the ranking with no place, with
// a city and with a scripted position (distances shown) and the search, each first load one request;
// a demo page with its extras, contacts and reviews, "Call" handing tel: to the launcher and
// "Message" opening the conversation with the owner; an owner renaming a page of their own from the
// page, seen in the directory; and the user's businesses for an owner and for a user without any.

#include "core/providers/settings_providers.h"
#include "core/services/location_service.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/business_detail_screen_state.h"
#include "features/businesses/screens/businesses_screen_state.h"
#include "features/businesses/screens/my_businesses_screen_state.h"
#include "features/businesses/widgets/business_edit_sheet.h"
#include "support/fake_transport.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::businesses::BusinessDetailScreenState;
using kavri::businesses::BusinessesScreenState;
using kavri::businesses::DirectoryEntry;
using kavri::businesses::MyBusinessesScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Opens the directory, a business page and the user's own list, one fixture per slot, and compares
// three views of the same thing: the state object's model, the texts on screen and the requests
// sent. The two open helpers load a screen and wait for its "loaded" phase, so a slot starts from
// finished data. Requests are taken from the counter after it is idle, which empties it; an empty
// list later proves that searching, ranking or resizing stayed local. Pages left by other tests
// may share the directory, so order is judged by these three demo rows alone.
const QString d1 = QStringLiteral("d0000000-0000-4000-8000-000000000001");
const QString d2 = QStringLiteral("d0000000-0000-4000-8000-000000000002");
const QString d3 = QStringLiteral("d0000000-0000-4000-8000-000000000003");

// The name is enough: the demo account's address and password are both built from it. Throws on
// failure, because a QVERIFY in a helper would not stop the calling slot.
void signIn(LocalAppFixture &f, const QString &name)
{
    runTask(f.client->auth().signInWithPassword(name + QStringLiteral("@kavri.local"), name + QStringLiteral("-demo-2026")));
    if (!f.client->currentSession())
        throw std::runtime_error("sign-in failed");
    f.container.setUserKey(f.currentUserId());
}

// Gives a user who owns no business yet, with 12 random hex digits in the address so that repeated
// runs do not collide. The container's user key is set last, as it needs the new session.
void signUpNewUser(LocalAppFixture &f)
{
    const QString email = QStringLiteral("dir-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-7")));
    if (!f.client->currentSession())
        throw std::runtime_error("sign-up did not end signed in");
    f.container.setUserKey(f.currentUserId());
}

// A device in central Kampala; the geocoder is not reachable from tests, so the place has no names.
struct Device
{
    // Members are built in the order they are declared: the platform and the service take the
    // address of this registry, and the service also takes the geocoder, so those two must come
    // first.
    engine::PluginRegistry registry;
    test::InMemoryPlatform platform{registry};
    std::shared_ptr<test::FakeTransport> geocoder = std::make_shared<test::FakeTransport>();
    std::shared_ptr<services::LocationService> service = std::make_shared<services::LocationService>(
        geocoder, platform::DeviceLocation(&registry), QUrl(QStringLiteral("https://geocoder.test")));
    Device()
    {
        platform.location().latitude = 0.3476;
        platform.location().longitude = 32.5825;
        // Whatever is asked of the geocoder gets a 503, so the position has to be usable without a
        // place name.
        geocoder->setHandler([](const HttpRequest &) { return HttpResponse{503, {}, {}}; });
    }
};

// Directory entries of the demo pages, in the shown order, with their distance texts.
QList<std::pair<QString, QString>> demoEntries(BusinessesScreenState *state)
{
    QList<std::pair<QString, QString>> out;
    for (int row = 0; row < state->entries()->rowCount(); ++row) {
        // Reads the record behind the row from the model the list shows, so the order found is the
        // order on screen.
        const auto entry = state->entries()
                               ->data(state->entries()->index(row), ui::KeyedListModel::RecordRole)
                               .value<DirectoryEntry>();
        // Other rows are skipped without changing the order of the three, so the result can be
        // compared as a whole.
        if (entry.id() == d1 || entry.id() == d2 || entry.id() == d3)
            out.append({entry.id(), entry.distanceText()});
    }
    return out;
}

// Drops the distance texts for the tests that judge the order alone.
QStringList idsOf(const QList<std::pair<QString, QString>> &entries)
{
    QStringList ids;
    for (const auto &entry : entries)
        ids << entry.first;
    return ids;
}

// Null stands for each way to fail: the view did not load, the state object is missing, or
// "loaded" was not reached within 10 seconds. One QVERIFY on the result is therefore enough.
BusinessesScreenState *openDirectory(LocalAppFixture &f)
{
    QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/BusinessesScreen.qml"));
    auto *state = root ? root->findChild<BusinessesScreenState *>() : nullptr;
    if (state && !QTest::qWaitFor([&] { return state->phase() == QLatin1String("loaded"); }, 10000))
        return nullptr;
    return state;
}

// Works like openDirectory, with the page's id handed in as itemId. "loaded" speaks for the
// business itself; a test that needs the extras or the reviews has to wait for them separately.
BusinessDetailScreenState *openPage(LocalAppFixture &f, const QString &id)
{
    QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/BusinessDetailScreen.qml"),
                                   {{QStringLiteral("itemId"), id}});
    auto *state = root ? root->findChild<BusinessDetailScreenState *>() : nullptr;
    if (state && !QTest::qWaitFor([&] { return state->phase() == QLatin1String("loaded"); }, 10000))
        return nullptr;
    return state;
}

// The same text is expected with and without a city: the place is not part of the request, and the
// ranking is applied to the 30 newest pages after they arrive.
const QString kFeedRequest = QStringLiteral(
    "GET businesses?select=*,business_images(image_url,sort_order)&order=created_at.desc.nullslast&limit=30");

} // namespace

class TestBusinessDirectoryE2e : public QObject
{
    Q_OBJECT
private slots:
    // guestMode is global and outlives a fixture, so it is reset before each test function and
    // each data row.
    void init() { guestMode = false; }

    void rankingWithoutAPlaceAndSearch()
    {
        LocalAppFixture f(QSize(400, 1400));
        BusinessesScreenState *state = openDirectory(f);
        QVERIFY(state);
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList{kFeedRequest});
        // Newest first.
        QCOMPARE(idsOf(demoEntries(state)), (QStringList{d2, d3, d1}));
        // With neither a city nor a position, the title names no place and the button offers to
        // find one.
        QCOMPARE(f.view.textOf(QStringLiteral("nearTitle")), QStringLiteral("Businesses near you"));
        QCOMPARE(f.view.textOf(QStringLiteral("locationButtonText")), QStringLiteral("Use my exact location"));

        // Narrows the entries already loaded; of the demo pages only d2 matches.
        QVERIFY(f.view.type(QStringLiteral("directorySearch"), QStringLiteral("Cafe")));
        QCOMPARE(idsOf(demoEntries(state)), QStringList{d2});
        state->setSearchText(QStringLiteral("zzz-no-such-business"));
        QCOMPARE(state->entries()->rowCount(), 0);
        // The button to add a business stays even when the search leaves no row.
        QVERIFY(f.view.find(QStringLiteral("directoryAddButton")));
        QVERIFY(f.counter->waitIdle());
        // Covers both searches above: neither asked the backend for anything.
        QCOMPARE(f.counter->take(), QStringList());
    }

    void rankingWithACity()
    {
        LocalAppFixture f(QSize(400, 1400));
        // Stored before the screen is opened, because the directory ranks by the city it finds
        // then. Compared with the plain order d2, d3, d1, the page in Kampala moves from last to
        // first, and the other two stay newest first.
        runTask(f.store->setString(QStringLiteral("loc_city"), QStringLiteral("Kampala")));
        BusinessesScreenState *state = openDirectory(f);
        QVERIFY(state);
        // Other tests' pages in Kampala may rank among them: only the demo rows' order is asserted.
        QCOMPARE(idsOf(demoEntries(state)), (QStringList{d1, d2, d3}));
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList{kFeedRequest});
    }

    void rankingWithAScriptedPosition()
    {
        // Declared before the fixture and so destroyed after it: the service given to the fixture
        // uses this device's registry.
        Device device;
        LocalAppFixture f(QSize(400, 1400), {home::locationServiceProvider.overrideWithValue(device.service)});
        BusinessesScreenState *state = openDirectory(f);
        QVERIFY(state);
        QVERIFY(f.counter->waitIdle());
        // Drops the first load's request, so the last check covers the ranking alone.
        f.counter->take();
        QVERIFY(f.view.click(QStringLiteral("locationButton")));
        // Not enough by itself, as detecting may still be false before the click has taken effect.
        // The wait for the first distance below settles it; value(0) gives an empty pair while
        // there is no entry.
        QTRY_VERIFY_WITH_TIMEOUT(!state->detecting(), 10000);
        QTRY_COMPARE(demoEntries(state).value(0).second, QStringLiteral("3.8 km away"));
        const auto entries = demoEntries(state);
        // Nearest first. The near page is shown with one decimal, the far ones in whole
        // kilometres.
        QCOMPARE(entries, (QList<std::pair<QString, QString>>{
                              {d1, QStringLiteral("3.8 km away")},
                              {d2, QStringLiteral("502 km away")},
                              {d3, QStringLiteral("505 km away")}}));
        QCOMPARE(f.view.textOf(QStringLiteral("locationButtonText")), QStringLiteral("Update my location"));
        // The distance must reach a card on screen, not just the model.
        QVERIFY(f.view.find(QStringLiteral("businessCardDistance")));
        // The ranking is computed here: no request to the backend.
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList());
    }

    // Brian opens Amina's shop: extras, contacts, reviews; Call and Message.
    void aDemoPage()
    {
        LocalAppFixture f(QSize(400, 1600));
        // Brian does not own this page, so contacts and "Message" are offered to him and the edit
        // button is not.
        signIn(f, QStringLiteral("brian"));
        QVERIFY(f.counter->waitIdle());
        f.counter->take();
        BusinessDetailScreenState *state = openPage(f, d1);
        QVERIFY(state);
        // The extras and the reviews load apart from the page. Both must have arrived before the
        // requests are taken, or the count of three could come up short.
        QTRY_VERIFY_WITH_TIMEOUT(f.view.find(QStringLiteral("businessExtrasCard")), 10000);
        QTRY_COMPARE(state->reviewsState(), QStringLiteral("shown"));
        QVERIFY(f.counter->waitIdle());
        QStringList sent = f.counter->take();
        // The requests may go out in any order. Sorted as text, "select=*" comes before
        // "select=business_type", and "businesses" before "reviews", which fixes the indexes used
        // below.
        sent.sort();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0], "GET businesses?select=*,business_images(image_url,sort_order)&id=eq." + d1);
        QCOMPARE(sent[1], "GET businesses?select=business_type,category,opening_hours,delivery_areas&id=eq." + d1);
        // Only the filter, order and limit are checked; the columns asked for are left open.
        QVERIFY2(sent[2].startsWith(QLatin1String("GET reviews?"))
                     && sent[2].contains("&entity_type=eq.business&entity_id=eq." + d1
                                         + "&order=created_at.desc.nullslast&limit=5"),
                 qPrintable(sent[2]));

        // Resizing the window and switching the theme ask nothing again (the extras card included).
        f.view.resize(QSize(900, 1200));
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        f.view.settle(300);
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::light));
        f.view.resize(QSize(400, 1600));
        QVERIFY(f.counter->waitIdle());
        QCOMPARE(f.counter->take(), QStringList());

        QCOMPARE(f.view.textOf(QStringLiteral("businessName")), QStringLiteral("Amani Fashion House"));
        QCOMPARE(f.view.textOf(QStringLiteral("businessPlace")), QStringLiteral("Kampala, Uganda"));
        QVERIFY(f.view.find(QStringLiteral("businessVerified")));
        QCOMPARE(f.view.textOf(QStringLiteral("contact_Phone")), QStringLiteral("+256700200300"));
        QCOMPARE(f.view.textOf(QStringLiteral("contact_Website")), QStringLiteral("https://amani.example"));
        QVERIFY(f.view.find(QStringLiteral("contact_Email")));
        QVERIFY(f.view.find(QStringLiteral("contact_Address")));
        QVERIFY(!f.view.find(QStringLiteral("editButton")));
        QVariantList stars;
        // Taken from the state, and only as "contains": other reviews may exist, and their order
        // is not judged here.
        for (const QVariant &row : state->reviewRows())
            stars << row.toMap().value(QStringLiteral("stars"));
        QVERIFY2(stars.size() >= 2, qPrintable(QString::number(stars.size())));
        QVERIFY(stars.contains(5) && stars.contains(4));

        QVERIFY(f.view.click(QStringLiteral("callButton")));
        // The test platform records the address instead of dialling. It is the number shown under
        // the contacts with "tel:" in front.
        QTRY_COMPARE(f.platform.urls().launched, QStringList{"tel:+256700200300"});
        QVERIFY(f.view.click(QStringLiteral("messageButton")));
        QTRY_VERIFY_WITH_TIMEOUT(f.router.location().startsWith(QLatin1String("/chat/")), 10000);
        // The topmost route holds what the chat was opened with.
        const QVariantMap arguments = f.router.stack().constLast().arguments();
        // The conversation is with the owner's user account, not with the business id, though the
        // name handed over is that of the business.
        QCOMPARE(arguments.value(QStringLiteral("otherUserId")).toString(),
                 QStringLiteral("00000000-0000-4000-8000-000000000002"));
        QCOMPARE(arguments.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Amani Fashion House"));
    }

    // A new owner renames their page from the page; the page and the directory show the new name.
    void anOwnerRenamesFromThePage()
    {
        LocalAppFixture f(QSize(400, 1600));
        signUpNewUser(f);
        data::BusinessDraft draft;
        draft.businessName = QStringLiteral("Kibo Prints");
        draft.description = QStringLiteral("T-shirts and banners printed overnight");
        // Created through the repository, as the form is not the subject here. The signed-in user
        // becomes the owner, which isOwner() confirms below.
        const QString id = runTask(f.container.read(businesses::businessesRepoProvider)->createBusiness(draft));
        BusinessDetailScreenState *state = openPage(f, id);
        QVERIFY(state);
        QVERIFY(state->isOwner());
        QVERIFY(f.view.click(QStringLiteral("editButton")));
        // The sheet opens after the click, so its save button is waited for and the view left to
        // settle before anything is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(f.view.find(QStringLiteral("saveBusinessButton")), 10000);
        f.view.settle(300);
        QObject *sheet = f.view.root()->findChild<QObject *>(QStringLiteral("businessEditSheet"));
        QVERIFY(sheet);
        // The sheet hands out its editor as a property; the name is set there, while the saving
        // goes through the real button.
        auto *editor = sheet->property("editor").value<shared::BusinessEditor *>();
        QVERIFY(editor);
        const QString renamed = QStringLiteral("Kibo Prints & Signs");
        editor->setField(QStringLiteral("name"), renamed);
        QVERIFY(f.view.click(QStringLiteral("saveBusinessButton")));
        // The page itself must take over the new name, without being opened again.
        QTRY_COMPARE_WITH_TIMEOUT(f.view.textOf(QStringLiteral("businessName")), renamed, 10000);
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Business updated ✓"));

        BusinessesScreenState *directory = openDirectory(f);
        QVERIFY(directory);
        // Lower case and only part of the name, so "kibo prints" must match "Kibo Prints & Signs".
        directory->setSearchText(QStringLiteral("kibo prints"));
        QCOMPARE(directory->entries()->rowCount(), 1);
        // Rows are keyed by the business id, so this shows that the match is the page renamed
        // above and not one with a similar name.
        QCOMPARE(directory->entries()->keyAt(0), id);
        QCOMPARE(directory->entries()
                     ->data(directory->entries()->index(0), ui::KeyedListModel::RecordRole)
                     .value<DirectoryEntry>()
                     .business()
                     .businessName(),
                 renamed);
    }

    // An empty user stands for a new account without a business; a name selects that demo user.
    void myBusinesses_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("an owner") << "amina";
        QTest::newRow("a user without any") << "";
    }
    void myBusinesses()
    {
        QFETCH(QString, user);
        LocalAppFixture f(QSize(400, 1000));
        if (user.isEmpty())
            signUpNewUser(f);
        else
            signIn(f, user);
        QVERIFY(f.counter->waitIdle());
        f.counter->take();
        QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/MyBusinessesScreen.qml"));
        auto *state = root ? root->findChild<MyBusinessesScreenState *>() : nullptr;
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 10000);
        QVERIFY(f.counter->waitIdle());
        // Expected for both data rows: the list is asked for by owner id in one request, whether
        // or not it turns out empty.
        QCOMPARE(f.counter->take(),
                 QStringList{"GET businesses?select=id,business_name,description,phone,city,country,logo_url,"
                             "delivery_areas,business_type&owner_id=eq." + f.currentUserId() +
                             "&order=created_at.desc.nullslast"});
        // The empty list offers to create a business. The slot ends here, as there is no row to
        // look for.
        if (user.isEmpty()) {
            QVERIFY(f.view.find(QStringLiteral("myBusinessesEmpty")));
            QVERIFY(f.view.find(QStringLiteral("createBusinessButton")));
            return;
        }
        f.view.settle(50);
        // The owner may have other pages, so the demo row is searched for and the rest are passed
        // over.
        bool found = false;
        for (int row = 0; row < state->rows()->rowCount(); ++row) {
            const auto entry = state->rows()
                                   ->data(state->rows()->index(row), ui::KeyedListModel::RecordRole)
                                   .value<businesses::MyBusinessRow>();
            if (entry.id() == d1) {
                found = true;
                QCOMPARE(entry.name(), QStringLiteral("Amani Fashion House"));
                // Made of the business type and the city, with a dot between them.
                QCOMPARE(entry.subtitle(), QStringLiteral("Clothing Store · Kampala"));
            }
        }
        // Without this, a list lacking the demo row would pass, since the comparisons in the loop
        // would never run.
        QVERIFY(found);
    }
};

QTEST_MAIN(TestBusinessDirectoryE2e)
#include "tst_business_directory_e2e.moc"
