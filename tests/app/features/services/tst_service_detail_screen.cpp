// The service page over a scripted backend: its states with the skeleton's way back and the exact
// requests of each first load, a second opening that asks nothing, what owner, visitor and guest see,
// package prices in the service's own currency, the texts chosen from a service and its reviews,
// choosing a package (kept through a reload), the chat with the provider, sharing, and the owner's
// edit (one update, then the page loads again).

#include "core/i18n/locale_provider.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/home_provider.h"
#include "features/services/providers/service_detail_provider.h"
#include "features/services/providers/service_providers.h"
#include "features/services/screens/service_detail_screen_state.h"
#include "core/ui/user_text.h"
#include "support/pause_meter.h"
#include "support/app_fixture.h"
#include "support/disc_legibility.h"

#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::services::ServiceDetailScreenState;
using kavri::services::ServiceTexts;
using kavri::test::AppFixture;

namespace {

// Owner of the scripted service. Signing in with this id makes the viewer the owner, and any other
// id makes a visitor.
const QString kProvider = QStringLiteral("brian");

// "GET services?select=...&id=eq.b1" with the query decoded.
QString describe(const HttpRequest &request)
{
    // Takes everything behind the first "/rest/v1/", so "/rest/v1/services" gives "services". A
    // path without that part gives an empty string.
    const QString path = request.url.path().section(QLatin1String("/rest/v1/"), 1);
    const QString query = request.url.query(QUrl::FullyDecoded);
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + path + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

// "GET services", "PATCH services", "GET reviews", ...
QString brief(const HttpRequest &request)
{
    // Without the query, since these strings are also the keys of Backend::failing and the cases
    // in Backend::answer().
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.path().section(QLatin1String("/rest/v1/"), 1);
}

// Wraps a JSON value as a response with its content type, and is used for refusals as well as for
// rows.
HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// Package of service b1 with a fixed delivery time and description; tests vary only id, name and
// price.
Json package(const std::string &id, const std::string &name, double price)
{
    return Json{{"id", id}, {"service_id", "b1"}, {"package_name", name}, {"price", price},
                {"delivery_time", "2 days"}, {"description", "Parts included"}};
}

// A complete service that tests change through top-level keys. A nested value is replaced as a
// whole: passing a provider with two names drops its photo, level and rating.
Json serviceRow(Json changes = Json::object())
{
    // The service's rating of 4.25 differs from the provider's 4.7 on purpose of the checks: "4.3"
    // in the rating line can only be the service's own.
    Json row{{"id", "b1"},
             {"provider_id", kProvider.toStdString()},
             {"title", "Emergency Plumbing Repairs"},
             {"description", "Leaks, blocked drains and burst pipes."},
             {"starting_price", 1500},
             {"currency", "KES"},
             {"service_area", "Nairobi"},
             {"experience_years", 10},
             {"rating", 4.25},
             {"review_count", 1},
             {"service_images", Json::array({Json{{"image_url", "https://img.test/1.jpg"}, {"sort_order", 0}}})},
             {"service_packages", Json::array({package("k1", "Basic", 1500), package("k2", "Standard", 25000)})},
             {"provider", Json{{"first_name", "Brian"}, {"last_name", "Otieno"}, {"profile_photo", nullptr},
                               {"verification_level", 1}, {"rating", 4.7}}}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// The number makes id, comment, reviewer and last name distinct. The lower-case first name lets
// texts() see that the letter is put in upper case while the name stays as written.
Json reviewRow(int n, Json changes = Json::object())
{
    Json row{{"id", "r" + std::to_string(n)},
             {"rating", 4},
             {"comment", "Review " + std::to_string(n)},
             {"created_at", "2026-03-03T10:00:00Z"},
             {"reviewer_id", "u" + std::to_string(n)},
             {"entity_type", "service"},
             {"entity_id", "b1"},
             {"reviewer", Json{{"first_name", "esther"}, {"last_name", std::to_string(n)}}}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// A small store rather than fixed answers: an update changes the row, so the load after it returns
// the new values. Tests may change the fields between requests.
struct Backend
{
    // Keyed by the id the page asks for. An id that is not in here makes the service not found.
    QMap<QString, Json> services{{QStringLiteral("b1"), serviceRow()}};
    Json reviews = Json::array({reviewRow(1), reviewRow(2)});
    // Holds strings in the form of brief(), for example "GET services". A listed request is
    // refused until it is taken out again.
    QSet<QString> failing;

    HttpResponse answer(const HttpRequest &request)
    {
        const QString b = brief(request);
        // Checked before anything else, so a refused update leaves the stored row as it was.
        if (failing.contains(b))
            return json(400, Json{{"code", "P0001"}, {"message", "the backend refused"}, {"details", nullptr},
                                  {"hint", nullptr}});
        const QUrlQuery query(request.url);
        if (b == QLatin1String("GET services")) {
            // The filter arrives as "eq.b1", and cutting three characters leaves the id "b1".
            const QString id = query.queryItemValue(QStringLiteral("id")).mid(3);
            // An unknown id is answered with 200 and an empty array, which is what separates "not
            // found" from the error state.
            return json(200, services.contains(id) ? Json::array({services.value(id)}) : Json::array());
        }
        if (b == QLatin1String("PATCH services")) {
            // Writes the sent columns over row b1, whatever id the request names, and returns the
            // changed row. Columns that were not sent keep their values.
            const Json body = Json::parse(request.body.toStdString());
            for (auto it = body.begin(); it != body.end(); ++it)
                services[QStringLiteral("b1")][it.key()] = it.value();
            return json(200, Json::array({services.value(QStringLiteral("b1"))}));
        }
        if (b == QLatin1String("GET reviews"))
            return json(200, reviews);
        // Lookups with and without a conversation filter both name c-9, the id message() then
        // expects in the route /chat/c-9.
        if (b == QLatin1String("GET conversation_participants")) {
            if (query.hasQueryItem(QStringLiteral("conversation_id")))
                return json(200, Json::array({Json{{"conversation_id", "c-9"}}}));
            return json(200, Json::array({Json{{"conversation_id", "c-9"}}}));
        }
        return json(200, Json::array());
    }
};

// The page with its backend, a fixed clock and two counted providers. Member order matters: the
// counters and the data stand before the fixture, because its overrides refer to the counters and
// its handler reads the data, so they must be built earlier and destroyed later.
struct Screen
{
    // The clock stands at 5 March 2026, 10:00 UTC, exactly two days after the scripted reviews, so
    // ages do not depend on the day the tests run. A null user is a guest.
    explicit Screen(std::optional<QString> user = QStringLiteral("client-1"))
        : f(std::move(user), QSize(400, 1400),
            {ui::clockProvider.overrideWithValue(
                 ui::Clock::fixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC))),
             home::featuredServicesProvider.overrideWith(counting(featuredBuilds)),
             services::myServicesProvider.overrideWith(counting(myServicesBuilds))})
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return data.answer(r); });
    }
    // Replaces the page but keeps the container, so whatever the providers hold is still there for
    // the next opening. On failure state is null and not a leftover pointer.
    bool open(const QString &id = QStringLiteral("b1"))
    {
        delete root;
        root = f.view.load(QStringLiteral("features/services/screens/ServiceDetailScreen.qml"),
                           {{QStringLiteral("itemId"), id}});
        state = root ? root->findChild<ServiceDetailScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Waits for the service first and then for the reviews to leave "loading". Reviews that failed
    // count as finished too, which bareService() relies on.
    bool loaded()
    {
        return open() && QTest::qWaitFor([this] { return state->phase() == QLatin1String("loaded"); })
               && QTest::qWaitFor([this] { return state->reviewsState() != QLatin1String("loading"); });
    }
    // Waits until nothing is on its way, then lists what was sent since the last call.
    QStringList sent(bool whole = false)
    {
        // The pause comes before the list is read, so that requests still to be sent are counted
        // in this call and not in the next one.
        f.view.settle(60);
        QStringList out;
        const auto &all = f.backend.fake().requests();
        // Starts at the first request not yet reported. Calling sent() and ignoring the result is
        // how tests skip what happened so far.
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append(whole ? describe(all[i]) : brief(all[i]));
        seen = all.size();
        return out;
    }
    bool shown(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    // Empty when no bar is up, so a bar that has gone is not mistaken for a current one.
    QString bar() { return f.context.messages()->shown() ? f.context.messages()->current().text : QString(); }

    // Builds a provider body that returns an empty list and adds one to the given counter each
    // time it runs. The counter is held by reference and must outlive the container.
    static std::function<QCoro::Task<QList<data::Service>>(state::Ref &)> counting(int &builds)
    {
        return [&builds](state::Ref &) -> QCoro::Task<QList<data::Service>> {
            ++builds;
            co_return QList<data::Service>();
        };
    }

    int featuredBuilds = 0;
    int myServicesBuilds = 0;
    Backend data;
    AppFixture f;
    QPointer<QQuickItem> root;
    ServiceDetailScreenState *state = nullptr;
    // Number of requests already reported by sent().
    qsizetype seen = 0;
};

// Ends in "id=eq." so that each row can add its own id. The exact text pins the joined tables and
// columns of the one request that loads the service.
const QString kServiceQuery = QStringLiteral(
    "GET services?select=*,service_images(image_url,sort_order),service_packages(*),"
    "provider:profiles(first_name,last_name,profile_photo,verification_level,rating)&id=eq.");
// The five newest reviews of service b1, with the reviewers' names and photos joined in.
const QString kReviewsQuery = QStringLiteral(
    "GET reviews?select=*,reviewer:profiles(first_name,last_name,profile_photo)&entity_type=eq.service"
    "&entity_id=eq.b1&order=created_at.desc.nullslast&limit=5");

} // namespace

// Every page test makes its own Screen and so starts with nothing cached; texts() and
// packagePrices() call the text functions directly.
class TestServiceDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // Loading (the skeleton with its back control), failed, not found and loaded, with exactly what
    // each first load sends.
    void states_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("requests");
        // Only this row expects the reviews request. The other two show that reviews are not asked
        // for when there is no service to show.
        QTest::newRow("loaded") << "b1" << false << "loaded" << "" << QStringList{kServiceQuery + "b1", kReviewsQuery};
        QTest::newRow("not found") << "nope" << false << "notFound" << "Service not found."
                                   << QStringList{kServiceQuery + "nope"};
        // The expected text stops in the middle of the exception, since it is compared as a
        // beginning only.
        QTest::newRow("failed") << "b1" << true << "error"
                                << "Failed to load service: PostgrestException(message: the backend refused"
                                << QStringList{kServiceQuery + "b1"};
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
            s.data.failing << QStringLiteral("GET services");
        // Without a delay the service could arrive before the skeleton is looked at.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        QVERIFY(s.open(id));
        QCOMPARE(s.state->phase(), QStringLiteral("loading"));
        QVERIFY(s.shown(QStringLiteral("serviceSkeleton")));
        // Gives the back control a page to return to. The router does not own the page here, so
        // the page stays loaded after the pop and its request can finish.
        s.f.router.go(QStringLiteral("/home"));
        s.f.router.push(QStringLiteral("/service/") + id);
        QVERIFY(s.f.view.click(QStringLiteral("skeletonBackButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));
        // The load was started before the back control was used and must still reach its final
        // phase.
        QTRY_COMPARE(s.state->phase(), phase);
        s.f.view.settle(100);
        QCOMPARE(s.sent(true), requests);
        if (phase == QLatin1String("loaded")) {
            QVERIFY(!s.shown(QStringLiteral("serviceSkeleton")));
            QCOMPARE(s.f.view.textOf(QStringLiteral("serviceTitle")), QStringLiteral("Emergency Plumbing Repairs"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("providerName")), QStringLiteral("Brian Otieno"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("providerExperience")), QStringLiteral("10 years experience"));
            QVERIFY(s.shown(QStringLiteral("providerVerified")));
            // The service's 4.25 is shown with one decimal, and the half goes up to 4.3.
            QCOMPARE(s.f.view.textOf(QStringLiteral("ratingLine")), QStringLiteral("4.3 (1 reviews)"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("startingPrice")), QStringLiteral("From KES 1500"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("serviceArea")), QStringLiteral("Nairobi"));
            QVERIFY(s.shown(QStringLiteral("aboutCard")));
            QVERIFY(s.shown(QStringLiteral("packagesHeading")));
            // Headings start at the start edge of their card and of the page's column, in either direction.
            s.f.view.settle(50);
            // Both items are measured in scene coordinates, because the heading and its frame have
            // different parents.
            const auto box = [](QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            // Distance from the edge where text begins: the left edge normally, the right edge
            // when the app runs right to left.
            const auto fromStart = [&](const char *name, QQuickItem *frame) {
                const QRectF item = box(s.f.view.find(QString::fromLatin1(name)));
                return s.f.context.rightToLeft() ? box(frame).right() - item.right() : item.left() - box(frame).left();
            };
            // The about heading sits 16 inside its card, while the packages heading below lines up
            // with the card's outer edge.
            QCOMPARE(fromStart("aboutHeading", s.f.view.find(QStringLiteral("aboutCard"))), 16.0);
            QCOMPARE(fromStart("packagesHeading", s.f.view.find(QStringLiteral("aboutCard"))), 0.0);
            QVERIFY(!s.shown(QStringLiteral("galleryEmpty")));
            // The reviews are requested separately and may arrive after the service, so the rows
            // are waited for.
            QTRY_COMPARE(s.state->reviewRows().size(), 2);
        } else {
            QVERIFY2(s.f.view.textOf(QStringLiteral("serviceMessage")).startsWith(message),
                     qPrintable(s.f.view.textOf(QStringLiteral("serviceMessage"))));
        }
    }

    // The title card's rating starts at the start edge and the price sits at the end, apart, in either
    // direction.
    void ratingAndPriceFollowTheTextDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("arabic") << "ar";
    }
    // Run in a left-to-right and a right-to-left language, because the row has to be mirrored and
    // not merely aligned.
    void ratingAndPriceFollowTheTextDirection()
    {
        QFETCH(QString, language);
        Screen s;
        // Set before the page is opened, so the first layout is already in the chosen direction.
        kavri::test::runTask(s.f.container.read(i18n::localeProvider.notifier).set(language));
        QVERIFY(s.loaded());
        s.f.view.settle(30);
        QQuickItem *card = s.f.view.find(QStringLiteral("titleCard"));
        // Measured inside the title card, so that 16 below is the distance to the card's own edge
        // wherever the card lies on the page.
        const auto box = [&](const QString &name) {
            QQuickItem *item = s.f.view.find(name);
            return item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF rating = box(QStringLiteral("ratingLine"));
        const QRectF price = box(QStringLiteral("startingPrice"));
        // In Arabic the start is on the right: the rating lies to the right of the price, and the
        // price ends 16 from the left edge. English is the mirror image.
        if (language == QLatin1String("ar")) {
            QVERIFY(rating.left() > price.right());
            QCOMPARE(price.left(), 16.0);
        } else {
            QVERIFY(rating.right() < price.left());
            QCOMPARE(price.right(), card->width() - 16.0);
        }
    }

    // The service and its reviews are kept for the run: a second opening asks nothing; a failure is
    // not kept, so the next opening asks again.
    // The round buttons over the gallery keep the page scrolling beneath them out of sight.
    void roundButtonsHideThePageBeneath()
    {
        Screen s;
        // Half the usual height, so the content is taller than the view and can be scrolled under
        // the buttons.
        s.f.view.resize(QSize(400, 700));
        QVERIFY(s.open());
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        const QString shown = kavri::test::discsHideThePageBeneath(
            s.f.view, QStringLiteral("serviceScroller"), {QStringLiteral("backButton"), QStringLiteral("shareButton")},
            QStringLiteral("gallery"));
        // The helper's text names what was seen through the buttons, and an empty text means
        // nothing was.
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    // The container lives on while the page is replaced, so the second opening of b1 reads the
    // kept result. For b2 the first load fails, and only then is its row added.
    void keptForTheRun()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.sent();
        QVERIFY(s.open());
        // Checked without waiting: a kept service has to be there as soon as the page is open.
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.sent(), QStringList());

        s.data.failing << QStringLiteral("GET services");
        // A different id has its own entry, so the b1 kept above cannot answer for it.
        QVERIFY(s.open(QStringLiteral("b2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("error"));
        s.data.failing.clear();
        s.data.services.insert(QStringLiteral("b2"), serviceRow(Json{{"id", "b2"}}));
        // Skips the failed request, so the list below holds only what the second opening of b2
        // sent.
        s.sent();
        QVERIFY(s.open(QStringLiteral("b2")));
        QTRY_COMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.sent(), (QStringList{"GET services", "GET reviews"}));
    }

    // A bare service: the grey block, no about card, no packages heading; reviews that fail show
    // nothing, none give "No reviews yet.".
    void bareService()
    {
        Screen s;
        // Lists are emptied, the description is an empty text and two columns are null, so each
        // optional part of the page meets its own kind of missing value.
        s.data.services[QStringLiteral("b1")] =
            serviceRow(Json{{"service_images", Json::array()}, {"service_packages", Json::array()},
                            {"description", ""}, {"service_area", nullptr}, {"experience_years", nullptr}});
        s.data.reviews = Json::array();
        QVERIFY(s.loaded());
        QVERIFY(s.shown(QStringLiteral("galleryEmpty")));
        QVERIFY(!s.shown(QStringLiteral("aboutCard")));
        QVERIFY(!s.shown(QStringLiteral("packagesHeading")));
        QVERIFY(!s.shown(QStringLiteral("providerExperience")));
        QVERIFY(!s.shown(QStringLiteral("serviceArea")));
        // With no packages there is nothing to choose first, and the chosen id stays empty.
        QCOMPARE(s.state->selectedPackageId(), QString());
        QVERIFY(s.shown(QStringLiteral("noReviews")));

        // A second app with a backend of its own, so the empty reviews of the first do not affect
        // it.
        Screen failed;
        failed.data.failing << QStringLiteral("GET reviews");
        QVERIFY(failed.loaded());
        // A failed load ends in "none" and shows neither a spinner nor the "no reviews" text,
        // because nothing is known about whether there are reviews.
        QCOMPARE(failed.state->reviewsState(), QStringLiteral("none"));
        QVERIFY(!failed.shown(QStringLiteral("noReviews")));
        QVERIFY(!failed.shown(QStringLiteral("reviewsSpinner")));
        QVERIFY(!failed.shown(QStringLiteral("reviewTile")));
    }

    // Who looks: the owner gets the banner and no bar; a visitor the bar and "Write a review"; a guest
    // the bar without "Write a review".
    void viewers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("review");
        QTest::newRow("owner") << kProvider << true << false << false;
        QTest::newRow("visitor") << "client-1" << false << true << true;
        // The empty user stands for a guest and is turned into a null user when the Screen is
        // made.
        QTest::newRow("guest") << "" << false << true << false;
    }
    // Banner and bar exclude each other, and a guest differs from a visitor only in the review
    // button. Sharing is open to all three.
    void viewers()
    {
        QFETCH(QString, user);
        QFETCH(bool, banner);
        QFETCH(bool, bar);
        QFETCH(bool, review);
        Screen s(user.isEmpty() ? std::nullopt : std::optional<QString>(user));
        QVERIFY(s.loaded());
        QCOMPARE(s.shown(QStringLiteral("ownerEditBanner")), banner);
        if (banner)
            QCOMPARE(s.f.view.textOf(QStringLiteral("ownerBannerMessage")), QStringLiteral("This is your service."));
        QCOMPARE(s.shown(QStringLiteral("actionBar")), bar);
        QCOMPARE(s.shown(QStringLiteral("writeReviewButton")), review);
        QVERIFY(s.shown(QStringLiteral("shareButton")));
    }

    // Package prices carry the service's own currency.
    void packagePrices_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        // From a thousand up the price is divided by 1000 and rounded: 1500 gives 1.5 and shows
        // 2K.
        QTest::newRow("KES thousands, half goes up") << "KES" << 1500.0 << "KES 2K";
        QTest::newRow("whole thousands") << "UGX" << 25000.0 << "UGX 25K";
        // 2.5 becomes 3, which tells rounding half up from rounding to the even neighbour, where
        // it would be 2.
        QTest::newRow("2,500 in whole thousands") << "UGX" << 2500.0 << "UGX 3K";
        QTest::newRow("below half a thousand goes down") << "UGX" << 2450.0 << "UGX 2K";
        // The unit is chosen before rounding. 999999 is below a million, so it is shown in
        // thousands, and 999.999 rounds to 1000K instead of becoming 1.0M.
        QTest::newRow("just under a million") << "UGX" << 999999.0 << "UGX 1000K";
        // Millions keep one decimal: 1.25 is shown as 1.3M.
        QTest::newRow("millions") << "UGX" << 1250000.0 << "UGX 1.3M";
        QTest::newRow("USD below a thousand") << "USD" << 600.0 << "USD 600";
        QTest::newRow("below a thousand rounds") << "AED" << 99.5 << "AED 100";
    }
    void packagePrices()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(ServiceTexts::packagePrice(currency, price), text);
    }

    // Names, letters and the share text from what the service and its reviews hold.
    void texts()
    {
        // Goes through the same JSON parsing a loaded service does, so null and empty columns are
        // covered on the way.
        const auto service = [](Json changes) { return data::Service::fromJson(serviceRow(std::move(changes))); };
        const data::Service named = service(Json::object());
        QCOMPARE(ServiceTexts::providerName(named), QStringLiteral("Brian Otieno"));
        QCOMPARE(ServiceTexts::shareText(named), QStringLiteral("Emergency Plumbing Repairs by Brian Otieno on KAVRI"));
        QCOMPARE(ServiceTexts::ratingLine(named), QStringLiteral("4.3 (1 reviews)"));
        // A provider who exists but has no name gives an empty name, and the letter falls back to
        // P. A null provider, a few lines down, is a different case with the name "Provider".
        const data::Service unnamed = service(Json{{"provider", Json{{"first_name", ""}, {"last_name", nullptr}}}});
        QCOMPARE(ServiceTexts::providerName(unnamed), QString());
        QCOMPARE(ServiceTexts::providerLetter(ServiceTexts::providerName(unnamed)), QStringLiteral("P"));
        const data::Service none = service(Json{{"provider", nullptr}});
        QCOMPARE(ServiceTexts::providerName(none), QStringLiteral("Provider"));
        // The share text does not reuse the name "Provider" but says "a provider", so that the
        // sentence reads well.
        QCOMPARE(ServiceTexts::shareText(none), QStringLiteral("Emergency Plumbing Repairs by a provider on KAVRI"));
        QCOMPARE(ServiceTexts::providerLetter(QStringLiteral("brian")), QStringLiteral("B"));

        // One review with a full name, one whose reviewer has empty names and which has no date or
        // comment, and one with no reviewer at all.
        const QList<data::Review> reviews{
            data::Review::fromJson(reviewRow(1)),
            data::Review::fromJson(reviewRow(2, Json{{"reviewer", Json{{"first_name", ""}, {"last_name", ""}}},
                                                     {"created_at", nullptr}, {"comment", nullptr}})),
            data::Review::fromJson(reviewRow(3, Json{{"reviewer", nullptr}})),
        };
        // The current time is passed in. From 3 March 10:00 to 5 March 10:00 is two full days,
        // hence "2 days ago".
        const QVariantList rows =
            ServiceTexts::reviewRows(reviews, QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
        const auto field = [&rows](int i, const char *key) { return rows[i].toMap().value(QLatin1String(key)).toString(); };
        QCOMPARE(field(0, "name"), QStringLiteral("esther 1"));
        QCOMPARE(field(0, "letter"), QStringLiteral("E"));
        QCOMPARE(field(0, "age"), QStringLiteral("2 days ago"));
        // Empty names stay empty and are not replaced by "Anonymous", which is kept for a review
        // without a reviewer.
        QCOMPARE(field(1, "name"), QString());
        QCOMPARE(field(1, "letter"), QStringLiteral("U"));
        QCOMPARE(field(1, "age"), QString());
        QCOMPARE(field(1, "comment"), QString());
        QCOMPARE(field(2, "name"), QStringLiteral("Anonymous"));
        // The letter is U although the name shown is "Anonymous", so it is not taken from the
        // displayed name.
        QCOMPARE(field(2, "letter"), QStringLiteral("U"));
    }

    // The first package is chosen at first display; a tap moves the choice, and a reload of the
    // service (after a review) keeps it.
    void choosingAPackage()
    {
        Screen s;
        QVERIFY(s.loaded());
        QCOMPARE(s.state->selectedPackageId(), QStringLiteral("k1"));
        QVERIFY(s.f.view.find(QStringLiteral("packageCard_k1"))->property("chosen").toBool());
        // Every card has a price item with the same object name, so the search starts inside card
        // k2. Its 25000 is shown in the service's KES.
        QCOMPARE(s.f.view.find(QStringLiteral("packageCard_k2"))->findChild<QQuickItem *>(QStringLiteral("packagePrice"))
                     ->property("text").toString(),
                 QStringLiteral("KES 25K"));
        QVERIFY(s.f.view.click(QStringLiteral("packageCard_k2")));
        QCOMPARE(s.state->selectedPackageId(), QStringLiteral("k2"));
        QVERIFY(!s.f.view.find(QStringLiteral("packageCard_k1"))->property("chosen").toBool());
        s.sent();
        // Drops the kept service as a finished review would, while the page stays open.
        s.f.container.invalidate(services::serviceDetailProvider(QStringLiteral("b1")));
        // The phase can read "loaded" before the reload as well as after it, so a new request is
        // the sign to wait for.
        QTRY_VERIFY(s.f.backend.fake().requestCount() > int(s.seen));
        // Only the service is loaded again; the reviews have their own entry and are left alone.
        QCOMPARE(s.sent(), QStringList{"GET services"});
        QCOMPARE(s.state->phase(), QStringLiteral("loaded"));
        QCOMPARE(s.state->selectedPackageId(), QStringLiteral("k2"));
    }

    // "Message" opens the conversation with the provider; a guest and the owner get nothing and the
    // guest's tap sends nothing.
    void message()
    {
        Screen s;
        QVERIFY(s.loaded());
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("messageButton")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/chat/c-9"));
        // The chat route gets the other person's id, name and photo along with it. The scripted
        // photo is null and must arrive as an empty text.
        const QVariantMap extra = s.f.router.stack().constLast().arguments();
        QCOMPARE(extra.value(QStringLiteral("otherUserId")).toString(), kProvider);
        QCOMPARE(extra.value(QStringLiteral("otherUserName")).toString(), QStringLiteral("Brian Otieno"));
        QCOMPARE(extra.value(QStringLiteral("otherUserPhoto")).toString(), QString());

        // A guest sees the same button, so the tap itself has to succeed while route, requests and
        // bar stay unchanged after a pause.
        Screen guest(std::nullopt);
        QVERIFY(guest.loaded());
        guest.sent();
        const QString before = guest.f.router.location();
        QVERIFY(guest.f.view.click(QStringLiteral("messageButton")));
        guest.f.view.settle(60);
        QCOMPARE(guest.f.router.location(), before);
        QCOMPARE(guest.sent(), QStringList());
        QCOMPARE(guest.bar(), QString());
    }

    // Run as a guest, since sharing needs no account. The fixture's platform records the text, and
    // the page then reports it with the "copied" bar.
    void sharing()
    {
        Screen s(std::nullopt);
        QVERIFY(s.loaded());
        QVERIFY(s.f.view.click(QStringLiteral("shareButton")));
        QTRY_COMPARE(s.f.platform.sharedTexts().size(), 1);
        QCOMPARE(s.f.platform.sharedTexts().first().text,
                 QStringLiteral("Emergency Plumbing Repairs by Brian Otieno on KAVRI"));
        QTRY_COMPARE(s.bar(), ServiceDetailScreenState::shareCopiedText());
    }

    // The owner's edit: the sheet starts from the service, one update with the three columns, then
    // the page loads the service again and shows the new price.
    void ownerEdit()
    {
        Screen s(kProvider);
        QVERIFY(s.loaded());
        // Both providers are built once before the edit. Without this first read the later one
        // would be a first build anyway and prove nothing about the reload.
        s.f.container.read(home::featuredServicesProvider);
        s.f.container.read(services::myServicesProvider);
        s.sent();
        QVERIFY(s.f.view.click(QStringLiteral("ownerBannerEdit")));
        QTRY_VERIFY(s.f.view.find(QStringLiteral("saveListingButton")));
        // Lets the sheet come to rest before its fields are read and its button is clicked.
        s.f.view.settle(350);
        QCOMPARE(s.f.view.textOf(QStringLiteral("editTitleField")), QStringLiteral("Emergency Plumbing Repairs"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("editPriceField")), QStringLiteral("1500"));
        QCOMPARE(s.f.view.find(QStringLiteral("editPriceField"))->property("label").toString(),
                 QStringLiteral("Starting price (KES)"));
        // Replaces the whole text of the field. The spaces in the title on the next line must be
        // gone in the body that is sent.
        s.f.view.find(QStringLiteral("editPriceField"))->setProperty("text", QStringLiteral("1200"));
        s.f.view.find(QStringLiteral("editTitleField"))->setProperty("text", QStringLiteral(" Plumbing "));
        QVERIFY(s.f.view.click(QStringLiteral("saveListingButton")));
        // The save button disappearing means the sheet has closed. Only after that is the new
        // price waited for, since it comes from the second load.
        QTRY_VERIFY(!s.f.view.find(QStringLiteral("saveListingButton")));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("startingPrice")), QStringLiteral("From KES 1200"));
        const auto &all = s.f.backend.fake().requests();
        QList<HttpRequest> patches;
        // Collected from the whole history, so a second update sent at any point of the test would
        // be found.
        for (const HttpRequest &r : all)
            if (r.method == "PATCH")
                patches.append(r);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(describe(patches[0]), QStringLiteral("PATCH services?id=eq.b1"));
        const Json body = Json::parse(patches[0].body.toStdString());
        // Three columns and no more: an unchanged description is sent as well, while currency,
        // area and the rest are left alone.
        QCOMPARE(body.size(), size_t(3));
        QCOMPARE(body["title"].get<std::string>(), std::string("Plumbing"));
        QCOMPARE(body["description"].get<std::string>(), std::string("Leaks, blocked drains and burst pipes."));
        QCOMPARE(body["starting_price"].get<double>(), 1200.0);
        // The order counts: the service is asked for after its update, otherwise the old price
        // could come back. Reviews are not loaded again.
        QCOMPARE(s.sent(), (QStringList{"PATCH services", "GET services"}));
        // The home feed's services and the user's own list load again on their next use.
        s.f.container.read(home::featuredServicesProvider);
        s.f.container.read(services::myServicesProvider);
        // One build from the read before the edit and one from the read after it. A count of 1
        // would mean the old list was still in use.
        QCOMPARE(s.featuredBuilds, 2);
        QCOMPARE(s.myServicesBuilds, 2);
        QCOMPARE(s.f.view.textOf(QStringLiteral("serviceTitle")), QStringLiteral("Plumbing"));
    }

    // A megabyte of the provider's and reviewers' text (one word, or lines of words): the page shows
    // its first part and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        // The rows come from the shared test support, which adds the "text" column fetched below.
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        const std::string value = text.toStdString();
        Screen s;
        // A reference into the stored map, so the changes reach the row the backend will send.
        // They have to be made before the page is opened.
        Json &row = s.data.services[QStringLiteral("b1")];
        for (const char *key : {"title", "description", "service_area"})
            row[key] = value;
        row["provider"]["first_name"] = value;
        row["service_packages"][0]["name"] = value;
        row["service_packages"][0]["description"] = value;
        // One review carries the long comment and the other the long names, so both parts of a
        // review tile are covered.
        s.data.reviews = Json::array({reviewRow(1, Json{{"comment", value}}),
                                      reviewRow(2, Json{{"reviewer", Json{{"first_name", value}, {"last_name", value}}}})});
        // Started before the page is opened, so that parsing and first layout are part of the
        // measured time.
        kavri::test::PauseMeter pauses;
        QVERIFY(s.loaded());
        s.f.view.settle(50);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // The expected text is cut by the app's own function, so the check holds whatever length
        // that function allows.
        const QString shown = ui::user_text::shown(text);
        for (const char *name : {"serviceTitle", "serviceArea"})
            QCOMPARE(s.f.view.textOf(QString::fromLatin1(name)), shown);
    }
};

// Supplies main() for this test program. The .moc include must follow the class, whose Q_OBJECT
// code it contains.
QTEST_MAIN(TestServiceDetailScreen)
#include "tst_service_detail_screen.moc"
