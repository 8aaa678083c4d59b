// The listing form: the view wired to the kept form (chips, fields, counters, both Publish
// buttons), a publish that resets, empties the fields, says so and goes home, a failed publish that
// says why in red and keeps everything, the fields opening on the kept texts, and another user's
// empty form.

#include "features/properties/providers/property_providers.h"
#include "features/properties/screens/create_property_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace kavri;
using namespace kavri::properties;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;

namespace {

const QColor kRed(0xEF, 0x44, 0x44);
const QColor kGreen(0x10, 0xB9, 0x81);

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

struct Form
{
    explicit Form(std::optional<QString> user = QStringLiteral("user-1")) : f(std::move(user), QSize(420, 1600))
    {
        f.backend.fake().setHandler([this](const HttpRequest &request) {
            if (request.method == "POST")
                return refuse ? json(400, Json{{"code", "P0001"}, {"message", "the backend refused"}})
                              : json(201, Json{{"id", "new-1"}});
            return json(200, Json::array());
        });
        f.router.go(QStringLiteral("/home"));
        f.router.push(QStringLiteral("/create/property"));
    }
    bool open()
    {
        delete root;
        root = f.view.load(QStringLiteral("features/properties/screens/CreatePropertyScreen.qml"));
        state = root ? root->findChild<CreatePropertyScreenState *>() : nullptr;
        return state != nullptr;
    }
    QString text(const QString &name) const { return f.view.find(name)->property("text").toString(); }
    // Fills the required fields through the view, as a user does.
    bool fillRequired()
    {
        return f.view.click(QStringLiteral("typeChip_apartment"))
            && f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("2-Bed Loft"))
            && f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("25a0,000"))
            && f.view.type(QStringLiteral("cityFieldInput"), QStringLiteral("Dubai"));
    }
    bool publishEnabled() const
    {
        return f.view.find(QStringLiteral("publishButton"))->isEnabled()
            && f.view.find(QStringLiteral("publishPropertyButton"))->isEnabled();
    }

    bool refuse = false;
    AppFixture f;
    QPointer<QQuickItem> root;
    CreatePropertyScreenState *state = nullptr;
};

} // namespace

class TestCreatePropertyScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { guestMode = false; }

    // The chips, fields and counters reach the form; both buttons open only once it is valid.
    void viewReachesTheForm()
    {
        Form s;
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("bedroomsValue")), QStringLiteral("—"));
        QVERIFY(!s.publishEnabled());
        QVERIFY(s.fillRequired());
        const CreatePropertyState form = s.f.container.read(createPropertyProvider);
        QCOMPARE(form.propertyType, std::optional<QString>(QStringLiteral("apartment")));
        QCOMPARE(form.title, QStringLiteral("2-Bed Loft"));
        QCOMPARE(form.price, QStringLiteral("250000"));
        QCOMPARE(s.text(QStringLiteral("priceFieldInput")), QStringLiteral("250000"));
        QCOMPARE(form.city, QStringLiteral("Dubai"));
        QVERIFY(s.publishEnabled());
        QVERIFY(s.f.view.find(QStringLiteral("typeChip_apartment"))->property("selected").toBool());

        // none -> 1 -> 0 -> none; the bathrooms keep their own count.
        QVERIFY(s.f.view.click(QStringLiteral("bedroomsPlus")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bedroomsValue")), QStringLiteral("1"));
        QVERIFY(s.f.view.click(QStringLiteral("bedroomsMinus")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bedroomsValue")), QStringLiteral("0"));
        QVERIFY(s.f.view.click(QStringLiteral("bedroomsMinus")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bedroomsValue")), QStringLiteral("—"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(s.f.view.click(QStringLiteral("bathroomsPlus")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bathroomsValue")), QStringLiteral("10"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("bedroomsValue")), QStringLiteral("—"));

        s.state->setCurrency(QStringLiteral("KES"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("KES"));
        QCOMPARE(s.state->currencies(), (QStringList{"USD", "UGX", "AED", "KES"}));
    }

    // A publish: both buttons off and the spinner while it runs, a second tap sends nothing; then
    // the form is empty again, the green bar says so and home opens.
    void publishes()
    {
        Form s;
        QVERIFY(s.open());
        QVERIFY(s.fillRequired());
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 60; });
        QVERIFY(s.f.view.click(QStringLiteral("publishPropertyButton")));
        QTRY_VERIFY(s.state->submitting());
        QVERIFY(!s.publishEnabled());
        QVERIFY(s.f.view.find(QStringLiteral("publishSpinner"))->isVisible());
        s.state->submit();
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/home"));
        QCOMPARE(s.f.backend.fake().requestCount(), 1);
        QCOMPARE(s.f.context.messages()->current().text, QStringLiteral("Property listed!"));
        QCOMPARE(s.f.context.messages()->current().background, kGreen);
        QCOMPARE(s.f.container.read(createPropertyProvider), CreatePropertyState{});
        QCOMPARE(s.text(QStringLiteral("titleFieldInput")), QString());
        QCOMPARE(s.text(QStringLiteral("priceFieldInput")), QString());
        QCOMPARE(s.text(QStringLiteral("cityFieldInput")), QString());
    }

    // A failed publish says why in red, keeps every value and opens the buttons again.
    void failureTexts_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed out") << false << "Please log in to post a property.";
        QTest::newRow("refused") << true << "Could not post property: ";
    }
    void failureTexts()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        Form s(signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt);
        // Signed out: a guest, whom the router lets stay on the form.
        guestMode = !signedIn;
        s.f.router.go(QStringLiteral("/home"));
        s.f.router.push(QStringLiteral("/create/property"));
        s.refuse = true;
        QVERIFY(s.open());
        QVERIFY(s.fillRequired());
        QVERIFY(s.f.view.click(QStringLiteral("publishButton")));
        QTRY_VERIFY(s.f.context.messages()->shown());
        QVERIFY2(s.f.context.messages()->current().text.startsWith(message),
                 qPrintable(s.f.context.messages()->current().text));
        if (signedIn)
            QVERIFY(s.f.context.messages()->current().text.contains(QStringLiteral("the backend refused")));
        QCOMPARE(s.f.context.messages()->current().background, kRed);
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/property"));
        QCOMPARE(s.text(QStringLiteral("titleFieldInput")), QStringLiteral("2-Bed Loft"));
        QCOMPARE(s.f.container.read(createPropertyProvider).city, QStringLiteral("Dubai"));
        QVERIFY(s.publishEnabled());
    }

    // Opened again, the fields show the kept texts a publish would send; another user's form is
    // empty and the fields follow.
    void keptValuesAndUserChange()
    {
        Form s;
        QVERIFY(s.open());
        QVERIFY(s.fillRequired());
        QVERIFY(s.f.view.type(QStringLiteral("addressFieldInput"), QStringLiteral("Marina")));
        QVERIFY(s.open());
        QCOMPARE(s.text(QStringLiteral("titleFieldInput")), QStringLiteral("2-Bed Loft"));
        QCOMPARE(s.text(QStringLiteral("priceFieldInput")), QStringLiteral("250000"));
        QCOMPARE(s.text(QStringLiteral("cityFieldInput")), QStringLiteral("Dubai"));
        QCOMPARE(s.text(QStringLiteral("addressFieldInput")), QStringLiteral("Marina"));
        QVERIFY(s.publishEnabled());

        s.f.container.setUserKey(QStringLiteral("user-2"));
        QTRY_COMPARE(s.text(QStringLiteral("titleFieldInput")), QString());
        QCOMPARE(s.text(QStringLiteral("cityFieldInput")), QString());
        QCOMPARE(s.text(QStringLiteral("addressFieldInput")), QString());
        QVERIFY(!s.f.view.find(QStringLiteral("typeChip_apartment"))->property("selected").toBool());
        QVERIFY(!s.publishEnabled());
    }

    // The cross leaves the form and keeps its values.
    void closeKeeps()
    {
        Form s;
        QVERIFY(s.open());
        QVERIFY(s.fillRequired());
        QVERIFY(s.f.view.click(QStringLiteral("closeButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));
        QCOMPARE(s.f.container.read(createPropertyProvider).title, QStringLiteral("2-Bed Loft"));
        QCOMPARE(s.f.backend.fake().requestCount(), 0);
    }
};

QTEST_MAIN(TestCreatePropertyScreen)
#include "tst_create_property_screen.moc"
