// The create hub against the local backend: a new user answers the offerings question (stored in
// the order chosen) and then sees the matching ways of creating first; the demo seller Esther, who
// offers services, business and wholesale, sees her options at once; a guest sees the locked hub and
// is sent to the splash page.

#include "features/auth/providers/auth_providers.h"
#include "features/create/screens/create_hub_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace kavri;
using kavri::backend::Json;
using kavri::create::CreateHubScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// A request line without its long select list.
QString shape(QString line)
{
    // Turns "GET profiles?select=a,b&id=eq.7" into "GET profiles?id=eq.7". The optional & is
    // removed along with the list, so the next filter follows the question mark directly.
    static const QRegularExpression select(QStringLiteral("select=[^&]*&?"));
    return line.remove(select);
}

// Runs the whole app on the create page. A test first settles who the user is (sign-up, sign-in or
// guest mode), then calls open(), and after that reads the screen through the helpers.
struct Hub
{
    LocalAppFixture f{QSize(400, 1100)};
    // Null until open() has loaded the app; state() follows it unchecked, so open() must have
    // succeeded first.
    QQuickItem *app = nullptr;

    bool open()
    {
        // The route is set before the QML is loaded, so the app comes up on the hub and no other
        // page is built first to send requests of its own.
        f.router.go(QStringLiteral("/create"));
        app = f.view.load(QStringLiteral("KavriApp.qml"));
        // A failed load gives false at once. Otherwise this waits until exactly one hub state
        // exists, which findChild in state() then finds.
        return app != nullptr
               && QTest::qWaitFor([this] { return app->findChildren<CreateHubScreenState *>().size() == 1; });
    }
    CreateHubScreenState *state() const { return app->findChild<CreateHubScreenState *>(); }

    bool shown(const QString &objectName) const
    {
        // A missing item counts as not shown. isVisible() also takes the parents into account, so
        // an item inside a hidden parent is not shown either.
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }

    // The visible items named so, in their order on screen.
    QList<QQuickItem *> allShown(const QString &objectName) const
    {
        QList<QQuickItem *> out;
        // A std::function, because the lambda calls itself. A hidden item ends the walk for its
        // whole subtree, while the children of a match are still visited.
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == objectName)
                out.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.window()->contentItem());
        // Heights are compared in scene coordinates because y() is relative to the parent, and
        // titles in different cards could share the same y(). The stable sort keeps items of equal
        // height, such as chips in one row, in tree order.
        std::stable_sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return out;
    }
    QStringList texts(const QString &objectName) const
    {
        QStringList out;
        for (QQuickItem *item : allShown(objectName))
            out.append(item->property("text").toString());
        return out;
    }
    QStringList titles() const { return texts(QStringLiteral("optionTitle")); }
    QStringList chips() const { return texts(QStringLiteral("chipText")); }

    // The profile requests sent since the last call (the shell's own reads are left out).
    QStringList profileRequests()
    {
        // Requests still under way are waited for first; otherwise they would be missing here and
        // turn up in the next call's list.
        f.counter->waitIdle();
        QStringList out;
        // A line reads like "GET profiles?id=eq.7". Taking the part after the first space drops
        // the method, so reads and writes of the table both match.
        for (const QString &line : f.counter->take())
            if (line.section(QLatin1Char(' '), 1).startsWith(QLatin1String("profiles")))
                out.append(shape(line));
        return out;
    }

    Json storedOfferings()
    {
        // Asks the database directly instead of trusting what the screen shows. This is a request
        // to profiles as well, so the test collects the screen's requests before calling it.
        const Json rows = runTask(f.client->from(QStringLiteral("profiles"))
                                      .select(QStringLiteral("seller_offerings"))
                                      .eq(QStringLiteral("id"), f.currentUserId())
                                      .execute());
        // Without a row the result is a null value, which fails the comparison in the test instead
        // of indexing an empty array.
        return rows.empty() ? Json() : rows[0]["seller_offerings"];
    }
};

} // namespace

class TestCreateHubE2e : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test, also after a failed one, so the guest mode set by one
    // test cannot reach the next.
    void cleanup() { guestMode = false; }

    void newUserAnswersTheOfferingsQuestion()
    {
        Hub h;
        const QString email = QStringLiteral("hub-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                              + QStringLiteral("@kavri.local");
        QVERIFY(runTask(h.f.container.read(authProvider.notifier).signUpWithPassword(email, QStringLiteral("secret-pass-1"))));
        // The container is told which user it now serves before the hub opens and reads that
        // user's profile.
        h.f.container.setUserKey(h.f.currentUserId());
        const QString me = h.f.currentUserId();
        QVERIFY(!me.isEmpty());
        QVERIFY(h.f.counter->waitIdle());
        // Throws away the requests made by the sign-up, so that the first profileRequests() below
        // holds just what opening the hub sent.
        h.f.counter->take();

        QVERIFY(h.open());
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(QStringLiteral("offeringsSelector")), 10000);
        QCOMPARE(h.f.view.textOf(QStringLiteral("selectorHeading")), QStringLiteral("What do you offer?"));
        // The first read finds the row the sign-up made.
        QCOMPARE(h.profileRequests().join(QLatin1String(", ")), QStringLiteral("GET profiles?id=eq.") + me);
        QVERIFY(h.shown(QStringLiteral("offeringsSelector")));
        // With nothing chosen yet the question cannot be left. The selector exists here because
        // this user has no offerings; for a user who has some it is null.
        QVERIFY(!h.state()->selector()->canContinue());

        // The order of these clicks matters: products before services is the order expected in the
        // database and in the chips.
        QVERIFY(h.f.view.click(QStringLiteral("offering-products")));
        QVERIFY(h.f.view.click(QStringLiteral("offering-services")));
        QVERIFY(h.f.view.click(QStringLiteral("continueButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(QStringLiteral("youOfferCard")), 10000);

        const QStringList saveRequests = h.profileRequests();
        // Saving is one write followed by one new read of the row, in that order. Both places
        // marked %1 get the same user id.
        QCOMPARE(saveRequests.join(QLatin1String(", ")),
                 QStringLiteral("PATCH profiles?id=eq.%1, GET profiles?id=eq.%1").arg(me));
        const Json stored = h.storedOfferings();
        QVERIFY2(stored == (Json{"products", "services"}), stored.dump().c_str());
        QCOMPARE(h.chips(), (QStringList{"Sell products", "Offer services"}));
        // The cards for the two chosen offerings lead, and the other four ways of creating stay
        // available below them.
        QCOMPARE(h.titles(), (QStringList{"Sell a Product", "Offer a Service", "Open a Shop", "List a Property",
                                          "Create a Business Page", "Create Ad Campaign"}));
        // An empty text means that no message is on screen, so the save raised no error notice.
        QCOMPARE(h.f.context.messages()->current().text, QString());
    }

    void demoSellerSeesHerOptionsFirst()
    {
        Hub h;
        QVERIFY(runTask(h.f.container.read(authProvider.notifier)
                            .signInWithPassword(QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"))));
        h.f.container.setUserKey(h.f.currentUserId());
        QVERIFY(h.f.counter->waitIdle());
        h.f.counter->take();

        QVERIFY(h.open());
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(QStringLiteral("youOfferCard")), 10000);
        // The stored offerings answer the question already, so no selector is made.
        QVERIFY(!h.state()->selector());
        QCOMPARE(h.chips(), (QStringList{"Offer services", "Run a business", "Wholesale"}));
        // The card order is not simply the chip order: "Sell a Product" leads although no chip
        // names it.
        QCOMPARE(h.titles(), (QStringList{"Sell a Product", "Offer a Service", "Create a Business Page", "Open a Shop",
                                          "List a Property", "Create Ad Campaign"}));
        // One read and no write: showing the hub to a user with stored offerings must not save
        // them again.
        QCOMPARE(h.profileRequests(), QStringList{QStringLiteral("GET profiles?id=eq.") + h.f.currentUserId()});

        // Her card opens the product form above the shell.
        QVERIFY(h.f.view.click(QStringLiteral("option-/create/product")));
        QCOMPARE(h.f.router.location(), QStringLiteral("/create/product"));
    }

    void guestIsAskedToSignUp()
    {
        Hub h;
        // Set before open(), so the app is in guest mode from the moment it loads.
        guestMode = true;
        QVERIFY(h.open());
        QTRY_VERIFY(h.shown(QStringLiteral("signUpBanner")));
        QVERIFY(h.f.counter->waitIdle());
        // A guest has no profile row to read, so opening the hub must not ask for one.
        QCOMPARE(h.profileRequests(), QStringList());
        QVERIFY(h.shown(QStringLiteral("option-/create/product")));
        // The card is visible to a guest, but clicking it brings up the sign-up prompt, where the
        // seller in the test above got the product form.
        QVERIFY(h.f.view.click(QStringLiteral("option-/create/product")));
        QTRY_VERIFY(h.shown(QStringLiteral("signUpLogIn")));
        QVERIFY(h.f.view.click(QStringLiteral("signUpLogIn")));
        QTRY_COMPARE(h.f.router.location(), QStringLiteral("/splash"));
    }
};

QTEST_MAIN(TestCreateHubE2e)
#include "tst_create_hub_e2e.moc"
