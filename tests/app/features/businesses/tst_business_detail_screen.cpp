// The business page over a scripted backend: its states with the skeleton's way back and what each
// first load sends, a second opening and a resize or theme change that ask nothing more, what owner,
// visitor and guest see, the buttons and contacts a business gives, calls and websites handed only
// as tel: and http(s) addresses to the launcher, the chat with the owner, the reviews, sharing, and
// the owner's edit that loads the page and its extras again.

#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/business_detail_screen_state.h"
#include "core/providers/settings_providers.h"
#include "features/businesses/widgets/business_edit_sheet.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/disc_legibility.h"
#include "support/pause_meter.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::businesses::BusinessDetailScreenState;
using kavri::businesses::BusinessPageTexts;
using kavri::test::AppFixture;

// Business page tests run against a fake backend held in memory. Except for reviewRows, each test
// builds a Screen, which joins the app fixture to a Backend that answers the page's requests. The
// function brief() gives each request a short name, and that name does three jobs: it picks the
// answer, marks a request as failing and fills the lists returned by sent(). A test changes the
// backend's data or its failing set before the open() that should see the change, then waits for
// the page's phase before it looks at items or clicks.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// The visible items with this objectName under `item`, in the order of the item tree.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // isVisible() also reflects the item's parents, so a hidden item ends the walk for its whole
    // subtree. The null check lets a root that failed to load give an empty list.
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

// The same id is the owner_id of the default row and the signed-in user of the owner tests; that
// match is what makes the viewer the owner.
const QString kOwner = QStringLiteral("amina");

// "GET business d1", "GET extras", "GET sheet", "PATCH businesses", "GET reviews", ...
QString brief(const HttpRequest &request)
{
    // Keeps what follows the REST prefix, so "/rest/v1/businesses" becomes "businesses".
    const QString path = request.url.path().section(QLatin1String("/rest/v1/"), 1);
    const QUrlQuery query(request.url);
    // The page, its extras card and the edit sheet all read the same table, so only the start of
    // the column list tells them apart. It is decoded first because the commas may arrive
    // percent-encoded. If one of those queries changes its first columns, its requests get another
    // name here and another answer from Backend.
    if (path == QLatin1String("businesses") && request.method == QLatin1String("GET")) {
        const QString select = query.queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded);
        if (select.startsWith(QLatin1String("business_type")))
            return QStringLiteral("GET extras");
        if (select.startsWith(QLatin1String("id,owner_id")))
            return QStringLiteral("GET sheet");
        // The filter value has the form "eq.d1"; dropping three characters leaves "d1".
        return QStringLiteral("GET business ") + query.queryItemValue(QStringLiteral("id")).mid(3);
    }
    return request.method + QLatin1Char(' ') + path;
}

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Changes are laid over a complete default row, key by key. A null in the changes stays in the row
// as null and does not remove the key, so {"phone", nullptr} means a business without a phone,
// while {"phone", ""} means one with an empty phone.
Json businessRow(Json changes = Json::object())
{
    Json row{{"id", "d1"},
             {"owner_id", kOwner.toStdString()},
             {"business_name", "Amani Fashion House"},
             {"description", "Kitenge dresses and leather bags."},
             {"logo_url", "https://img.test/logo.png"},
             {"cover_image_url", nullptr},
             {"website", "amani.example"},
             {"email", "shop@amani.example"},
             {"phone", "+256 700 200 300"},
             {"city", "Kampala"},
             {"country", "Uganda"},
             {"address", "Plot 14, Kampala Road"},
             {"verified_status", "verified"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// The number n makes the id, reviewer and comment differ between rows. Changes replace whole
// top-level values, so a change to "reviewer" must bring both the first and the last name.
Json reviewRow(int n, Json changes = Json::object())
{
    Json row{{"id", "r" + std::to_string(n)},
             {"rating", 4},
             {"comment", "Review " + std::to_string(n)},
             {"created_at", "2026-12-16T08:00:00Z"},
             {"reviewer_id", "u" + std::to_string(n)},
             {"entity_type", "business"},
             {"entity_id", "d1"},
             {"reviewer", Json{{"first_name", "Buyer"}, {"last_name", std::to_string(n)}}}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// Goes through the same JSON row the backend would send, so a direct call to BusinessPageTexts and
// the page itself start from equal data.
data::Business business(Json changes)
{
    return data::Business::fromJson(businessRow(std::move(changes)));
}

// Holds what the server knows during one test. The maps are read at the moment of each request, so
// a change made between two openings affects the second one.
struct Backend
{
    QMap<QString, Json> businesses{{QStringLiteral("d1"), businessRow()}};
    Json reviews = Json::array({reviewRow(1), reviewRow(2)});
    // Names as brief() writes them, for example "GET business d1". Every request with that name is
    // refused until the name is taken out.
    QSet<QString> failing;

    HttpResponse answer(const HttpRequest &request)
    {
        const QString b = brief(request);
        // Checked before any other answer, so a failing name wins even when there is data for it.
        // The body has the fields of a PostgREST error, whose message the page shows in its
        // "error" phase.
        if (failing.contains(b))
            return json(400, Json{{"code", "P0001"}, {"message", "the backend refused"}, {"details", nullptr},
                                  {"hint", nullptr}});
        if (b.startsWith(QLatin1String("GET business "))) {
            const QString id = b.section(QLatin1Char(' '), 2);
            // An unknown id is answered with 200 and an empty array, not with an error. That is
            // how the "nope" row gets "notFound" instead of "error".
            return json(200, businesses.contains(id) ? Json::array({businesses.value(id)}) : Json::array());
        }
        if (b == QLatin1String("GET extras"))
            return json(200, Json::array({Json{{"business_type", "Clothing Store"}, {"category", "Fashion & Apparel"},
                                               {"opening_hours", nullptr}, {"delivery_areas", "Kampala"}}}));
        // The sheet's row is read from d1 whatever id was asked for, so edit tests have to use d1.
        if (b == QLatin1String("GET sheet")) {
            Json row = businesses.value(QStringLiteral("d1"));
            return json(200, Json::array({row}));
        }
        if (b == QLatin1String("PATCH businesses")) {
            const Json body = Json::parse(request.body.toStdString());
            // Of everything that is patched only the name is stored; a PATCH without one leaves
            // the row as it was. The answer carries just the id, so a new name can reach the page
            // only through a later read.
            if (body.contains("business_name"))
                businesses[QStringLiteral("d1")]["business_name"] = body["business_name"];
            return json(200, Json::array({Json{{"id", "d1"}}}));
        }
        if (b == QLatin1String("GET reviews"))
            return json(200, reviews);
        // Any question about participants finds conversation c-9, which is why the message test
        // ends at /chat/c-9.
        if (b == QLatin1String("GET conversation_participants"))
            return json(200, Json::array({Json{{"conversation_id", "c-9"}}}));
        // Requests without a case of their own get an empty list and succeed, so an unexpected
        // request shows up in sent() and not as a failure.
        return json(200, Json::array());
    }
};

// One running app with its backend and the page opened in it. The page can be opened repeatedly on
// the same fixture, which is what lets a test see what the app keeps between openings.
struct Screen
{
    explicit Screen(std::optional<QString> user = QStringLiteral("buyer-1")) : f(std::move(user), QSize(400, 1400))
    {
        // The handler holds this Screen's address, so a Screen must stay where it was built and
        // not be copied or moved.
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
    }
    bool open(const QString &id = QStringLiteral("d1"))
    {
        // The earlier page goes first, together with its state object, so pointers taken from it
        // are dead after this call. Only the page is dropped: the fixture and its providers live
        // on. On the first call root is null and the delete does nothing.
        delete root;
        root = f.view.load(QStringLiteral("features/businesses/screens/BusinessDetailScreen.qml"),
                           {{QStringLiteral("itemId"), id}});
        // The state object is found by type inside the loaded page, so it belongs to the page. A
        // page that fails to load gives null, and open() returns false.
        state = root ? root->findChild<BusinessDetailScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Waits until nothing is on its way, then lists what was sent since the last call, sorted.
    QStringList sent()
    {
        // Settling comes before the list is read; otherwise a request still to be sent would be
        // counted in the next call.
        f.view.settle(60);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append(brief(all[i]));
        seen = all.size();
        // Requests that run side by side have no fixed order, so the expected lists in the tests
        // must be written alphabetically too: "GET business d1", "GET extras", "GET reviews".
        out.sort();
        return out;
    }
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }

    // Declared before the fixture and therefore destroyed after it, so a request answered while
    // the fixture shuts down still finds its data.
    Backend data;
    AppFixture f;
    // Becomes null by itself if the page is deleted elsewhere, so open() cannot delete it twice.
    QPointer<QQuickItem> root;
    BusinessDetailScreenState *state = nullptr;
    // The number of requests already listed by sent(). With 3 seen and 5 recorded, the next call
    // lists the last two and moves the mark to 5.
    qsizetype seen = 0;
};

} // namespace

class TestBusinessDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // Loading (the skeleton with its back control), failed, not found and loaded, with what each
    // first load sends.
    void states_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("loaded") << "d1" << false << "loaded" << ""
                                << QStringList{"GET business d1", "GET extras", "GET reviews"};
        // Neither extras nor reviews are asked for when the business itself did not arrive; the
        // failed row expects the same.
        QTest::newRow("not found") << "nope" << false << "notFound" << "Business not found."
                                   << QStringList{"GET business nope"};
        QTest::newRow("failed") << "d1" << true << "error"
                                << "Failed to load: PostgrestException(message: the backend refused"
                                << QStringList{"GET business d1"};
    }
    void states()
    {
        QFETCH(QString, id);
        QFETCH(bool, fails);
        QFETCH(QString, phase);
        QFETCH(QString, message);
        QFETCH(QStringList, requests);
        Screen s;
        if (fails)
            s.data.failing << QStringLiteral("GET business d1");
        // Holds the answers back so that the loading phase lasts long enough to be checked right
        // after open().
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open(id));
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("businessSkeleton")));
        QVERIFY(s.shown(QStringLiteral("skeletonBackButton")));
        // The page was loaded straight into the view, not by the router, so the history is built
        // by hand. With /home beneath /business/d1, going back has a place to return to, and the
        // page under test stays loaded and finishes its request.
        s.f.router.go(QStringLiteral("/home"));
        s.f.router.push(QStringLiteral("/business/") + id);
        QVERIFY(s.f.view.click(QStringLiteral("skeletonBackButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));
        QTRY_COMPARE(s.state->phase(), phase);
        // Gives requests that follow the first answer time to go out, so that one too many would
        // be noticed as well.
        s.f.view.settle(100);
        QCOMPARE(s.sent(), requests);
        if (phase == QLatin1String("loaded")) {
            QVERIFY(!s.shown(QStringLiteral("businessSkeleton")));
            QCOMPARE(s.f.view.textOf(QStringLiteral("businessName")), QStringLiteral("Amani Fashion House"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("businessPlace")), QStringLiteral("Kampala, Uganda"));
            QVERIFY(s.shown(QStringLiteral("businessVerified")));
            QTRY_VERIFY(s.shown(QStringLiteral("businessExtrasCard")));
        } else {
            // Only the beginning is compared, because the error text goes on after the backend's
            // message. For an empty or wrong text the failure prints what was shown.
            QVERIFY2(s.f.view.textOf(QStringLiteral("businessMessage")).startsWith(message),
                     qPrintable(s.f.view.textOf(QStringLiteral("businessMessage"))));
        }
    }

    // The page is kept for the run: a second opening asks only the extras card; resizing the window
    // and changing the theme ask nothing; a failure is not kept.
    // The header's round buttons: over a cover that never loads, the page scrolling under the pinned
    // bar stays out of sight behind them.
    void roundButtonsHideThePageBeneath()
    {
        // Signed in as the owner because editButton, one of the three buttons checked, is hidden
        // from others.
        Screen s(kOwner);
        s.data.businesses[QStringLiteral("d1")]["cover_image_url"] = "file:///no/cover.jpg";
        // A low window leaves part of the page below the edge, so there is something to scroll
        // under the bar.
        s.f.view.resize(QSize(400, 480));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        const QString shown = kavri::test::discsHideThePageBeneath(
            s.f.view, QStringLiteral("businessScroller"),
            {QStringLiteral("backButton"), QStringLiteral("editButton"), QStringLiteral("shareButton")});
        // The helper returns an empty text when nothing shows through; otherwise its text becomes
        // the failure message.
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    // All openings share one Screen, so they share the providers that keep a loaded business. Each
    // call to sent() moves the mark, and the next one therefore reports just the step in between.
    void keptAndQuiet()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Drops the requests of the first load, so the list checked after the resize and theme
        // change starts empty.
        s.sent();
        s.f.view.resize(QSize(900, 1000));
        test::runTask(s.f.container.read(themeModeProvider.notifier).set(ThemeMode::dark));
        s.f.view.settle(100);
        // Proves that the theme really changed; without it the silence checked next would mean
        // nothing.
        QVERIFY(s.f.context.dark());
        QCOMPARE(s.sent(), QStringList());
        test::runTask(s.f.container.read(themeModeProvider.notifier).set(ThemeMode::light));
        QVERIFY(s.open());
        // Compared at once, without waiting: a kept business is there as soon as the page opens.
        // Reviews are kept too, since the next check finds only the extras request.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.sent(), QStringList{"GET extras"});

        s.data.failing << QStringLiteral("GET business d2");
        QVERIFY(s.open(QStringLiteral("d2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
        // The same id now succeeds. Had the failure been kept, the second opening of d2 would stay
        // in "error" and the wait would run out.
        s.data.failing.clear();
        s.data.businesses.insert(QStringLiteral("d2"), businessRow(Json{{"id", "d2"}}));
        QVERIFY(s.open(QStringLiteral("d2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
    }

    // Who looks: only the owner gets the edit button; everyone shares.
    void viewers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << kOwner << true;
        QTest::newRow("visitor") << "buyer-1" << false;
        // An empty user stands for nobody signed in; viewers() turns it into an absent session
        // user.
        QTest::newRow("guest") << "" << false;
    }
    void viewers()
    {
        QFETCH(QString, user);
        QFETCH(bool, owner);
        Screen s(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.state->isOwner(), owner);
        QCOMPARE(s.shown(QStringLiteral("editButton")), owner);
        QVERIFY(s.shown(QStringLiteral("shareButton")));
        QVERIFY(s.shown(QStringLiteral("messageButton")));
    }

    // The buttons and contact rows a business gives: present-but-empty values still show.
    void buttonsAndContacts_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<bool>("call");
        QTest::addColumn<bool>("website");
        QTest::addColumn<QStringList>("contacts");
        QTest::newRow("everything") << Json::object() << true << true
                                    << QStringList{"Phone", "Email", "Website", "Address"};
        QTest::newRow("no phone") << Json{{"phone", nullptr}} << false << true
                                  << QStringList{"Email", "Website", "Address"};
        // Tells empty from missing: an empty text keeps its button and contact row, while the null
        // in the other rows removes them.
        QTest::newRow("empty phone and website") << Json{{"phone", ""}, {"website", ""}} << true << true
                                                 << QStringList{"Phone", "Email", "Website", "Address"};
        QTest::newRow("nothing to contact")
            << Json{{"phone", nullptr}, {"website", nullptr}, {"email", nullptr}, {"address", nullptr}} << false
            << false << QStringList{};
    }
    void buttonsAndContacts()
    {
        QFETCH(Json, changes);
        QFETCH(bool, call);
        QFETCH(bool, website);
        QFETCH(QStringList, contacts);
        Screen s;
        s.data.businesses[QStringLiteral("d1")] = businessRow(changes);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.shown(QStringLiteral("callButton")), call);
        QCOMPARE(s.shown(QStringLiteral("websiteButton")), website);
        QCOMPARE(s.shown(QStringLiteral("contactCard")), !contacts.isEmpty());
        QStringList labels;
        // Labels are read from the state, not from the items, so this checks which rows exist and
        // their order; the card's visibility is checked just above.
        for (const QVariant &row : s.state->contactRows())
            labels << row.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels, contacts);
        if (!contacts.isEmpty()) {
            // Card headings start at the start edge, in either direction.
            s.f.view.settle(30);
            const auto box = [](QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            // Measures from the edge where reading begins: left to left, or right to right in a
            // right-to-left layout. Both boxes are in scene coordinates, so the items may have
            // different parents.
            const auto fromStart = [&](const char *name, const char *frame) {
                const QRectF i = box(s.f.view.find(QString::fromLatin1(name)));
                const QRectF f = box(s.f.view.find(QString::fromLatin1(frame)));
                return s.f.context.rightToLeft() ? f.right() - i.right() : i.left() - f.left();
            };
            QCOMPARE(fromStart("contactHeading", "contactCard"), 16.0);
            QCOMPARE(fromStart("reviewsTitle", "reviewsSection"), 0.0);
        }
        // "Message" takes the whole row without "Call".
        const qreal row = s.f.view.find(QStringLiteral("businessActions"))->width();
        const qreal message = s.f.view.find(QStringLiteral("messageButton"))->width();
        // Full width is expected only when both other buttons are gone. In the "no phone" row the
        // website button is still there, so the message button must be narrower than the row.
        if (!call && !website)
            QCOMPARE(message, row);
        else
            QVERIFY(message < row);
    }

    // Only tel: and http(s) addresses reach the launcher, built as URLs.
    void addresses_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("website");
        QTest::newRow("usual") << Json::object() << "tel:+256%20700%20200%20300" << "https://amani.example";
        QTest::newRow("scheme kept") << Json{{"phone", "+256700200300"}, {"website", "http://amani.example/menu"}}
                                     << "tel:+256700200300" << "http://amani.example/menu";
        QTest::newRow("empty") << Json{{"phone", ""}, {"website", ""}} << "" << "";
        QTest::newRow("blank phone") << Json{{"phone", "   "}} << "" << "https://amani.example";
        // A raw "?" or "#" would begin a query or a fragment. Written as %3F and %23 they remain
        // part of the number, while slashes and dots pass unchanged.
        QTest::newRow("a phone cannot add parts") << Json{{"phone", "0700?x=1#frag/../y"}}
                                                  << "tel:0700%3Fx=1%23frag/../y" << "https://amani.example";
        QTest::newRow("script") << Json{{"website", "javascript:alert(1)"}} << "tel:+256%20700%20200%20300" << "";
        // This address begins with the letters "http" but has another scheme, so comparing the
        // first four letters would not be enough.
        QTest::newRow("another scheme after http")
            << Json{{"website", "httpx://amani.example"}} << "tel:+256%20700%20200%20300" << "";
        QTest::newRow("file") << Json{{"website", "/etc/passwd"}} << "tel:+256%20700%20200%20300" << "";
        QTest::newRow("no host") << Json{{"website", "https://"}} << "tel:+256%20700%20200%20300" << "";
    }
    void addresses()
    {
        QFETCH(Json, changes);
        QFETCH(QString, call);
        QFETCH(QString, website);
        const data::Business b = business(changes);
        // Both functions return no URL when there is nothing fit to open, which the table writes
        // as an empty text. The fully encoded form is compared because the default one would show
        // %20 as a space again.
        const auto callUrl = BusinessPageTexts::callUrl(b);
        const auto webUrl = BusinessPageTexts::websiteUrl(b);
        QCOMPARE(callUrl ? callUrl->toString(QUrl::FullyEncoded) : QString(), call);
        QCOMPARE(webUrl ? webUrl->toString(QUrl::FullyEncoded) : QString(), website);

        // Through the page: what the launcher got, and nothing when there is nothing to open.
        Screen s;
        s.data.businesses[QStringLiteral("d1")] = businessRow(changes);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // A phone or website that is present but empty or unusable still has its button. The click
        // is made all the same, and the launcher must then receive nothing.
        if (s.shown(QStringLiteral("callButton")))
            QVERIFY(s.f.view.click(QStringLiteral("callButton")));
        // Lets the call reach the launcher before the website is clicked, as the expected list has
        // the call first.
        s.f.view.settle(30);
        if (s.shown(QStringLiteral("websiteButton")))
            QVERIFY(s.f.view.click(QStringLiteral("websiteButton")));
        s.f.view.settle(30);
        QStringList expected;
        for (const QString &url : {call, website})
            if (!url.isEmpty())
                expected << url;
        QCOMPARE(s.f.platform.urls().launched, expected);
    }

    // A link nothing can open is not opened.
    void unopenableLinks()
    {
        Screen s;
        // With no scheme left that the platform can open, both addresses are well formed and are
        // still not launched.
        s.f.platform.urls().openableSchemes.clear();
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.click(QStringLiteral("callButton")));
        QVERIFY(s.f.view.click(QStringLiteral("websiteButton")));
        // There is no change to wait for when nothing should happen, so the test gives a late
        // launch time to appear.
        s.f.view.settle(50);
        QCOMPARE(s.f.platform.urls().launched, QStringList());
    }

    // "Message" opens the conversation with the owner, named by the business; a guest gets nothing.
    void message()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.click(QStringLiteral("messageButton")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/chat/c-9"));
        // The chat's route carries the other person's details as arguments. Name and photo are the
        // business's name and logo, while the id is that of the owner.
        const QVariantMap extra = s.f.router.stack().constLast().arguments();
        QCOMPARE(extra.value(QStringLiteral("otherUserId")).toString(), kOwner);
        QCOMPARE(extra.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Amani Fashion House"));
        QCOMPARE(extra.value(QStringLiteral("otherUserPhoto")).toString(), QStringLiteral("https://img.test/logo.png"));

        Screen guest(std::nullopt);
        QVERIFY(guest.open());
        QTRY_COMPARE(guest.state->phase(), QStringLiteral("loaded"));
        const QString before = guest.f.router.location();
        QVERIFY(guest.f.view.click(QStringLiteral("messageButton")));
        guest.f.view.settle(60);
        // For a guest the click changes neither the route nor the messages, so no sign-in page and
        // no notice appears.
        QCOMPARE(guest.f.router.location(), before);
        QVERIFY(!guest.f.context.messages()->shown());
    }

    // Builds reviews without a backend or a page. The third one has a name and comment that are
    // present but empty, the second has neither, and the two cases give different names.
    void reviewRows()
    {
        const auto review = [](double rating, std::optional<QString> name, std::optional<QString> comment) {
            data::Review::Fields fields;
            fields.id = QStringLiteral("r");
            fields.rating = rating;
            fields.reviewerName = std::move(name);
            fields.comment = std::move(comment);
            return data::Review(fields);
        };
        const QVariantList rows = BusinessPageTexts::reviewRows(
            {review(3.5, QStringLiteral("amina"), QStringLiteral("Lovely")), review(3.4, std::nullopt, std::nullopt),
             review(2.5, QString(), QString()), review(0.4, QStringLiteral("Olga"), std::nullopt)});
        const auto field = [&](int row, const char *key) { return rows.at(row).toMap().value(QLatin1String(key)); };
        // Ratings go to the nearest whole star and halves go up: 3.5 gives 4, 3.4 gives 3 and 0.4
        // gives 0. The 2.5 that becomes 3 rules out rounding halves to the even number, which
        // would give 2.
        QCOMPARE(field(0, "stars").toInt(), 4);
        QCOMPARE(field(1, "stars").toInt(), 3);
        QCOMPARE(field(2, "stars").toInt(), 3);
        QCOMPARE(field(3, "stars").toInt(), 0);
        QCOMPARE(field(0, "letter").toString(), QStringLiteral("A"));
        QCOMPARE(field(1, "name").toString(), QStringLiteral("Anonymous"));
        // The letter is "U" for a missing and for an empty name, even though a missing name is
        // displayed as "Anonymous".
        QCOMPARE(field(1, "letter").toString(), QStringLiteral("U"));
        QCOMPARE(field(2, "name").toString(), QString());
        QCOMPARE(field(2, "letter").toString(), QStringLiteral("U"));
        QCOMPARE(field(1, "comment").toString(), QString());
    }

    // The section by the reviews' state: tiles, "No reviews yet." or nothing when they failed; the
    // request asks for five of this business.
    void reviewsSection_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("state");
        QTest::newRow("two") << false << 2 << "shown";
        QTest::newRow("none") << false << 0 << "empty";
        QTest::newRow("failed") << true << 0 << "failed";
    }
    void reviewsSection()
    {
        QFETCH(bool, fails);
        QFETCH(int, count);
        QFETCH(QString, state);
        Screen s;
        // The failed row has a count of 0 as well, but its request is refused, so this empty list
        // is not what it receives.
        if (count == 0)
            s.data.reviews = Json::array();
        if (fails)
            s.data.failing << QStringLiteral("GET reviews");
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->reviewsState(), state);
        s.f.view.settle(30);
        QVERIFY(s.shown(QStringLiteral("reviewsTitle")));
        QVERIFY(!s.shown(QStringLiteral("reviewsSpinner")));
        QCOMPARE(s.shown(QStringLiteral("noReviews")), state == QLatin1String("empty"));
        int tiles = 0;
        // Counts visible tiles only, so a tile that was built but hidden does not count as shown.
        tiles = int(shownItems(s.root, QStringLiteral("reviewTile")).size());
        QCOMPARE(tiles, count);
        const HttpRequest *sent = nullptr;
        // Finds the reviews request among all that were sent, so that its filters and limit can be
        // checked; without one the pointer stays null and the test stops.
        for (const HttpRequest &r : s.f.backend.fake().requests())
            if (brief(r) == QLatin1String("GET reviews"))
                sent = &r;
        QVERIFY(sent);
        const QUrlQuery query(sent->url);
        QCOMPARE(query.queryItemValue(QStringLiteral("entity_type")), QStringLiteral("eq.business"));
        QCOMPARE(query.queryItemValue(QStringLiteral("entity_id")), QStringLiteral("eq.d1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
    }

    void share()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QVERIFY(s.f.view.click(QStringLiteral("shareButton")));
        // The click returns before the text need have reached the platform, so its arrival and the
        // notice to the user are both waited for.
        QTRY_COMPARE(s.f.platform.sharedTexts().size(), 1);
        QCOMPARE(s.f.platform.sharedTexts().first().text, QStringLiteral("Amani Fashion House on KAVRI"));
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Copied — paste it anywhere."));
    }

    // The owner saves in the sheet: the page and its extras are read again and show the new name.
    void ownerEdits()
    {
        Screen s(kOwner);
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        // Forgets the first load, so the list below holds just what opening the sheet, saving and
        // reloading sent.
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("editButton")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")) != nullptr);
        // Lets the sheet finish its own loading before a field is changed and the save button is
        // clicked.
        s.f.view.settle(300);
        QObject *sheet = s.root->findChild<QObject *>(QStringLiteral("businessEditSheet"));
        QVERIFY(sheet);
        auto *editor = sheet->property("editor").value<shared::BusinessEditor *>();
        QVERIFY(editor);
        // The name is set through the editor object behind the sheet instead of by typing, and
        // saved with the real button.
        editor->setField(QStringLiteral("name"), QStringLiteral("Amani Couture"));
        QVERIFY(s.f.view.click(QStringLiteral("saveBusinessButton")));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("businessName")), QStringLiteral("Amani Couture"));
        // GET sheet comes from opening the sheet, the two PATCH requests from one save, and the
        // other two from the reload. Reviews are missing from the list because an edit does not
        // read them again.
        QCOMPARE(s.sent(), (QStringList{"GET business d1", "GET extras", "GET sheet", "PATCH businesses",
                                        "PATCH businesses"}));
        QCOMPARE(s.f.context.messages()->current().text, QStringLiteral("Business updated ✓"));
    }

    // A megabyte of the owner's and reviewers' text (one word, or lines of words): the page shows
    // its first part and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Screen s;
        // A reference into the backend's map, so the loop changes the stored row itself, and it
        // must do so before the page opens.
        Json &row = s.data.businesses[QStringLiteral("d1")];
        for (const char *key : {"business_name", "description", "address", "city", "website", "email", "phone"})
            row[key] = value;
        // One review is long in its comment and the other in both of its names, so each text of a
        // tile is tried.
        s.data.reviews = Json::array({reviewRow(1, Json{{"comment", value}}),
                                      reviewRow(2, Json{{"reviewer", Json{{"first_name", value}, {"last_name", value}}}})});
        // Started before the page opens, so that loading, building and laying out the long texts
        // are all measured.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        s.f.view.settle(50);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // Compared with the app's own shortening function, so the test does not depend on how much
        // of a text that function keeps.
        QCOMPARE(s.f.view.textOf(QStringLiteral("businessName")), ui::user_text::shown(text));
    }
};

QTEST_MAIN(TestBusinessDetailScreen)
#include "tst_business_detail_screen.moc"
