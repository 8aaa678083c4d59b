// "Offer a Service" offscreen over a scripted backend: its texts and first requests, when the two
// publish controls work, the digits-only price and the currency drop-down, the category chips, a
// publication's outcome (bar, reset, profile) also with the screen gone, the failure texts, and a
// form opened again showing the values it will send.

#include "core/state/state.h"
#include "features/services/providers/create_service_provider.h"
#include "features/services/screens/create_service_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::services::createServiceProvider;
using kavri::services::CreateServiceScreenState;
using kavri::services::CreateServiceState;
using kavri::services::serviceFailureMessage;
using kavri::test::AppFixture;

namespace {

// Page that open() loads straight into the fixture's view. The router only keeps the location in
// these tests, so pushing a route does not build this page by itself.
const QString kScreen = QStringLiteral("features/services/screens/CreateServiceScreen.qml");

// One test's app with its scripted backend, page and form. The two failure flags are read when a
// request arrives, so a test sets them after construction and before open(). The handler keeps a
// pointer to this object, so it must stay where it was built.
struct Screen
{
    // A null user means signed out. /home goes under /create/service so that the close button has
    // a page to pop back to.
    explicit Screen(std::optional<QString> user = QStringLiteral("u1")) : f(std::move(user), QSize(700, 1400))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        f.router.go(QStringLiteral("/home"));
        f.router.push(QStringLiteral("/create/service"));
    }

    // Requests are told apart by the end of their path, and whatever is not listed gets an empty
    // array. Category id 4 and the title "Logo Design" come back in the bodies the tests expect.
    HttpResponse answer(const HttpRequest &request)
    {
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("/categories")))
            return categoriesFail ? HttpResponse{500, {}, R"({"message":"down"})"}
                                  : HttpResponse{200, {}, R"([{"id":4,"name":"Design"},{"id":9,"name":"Home Repair"}])"};
        // The method is checked too, because only the insert is scripted here. The refusal's
        // "permission denied" is the text failedPublication() looks for in the bar.
        if (path.endsWith(QLatin1String("/services")) && request.method == "POST")
            return servicesFail
                       ? HttpResponse{403, {}, R"({"code":"42501","message":"permission denied","details":null,"hint":null})"}
                       : HttpResponse{201, {}, R"({"id":"s9","title":"Logo Design"})"};
        return HttpResponse{200, {}, "[]"};
    }

    // Can be called again to reopen the page: the previous item is destroyed first, and on the
    // first call the pointer is null, so the delete does nothing. The form lives in the container
    // and outlasts the page.
    bool open()
    {
        delete root.data();
        root = f.view.load(kScreen);
        if (!root)
            return false;
        // The state object is found by its type among the page's descendants, and a page without
        // one counts as not opened.
        state = root->findChild<CreateServiceScreenState *>();
        return state != nullptr;
    }

    // Reads from the container rather than from the page, so it still works after the page has
    // been deleted.
    CreateServiceState form() { return f.container.read(createServiceProvider); }
    // isVisible() also takes the parents into account, so an item inside a hidden parent counts as
    // not shown. So does an item that does not exist.
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    // As with visibility, a disabled parent makes this false, and so does a missing item.
    bool enabled(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isEnabled();
    }
    QString message() { return f.context.messages()->current().text; }
    // Every request since construction as method and path, for example "GET /rest/v1/categories".
    // The query is left out, and the list is not emptied between calls.
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : f.backend.fake().requests())
            out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.url.path());
        return out;
    }
    // The chips are placed on the next frame; a click before that lands on piled-up items.
    bool chipsPlaced()
    {
        // The second chip is the one to watch: the first may rightly stay at x = 0, while the
        // second leaves 0 only once the row is laid out. The wait gives up after 2000 ms and
        // returns false.
        return QTest::qWaitFor(
            [this] {
                QQuickItem *second = f.view.find(QStringLiteral("categoryChip_Home Repair"));
                return second && second->isVisible() && second->x() > 0;
            },
            2000);
    }

    // The smallest input these tests publish: a category, a title and a price. Area and
    // description stay empty. The chain stops at the first step that fails, and the chips come
    // first because a click needs them in place.
    bool fillValid()
    {
        return chipsPlaced() && f.view.click(QStringLiteral("categoryChip_Design"))
               && f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Logo Design"))
               && f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("5000"));
    }

    AppFixture f;
    // Turns null by itself when the item is destroyed, so a test may delete the page and open()
    // can still run afterwards.
    QPointer<QQuickItem> root;
    // Belongs to the page, so it must not be used once root has been deleted until open() sets it
    // again.
    CreateServiceScreenState *state = nullptr;
    bool categoriesFail = false;
    bool servicesFail = false;
};

} // namespace

// Each test that needs a page builds its own Screen, so no form, route or request list carries
// over from one test to the next.
class TestCreateServiceScreen : public QObject
{
    Q_OBJECT
private slots:
    // The texts, the currencies, both publish controls off; the first visit asks for the
    // categories once and nothing else.
    void initialView()
    {
        Screen s;
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Offer a Service"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("publishButtonLabel")), QStringLiteral("Publish"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("publishServiceLabel")), QStringLiteral("Publish Service"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("freeNote")), QStringLiteral("Free to list · No commission"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("UGX"));
        // The order matters as well as the content: priceAndCurrency() picks index 3 and expects
        // KES.
        QCOMPARE(s.f.view.find(QStringLiteral("currencyBox"))->property("model").toStringList(),
                 (QStringList{"UGX", "USD", "AED", "KES"}));
        QCOMPARE(s.f.view.find(QStringLiteral("titleFieldInput"))->property("placeholderText").toString(),
                 QStringLiteral("e.g. Professional Graphic Design"));
        QCOMPARE(s.f.view.find(QStringLiteral("serviceAreaFieldInput"))->property("placeholderText").toString(),
                 QStringLiteral("e.g. Kampala, Remote, Nationwide"));
        // The chips exist only after the categories have been answered, so this waits instead of
        // checking once.
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Home Repair")));
        QVERIFY(!s.enabled(QStringLiteral("publishButton")));
        QVERIFY(!s.enabled(QStringLiteral("publishServiceButton")));
        // Leaves time for a stray second request to show up before the list is compared.
        s.f.view.settle(50);
        QCOMPARE(s.sent(), QStringList{"GET /rest/v1/categories"});
        // Pins the filter to active categories and the order to sort_order descending with nulls
        // last.
        QCOMPARE(s.f.backend.fake().requests().at(0).url.query(QUrl::FullyDecoded),
                 QStringLiteral("select=*&is_active=eq.true&order=sort_order.desc.nullslast"));
    }

    // Both controls work only while the form is valid and not sending; "Publish" is in the accent
    // colour exactly while the form is valid.
    void publishControlsFollowValidity()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.chipsPlaced());
        // Taken while the form is still incomplete, to be compared with the accent colour at the
        // end of this part.
        const QColor muted = s.f.view.find(QStringLiteral("publishButtonLabel"))->property("color").value<QColor>();
        QVERIFY(s.f.view.click(QStringLiteral("categoryChip_Design")));
        QVERIFY(s.f.view.find(QStringLiteral("categoryChip_Design"))->property("selected").toBool());
        // Tapping the chosen chip keeps it chosen.
        QVERIFY(s.f.view.click(QStringLiteral("categoryChip_Design")));
        // Id 4 is the scripted id of "Design". A chip that toggled would have left no category
        // after the second tap.
        QCOMPARE(s.form().categoryId(), std::optional<qint64>(4));
        // With the category chosen and a price of 0 entered, the title alone decides. " ab " keeps
        // both controls off and the next letter turns them on, which also shows that 0 is accepted
        // as a price.
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("0")));
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral(" ab ")));
        QVERIFY(!s.enabled(QStringLiteral("publishButton")));
        QVERIFY(!s.enabled(QStringLiteral("publishServiceButton")));
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("c")));
        QVERIFY(s.enabled(QStringLiteral("publishButton")));
        QVERIFY(s.enabled(QStringLiteral("publishServiceButton")));
        QCOMPARE(s.f.view.find(QStringLiteral("publishButtonLabel"))->property("color").value<QColor>(),
                 QColor(0xFF7C3AED));
        // Without this the colour check above would also hold for a label that is in the accent
        // colour all the time.
        QVERIFY(muted != QColor(0xFF7C3AED));

        // While sending: both off, the spinner in place of the label.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 100; });
        // The delayed answer keeps the request under way while the next lines look at the sending
        // state, which must be set as soon as the click returns.
        QVERIFY(s.f.view.click(QStringLiteral("publishServiceButton")));
        QVERIFY(s.state->submitting());
        QVERIFY(!s.enabled(QStringLiteral("publishButton")));
        QVERIFY(!s.enabled(QStringLiteral("publishServiceButton")));
        QVERIFY(s.shown(QStringLiteral("publishSpinner")));
        QVERIFY(!s.shown(QStringLiteral("publishServiceLabel")));
        // Waits for the publication to end, so that no request is still running when the Screen is
        // destroyed.
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/profile"));
    }

    // Letters, signs and points never enter the price; the currency comes from the drop-down.
    void priceAndCurrency()
    {
        Screen s;
        QVERIFY(s.open());
        // The minus, the letter and the point are dropped and the digits stay in order, so
        // "-12a.5" becomes 125 and not 12.5.
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("-12a.5")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QStringLiteral("125"));
        QCOMPARE(s.form().price(), QStringLiteral("125"));
        QQuickItem *box = s.f.view.find(QStringLiteral("currencyBox"));
        // Sends the signal that picking the fourth entry would send, without opening the list. The
        // signal by itself does not move currentIndex, so the 3 checked below has to come from the
        // page following the form.
        QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 3)));
        QCOMPARE(s.form().currency(), QStringLiteral("KES"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("KES"));
        QCOMPARE(box->property("currentIndex").toInt(), 3);
    }

    // A failed load must end the loading state and leave an empty list, not an endless spinner.
    // Without a category the form can never become valid.
    void categoriesThatFailShowNothing()
    {
        Screen s;
        s.categoriesFail = true;
        QVERIFY(s.open());
        QTRY_VERIFY(!s.state->categoriesLoading());
        QVERIFY(s.state->categories().isEmpty());
        QVERIFY(!s.shown(QStringLiteral("categoryLoading")));
        QVERIFY(!s.f.view.find(QStringLiteral("categoryChip_Design")));
        // Title and price are filled in so that the missing category is the only thing left to
        // keep the control off.
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Logo Design")));
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("10")));
        QVERIFY(!s.enabled(QStringLiteral("publishServiceButton")));
    }

    // Success: the one insert, the green bar, the form reset, the fields emptied, the profile.
    void successfulPublication()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.fillValid());
        // The spaces around "Remote" must be gone in the body compared below.
        QVERIFY(s.f.view.type(QStringLiteral("serviceAreaFieldInput"), QStringLiteral(" Remote ")));
        QVERIFY(s.f.view.click(QStringLiteral("publishButton")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/profile"));
        // Exactly one insert may be sent, whatever else was requested.
        QCOMPARE(s.sent().filter(QStringLiteral("POST")), QStringList{"POST /rest/v1/services"});
        // Compared byte by byte, so the key order and the price written as 5000.0 count. An empty
        // description is sent as "" and not left out, and provider_id is the signed-in user.
        QCOMPARE(s.f.backend.fake().requests().last().body,
                 QByteArray(R"({"provider_id":"u1","title":"Logo Design","description":"","starting_price":5000.0,)"
                            R"("currency":"UGX","category_id":4,"service_area":"Remote","status":"approved"})"));
        QCOMPARE(s.message(), QStringLiteral("Service listed!"));
        QCOMPARE(s.f.context.messages()->current().radius, 12);
        QCOMPARE(s.f.context.messages()->current().background, QColor(0xFF10B981));
        // Equal to a freshly made state, so a field added to the form is covered here once its
        // comparison includes it.
        QVERIFY(s.form() == CreateServiceState());
        // The inputs are checked apart from the form, since a text field could keep its old text
        // after the form was reset.
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("serviceAreaFieldInput")), QString());
    }

    // Checks the mapping without a page: the missing sign-in gets its own sentence, other errors
    // are appended to a fixed start, and no error text at all gives a general request to try
    // again.
    void failureMessages()
    {
        QCOMPARE(serviceFailureMessage(QStringLiteral("AppException: Not authenticated")),
                 QStringLiteral("Please log in to post a service."));
        QCOMPARE(serviceFailureMessage(QStringLiteral("PostgrestException(message: denied)")),
                 QStringLiteral("Could not post service: PostgrestException(message: denied)"));
        QCOMPARE(serviceFailureMessage(std::nullopt), QStringLiteral("Could not post service: please try again"));
    }

    // The messages are only compared as a beginning, because a refusal goes on with text from the
    // backend.
    void failedPublication_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("not signed in") << false << "Please log in to post a service.";
        QTest::newRow("refused") << true << "Could not post service: ";
    }
    void failedPublication()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        Screen s(signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt);
        s.servicesFail = true;
        QVERIFY(s.open());
        QVERIFY(s.fillValid());
        const QString location = s.f.router.location();
        QVERIFY(s.f.view.click(QStringLiteral("publishServiceButton")));
        QTRY_VERIFY(!s.message().isEmpty());
        QVERIFY2(s.message().startsWith(message), qPrintable(s.message()));
        // Signed in, the backend's own reason must reach the bar. Signed out, the attempt must
        // stop before an insert is sent, so the scripted refusal plays no part.
        if (signedIn)
            QVERIFY(s.message().contains(QStringLiteral("permission denied")));
        else
            QVERIFY(s.sent().filter(QStringLiteral("POST")).isEmpty());
        QCOMPARE(s.f.context.messages()->current().background, QColor(0xFFEF4444));
        // Everything stays.
        QCOMPARE(s.f.router.location(), location);
        // The input has to survive a failure, and the enabled control shows that sending has
        // ended, so the user can try again at once.
        QCOMPARE(s.form().title(), QStringLiteral("Logo Design"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QStringLiteral("Logo Design"));
        QVERIFY(s.enabled(QStringLiteral("publishServiceButton")));
    }

    // Leaving while it runs: the service is still published and the form reset (so it cannot be
    // sent twice), but nothing is shown and nobody is moved.
    void publicationFinishingAfterTheScreenWent()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.fillValid());
        // Long enough for the page to be deleted while the insert is still waiting for its answer.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 60; });
        QVERIFY(s.f.view.click(QStringLiteral("publishServiceButton")));
        // Asked of the container and not of the state object, because that object goes away with
        // the page on the next line.
        QVERIFY(s.form().isSubmitting());
        delete s.root.data();
        // Puts an empty item in the view, so the answer arrives while something other than the
        // form is displayed.
        QVERIFY(s.f.view.loadText("import QtQuick\nItem {}"));
        QTRY_VERIFY(!s.form().isSubmitting());
        // A late bar or a late move to the profile would need a moment to appear, so the checks
        // for their absence come after a pause.
        s.f.view.settle(50);
        QVERIFY(s.form() == CreateServiceState());
        QVERIFY(s.message().isEmpty());
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/service"));
    }

    // The cross pops the page and keeps the form; opened again, every field shows what the form
    // will send, and publishing untouched sends exactly that.
    void reopenedFormShowsWhatItSends()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.fillValid());
        QVERIFY(s.f.view.type(QStringLiteral("serviceAreaFieldInput"), QStringLiteral("Kampala")));
        // Description and currency are set through the state object, so after reopening both can
        // only come from the kept form.
        s.state->setDescription(QStringLiteral("Logos and brands"));
        s.state->setCurrency(QStringLiteral("USD"));
        QVERIFY(s.f.view.click(QStringLiteral("closeButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));

        s.f.router.push(QStringLiteral("/create/service"));
        // Destroys the old page and builds a new one with a new state object. What the fields show
        // next was read from the form in the container.
        QVERIFY(s.open());
        QVERIFY(s.chipsPlaced());
        QVERIFY(s.f.view.find(QStringLiteral("categoryChip_Design"))->property("selected").toBool());
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("USD"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QStringLiteral("Logo Design"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QStringLiteral("5000"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("serviceAreaFieldInput")), QStringLiteral("Kampala"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("descriptionFieldArea")), QStringLiteral("Logos and brands"));
        // Nothing has been touched since reopening, so validity too must come from the kept
        // values.
        QVERIFY(s.enabled(QStringLiteral("publishServiceButton")));

        QVERIFY(s.f.view.click(QStringLiteral("publishServiceButton")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/profile"));
        QCOMPARE(s.f.backend.fake().requests().last().body,
                 QByteArray(R"({"provider_id":"u1","title":"Logo Design","description":"Logos and brands",)"
                            R"("starting_price":5000.0,"currency":"USD","category_id":4,"service_area":"Kampala",)"
                            R"("status":"approved"})"));
    }
};

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCreateServiceScreen)
#include "tst_create_service_screen.moc"
