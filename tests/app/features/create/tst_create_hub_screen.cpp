// The create hub over a scripted backend: the order and borders of the options for each offering set,
// the "You offer" chips, what a visitor (a guest, also one with a session) sees and where the sign-up
// dialog leads, the advertising card, the offerings question (its own choice, "Continue", editing and
// leaving it), the save's requests and how a save ends, and the requests of a first showing.

#include "features/auth/providers/auth_providers.h"
#include "features/create/screens/create_hub_screen_state.h"
#include "features/profile/providers/my_profile_provider.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <functional>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::create::CreateHubScreenState;
using kavri::create::CreateOption;
using kavri::create::OfferingChoice;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;

namespace {

const QString kMe = QStringLiteral("user-1");
const QString kOther = QStringLiteral("user-2");

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

HttpResponse refusal(const char *message)
{
    return json(500, Json{{"code", "XX000"}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}

// A request line without its select list: "GET profiles?id=eq.user-1".
QString shape(const HttpRequest &request)
{
    static const QRegularExpression select(QStringLiteral("select=[^&]*&?"));
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl())).remove(select);
}

Json jsonList(const QStringList &keys)
{
    Json list = Json::array();
    for (const QString &key : keys)
        list.push_back(key.toStdString());
    return list;
}

// The signed-in user's profile row (its stored offerings, writes and failures), another user's
// offerings, and the auth service for signing in as that user and out.
struct Profiles
{
    Json offerings = Json::array();
    Json otherOfferings = Json::array();
    bool writeFails = false;
    bool readFails = false;

    HttpResponse answer(const HttpRequest &request)
    {
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("/auth/v1/token")))
            return json(200, kavri::test::sessionAnswerFor(kOther));
        if (path.endsWith(QLatin1String("/auth/v1/logout")))
            return HttpResponse{204, {}, {}};
        if (!path.endsWith(QLatin1String("/profiles")))
            return json(200, Json::array());
        if (QUrlQuery(request.url).queryItemValue(QStringLiteral("id")) == QStringLiteral("eq.") + kOther)
            return json(200, Json::array({Json{{"id", kOther.toStdString()}, {"user_id", kOther.toStdString()},
                                               {"seller_offerings", otherOfferings}}}));
        if (request.method == "PATCH") {
            if (writeFails)
                return refusal("disk full");
            offerings = Json::parse(request.body.toStdString())["seller_offerings"];
            return HttpResponse{204, {}, {}};
        }
        if (readFails)
            return refusal("profiles are resting");
        return json(200, Json::array({Json{{"id", kMe.toStdString()}, {"user_id", kMe.toStdString()},
                                           {"first_name", "Ana"}, {"seller_offerings", offerings}}}));
    }
};

struct Hub
{
    // A signed-in user with these stored offerings, or a visitor (no user: a guest without session).
    explicit Hub(std::optional<QString> user = kMe, QStringList stored = {}, bool guest = false)
        : f(std::move(user), QSize(400, 900))
    {
        kavri::guestMode = guest || !f.backend.client().currentSession();
        data.offerings = jsonList(stored);
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
        f.router.go(QStringLiteral("/create"));
    }
    ~Hub() { kavri::guestMode = false; }

    bool open()
    {
        root = f.view.load(QStringLiteral("features/create/screens/CreateHubScreen.qml"));
        state = root ? root->findChild<CreateHubScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Opened and the profile read (when there is one to read).
    bool openSettled()
    {
        if (!open())
            return false;
        f.view.settle(50);
        return true;
    }

    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    // The visible items named so, popups included, in their order on screen.
    QList<QQuickItem *> allShown(const QString &objectName) const
    {
        QList<QQuickItem *> out;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == objectName)
                out.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.window()->contentItem());
        std::stable_sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return out;
    }
    // The option cards' titles, top to bottom, as the view shows them.
    QStringList shownTitles() const
    {
        QStringList out;
        for (QQuickItem *title : allShown(QStringLiteral("optionTitle")))
            out.append(title->property("text").toString());
        return out;
    }
    QQuickItem *card(const QString &route) const { return f.view.find(QStringLiteral("option-") + route); }
    bool clickOption(const QString &route) { return f.view.click(QStringLiteral("option-") + route); }

    QStringList sent()
    {
        f.view.settle(50);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append(shape(all[i]));
        seen = all.size();
        return out;
    }

    QStringList selection() const { return state->selector() ? state->selector()->selection() : QStringList{"<none>"}; }
    bool continueEnabled() const
    {
        QQuickItem *button = f.view.find(QStringLiteral("continueButton"));
        return button && button->isEnabled();
    }

    Profiles data;
    AppFixture f;
    QQuickItem *root = nullptr;
    CreateHubScreenState *state = nullptr;
    qsizetype seen = 0;
};

QStringList titlesOf(const QList<CreateOption> &options)
{
    QStringList out;
    for (const CreateOption &o : options)
        out.append(o.title);
    return out;
}

QStringList labelsOf(const QList<OfferingChoice> &chips)
{
    QStringList out;
    for (const OfferingChoice &c : chips)
        out.append(c.label);
    return out;
}

const QString kProductTitle = QStringLiteral("Sell a Product");
const QString kServiceTitle = QStringLiteral("Offer a Service");
const QString kPropertyTitle = QStringLiteral("List a Property");
const QString kBusinessTitle = QStringLiteral("Create a Business Page");
const QString kShopTitle = QStringLiteral("Open a Shop");
const QString kAdTitle = QStringLiteral("Create Ad Campaign");

} // namespace

class TestCreateHubScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { kavri::guestMode = false; }

    // The options for each offering set: highlighted first in table order, then the rest; the
    // borders that mark them; the chips of the stored keys in their order.
    void optionsFollowTheOfferings_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("highlightedCount");
        QTest::addColumn<QStringList>("chips");
        const QStringList table{kProductTitle, kServiceTitle, kPropertyTitle, kBusinessTitle, kShopTitle, kAdTitle};
        QTest::newRow("services") << QStringList{"services"}
                                  << QStringList{kServiceTitle, kProductTitle, kPropertyTitle, kBusinessTitle,
                                                 kShopTitle, kAdTitle}
                                  << 1 << QStringList{"Offer services"};
        QTest::newRow("wholesale") << QStringList{"wholesale"}
                                   << QStringList{kProductTitle, kShopTitle, kServiceTitle, kPropertyTitle,
                                                  kBusinessTitle, kAdTitle}
                                   << 2 << QStringList{"Wholesale"};
        QTest::newRow("business then products: table order, not stored order")
            << QStringList{"business", "products"}
            << QStringList{kProductTitle, kBusinessTitle, kShopTitle, kServiceTitle, kPropertyTitle, kAdTitle} << 3
            << QStringList{"Run a business", "Sell products"};
        QTest::newRow("unknown key: its own chip, nothing first")
            << QStringList{"crafts"} << table << 0 << QStringList{"crafts"};
        QTest::newRow("all four and an unknown one")
            << QStringList{"wholesale", "crafts", "services", "products", "business"}
            << QStringList{kProductTitle, kServiceTitle, kBusinessTitle, kShopTitle, kPropertyTitle, kAdTitle} << 4
            << QStringList{"Wholesale", "crafts", "Offer services", "Sell products", "Run a business"};
    }
    void optionsFollowTheOfferings()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, titles);
        QFETCH(int, highlightedCount);
        QFETCH(QStringList, chips);

        QCOMPARE(titlesOf(kavri::create::orderedOptions(stored)), titles);
        QCOMPARE(labelsOf(kavri::create::offeringChips(stored)), chips);

        Hub h(kMe, stored);
        QVERIFY(h.open());
        QTRY_COMPARE(h.state->offerings(), stored);
        QVERIFY(h.shown(QStringLiteral("optionsList")));
        QVERIFY(!h.shown(QStringLiteral("offeringsSelector")));
        QCOMPARE(h.shownTitles(), titles);
        QStringList chipTexts;
        for (QQuickItem *chip : h.allShown(QStringLiteral("chipText")))
            chipTexts.append(chip->property("text").toString());
        QCOMPARE(chipTexts, chips);
        QVERIFY(h.shown(QStringLiteral("youOfferCard")));
        QVERIFY(h.shown(QStringLiteral("editOfferings")));
        QVERIFY(!h.shown(QStringLiteral("signUpBanner")));
        // Signed in: arrows, no lock; the advertising card keeps its "Soon".
        QCOMPARE(h.allShown(QStringLiteral("optionArrow")).size(), 5);
        QCOMPARE(h.allShown(QStringLiteral("optionLock")).size(), 0);
        QCOMPARE(h.allShown(QStringLiteral("optionSoon")).size(), 1);

        // Highlighted: 60 % of the option's colour, 2 wide; the others 20 %, 1.5 wide.
        const QList<CreateOption> options = kavri::create::orderedOptions(stored);
        for (int i = 0; i < options.size(); ++i) {
            const CreateOption &o = options[i];
            QCOMPARE(o.highlighted, i < highlightedCount);
            QQuickItem *card = h.card(o.route);
            QVERIFY(card);
            QCOMPARE(card->property("borderWidth").toReal(), o.highlighted ? 2.0 : 1.5);
            QColor expected = o.color;
            expected.setAlphaF(o.highlighted ? 0.6f : 0.2f);
            QCOMPARE(card->property("borderColor").value<QColor>().rgba(), expected.rgba());
        }
    }

    // A visitor: the banner, locks on five cards and "Soon" on the sixth; a card opens the sign-up
    // dialog; "Not now" leaves the hub as it was, "Sign Up / Log In" and the banner's "Sign Up" go to
    // the splash page. A guest flag set while a session exists counts as signed out too.
    void visitors_data()
    {
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<QStringList>("firstLoad");
        QTest::newRow("guest") << false << QStringList{};
        QTest::newRow("guest flag with a session") << true << QStringList{"GET profiles?id=eq.user-1"};
    }
    void visitors()
    {
        QFETCH(bool, withSession);
        QFETCH(QStringList, firstLoad);
        Hub h(withSession ? std::optional<QString>(kMe) : std::nullopt, {}, true);
        QVERIFY(h.openSettled());
        QCOMPARE(h.sent(), firstLoad);
        QVERIFY(!h.state->authenticated());
        // No offerings shown to a visitor, and no question even though none are stored.
        QVERIFY(h.shown(QStringLiteral("optionsList")));
        QVERIFY(!h.state->selector());
        QVERIFY(!h.shown(QStringLiteral("youOfferCard")));
        QVERIFY(h.shown(QStringLiteral("signUpBanner")));
        QCOMPARE(h.f.view.textOf(QStringLiteral("signUpBannerTitle")), QStringLiteral("Sign up to start creating"));
        QCOMPARE(h.allShown(QStringLiteral("optionLock")).size(), 5);
        QCOMPARE(h.allShown(QStringLiteral("optionArrow")).size(), 0);
        QCOMPARE(h.allShown(QStringLiteral("optionSoon")).size(), 1);
        QVERIFY(!h.shown(QStringLiteral("appBarBack")));

        const qsizetype depth = h.f.router.stack().size();
        QVERIFY(h.clickOption(QStringLiteral("/create/product")));
        QTRY_VERIFY(h.shown(QStringLiteral("signUpRequiredTitle")));
        QCOMPARE(h.f.view.textOf(QStringLiteral("signUpRequiredTitle")), QStringLiteral("Sign Up Required"));
        QVERIFY(h.f.view.click(QStringLiteral("signUpNotNow")));
        QTRY_VERIFY(!h.shown(QStringLiteral("signUpRequiredTitle")));
        h.f.view.settle(50);
        QCOMPARE(h.f.router.location(), QStringLiteral("/create"));
        QCOMPARE(h.f.router.stack().size(), depth);
        QVERIFY(h.shown(QStringLiteral("signUpBanner")));

        QVERIFY(h.clickOption(QStringLiteral("/create/shop")));
        QTRY_VERIFY(h.shown(QStringLiteral("signUpLogIn")));
        QVERIFY(h.f.view.click(QStringLiteral("signUpLogIn")));
        QTRY_COMPARE(h.f.router.location(), QStringLiteral("/splash"));
        QCOMPARE(h.f.router.stack().size(), 1);

        h.f.router.go(QStringLiteral("/create"));
        QVERIFY(h.f.view.click(QStringLiteral("bannerSignUp")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/splash"));
        QCOMPARE(h.f.router.stack().size(), 1);
        // Nothing was written.
        for (const QString &line : h.sent())
            QVERIFY2(line.startsWith(QLatin1String("GET ")), qPrintable(line));
    }

    // The advertising card shows the coming-soon sheet to everyone and never opens its route.
    void adCardIsComingSoon_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("guest") << false;
    }
    void adCardIsComingSoon()
    {
        QFETCH(bool, signedIn);
        Hub h(signedIn ? std::optional<QString>(kMe) : std::nullopt, {"products"});
        QVERIFY(h.openSettled());
        QCOMPARE(h.state->authenticated(), signedIn);
        const qsizetype depth = h.f.router.stack().size();
        QVERIFY(h.clickOption(QStringLiteral("/create/ad")));
        QTRY_VERIFY(h.shown(QStringLiteral("comingSoonMessage")));
        QCOMPARE(h.f.view.textOf(QStringLiteral("comingSoonMessage")),
                 QStringLiteral("Ad campaigns is on the way. We're putting the finishing touches on it — check back shortly!"));
        QVERIFY(!h.shown(QStringLiteral("signUpRequiredTitle")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/create"));
        QCOMPARE(h.f.router.stack().size(), depth);
    }

    // A signed-in user's card opens its form above the tab shell.
    void signedInCardsOpenTheirForms()
    {
        Hub h(kMe, {"services"});
        QVERIFY(h.open());
        QTRY_VERIFY(h.shown(QStringLiteral("youOfferCard")));
        QVERIFY(h.clickOption(QStringLiteral("/create/service")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/create/service"));
        QCOMPARE(h.f.router.stack().size(), 2);
        QVERIFY(!h.shown(QStringLiteral("signUpRequiredTitle")));
        h.f.router.pop();
        QVERIFY(h.clickOption(QStringLiteral("/create/shop")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/create/shop"));
    }

    // The hub follows the signed-in user while it shows: another account's offerings replace the
    // last one's, and a sign-out locks it.
    void followsTheSignedInUser()
    {
        Hub h(kMe, {"services"});
        h.data.otherOfferings = jsonList({"wholesale"});
        QVERIFY(h.open());
        QTRY_COMPARE(h.state->offerings(), QStringList{"services"});

        const auto signedIn = kavri::test::runTask(
            h.f.backend.client().auth().signInWithPassword(QStringLiteral("bo@example.com"), QStringLiteral("pw")));
        QVERIFY(signedIn.session);
        QTRY_COMPARE(h.state->offerings(), QStringList{"wholesale"});
        QVERIFY(h.state->authenticated());
        QVERIFY(h.shown(QStringLiteral("youOfferCard")));
        QCOMPARE(h.f.view.textOf(QStringLiteral("chipText")), QStringLiteral("Wholesale"));
        QCOMPARE(h.shownTitles().mid(0, 2), (QStringList{kProductTitle, kShopTitle}));

        kavri::test::runTask(h.f.backend.client().auth().signOut());
        QTRY_VERIFY(!h.state->authenticated());
        QVERIFY(h.shown(QStringLiteral("signUpBanner")));
        QVERIFY(!h.shown(QStringLiteral("youOfferCard")));
        QCOMPARE(h.state->offerings(), QStringList());
    }

    // What a first showing sends: the profile read, once; nothing else.
    void firstLoadRequests()
    {
        Hub h(kMe, {"services"});
        QVERIFY(h.openSettled());
        QCOMPARE(h.sent(), QStringList{"GET profiles?id=eq.user-1"});
        const QUrl url = h.f.backend.fake().requests().at(0).url;
        QVERIFY(url.query().contains(QLatin1String("seller_offerings")));
    }

    // While the profile loads, and when it cannot be read, the question shows with nothing chosen;
    // a profile arriving with offerings replaces it with the options.
    void questionWhileLoadingAndOnFailure_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("loading, then offerings") << false;
        QTest::newRow("profile not read") << true;
    }
    void questionWhileLoadingAndOnFailure()
    {
        QFETCH(bool, readFails);
        Hub h(kMe, {"services"});
        h.data.readFails = readFails;
        h.f.backend.fake().setDelay([](const HttpRequest &) { return 300; });
        QVERIFY(h.open());
        QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
        QVERIFY(!h.shown(QStringLiteral("appBarBack")));
        QCOMPARE(h.selection(), QStringList());
        if (readFails) {
            QTRY_VERIFY(h.f.backend.fake().requestCount() == 3);
            h.f.view.settle(100);
            QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
            QCOMPARE(h.f.context.messages()->current().text, QString());
        } else {
            QTRY_VERIFY(h.shown(QStringLiteral("youOfferCard")));
            QVERIFY(!h.state->selector());
        }
    }

    // The question's own choice: taps add in order and remove; "Continue" is enabled only with a
    // choice; the heading, the check marks and the borders follow.
    void choosingOfferings()
    {
        Hub h(kMe, {});
        QVERIFY(h.openSettled());
        QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
        QCOMPARE(h.f.view.textOf(QStringLiteral("selectorHeading")), QStringLiteral("What do you offer?"));
        QVERIFY(!h.shown(QStringLiteral("appBarBack")));
        QVERIFY(!h.continueEnabled());

        QVERIFY(h.f.view.click(QStringLiteral("offering-wholesale")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-services")));
        QCOMPARE(h.selection(), (QStringList{"wholesale", "services"}));
        QVERIFY(h.continueEnabled());
        QQuickItem *chosen = h.f.view.find(QStringLiteral("offering-wholesale"));
        QQuickItem *other = h.f.view.find(QStringLiteral("offering-products"));
        QCOMPARE(chosen->property("borderWidth").toReal(), 2.0);
        QCOMPARE(chosen->property("borderColor").value<QColor>(), QColor(0xFF7C3AED));
        QCOMPARE(other->property("borderWidth").toReal(), 1.5);
        QCOMPARE(other->property("borderColor").value<QColor>(), QColor(0xFFE5E7EB));
        QCOMPARE(chosen->findChild<QQuickItem *>(QStringLiteral("offeringMark"))->property("text").toString(),
                 QStringLiteral("check_circle"));
        QCOMPARE(other->findChild<QQuickItem *>(QStringLiteral("offeringMark"))->property("text").toString(),
                 QStringLiteral("radio_button_unchecked"));

        QVERIFY(h.f.view.click(QStringLiteral("offering-wholesale")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        QCOMPARE(h.selection(), (QStringList{"services", "products"}));
        QVERIFY(h.f.view.click(QStringLiteral("offering-services")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        QCOMPARE(h.selection(), QStringList());
        QVERIFY(!h.continueEnabled());
        // A disabled "Continue" sends nothing.
        h.state->selector()->submit();
        QVERIFY(!h.state->selector()->saving());
        QCOMPARE(h.sent(), QStringList{"GET profiles?id=eq.user-1"});
    }

    // A first choice: the write in the order chosen, then the profile read again; the question
    // spins until the reloaded profile holds the offerings, then the options show them.
    void firstSaveStoresInOrderAndSpinsUntilReloaded()
    {
        Hub h(kMe, {});
        QVERIFY(h.openSettled());
        h.sent();
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-services")));
        h.f.backend.fake().setDelay([](const HttpRequest &r) { return r.method == "GET" ? 400 : 60; });
        QVERIFY(h.f.view.click(QStringLiteral("continueButton")));
        QVERIFY(h.state->selector()->saving());
        QVERIFY(h.shown(QStringLiteral("continueSpinner")));
        QVERIFY(!h.shown(QStringLiteral("continueLabel")));
        QVERIFY(!h.continueEnabled());
        // After the write, while the profile loads again, the question stays and spins.
        QTRY_COMPARE(h.f.backend.fake().requestCount(), 3);
        QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
        QVERIFY(h.shown(QStringLiteral("continueSpinner")));

        QTRY_VERIFY(h.shown(QStringLiteral("youOfferCard")));
        QVERIFY(!h.state->selector());
        QCOMPARE(h.sent(), (QStringList{"PATCH profiles?id=eq.user-1", "GET profiles?id=eq.user-1"}));
        const HttpRequest &write = h.f.backend.fake().requests().at(1);
        QCOMPARE(write.body, QByteArray(R"({"seller_offerings":["products","services"]})"));
        QCOMPARE(h.shownTitles().mid(0, 3), (QStringList{kProductTitle, kServiceTitle, kShopTitle}));
        QCOMPARE(h.state->offerings(), (QStringList{"products", "services"}));
        QCOMPARE(h.f.context.messages()->current().text, QString());
    }

    // A hub left while its save is on its way still has the profile read again, so the next hub
    // shows what was stored.
    void leavingDuringASaveStillReloads()
    {
        Hub h(kMe, {});
        QVERIFY(h.openSettled());
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        h.f.backend.fake().setDelay([](const HttpRequest &) { return 300; });
        QVERIFY(h.f.view.click(QStringLiteral("continueButton")));
        // Another view takes its place.
        delete h.root;
        QVERIFY(h.f.view.loadText("import QtQuick\nItem {}\n"));
        auto watch = h.f.container.listen(kavri::profile::myProfileProvider, [] {});
        const auto stored = [&h] {
            const auto profile = h.f.container.read(kavri::profile::myProfileProvider).valueOr(std::nullopt);
            return profile ? profile->sellerOfferings() : QStringList();
        };
        QTRY_COMPARE(stored(), QStringList{"products"});
        QCOMPARE(h.f.context.messages()->current().text, QString());
    }

    // How a save ends when it did not take: a write the backend refused (which the profile store does
    // not report) leaves the question with its choice and "Continue" back; a profile that cannot be
    // read again says "Could not save preferences: " with the reason.
    void saveThatDoesNotTake_data()
    {
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("write refused") << true << false << QString();
        QTest::newRow("profile not read again")
            << false << true << QStringLiteral("Could not save preferences: PostgrestException(message: profiles are resting");
    }
    void saveThatDoesNotTake()
    {
        QFETCH(bool, writeFails);
        QFETCH(bool, readFails);
        QFETCH(QString, message);
        Hub h(kMe, {});
        QVERIFY(h.openSettled());
        h.data.writeFails = writeFails;
        h.data.readFails = readFails;
        h.sent();
        QVERIFY(h.f.view.click(QStringLiteral("offering-business")));
        h.f.backend.fake().setDelay([](const HttpRequest &) { return 300; });
        QVERIFY(h.f.view.click(QStringLiteral("continueButton")));
        QVERIFY(h.state->selector()->saving());
        QTRY_VERIFY(!h.state->selector()->saving());
        QVERIFY(h.continueEnabled());
        QVERIFY(h.shown(QStringLiteral("continueLabel")));
        QCOMPARE(h.selection(), QStringList{"business"});
        QCOMPARE(h.sent().mid(0, 2), (QStringList{"PATCH profiles?id=eq.user-1", "GET profiles?id=eq.user-1"}));
        const auto bar = h.f.context.messages()->current();
        if (message.isEmpty()) {
            QCOMPARE(bar.text, QString());
        } else {
            QVERIFY2(bar.text.startsWith(message), qPrintable(bar.text));
            // The plain bar, in the default colours.
            QCOMPARE(bar.background, kavri::ui::MessageBar::plain(QString()).background);
        }
    }

    // "Edit" opens the question on the stored offerings with a back arrow; the back arrow leaves it
    // without writing anything, and the next "Edit" starts again from the stored offerings.
    void editThenBackKeepsTheStoredOfferings()
    {
        Hub h(kMe, {"services", "business"});
        QVERIFY(h.open());
        QTRY_VERIFY(h.shown(QStringLiteral("youOfferCard")));
        h.sent();
        QVERIFY(h.f.view.click(QStringLiteral("editOfferings")));
        QVERIFY(h.state->editing());
        QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
        QVERIFY(h.shown(QStringLiteral("appBarBack")));
        QCOMPARE(h.selection(), (QStringList{"services", "business"}));
        QVERIFY(h.f.view.click(QStringLiteral("offering-services")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-wholesale")));
        QCOMPARE(h.selection(), (QStringList{"business", "wholesale"}));

        QVERIFY(h.f.view.click(QStringLiteral("appBarBack")));
        QVERIFY(!h.state->editing());
        QVERIFY(h.shown(QStringLiteral("optionsList")));
        QVERIFY(!h.shown(QStringLiteral("appBarBack")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/create"));
        QCOMPARE(h.state->offerings(), (QStringList{"services", "business"}));
        QCOMPARE(h.sent(), QStringList());
        QVERIFY(h.data.offerings == jsonList({"services", "business"}));

        QVERIFY(h.f.view.click(QStringLiteral("editOfferings")));
        QCOMPARE(h.selection(), (QStringList{"services", "business"}));
    }

    // A save made with "Edit" shows the options at once with the offerings loaded before, then the
    // new ones once the profile has loaded again.
    void editedSaveShowsOptionsAtOnce()
    {
        Hub h(kMe, {"services"});
        QVERIFY(h.open());
        QTRY_VERIFY(h.shown(QStringLiteral("youOfferCard")));
        QVERIFY(h.f.view.click(QStringLiteral("editOfferings")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        h.f.backend.fake().setDelay([](const HttpRequest &r) { return r.method == "GET" ? 400 : 0; });
        h.sent();
        QVERIFY(h.f.view.click(QStringLiteral("continueButton")));
        QTRY_VERIFY(!h.state->editing());
        QVERIFY(h.shown(QStringLiteral("optionsList")));
        QCOMPARE(h.state->offerings(), QStringList{"services"});
        QCOMPARE(h.shownTitles().first(), kServiceTitle);
        QTRY_COMPARE(h.state->offerings(), (QStringList{"services", "products"}));
        QCOMPARE(h.shownTitles().mid(0, 3), (QStringList{kProductTitle, kServiceTitle, kShopTitle}));
        QCOMPARE(h.sent(), (QStringList{"PATCH profiles?id=eq.user-1", "GET profiles?id=eq.user-1"}));
    }

    // Every icon of the hub, its question and its dialog is a glyph of the icon font (an unknown name
    // would show its letters).
    void iconsAreGlyphs()
    {
        const auto check = [](Hub &h) {
            int icons = 0;
            QList<QQuickItem *> all;
            const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
                if (!item->isVisible())
                    return;
                all.append(item);
                for (QQuickItem *child : item->childItems())
                    visit(child);
            };
            visit(h.f.view.window()->contentItem());
            for (QQuickItem *item : all) {
                if (item->property("font").value<QFont>().family() != QLatin1String("Material Icons"))
                    continue;
                ++icons;
                const qreal size = item->property("size").toReal();
                if (item->property("contentWidth").toReal() > size + 0.5)
                    return QStringLiteral("not a glyph: ") + item->property("text").toString();
            }
            return icons >= 6 ? QString() : QStringLiteral("only %1 icons").arg(icons);
        };
        {
            Hub visitor(std::nullopt);
            QVERIFY(visitor.openSettled());
            QVERIFY(visitor.clickOption(QStringLiteral("/create/product")));
            QTRY_VERIFY(visitor.shown(QStringLiteral("signUpRequiredTitle")));
            QCOMPARE(check(visitor), QString());
        }
        Hub seller(kMe, {});
        QVERIFY(seller.openSettled());
        QCOMPARE(check(seller), QString());
    }
};

QTEST_MAIN(TestCreateHubScreen)
#include "tst_create_hub_screen.moc"
