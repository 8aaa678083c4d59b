// The profile tab and the shop profile editor against the local backend. David's tab shows his own
// and his saved listings (read only). A fresh user posts a listing, finds it on the tab, deletes it
// there (asked first) and it is gone from the tab, the backend and the home lists. A fresh user's
// editor stores every shown field, the header shows the new name, and the next editor reads the
// stored contact and social fields back.

#include "features/auth/providers/auth_providers.h"
#include "data/repositories/products_repository.h"
#include "features/home/providers/home_provider.h"
#include "features/profile/screens/edit_profile_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// Takes the first eight hex digits of a new UUID, so titles from repeated runs against the same
// database stay apart: "Kettle" becomes something like "Kettle 3f9a01bc".
QString unique(const QString &stem)
{
    return stem + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// One running app with its own client, session and window. A test signs in first, posts if it
// needs to, then opens the tab. The fixture is declared first and so destroyed last, which keeps
// the client usable while the destructor cleans up.
struct Tab
{
    LocalAppFixture f{QSize(420, 1600)};
    QQuickItem *app = nullptr;
    // Ids the destructor still has to delete. A test that removes its listing through the tab must
    // clear this list itself.
    QStringList posted;

    // Also runs when a check fails, because the QtTest macros return from the test function and
    // Tab goes out of scope. The deletes are sent through the same client, under whatever session
    // it then holds.
    ~Tab()
    {
        data::ProductsRepository repository(*f.client);
        for (const QString &id : posted)
            runTask(repository.deleteProduct(id));
    }

    void signIn(const QString &name)
    {
        if (!runTask(f.container.read(authProvider.notifier)
                         .signInWithPassword(name + QStringLiteral("@kavri.local"), name + QStringLiteral("-demo-2026"))))
            qFatal("a demo user could not sign in");
        // Must come after the sign-in, because the id is read from the session that the sign-in
        // created.
        f.container.setUserKey(f.currentUserId());
    }
    // Gives a user with no listings and an unedited profile, so a test can compare whole lists and
    // not just look for its own entry. The random part of the address keeps runs from colliding.
    void signUpFresh()
    {
        const QString email = QStringLiteral("profile-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                              + QStringLiteral("@kavri.local");
        if (!runTask(f.container.read(authProvider.notifier).signUpWithPassword(email, QStringLiteral("secret-pass-1"))))
            qFatal("a fresh user could not sign up");
        f.container.setUserKey(f.currentUserId());
    }
    // Creates the listing through the repository, not through the form, and notes its id for the
    // destructor before returning it.
    QString post(const QString &title)
    {
        // Which category comes back does not matter, but the table must hold at least one row, as
        // category[0] is read without a check.
        const Json category = runTask(f.client->from(QStringLiteral("categories")).select(QStringLiteral("id")).limit(1).execute());
        data::ProductsRepository repository(*f.client);
        const QString id = runTask(repository.createProduct(title, QStringLiteral("Made by a test"), QStringLiteral("UGX"),
                                                            QStringLiteral("Used"), QStringLiteral("Testville"), 1000,
                                                            category[0]["id"].get<qint64>(), std::nullopt, {}));
        posted.append(id);
        return id;
    }
    // Asks the backend directly, past the app's providers, so a test can compare the screen with
    // what is really stored. No match gives an empty array.
    Json rows(const QString &table, const QString &select, const QString &column, const QString &value)
    {
        return runTask(f.client->from(table).select(select).eq(column, value).execute());
    }
    // Sets the route before the app is first loaded; a later call just navigates. True means the
    // page's scroller exists, not that its listings have arrived, so callers wait for the cards
    // themselves.
    bool openTab()
    {
        f.router.go(QStringLiteral("/profile"));
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        return app && QTest::qWaitFor([&] { return f.view.find(QStringLiteral("profileScroller")) != nullptr; }, 10000);
    }
    // Walks the item tree depth first from the window's content item, parents before children. The
    // result follows the order of childItems(), which is what lets cardTitles() be compared with a
    // sorted query.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        // The lambda calls itself by name, which needs a declared type; with auto it could not be
        // used inside its own initialiser.
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            // isVisible() is already false when a parent is hidden, so cutting the branch here
            // loses no visible item.
            if (!item->isVisible())
                return;
            if (item->objectName() == name)
                out.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.view.window()->contentItem());
        return out;
    }
    QStringList cardTitles() const
    {
        QStringList out;
        for (QQuickItem *title : all(QStringLiteral("gridCardTitle")))
            out.append(title->property("text").toString());
        return out;
    }
    // Returns the text of the message on show and then hides it, so the next call does not read
    // the same one again. After ten seconds without a message the result is empty and the caller's
    // comparison fails.
    QString message()
    {
        const bool shown = QTest::qWaitFor([&] { return f.context.messages()->shown(); }, 10000);
        const QString text = shown ? f.context.messages()->current().text : QString();
        f.context.messages()->hide();
        return text;
    }
    // A feed without a value counts as an empty list. False therefore proves absence only after
    // the feed has finished loading, which callers have to check first.
    bool listed(const state::FutureProvider<QList<data::Product>> &feed, const QString &id)
    {
        const auto list = f.container.read(feed).valueOr({});
        return std::any_of(list.begin(), list.end(), [&](const data::Product &p) { return p.id() == id; });
    }
};

// Keeps the order of the rows, so comparing with cardTitles() checks the sorting as well as the
// content.
QStringList titlesOf(const Json &rows)
{
    QStringList out;
    for (const Json &row : rows)
        out.append(QString::fromStdString(row["title"].get<std::string>()));
    return out;
}

} // namespace

class TestProfileE2e : public QObject
{
    Q_OBJECT
private slots:
    // David's own listings, newest first, then the listings he saved (read only).
    void davidSeesOwnAndSavedListings()
    {
        Tab t;
        t.signIn(QStringLiteral("david"));
        const QString me = t.f.currentUserId();
        // The order matters: these titles are compared with the cards position by position.
        const Json own = runTask(t.f.client->from(QStringLiteral("products")).select(QStringLiteral("title"))
                                     .eq(QStringLiteral("seller_id"), me).order(QStringLiteral("created_at")).execute());
        const Json favourites = t.rows(QStringLiteral("favorites"), QStringLiteral("entity_id"), QStringLiteral("user_id"), me);
        QStringList saved;
        // One query for each favourite. An entity_id that matches no product gives no rows and so
        // adds no title.
        for (const Json &row : favourites) {
            const QString id = QString::fromStdString(row["entity_id"].get<std::string>());
            saved += titlesOf(t.rows(QStringLiteral("products"), QStringLiteral("title"), QStringLiteral("id"), id));
        }
        // Guards the comparisons below: with no demo data, two empty lists would be equal and
        // prove nothing.
        QVERIFY(own.size() >= 2);
        QVERIFY(saved.size() >= 4);

        QVERIFY(t.openTab());
        QTRY_COMPARE_WITH_TIMEOUT(t.cardTitles(), titlesOf(own), 10000);
        QCOMPARE(t.f.view.textOf(QStringLiteral("profileName")), QStringLiteral("David Kato"));
        QVERIFY(t.f.view.click(QStringLiteral("savedTab")));
        QTRY_VERIFY_WITH_TIMEOUT(t.cardTitles().size() == saved.size(), 10000);
        QStringList shown = t.cardTitles();
        // The order of saved listings is not part of this test, so both sides are sorted before
        // comparing.
        shown.sort();
        saved.sort();
        QCOMPARE(shown, saved);
        QVERIFY(t.all(QStringLiteral("deleteListingButton")).isEmpty());
    }

    // A fresh user's listing shows on the tab; deleting it there (after the question) removes it from
    // the tab, the backend and the home lists.
    void freshUserDeletesAListing()
    {
        Tab t;
        t.signUpFresh();
        const QString title = unique(QStringLiteral("Profile tab kettle"));
        const QString id = t.post(title);
        // The callbacks do nothing; the subscriptions keep both home lists in use while the
        // profile tab deletes the listing.
        auto trending = t.f.container.listen(home::trendingProductsProvider, [] {});
        auto newest = t.f.container.listen(home::justListedProvider, [] {});
        // The newest list is the one that must contain a fresh listing; nothing is assumed about
        // the trending one.
        QTRY_VERIFY_WITH_TIMEOUT(t.listed(home::justListedProvider, id), 10000);

        QVERIFY(t.openTab());
        QTRY_COMPARE_WITH_TIMEOUT(t.cardTitles(), QStringList{title}, 10000);
        // value(0) gives a null pointer for an empty list, where at(0) would assert.
        QVERIFY(t.f.view.clickAt(t.all(QStringLiteral("deleteListingButton")).value(0)));
        QTRY_VERIFY(t.f.view.find(QStringLiteral("deleteListingConfirm")));
        t.f.view.settle(350);
        QCOMPARE(t.f.view.textOf(QStringLiteral("deleteListingQuestion")),
                 QLatin1Char('"') + title + QStringLiteral("\" will be permanently removed. This cannot be undone."));
        QVERIFY(t.f.view.click(QStringLiteral("deleteListingConfirm")));
        QCOMPARE(t.message(), QStringLiteral("Listing deleted"));
        // The listing is already gone, so the destructor must not delete it a second time.
        t.posted.clear();

        QTRY_VERIFY_WITH_TIMEOUT(t.f.view.find(QStringLiteral("listingsEmpty")), 10000);
        QCOMPARE(t.f.view.textOf(QStringLiteral("emptyTabButton")), QStringLiteral("Post a listing"));
        QCOMPARE(t.rows(QStringLiteral("products"), QStringLiteral("id"), QStringLiteral("id"), id).size(), 0u);
        // A reloading provider can still hold its previous list, and listed() is false when there
        // is no value. Both conditions are needed before absence means anything.
        QTRY_VERIFY_WITH_TIMEOUT(t.f.container.read(home::justListedProvider).hasValue()
                                     && !t.f.container.read(home::justListedProvider).isLoading(), 10000);
        QVERIFY(!t.listed(home::justListedProvider, id));
        QTRY_VERIFY_WITH_TIMEOUT(!t.f.container.read(home::trendingProductsProvider).isLoading(), 10000);
        QVERIFY(!t.listed(home::trendingProductsProvider, id));
    }

    // The editor stores every field it shows; the tab shows the new name and the next editor reads
    // the stored values back.
    void editorStoresEveryShownField()
    {
        Tab t;
        t.signUpFresh();
        const QString me = t.f.currentUserId();
        QVERIFY(t.openTab());
        QTRY_VERIFY_WITH_TIMEOUT(t.f.view.find(QStringLiteral("editShopButton")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(t.f.view.find(QStringLiteral("editShopButton"))->property("text").toString(),
                                  QStringLiteral("Edit Shop"), 10000);

        // Field key and text to enter, in the same order as the columns list below, because the
        // two are matched by index: entry 4 is phone here and contact_phone there. The spaces
        // around the shop name check that it is trimmed.
        const QList<std::pair<QString, QString>> typed{
            {"shopName", " Kettle Corner "},  {"bio", "Kettles and pans"},   {"city", "Jinja"},
            {"country", "Uganda"},            {"phone", "+256 700 111"},     {"whatsapp", "+256 700 222"},
            {"website", "kettle.example"},    {"instagram", "@kettles"},     {"facebook", "https://facebook.com/kettles"},
            {"tiktok", "@kettletok"},         {"youtube", "https://youtube.com/@kettles"}, {"twitter", "@kettle_x"}};
        // Ready means that the first field exists and is enabled and that the navigator has
        // finished its transition. Used for both the first and the second editor.
        const auto openEditor = [&] {
            if (!t.f.view.click(QStringLiteral("editShopButton")))
                return false;
            return QTest::qWaitFor([&] {
                auto *field = t.f.view.find(QStringLiteral("field-shopName"));
                return field && field->isEnabled() && !t.f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool();
            }, 10000);
        };
        QVERIFY(openEditor());
        // Writes the text property directly instead of sending keys, so whatever the field held
        // before is replaced.
        for (const auto &[key, text] : typed)
            t.f.view.find(QStringLiteral("field-") + key)->setProperty("text", text);
        QVERIFY(t.f.view.click(QStringLiteral("saveChangesButton")));
        QCOMPARE(t.message(), QStringLiteral("Shop profile saved!"));
        QTRY_VERIFY(!t.f.view.find(QStringLiteral("editProfilePage")));

        const Json row = t.rows(QStringLiteral("profiles"),
                                QStringLiteral("first_name,bio,city,country,contact_phone,whatsapp,website,instagram,"
                                               "facebook,tiktok,youtube,twitter"),
                                QStringLiteral("id"), me)[0];
        const QStringList columns{"first_name", "bio",     "city",      "country",  "contact_phone", "whatsapp",
                                  "website",    "instagram", "facebook", "tiktok", "youtube",       "twitter"};
        // " Kettle Corner " must be stored as "Kettle Corner"; the other texts have no outer
        // spaces and must come back unchanged.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(QString::fromStdString(row[columns[i].toStdString()].get<std::string>()), typed[i].second.trimmed());
        QTRY_COMPARE_WITH_TIMEOUT(t.f.view.textOf(QStringLiteral("profileName")), QStringLiteral("Kettle Corner"), 10000);

        // The first editor page is gone by now, so the fields of this one cannot simply still hold
        // the typed text.
        QVERIFY(openEditor());
        for (const auto &[key, text] : typed)
            QCOMPARE(t.f.view.textOf(QStringLiteral("field-") + key), text.trimmed());
    }
};

QTEST_MAIN(TestProfileE2e)
#include "tst_profile_e2e.moc"
