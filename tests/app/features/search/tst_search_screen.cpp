// The search screen driven offscreen: popular searches for a blank query, the clear button, the
// tabs with only the page on show asking, the category chips narrowing products only, the empty
// texts, and the query kept across visits under a fresh field.

#include "features/home/providers/home_provider.h"
#include "features/search/providers/search_provider.h"
#include "features/search/screens/search_screen_state.h"
#include "support/app_fixture.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::search::SearchScreenState;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using namespace kavri::search;

namespace {

// Gives the request as text relative to the fake backend's base URL. brief() relies on its shape:
// one word for the method, a space, then the path and its query.
QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// "products phone", "products phone in 2", "services phone", "categories".
QString brief(const HttpRequest &request)
{
    // Dropping the first word and cutting at "?" leaves the table name. A request with no title
    // filter, such as the categories one, is described by that name alone.
    const QString sent = line(request);
    const QString table = sent.section(QLatin1Char(' '), 1).section(QLatin1Char('?'), 0, 0);
    const int at = sent.indexOf(QLatin1String("title=ilike.%"));
    if (at < 0)
        return table;
    // The 13 skips "title=ilike.%" itself, so "title=ilike.%phone%" yields "phone". The text ends
    // at the next percent sign, so a query containing one would be cut short.
    QString out = table + QLatin1Char(' ') + sent.mid(at + 13).section(QLatin1String("%"), 0, 0);
    const int category = sent.indexOf(QLatin1String("category_id=eq."));
    // The suffix is added only when the request carries a category filter, so an expected
    // "services x" also asserts that no category was sent. The 15 is the length of
    // "category_id=eq.".
    if (category >= 0)
        out += QStringLiteral(" in ") + sent.mid(category + 15).section(QLatin1Char('&'), 0, 0);
    return out;
}

HttpResponse rows(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// A backend whose searches find one row titled after the query, except for "zzz", which finds none.
struct ScreenFixture : AppFixture
{
    // The handler is installed before a screen is loaded, so the requests made while opening
    // already get these answers. It captures nothing, and a test may replace it later.
    ScreenFixture() : AppFixture(QStringLiteral("user-1"))
    {
        backend.fake().setHandler([](const HttpRequest &r) {
            const QString path = r.url.path();
            // Chip 0 is "All", so these rows become chips 1 and 2. Chip numbers and category ids
            // therefore differ: searchCategory2 is "Fashion" and filters by id 4.
            if (path.endsWith(QLatin1String("/categories")))
                return rows(Json::array({{{"id", 2}, {"name", "Phones & Tablets"}, {"is_active", true}},
                                         {{"id", 4}, {"name", "Fashion"}, {"is_active", true}}}));
            // Only the second word of the brief is taken: "products pho" gives "pho", but a query
            // of "Samsung Galaxy" would give a row titled "Samsung". Tests that compare titles
            // need one-word queries.
            const QString query = brief(r).section(QLatin1Char(' '), 1, 1);
            if (query == QLatin1String("zzz"))
                return rows(Json::array());
            const std::string title = query.toStdString();
            if (path.endsWith(QLatin1String("/services")))
                return rows(Json::array({{{"id", "s-" + title}, {"provider_id", "u2"}, {"title", title},
                                          {"starting_price", 50000}, {"status", "approved"},
                                          {"rating", 4.5}, {"review_count", 2}}}));
            return rows(Json::array({{{"id", "p-" + title}, {"seller_id", "u2"}, {"title", title},
                                      {"price", 100}, {"status", "approved"}}}));
        });
    }

    // Loads a new screen over the same provider container, so a second call acts as a later visit
    // with the provider state kept. Returns null if the screen fails to load.
    SearchScreenState *open()
    {
        root = view.load(QStringLiteral("features/search/screens/SearchScreen.qml"));
        view.settle(30);
        return root ? root->findChild<SearchScreenState *>() : nullptr;
    }
    // The text of an item of the screen opened last.
    QString textOf(const char *name) const
    {
        // Searches below root rather than through the view, so that after a second open() the
        // answer comes from the new screen. It needs an open() that succeeded, since root is used
        // unchecked.
        QQuickItem *item = root->findChild<QQuickItem *>(QString::fromLatin1(name));
        // A missing item gives a visible marker instead of an empty string, so a check for an
        // empty field cannot pass because the field was not found.
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
    QQuickItem *root = nullptr;
    // The requests sent since the last call.
    QStringList sent()
    {
        QStringList out;
        const auto &all = backend.fake().requests();
        // The backend's log is read from where the last call stopped. With four requests logged
        // and m_seen at 1, this returns the last three and moves m_seen to 4. Tests also call it
        // and ignore the result, to discard earlier requests.
        for (qsizetype i = m_seen; i < all.size(); ++i)
            out.append(brief(all[i]));
        m_seen = all.size();
        return out;
    }
    // Later calls of sent() list only what is sent from now on.
    void forget() { m_seen = backend.fake().requests().size(); }
    qsizetype m_seen = 0;
    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. A negated check therefore does not tell the two apart.
    bool shown(const char *name) const
    {
        QQuickItem *item = view.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // Text is added to what the field already holds: "ph" and then "o" leave "pho". A failed
    // QVERIFY here returns only from this helper, so the calling test records the failure and
    // carries on.
    void type(const QString &text)
    {
        QVERIFY(view.type(QStringLiteral("searchField"), text));
        view.settle(30);
    }
    // Reads the provider and not the field, because the two can differ, as after a tap on a
    // popular search.
    QString query() { return container.read(searchQueryProvider); }
};

} // namespace

// Each test builds its own ScreenFixture, so no query, tab, category or request log passes from
// one test to the next.
class TestSearchScreen : public QObject
{
    Q_OBJECT
private slots:
    void blankQueryOffersPopularSearches()
    {
        ScreenFixture f;
        SearchScreenState *state = f.open();
        QVERIFY(state);
        // Opening with a blank query loads the categories for the chips and sends no search.
        QCOMPARE(f.sent(), QStringList{"categories"});
        QVERIFY(f.view.find(QStringLiteral("searchField"))->hasActiveFocus());
        QVERIFY(f.shown("popularSearches"));
        QVERIFY(!f.shown("searchClear"));
        QStringList chips;
        for (int i = 0; i < 7; ++i)
            chips.append(f.view.find(QStringLiteral("popularSearch%1").arg(i))->property("text").toString());
        QCOMPARE(chips, (QStringList{"Samsung Galaxy", "Toyota RAV4", "Sofa", "iPhone", "Graphic Designer",
                                     "Kampala apartment", "Electrician"}));

        // Blanks: the clear button stands, the popular searches stay, nothing is asked.
        f.type(QStringLiteral("   "));
        // The query is stored untrimmed. Three spaces count as text for the clear button but as
        // blank for searching.
        QCOMPARE(f.query(), QStringLiteral("   "));
        QVERIFY(f.shown("searchClear"));
        QVERIFY(f.shown("popularSearches"));
        QVERIFY(f.sent().isEmpty());

        QVERIFY(f.view.click(QStringLiteral("searchClear")));
        f.view.settle(30);
        // Clearing must empty both the provider and the field; checking one would not show that
        // the other followed.
        QCOMPARE(f.query(), QString());
        QCOMPARE(f.view.textOf(QStringLiteral("searchField")), QString());
        QVERIFY(!f.shown("searchClear"));
    }

    void eachKeystrokeSearchesTheTabOnShow()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        // Discards the categories request sent on opening, so the next comparison holds searches
        // only.
        f.sent();
        f.type(QStringLiteral("ph"));
        f.type(QStringLiteral("o"));
        // Three keys give three requests, one for each prefix, with no waiting for a pause in the
        // typing.
        QCOMPARE(f.sent(), (QStringList{"products p", "products ph", "products pho"}));
        QVERIFY(!f.shown("popularSearches"));
        QVERIFY(f.shown("searchProductGrid"));
        QCOMPARE(f.view.textOf(QStringLiteral("gridCardTitle")), QStringLiteral("pho"));
        // The page not on show has no model and shows nothing, not a spinner.
        QVERIFY(!f.shown("servicesSpinner"));

        // Services: only its page asks; the products page's provider is dropped, so coming back asks again.
        QVERIFY(f.view.click(QStringLiteral("searchTab1")));
        f.view.settle(30);
        QCOMPARE(f.container.read(searchTabProvider), SearchTab::services);
        QVERIFY(!f.shown("searchCategories"));
        QCOMPARE(f.sent(), QStringList{"services pho"});
        QVERIFY(!f.container.exists(searchResultsProvider));
        QCOMPARE(f.view.textOf(QStringLiteral("serviceTitle")), QStringLiteral("pho"));
        QVERIFY(f.view.click(QStringLiteral("searchTab0")));
        f.view.settle(30);
        QVERIFY(f.shown("searchCategories"));
        QCOMPARE(f.sent(), QStringList{"products pho"});
        QVERIFY(!f.container.exists(serviceSearchResultsProvider));
    }

    void categoryNarrowsProductsOnly()
    {
        ScreenFixture f;
        SearchScreenState *state = f.open();
        QVERIFY(state);
        QCOMPARE(f.view.find(QStringLiteral("searchCategory1"))->property("text").toString(),
                 QStringLiteral("Phones & Tablets"));
        f.type(QStringLiteral("x"));
        f.sent();
        QVERIFY(f.view.click(QStringLiteral("searchCategory2")));
        f.view.settle(30);
        // The query is unchanged, so the one new request comes from the category alone: the third
        // chip, id 4.
        QCOMPARE(f.sent(), QStringList{"products x in 4"});
        QVERIFY(f.view.find(QStringLiteral("searchCategory2"))->property("selected").toBool());
        QVERIFY(!f.view.find(QStringLiteral("searchCategory0"))->property("selected").toBool());
        // Re-tapping the chosen chip asks nothing.
        QVERIFY(f.view.click(QStringLiteral("searchCategory2")));
        f.view.settle(30);
        QVERIFY(f.sent().isEmpty());

        QVERIFY(f.view.click(QStringLiteral("searchTab1")));
        f.view.settle(30);
        QCOMPARE(f.sent(), QStringList{"services x"});
        QVERIFY(f.view.click(QStringLiteral("searchTab0")));
        f.view.settle(30);
        // The category survives the visit to the services tab, even though the services request
        // did not use it. The products request caused by coming back is discarded just below.
        QVERIFY(f.view.find(QStringLiteral("searchCategory2"))->property("selected").toBool());
        f.sent();
        QVERIFY(f.view.click(QStringLiteral("searchCategory0")));
        f.view.settle(30);
        QCOMPARE(f.sent(), QStringList{"products x"});
        // "All" is stored as no category at all, not as an id of its own, which is why the request
        // loses its filter.
        QCOMPARE(f.container.read(searchCategoryProvider), std::nullopt);
    }

    // The usual path: home loaded the categories, and a category was chosen on an earlier visit.
    // The chips show at once with that choice marked, "All" resets it, and they follow the provider.
    void chipsShowWhatTheCategoriesHold()
    {
        ScreenFixture f;
        // Waits for the load to finish before the screen exists, so the chips have their rows from
        // the start. The forget() below then hides this request, and a second "categories" request
        // on opening would fail the comparison.
        QCOMPARE(kavri::test::runTask(f.container.readFuture(kavri::home::categoriesProvider)).size(), 2);
        f.container.read(searchCategoryProvider.notifier).setState(qint64(4));
        f.container.read(searchQueryProvider.notifier).setState(QStringLiteral("x"));
        f.forget();
        QVERIFY(f.open());
        const auto chips = [&f] {
            QStringList out;
            // Walks the chips by number until one is not found, so the list also shows how many
            // there are. A star marks a selected chip: "Fashion*".
            for (int i = 0; QQuickItem *chip = f.view.find(QStringLiteral("searchCategory%1").arg(i)); ++i)
                out << chip->property("text").toString() + (chip->property("selected").toBool() ? "*" : "");
            return out;
        };
        QCOMPARE(chips(), (QStringList{"All", "Phones & Tablets", "Fashion*"}));
        QCOMPARE(f.sent(), QStringList{"products x in 4"});

        QVERIFY(f.view.click(QStringLiteral("searchCategory0")));
        f.view.settle(30);
        QCOMPARE(chips(), (QStringList{"All*", "Phones & Tablets", "Fashion"}));
        QCOMPARE(f.sent(), QStringList{"products x"});

        // The new answer must be in place before the provider is invalidated, or the reload could
        // fetch the old rows again.
        f.backend.fake().setHandler([](const HttpRequest &) -> HttpResponse {
            return rows(Json::array({{{"id", 7}, {"name", "Vehicles"}, {"is_active", true}}}));
        });
        f.container.invalidate(kavri::home::categoriesProvider);
        // The reload is asynchronous, so the comparison is retried. The list shrinks from three
        // chips to two, and "All" stays selected.
        QTRY_COMPARE(chips(), (QStringList{"All*", "Vehicles"}));
    }

    void noMatchShowsEachPagesText()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        // The keys search for "z", "zz" and "zzz" in turn. The first two are answered with a row,
        // so the empty text has to take over from earlier results.
        f.type(QStringLiteral("zzz"));
        QVERIFY(f.shown("productsEmpty"));
        QCOMPARE(f.view.find(QStringLiteral("productsEmpty"))->property("text").toString(),
                 QStringLiteral("No products found."));
        QVERIFY(f.view.click(QStringLiteral("searchTab1")));
        f.view.settle(30);
        QVERIFY(f.shown("servicesEmpty"));
        QCOMPARE(f.view.find(QStringLiteral("servicesEmpty"))->property("text").toString(),
                 QStringLiteral("No service providers found."));
    }

    void failedSearchShowsTheEmptyText()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        // Replaced only after opening, so the categories request has already been answered
        // normally and just the searches fail.
        f.backend.fake().setHandler([](const HttpRequest &) -> HttpResponse {
            throw kavri::backend::TransportError("connection refused");
        });
        f.type(QStringLiteral("phone"));
        QVERIFY(f.shown("productsEmpty"));
        QVERIFY(!f.shown("productsError"));
        // A failed search is silent: it looks like one without matches, with neither an error text
        // on the page nor a message bar.
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    void popularSearchLeavesTheFieldEmpty()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        f.sent();
        // Chips count from 0, so this is the third one, "Sofa". The whole word arrives as one
        // query and causes one request, unlike typing it.
        QVERIFY(f.view.click(QStringLiteral("popularSearch2")));
        f.view.settle(30);
        QCOMPARE(f.query(), QStringLiteral("Sofa"));
        QCOMPARE(f.sent(), QStringList{"products Sofa"});
        QCOMPARE(f.view.textOf(QStringLiteral("searchField")), QString());
        // The clear button follows the text in the field: it stays hidden here although the query
        // is "Sofa".
        QVERIFY(!f.shown("searchClear"));
        QCOMPARE(f.view.textOf(QStringLiteral("gridCardTitle")), QStringLiteral("Sofa"));
        // Typing replaces the query with the typed text.
        f.type(QStringLiteral("b"));
        // The result is "b" and not "Sofab", because typing starts from the empty field.
        QCOMPARE(f.query(), QStringLiteral("b"));
        QCOMPARE(f.sent(), QStringList{"products b"});
    }

    void keptQueryShowsAgainUnderAFreshField()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("lamp"));
        QVERIFY(f.view.click(QStringLiteral("searchTab1")));
        f.view.settle(30);
        f.sent();
        // A new screen: empty field on Products, the kept query's results at once.
        QVERIFY(f.open());
        QCOMPARE(f.textOf("searchField"), QString());
        QCOMPARE(f.root->findChild<QQuickItem *>(QStringLiteral("searchTabs"))->property("currentIndex").toInt(), 0);
        // One request in total: the categories are not loaded again, and the services tab left
        // open on the earlier visit does not search.
        QCOMPARE(f.sent(), QStringList{"products lamp"});
        f.view.settle(30);
        QCOMPARE(f.view.textOf(QStringLiteral("gridCardTitle")), QStringLiteral("lamp"));
    }
};

// The test class is declared in this source file, so the generated moc file must be included below
// for its Q_OBJECT code to be built.
QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
