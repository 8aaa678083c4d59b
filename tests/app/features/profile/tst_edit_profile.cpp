// The shop profile editor over a scripted backend: opened before the profile had loaded it waits and
// fills its fields before saving is possible; opened with a profile its fields hold the stored
// values, the contact and social accounts included; a save sends every shown field trimmed in one
// update, closes the page and shows the stored profile; a refused save keeps the page and what was
// typed; a save signed out is a failure; taps while a save runs send nothing more.

#include "features/profile/providers/my_profile_provider.h"
#include "features/profile/screens/edit_profile_state.h"
#include "app/core/state/gate.h"
#include "support/app_fixture.h"
#include "support/fake_transport.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Profile;
using kavri::profile::EditProfileState;
using kavri::test::AppFixture;
namespace state = kavri::state;

namespace {

const QString kMe = QStringLiteral("user-1");
const QString kView = QStringLiteral("features/profile/screens/EditProfilePage.qml");

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

const Json kStored = Json{{"id", "user-1"},          {"user_id", "user-1"},         {"first_name", "Amina"},
                          {"bio", "Fresh fruit"},    {"city", "Kampala"},           {"country", "Uganda"},
                          {"contact_phone", "+256 700"}, {"whatsapp", "+256 701"},  {"website", "amina.shop"},
                          {"instagram", "@amina"},   {"facebook", "https://facebook.com/amina"},
                          {"tiktok", "@aminatok"},   {"youtube", "https://youtube.com/@amina"},
                          {"twitter", "@amina_x"}};

// The fields as the page shows them, by key.
const QStringList kKeys{"shopName", "bio",     "city",      "country",  "phone",   "whatsapp",
                        "website",  "instagram", "facebook", "tiktok", "youtube", "twitter"};

struct Editor
{
    explicit Editor(std::optional<QString> user = kMe, std::vector<state::Override> overrides = {})
        : f(std::move(user), QSize(420, 1800), std::move(overrides))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) -> HttpResponse {
            const QString path = kavri::test::sentPath(r);
            QUrlQuery query(r.url);
            query.removeAllQueryItems(QStringLiteral("select"));
            sent.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + path.section(QLatin1String("/rest/v1/"), 1)
                        + QLatin1Char('?') + query.toString(QUrl::FullyDecoded));
            if (r.method == "PATCH") {
                bodies.append(Json::parse(r.body.toStdString()));
                if (refuse)
                    return json(400, Json{{"code", "42501"}, {"message", "not allowed"}, {"details", nullptr}, {"hint", nullptr}});
                for (auto it = bodies.back().begin(); it != bodies.back().end(); ++it)
                    row[it.key()] = it.value();
                return HttpResponse{204, {}, {}};
            }
            return json(200, Json::array({row}));
        });
        f.router.go(QStringLiteral("/profile"));
    }

    bool open(const std::optional<Profile> &profile)
    {
        QVariantMap arguments;
        if (profile)
            arguments.insert(QStringLiteral("profile"), QVariant::fromValue(*profile));
        f.router.pushScreen(QStringLiteral("EditProfilePage"), arguments, true);
        root = f.view.load(kView, arguments);
        state = root ? root->findChild<EditProfileState *>() : nullptr;
        f.view.settle(50);
        return state != nullptr;
    }
    QStringList fields() const
    {
        QStringList out;
        for (const QString &key : kKeys)
            out.append(f.view.textOf(QStringLiteral("field-") + key));
        return out;
    }
    void write(const QString &key, const QString &text)
    {
        f.view.find(QStringLiteral("field-") + key)->setProperty("text", text);
    }
    bool enabled(const char *name) const { return f.view.find(QString::fromLatin1(name))->isEnabled(); }
    QString bar() { return f.context.messages()->shown() ? f.context.messages()->current().text : QString(); }
    bool pageOpen() const { return f.router.top().screen() == QLatin1String("EditProfilePage"); }

    Json row = kStored;
    bool refuse = false;
    QStringList sent;
    QList<Json> bodies;
    AppFixture f;
    QQuickItem *root = nullptr;
    EditProfileState *state = nullptr;
};

QStringList storedFields()
{
    return {"Amina", "Fresh fruit", "Kampala", "Uganda", "+256 700", "+256 701", "amina.shop", "@amina",
            "https://facebook.com/amina", "@aminatok", "https://youtube.com/@amina", "@amina_x"};
}

} // namespace

class TestEditProfile : public QObject
{
    Q_OBJECT
private slots:
    // Opened before the profile loaded: nothing can be saved (nothing is sent) until the profile
    // arrives and fills every field; then the form is the stored profile.
    void waitsForTheProfileThenFills()
    {
        kavri::test::Gate<std::optional<Profile>> profile;
        Editor e(kMe, {kavri::profile::myProfileProvider.overrideWith([&](state::Ref &) { return profile.wait(); })});
        QVERIFY(e.open(std::nullopt));
        QTRY_COMPARE(profile.count(), 1);
        QVERIFY(!e.state->ready());
        QVERIFY(!e.enabled("saveChangesButton"));
        QVERIFY(!e.enabled("topSaveButton"));
        QVERIFY(!e.enabled("field-shopName"));
        e.state->save();
        e.f.view.settle(50);
        QCOMPARE(e.sent, QStringList());

        profile.open(0, Profile::fromJson(kStored));
        QTRY_VERIFY(e.state->ready());
        QCOMPARE(e.fields(), storedFields());
        QVERIFY(e.enabled("saveChangesButton"));
        QVERIFY(e.enabled("topSaveButton"));
        QVERIFY(!e.f.view.find("editorWaiting"));
    }

    // A profile that fails to load keeps Save off and says why.
    void profileThatFailsKeepsSaveOff()
    {
        kavri::test::Gate<std::optional<Profile>> profile;
        Editor e(kMe, {kavri::profile::myProfileProvider.overrideWith([&](state::Ref &) { return profile.wait(); })});
        QVERIFY(e.open(std::nullopt));
        QTRY_COMPARE(profile.count(), 1);
        profile.fail(0, std::make_exception_ptr(std::runtime_error("offline")));
        QTRY_COMPARE(e.f.view.textOf("editorLoadText"), QStringLiteral("Could not load your profile: offline"));
        QVERIFY(!e.enabled("saveChangesButton"));
    }

    // Opened with a profile the fields hold its stored values at once, with nothing sent.
    void opensWithTheStoredValues()
    {
        Editor e;
        QVERIFY(e.open(Profile::fromJson(kStored)));
        QVERIFY(e.state->ready());
        QCOMPARE(e.fields(), storedFields());
        QCOMPARE(e.sent, QStringList());
    }

    // Every shown field is sent, trimmed, empty texts included, in one update; the page closes, the
    // profile is read again and the success bar shows. Either Save button does it.
    void savesEveryField_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shopName");
        QTest::newRow("Save Changes") << "saveChangesButton" << "  Amina's Fruit  ";
        QTest::newRow("Save in the bar, shop name cleared") << "topSaveButton" << "   ";
    }
    void savesEveryField()
    {
        QFETCH(QString, button);
        QFETCH(QString, shopName);
        Editor e;
        auto watch = e.f.container.listen(kavri::profile::myProfileProvider, [] {});
        QTRY_VERIFY(e.f.container.read(kavri::profile::myProfileProvider).hasValue());
        e.sent.clear();
        QVERIFY(e.open(Profile::fromJson(kStored)));
        e.write("shopName", shopName);
        e.write("bio", "Mangoes\nand more ");
        e.write("city", " Entebbe");
        e.write("country", "");
        e.write("phone", " +256 799 ");
        e.write("website", "");
        e.write("tiktok", "@new");
        QVERIFY(e.f.view.click(button));
        QTRY_VERIFY(!e.pageOpen());
        e.f.view.settle(80);

        QCOMPARE(e.bodies.size(), 1);
        const Json expected = {{"first_name", shopName.trimmed().toStdString()},
                               {"bio", "Mangoes\nand more"},
                               {"country", ""},
                               {"city", "Entebbe"},
                               {"contact_phone", "+256 799"},
                               {"whatsapp", "+256 701"},
                               {"website", ""},
                               {"instagram", "@amina"},
                               {"facebook", "https://facebook.com/amina"},
                               {"tiktok", "@new"},
                               {"youtube", "https://youtube.com/@amina"},
                               {"twitter", "@amina_x"}};
        QVERIFY2(e.bodies[0] == expected, e.bodies[0].dump().c_str());
        QCOMPARE(e.sent, QStringList({"PATCH profiles?user_id=eq.user-1", "GET profiles?id=eq.user-1"}));
        QCOMPARE(e.bar(), QStringLiteral("Shop profile saved!"));
        QCOMPARE(e.f.context.messages()->current().icon, QStringLiteral("check_circle"));
        QTRY_COMPARE(e.f.container.read(kavri::profile::myProfileProvider).value()->city(),
                     std::optional<QString>(QStringLiteral("Entebbe")));
    }

    // A refused save keeps the page open with what was typed and says why; saving is possible again.
    // Signed out nothing could be stored, so that is a failure too (nothing is sent).
    void failureKeepsThePage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("updates");
        QTest::newRow("refused") << true
                                 << "Failed to save: PostgrestException(message: not allowed, code: 42501, details: null, hint: null)" << 1;
        QTest::newRow("signed out") << false << "Failed to save: Not authenticated" << 0;
    }
    void failureKeepsThePage()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        QFETCH(int, updates);
        Editor e(signedIn ? std::optional<QString>(kMe) : std::nullopt);
        kavri::guestMode = !signedIn; // lets the router keep the page signed out
        e.refuse = true;
        QVERIFY(e.open(Profile::fromJson(kStored)));
        e.write("shopName", "  Typed name ");
        QVERIFY(e.f.view.click("saveChangesButton"));
        QTRY_COMPARE(e.bar(), message);
        kavri::guestMode = false;
        QVERIFY(e.pageOpen());
        QCOMPARE(e.bodies.size(), updates);
        QCOMPARE(e.f.view.textOf("field-shopName"), QStringLiteral("  Typed name "));
        QVERIFY(!e.state->saving());
        QVERIFY(e.enabled("saveChangesButton"));
        QVERIFY(e.enabled("topSaveButton"));
    }

    // Once a save has started both buttons stay off, and further saves send nothing.
    void tapsWhileSavingSendNothing()
    {
        Editor e;
        QVERIFY(e.open(Profile::fromJson(kStored)));
        e.state->save();
        QVERIFY(e.state->saving());
        QVERIFY(!e.enabled("saveChangesButton"));
        QVERIFY(!e.enabled("topSaveButton"));
        QVERIFY(e.f.view.find("topSaveSpinner")->isVisible());
        e.state->save();
        e.state->save();
        QTRY_VERIFY(!e.pageOpen());
        QCOMPARE(e.bodies.size(), 1);
    }

    // The close button leaves without sending anything.
    void closeSendsNothing()
    {
        Editor e;
        QVERIFY(e.open(Profile::fromJson(kStored)));
        e.write("shopName", "Changed");
        QVERIFY(e.f.view.click("editorClose"));
        QVERIFY(!e.pageOpen());
        e.f.view.settle(50);
        QCOMPARE(e.sent, QStringList());
    }
};

QTEST_MAIN(TestEditProfile)
#include "tst_edit_profile.moc"
