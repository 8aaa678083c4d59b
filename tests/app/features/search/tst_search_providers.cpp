// The search result providers: what each query sends (trimmed, blank sends nothing, the category for
// products only), failures as empty lists, answers to an older query dropped, and the providers
// dropped once nothing watches them.

#include "features/search/providers/search_provider.h"
#include "support/app_fixture.h"
#include "support/counting_transport.h"

#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::data::Product;
using kavri::data::Service;
using kavri::state::AsyncValue;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::runTask;
using namespace kavri::search;

namespace {

QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// The search filters of a request line: its title and category filters and its limit.
QString filtersOf(const QString &sent)
{
    QStringList kept;
    // The part before the first question mark, for instance "GET products". Everything after it is
    // split into its parameters, and those kept stay in the order in which they were sent.
    const QString table = sent.section(QLatin1Char('?'), 0, 0);
    for (const QString &part : sent.section(QLatin1Char('?'), 1).split(QLatin1Char('&')))
        if (part.startsWith(QLatin1String("title=")) || part.startsWith(QLatin1String("category_id="))
            || part.startsWith(QLatin1String("limit=")))
            kept.append(part);
    // "GET products?select=*&title=ilike.%ph%&limit=30" becomes "GET
    // products?title=ilike.%ph%&limit=30", so the tests do not depend on the selected columns or
    // other filters.
    return table + QLatin1Char('?') + kept.join(QLatin1Char('&'));
}

HttpResponse rows(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// One product row whose title is the searched text, so a test sees which query an answer belongs to.
Json productRow(const QString &title)
{
    return Json{{"id", ("p-" + title).toStdString()}, {"seller_id", "s1"}, {"title", title.toStdString()},
                {"price", 100}, {"currency", "UGX"}, {"status", "approved"}};
}

// The counterpart of productRow for the services table, again with the searched text as title.
Json serviceRow(const QString &title)
{
    return Json{{"id", ("s-" + title).toStdString()}, {"provider_id", "u1"}, {"title", title.toStdString()},
                {"starting_price", 100}, {"currency", "UGX"}, {"status", "approved"}, {"rating", 0}, {"review_count", 0}};
}

// The title searched by a request ("title=ilike.%phone%" -> "phone").
QString searched(const HttpRequest &request)
{
    const QString sent = line(request);
    const int at = sent.indexOf(QLatin1String("title=ilike.%"));
    // 13 is the length of "title=ilike.%", so the text starts right after the first percent sign
    // and ends before the next one. The request must carry a title filter.
    return sent.mid(at + 13).section(QLatin1String("%"), 0, 0);
}

// Answers each search with exactly one row titled after its query, and lists the requests sent
// since the last forget().
struct SearchFixture : AppFixture
{
    SearchFixture()
    {
        backend.fake().setHandler([](const HttpRequest &r) {
            // The table is told from the end of the path, as products and services need rows of
            // different shapes.
            const bool services = r.url.path().endsWith(QLatin1String("/services"));
            return rows(Json::array({services ? serviceRow(searched(r)) : productRow(searched(r))}));
        });
    }
    QStringList sent()
    {
        QStringList out;
        const auto &all = backend.fake().requests();
        // Starts at the mark left by forget(). The fake's own list is not cleared, so
        // requestCount() would still include the earlier ones.
        for (qsizetype i = m_seen; i < all.size(); ++i)
            out.append(filtersOf(line(all[i])));
        return out;
    }
    // Later calls of sent() list only what is sent from now on.
    void forget() { m_seen = backend.fake().requests().size(); }
    qsizetype m_seen = 0;
    void setQuery(const QString &q) { container.read(searchQueryProvider.notifier).setState(q); }
    // std::nullopt stands for no category, which leaves the category filter out.
    void setCategory(std::optional<qint64> c) { container.read(searchCategoryProvider.notifier).setState(c); }
};

} // namespace

class TestSearchProviders : public QObject
{
    Q_OBJECT
private slots:
    void queriesAsSent_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QStringList>("services");

        // A category is set here too, and on its own it must not cause a request.
        QTest::newRow("blank") << "   " << QVariant(4) << QStringList{} << QStringList{};
        QTest::newRow("empty") << "" << QVariant() << QStringList{} << QStringList{};
        // The blanks at both ends go, while the two between the words are both kept and show as
        // two plus signs in the request line.
        QTest::newRow("trimmed, inner blanks kept")
            << "  red  sofa " << QVariant() << QStringList{"GET products?title=ilike.%red++sofa%&limit=30"}
            << QStringList{"GET services?title=ilike.%red++sofa%&limit=30"};
        QTest::newRow("category narrows products only")
            << "phone" << QVariant(5) << QStringList{"GET products?title=ilike.%phone%&category_id=eq.5&limit=30"}
            << QStringList{"GET services?title=ilike.%phone%&limit=30"};
    }
    void queriesAsSent()
    {
        QFETCH(QString, query);
        QFETCH(QVariant, category);
        QFETCH(QStringList, products);
        QFETCH(QStringList, services);

        SearchFixture f;
        f.setQuery(query);
        f.setCategory(category.isValid() ? std::optional<qint64>(category.toLongLong()) : std::nullopt);
        const QList<Product> found = runTask(f.container.readFuture(searchResultsProvider));
        QCOMPARE(f.sent(), products);
        // Each request is answered with one row, so the number of results equals the number of
        // requests: 0 for a blank query, 1 otherwise.
        QCOMPARE(found.size(), products.size());
        // Without this the product request would still be listed when the service requests are
        // compared.
        f.forget();
        const QList<Service> foundServices = runTask(f.container.readFuture(serviceSearchResultsProvider));
        QCOMPARE(f.sent(), services);
        QCOMPARE(foundServices.size(), services.size());
    }

    void failureIsAnEmptyList()
    {
        SearchFixture f;
        // Replaces the fixture's handler, so it has to come after the fixture is built and before
        // anything is read.
        f.backend.fake().setHandler([](const HttpRequest &) -> HttpResponse {
            throw kavri::backend::TransportError("connection refused");
        });
        f.setQuery(QStringLiteral("phone"));
        // Both providers are listened to before the event loop runs, so both reads get done in the
        // one settle() below and their values are still held when read.
        auto products = f.container.listen(searchResultsProvider, [] {});
        auto services = f.container.listen(serviceSearchResultsProvider, [] {});
        f.view.settle(30);
        const auto p = f.container.read(searchResultsProvider);
        const auto s = f.container.read(serviceSearchResultsProvider);
        // isLoading() is checked as well, since a read that has not finished would not show how
        // the failure ended.
        QVERIFY(!p.isLoading() && !p.hasError() && p.value().isEmpty());
        QVERIFY(!s.isLoading() && !s.hasError() && s.value().isEmpty());
    }

    void answerToAnOlderQueryIsDropped()
    {
        SearchFixture f;
        // The first query's answer takes longer than the second's.
        f.backend.fake().setDelay([](const HttpRequest &r) { return searched(r) == QLatin1String("ph") ? 150 : 10; });
        QStringList shown;
        auto subscription = f.container.listen(searchResultsProvider, [&](const AsyncValue<QList<Product>> &v) {
            // Loading states are left out, so shown holds finished results only. An empty result
            // is recorded as "(none)" and would make the comparison below fail.
            if (!v.isLoading() && v.hasValue())
                shown.append(v.value().isEmpty() ? QStringLiteral("(none)") : v.value().first().title());
        });
        f.setQuery(QStringLiteral("ph"));
        // Long enough for the first request to go out, but far short of the 150 its answer takes.
        // Without this pause the query could change before "ph" was ever sent.
        f.view.settle(20);
        f.setQuery(QStringLiteral("phone"));
        // Must outlast the slow answer, or the test would end before the old result had a chance
        // to replace the new one.
        f.view.settle(300);
        // Both requests were sent, so it is the late answer that is dropped and not the request
        // that was skipped.
        QCOMPARE(f.sent(), (QStringList{"GET products?title=ilike.%ph%&limit=30",
                                        "GET products?title=ilike.%phone%&limit=30"}));
        QCOMPARE(shown, QStringList{"phone"});
        QCOMPARE(f.container.read(searchResultsProvider).value().first().title(), QStringLiteral("phone"));
    }

    void blankAtTheEndsAsksNothingNew()
    {
        SearchFixture f;
        auto subscription = f.container.listen(searchResultsProvider, [] {});
        f.setQuery(QStringLiteral("sofa"));
        f.view.settle(30);
        // The query state does change, from "sofa" to "sofa ", but both trim to the same text, so
        // the one request must not be repeated.
        f.setQuery(QStringLiteral("sofa "));
        f.view.settle(30);
        QCOMPARE(f.sent(), QStringList{"GET products?title=ilike.%sofa%&limit=30"});
    }

    void droppedWhenUnwatched()
    {
        SearchFixture f;
        f.setQuery(QStringLiteral("sofa"));
        {
            // The subscription ends with this inner block, which is how the provider loses its
            // only listener.
            auto subscription = f.container.listen(searchResultsProvider, [] {});
            f.view.settle(30);
            QVERIFY(f.container.exists(searchResultsProvider));
        }
        // The event loop gets to run before the check, as the provider need not be gone the moment
        // its subscription ends.
        f.view.settle(30);
        QVERIFY(!f.container.exists(searchResultsProvider));
        auto again = f.container.listen(searchResultsProvider, [] {});
        f.view.settle(30);
        // The query is the same as before, yet it is sent a second time: the earlier result went
        // with the dropped provider.
        QCOMPARE(f.sent().size(), 2);
    }
};

QTEST_MAIN(TestSearchProviders)
#include "tst_search_providers.moc"
