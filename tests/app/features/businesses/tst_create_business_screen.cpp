// The create-business form: wording per route, its rules in order, the requests of a creation in
// their order (row, photo, picture row, logo, extras, all on the id the insert returned), a failed
// creation keeping the form, and the view wired to its State.

#include "core/ui/clock.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/create_business_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTest>

using namespace kavri;
using namespace kavri::businesses;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::sentBody;
using kavri::test::sentPath;
using kavri::test::sentQuery;

namespace {

const QColor kRed(0xEF, 0x44, 0x44);
const QColor kGreen(0x10, 0xB9, 0x81);
// The milliseconds are not zero, so a time cut to seconds would show: the whole number
// 1700000000123 is expected in the name of the uploaded object.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

std::vector<state::Override> fixedClock()
{
    return {ui::clockProvider.overrideWithValue(ui::Clock::fixed(kNow))};
}

// "METHOD path?query" of a request, the path after the service address.
QString line(const HttpRequest &request)
{
    // Cuts by length without comparing, so it suits only requests that start with the service
    // address; what is left begins with "/rest/v1/" or "/storage/v1/".
    QString path = sentPath(request).mid(test::FakeBackend::baseUrl().size());
    const QString query = sentQuery(request);
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + path
        + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

QStringList lines(AppFixture &f)
{
    QStringList all;
    for (const HttpRequest &request : f.backend.fake().requests())
        all.append(line(request));
    return all;
}

// Answers as the service does: the inserted business row, an upload's key, empty writes.
void serveCreation(AppFixture &f, const QString &newId)
{
    f.backend.fake().setHandler([newId](const HttpRequest &request) {
        const QString path = request.url.path();
        // The path must end in "/businesses", so the POST to business_images does not match and
        // gets the empty reply, as do the PATCH requests. The id in this answer is the one the
        // later requests must carry.
        if (request.method == "POST" && path.endsWith(QLatin1String("/rest/v1/businesses")))
            return HttpResponse{201, {}, QByteArray(R"({"id":")") + newId.toUtf8() + R"(","owner_id":"user-1","business_name":"x"})"};
        if (path.startsWith(QLatin1String("/storage/v1/object/")))
            return HttpResponse{200, {}, R"({"Key":"product-images/x","Id":"obj-1"})"};
        return HttpResponse{204, {}, {}};
    });
}

std::unique_ptr<CreateBusinessScreenState> openForm(AppFixture &f, bool shop = false)
{
    // The wording is chosen before the state is attached. Callers declare the result after their
    // AppFixture, so it is destroyed while the context it was attached to still exists.
    auto state = std::make_unique<CreateBusinessScreenState>();
    state->setIsShop(shop);
    state->attach(f.context);
    return state;
}

// Passes the three rules on name, description and type and sets nothing else. The spaces around
// the name tell the form's text, which keeps them, from the row sent, which does not.
void fillValid(CreateBusinessScreenState &state)
{
    state.setField(QStringLiteral("name"), QStringLiteral("  Kato Bakery "));
    state.setField(QStringLiteral("description"), QStringLiteral("Fresh bread every morning"));
    state.extras()->setBusinessType(QStringLiteral("Bakery"));
}

// The fake file panel hands over the bytes itself, so nothing has to exist under /tmp. A QVERIFY
// in a helper ends only the helper: after a timeout the calling test goes on with the failure
// recorded.
void pickPhoto(AppFixture &f, CreateBusinessScreenState &state, const QString &name, const QByteArray &bytes)
{
    f.platform.filePanels().files = {{QStringLiteral("/tmp/") + name, name, bytes}};
    state.extras()->pickPhoto();
    // Compares the bytes and not just the presence of a photo: at a second pick the first photo is
    // still there and would end the wait at once.
    QVERIFY(QTest::qWaitFor([&] { return state.extras()->photo() && state.extras()->photo()->bytes == bytes; }));
}

} // namespace

// Each test builds its own AppFixture. All but the last drive the state object directly, without
// loading any QML.
class TestCreateBusinessScreen : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before each test and each data row. guestMode outlives a test, so without
    // the reset the tests after the guest one would run as guests too.
    void init() { guestMode = false; }

    void wordingFollowsTheRoute_data()
    {
        QTest::addColumn<bool>("shop");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("business") << false
                                  << QStringList{"Create Business Page", "Business Info", "Business Name *",
                                                 "What does your business do?", "Create Business Page",
                                                 "Business page created!"};
        QTest::newRow("shop") << true
                              << QStringList{"Open a Shop", "Shop Details", "Shop Name *",
                                             "What do you sell? Who are your customers?", "Open Shop", "Shop created!"};
    }

    void wordingFollowsTheRoute()
    {
        QFETCH(bool, shop);
        QFETCH(QStringList, texts);
        AppFixture f(QStringLiteral("user-1"));
        auto state = openForm(f, shop);
        QCOMPARE((QStringList{state->title(), state->firstSectionTitle(), state->nameLabel(), state->descriptionHint(),
                              state->submitLabel(), state->successMessage()}),
                 texts);
    }

    void rulesStopAtTheFirstFailureAndSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name, no type: only the name") << "" << "" << "" << "Enter your business name (at least 2 characters).";
        // Trimmed, the name is one letter, below the two required; counted with its spaces it
        // would be five and pass.
        QTest::newRow("one letter in spaces") << "  K  " << "Fresh bread every morning" << "Bakery"
                                              << "Enter your business name (at least 2 characters).";
        // Eleven characters as typed but nine after trimming, one short of ten. The type is empty
        // as well, but its rule comes later.
        QTest::newRow("short description") << "Kato" << " 123456789 " << "" << "Add a short description (at least 10 characters).";
        QTest::newRow("no type") << "Kato" << "Fresh bread every morning" << "" << "Choose your business type.";
    }

    void rulesStopAtTheFirstFailureAndSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, type);
        QFETCH(QString, message);
        AppFixture f(QStringLiteral("user-1"));
        auto state = openForm(f);
        state->setField(QStringLiteral("name"), name);
        state->setField(QStringLiteral("description"), description);
        state->extras()->setBusinessType(type);
        state->submit();
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QCOMPARE(f.context.messages()->current().text, message);
        QCOMPARE(f.context.messages()->current().background, kRed);
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    // nameReady() counts two characters as typed, so one letter is not enough but two spaces are.
    // The rules of submit() trim first: there even "  K  " is refused.
    void createColourFollowsTheUntrimmedName()
    {
        AppFixture f(QStringLiteral("user-1"));
        auto state = openForm(f);
        QVERIFY(!state->nameReady());
        state->setField(QStringLiteral("name"), QStringLiteral("K"));
        QVERIFY(!state->nameReady());
        state->setField(QStringLiteral("name"), QStringLiteral("  "));
        QVERIFY(state->nameReady());
    }

    void creationWritesRowPhotoAndExtrasToTheInsertedId()
    {
        AppFixture f(QStringLiteral("user-1"), QSize(400, 800), fixedClock());
        f.container.read(businessPhotoPickerProvider.notifier).setState(std::make_shared<platform::ImagePicker>(&f.registry));
        serveCreation(f, QStringLiteral("b-77"));
        auto state = openForm(f);
        fillValid(*state);
        // Only spaces: the field must be left out of the requests rather than sent empty. The
        // delivery text loses its outer spaces, " Ntinda " becoming "Ntinda".
        state->setField(QStringLiteral("phone"), QStringLiteral("  "));
        state->setField(QStringLiteral("delivery"), QStringLiteral(" Ntinda "));
        state->extras()->setOpenTime(QStringLiteral("08:30"));
        state->extras()->setCloseTime(QStringLiteral("17:00"));
        // Saturday is open to begin with, so one toggle closes it; Sunday starts closed.
        state->extras()->toggleDay(QStringLiteral("sat"));
        // A second pick replaces the first: only it is uploaded.
        pickPhoto(f, *state, QStringLiteral("first.jpg"), "first");
        pickPhoto(f, *state, QStringLiteral("logo.png"), "second");
        QCOMPARE(state->photoLabel(), QStringLiteral("Photo selected ✓"));

        // The buttons stay disabled from the submission until the extras are written.
        QList<int> requestsWhenIdleAgain;
        // Only the step from busy to idle counts. The list takes the number of requests at each
        // such step, so a button freed between the creation and the extras would add an earlier,
        // smaller number.
        bool wasBusy = false;
        connect(state.get(), &CreateBusinessScreenState::busyChanged, this, [&] {
            if (wasBusy && !state->busy())
                requestsWhenIdleAgain.append(f.backend.fake().requestCount());
            wasBusy = state->busy();
        });
        state->submit();
        QVERIFY(QTest::qWaitFor([&] { return f.router.location() == QLatin1String("/home"); }));

        // The user's folder, then the business id and the fixed time. The picked name, logo.png,
        // plays no part in it.
        const QString object = QStringLiteral("user-1/biz-b-77-1700000000123.jpg");
        // The order follows from what the steps need: the upload's name holds the inserted id, and
        // the picture row and the logo hold the upload's address. The first PATCH sets logo and
        // cover, the second the extras.
        QCOMPARE(lines(f), (QStringList{
                               "POST /rest/v1/businesses?select=*",
                               "POST /storage/v1/object/product-images/" + object,
                               "POST /rest/v1/business_images",
                               "PATCH /rest/v1/businesses?id=eq.b-77",
                               "PATCH /rest/v1/businesses?id=eq.b-77",
                           }));
        const auto &sent = f.backend.fake().requests();
        // Bodies are compared as bytes, so the order of the keys counts too. The name goes out
        // trimmed.
        QCOMPARE(sentBody(sent[0]),
                 QByteArray(R"({"owner_id":"user-1","business_name":"Kato Bakery","description":"Fresh bread every morning"})"));
        QCOMPARE(sent[1].body, QByteArray("second"));
        QCOMPARE(sent[1].header("content-type"), QByteArray("image/png"));
        const QString url = test::FakeBackend::storageBase() + "/object/public/product-images/" + object;
        QCOMPARE(QString::fromUtf8(sentBody(sent[2])),
                 QStringLiteral(R"({"business_id":"b-77","image_url":"%1"})").arg(url));
        // One arg() call fills both places, since it replaces every occurrence of %1.
        QCOMPARE(QString::fromUtf8(sentBody(sent[3])),
                 QStringLiteral(R"({"logo_url":"%1","cover_image_url":"%1"})").arg(url));
        const QByteArray slot = R"({"open":"08:30","close":"17:00"})";
        // The test never sets the category: it comes from the type "Bakery". A closed day is sent
        // as null, not left out, and the blank phone has no key at all.
        QCOMPARE(sentBody(sent[4]), QByteArray(R"({"business_type":"Bakery","category":"Food & Dining","opening_hours":{"mon":)"
                                               + slot + R"(,"tue":)" + slot + R"(,"wed":)" + slot + R"(,"thu":)" + slot
                                               + R"(,"fri":)" + slot + R"(,"sat":null,"sun":null},"delivery_areas":"Ntinda"})"));

        QCOMPARE(requestsWhenIdleAgain, QList<int>{5});
        QVERIFY(!state->busy());
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Business page created!"));
        QCOMPARE(f.context.messages()->current().background, kGreen);
        QCOMPARE(f.context.messages()->current().radius, 12);
        QCOMPARE(f.container.read(createBusinessProvider), CreateBusinessState{});
    }

    void aWatchedFeedLoadsAgainOnceTheExtrasAreWritten()
    {
        AppFixture f(QStringLiteral("user-1"));
        serveCreation(f, QStringLiteral("b-78"));
        // Answers the feed's first load with an empty list. The creation still gets the answers of
        // serveCreation(), as the id b-78 in the PATCH below shows.
        f.backend.fake().respondJson(200, Json::array());
        // Keeps the feed in use during the creation, the case in which a reload is due. The wait
        // below makes sure that its first load is over before the form is submitted.
        auto feed = f.container.listen(businessesFeedProvider, [] {});
        QVERIFY(QTest::qWaitFor([&] { return f.container.read(businessesFeedProvider).hasValue(); }));
        auto state = openForm(f);
        fillValid(*state);
        state->submit();
        QVERIFY(QTest::qWaitFor([&] { return f.router.location() == QLatin1String("/home"); }));
        f.view.settle(50);
        const QStringList sent = lines(f);
        const QString extras = QStringLiteral("PATCH /rest/v1/businesses?id=eq.b-78");
        QVERIFY(sent.contains(extras));
        // A GET before the PATCH would bring the business without its type, so the feed has to be
        // read after it. With no photo picked, the extras are the only PATCH.
        QVERIFY2(sent.last().startsWith(QLatin1String("GET /rest/v1/businesses?select=")), qPrintable(sent.join('\n')));
        QVERIFY(sent.lastIndexOf(extras) < sent.size() - 1);
    }

    void aFailedCreationKeepsTheFormAndSaysWhy()
    {
        AppFixture f(QStringLiteral("user-1"));
        // Refuses the first request, the insert. Without an id there is nothing to attach a photo
        // or extras to, so the count stays at one.
        f.backend.fake().respond({403, {}, R"({"message":"denied by policy","code":"42501"})"});
        auto state = openForm(f);
        fillValid(*state);
        state->submit();
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QVERIFY(f.context.messages()->current().text.contains(QStringLiteral("denied by policy")));
        QCOMPARE(f.context.messages()->current().background, kRed);
        QCOMPARE(f.backend.fake().requestCount(), 1);
        QVERIFY(!state->busy());
        QCOMPARE(state->field(QStringLiteral("name")), QStringLiteral("  Kato Bakery "));
        QCOMPARE(state->extras()->businessType(), QStringLiteral("Bakery"));
        QVERIFY(f.router.location() != QLatin1String("/home"));
    }

    void aGuestIsToldNotAuthenticated()
    {
        AppFixture f;
        guestMode = true;
        auto state = openForm(f);
        fillValid(*state);
        state->submit();
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QVERIFY(f.context.messages()->current().text.contains(QStringLiteral("Not authenticated")));
        // The refusal comes before any request, even though the form itself is valid.
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    void anotherUserStartsFromAnEmptyForm()
    {
        AppFixture f(QStringLiteral("user-1"));
        auto state = openForm(f);
        fillValid(*state);
        // Monday is open by default, so this closes it, and finding it open again later proves
        // that the days were reset too.
        state->extras()->toggleDay(QStringLiteral("mon"));
        f.container.setUserKey(QStringLiteral("user-2"));
        QVERIFY(QTest::qWaitFor([&] { return state->field(QStringLiteral("name")).isEmpty(); }));
        QVERIFY(state->extras()->businessType().isEmpty());
        QCOMPARE(state->extras()->openDays(), (QStringList{"mon", "tue", "wed", "thu", "fri", "sat"}));
    }

    void viewShowsTheStateAndReachesIt()
    {
        AppFixture f(QStringLiteral("user-1"));
        // The property is set on the QML root, not on the state; the title checked below shows
        // that it was handed on.
        QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/CreateBusinessScreen.qml"),
                                       {{QStringLiteral("isShop"), true}});
        QVERIFY(root);
        auto *state = root->findChild<CreateBusinessScreenState *>();
        QVERIFY(state);
        QCOMPARE(f.view.textOf(QStringLiteral("createTitle")), QStringLiteral("Open a Shop"));

        QVERIFY(f.view.type(QStringLiteral("field_name"), QStringLiteral("Mama Rose")));
        QCOMPARE(state->field(QStringLiteral("name")), QStringLiteral("Mama Rose"));
        QVERIFY(f.view.click(QStringLiteral("dayChip_sun")));
        QVERIFY(state->extras()->openDays().contains(QStringLiteral("sun")));

        // The time picker opens at the closing time and hands back its choice.
        QVERIFY(f.view.click(QStringLiteral("closeTimeButton")));
        QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("timePickerAccept")) != nullptr; }));
        f.view.settle(300);
        QVERIFY(f.view.click(QStringLiteral("timePickerAccept")));
        QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("timePickerAccept")) == nullptr; }));
        // Accepted without a change, so the default closing time of 18:00 comes back.
        QCOMPARE(state->extras()->closeTime(), QStringLiteral("18:00"));

        // The name is filled in by now, but the description and the type are not; the
        // description's rule comes first.
        QVERIFY(f.view.click(QStringLiteral("createAppBarButton")));
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Add a short description (at least 10 characters)."));

        // Enter in a one-line field submits; the name keeps no line break.
        f.context.messages()->hide();
        // The old message was hidden first, as the wait below would otherwise end on it at once.
        // The field needs the focus for the key to reach it.
        f.view.find(QStringLiteral("field_name"))->forceActiveFocus();
        QTest::keyClick(static_cast<QWindow *>(f.view.window()), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QCOMPARE(state->field(QStringLiteral("name")), QStringLiteral("Mama Rose"));
    }
};

QTEST_MAIN(TestCreateBusinessScreen)
#include "tst_create_business_screen.moc"
