// The service form: when it may be published, what a publication sends, the lists loaded again
// after one, the texts a failure leaves, and the fresh form another user gets.

#include "core/providers/backend_client_provider.h"
#include "features/home/providers/home_provider.h"
#include "features/services/providers/create_service_provider.h"
#include "features/services/providers/service_providers.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::services::CreateServiceNotifier;
using kavri::services::createServiceProvider;
using kavri::services::CreateServiceState;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// Wires the form's real notifier to a fake backend and replaces the two list providers with
// counters. Those counters send no request, so the fake's request count holds only what the form
// itself sent.
struct Setup
{
    // A std::nullopt user gives a signed-out backend; the default is signed in as u1.
    explicit Setup(std::optional<QString> user = QStringLiteral("u1"))
        : backend(std::move(user))
        , container({backendClientProvider.overrideWithValue(&backend.client()),
                     home::featuredServicesProvider.overrideWith(counting(featuredBuilds)),
                     services::myServicesProvider.overrideWith(counting(myServicesBuilds))})
    {
        // The handler captures this and reads refuse at each request, so a test can switch it on
        // after construction. The refusal is tested before the method and therefore applies to
        // reads as well as inserts.
        backend.fake().setHandler([this](const HttpRequest &r) {
            if (refuse)
                return HttpResponse{403, {}, R"({"code":"42501","message":"permission denied","details":null,"hint":null})"};
            if (r.method == "POST")
                return HttpResponse{201, {}, R"({"id":"s9","title":"Design"})"};
            return HttpResponse{200, {}, "[]"};
        });
    }

    // The builder holds a reference to the counter, not a copy, so each build of the overridden
    // provider shows up in the Setup member. That counter has to outlive the container that runs
    // the builder.
    static std::function<QCoro::Task<QList<data::Service>>(state::Ref &)> counting(int &builds)
    {
        return [&builds](state::Ref &) -> QCoro::Task<QList<data::Service>> {
            ++builds;
            co_return QList<data::Service>();
        };
    }

    // Both helpers read the container anew on each call, so they follow a form rebuilt for another
    // user. state() returns by value, which lets a test keep a snapshot and compare it later.
    CreateServiceNotifier &form() { return container.read(createServiceProvider.notifier); }
    CreateServiceState state() { return container.read(createServiceProvider); }

    // Sets just the three inputs validity depends on. Currency, description and service area keep
    // their starting values, and tests that need others set them separately.
    void fillValid()
    {
        form().setCategory(7);
        form().setTitle(QStringLiteral("Design"));
        form().setPrice(QStringLiteral("5000"));
    }

    // Order matters here: members are initialised from top to bottom and destroyed in reverse. The
    // container is built from the counters and the backend's client, so it comes last and goes
    // away first.
    int featuredBuilds = 0;
    int myServicesBuilds = 0;
    bool refuse = false;
    FakeBackend backend;
    state::ProviderContainer container;
};

} // namespace

// Each test that needs a container builds its own Setup, so no form state or request count carries
// over between tests or data rows.
class TestCreateServiceProvider : public QObject
{
    Q_OBJECT
private slots:
    void initialForm()
    {
        Setup s;
        const CreateServiceState form = s.state();
        QVERIFY(!form.categoryId());
        QVERIFY(form.title().isEmpty() && form.description().isEmpty() && form.price().isEmpty()
                && form.serviceArea().isEmpty());
        QCOMPARE(form.currency(), QStringLiteral("UGX"));
        QVERIFY(!form.isSubmitting());
        QVERIFY(!form.error());
        QVERIFY(!form.isValid());
        QCOMPARE(services::serviceCurrencies(), (QStringList{"UGX", "USD", "AED", "KES"}));
    }

    void validity_data()
    {
        QTest::addColumn<bool>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all there") << true << "Abc" << "1" << true;
        QTest::newRow("two letters") << true << "Ab" << "1" << false;
        // The length is taken after trimming: these are six characters, but only the two of "Ab"
        // count, which is below the minimum of three.
        QTest::newRow("two letters with blanks around") << true << "  Ab \t" << "1" << false;
        QTest::newRow("three letters with blanks around") << true << " Abc " << "1" << true;
        QTest::newRow("no category") << false << "Design" << "1" << false;
        QTest::newRow("no price") << true << "Design" << "" << false;
        // Validity asks only that a price was entered, not that it is above zero.
        QTest::newRow("price 0") << true << "Design" << "0" << true;
    }
    void validity()
    {
        QFETCH(bool, category);
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(bool, valid);
        // The user is signed in here, so a false from submit() below comes from the form's
        // validity and not from a missing user.
        Setup s;
        if (category)
            s.form().setCategory(2);
        s.form().setTitle(title);
        s.form().setPrice(price);
        QCOMPARE(s.state().isValid(), valid);
        if (!valid) {
            // An invalid form completes false at once, changes nothing and sends nothing.
            const CreateServiceState before = s.state();
            QCOMPARE(runTask(s.form().submit()), false);
            QCOMPARE(s.backend.fake().requestCount(), 0);
            QVERIFY(s.state() == before);
        }
    }

    // copyWith keeps every field that is not given, and cannot take a category or an error away.
    void copyWithKeepsWhatIsNotGiven()
    {
        CreateServiceState form;
        form = form.copyWith({.categoryId = 4, .error = QStringLiteral("x")});
        form = form.copyWith({.title = QStringLiteral("Tutor"), .currency = QStringLiteral("KES")});
        QCOMPARE(form.categoryId(), std::optional<qint64>(4));
        QCOMPARE(form.title(), QStringLiteral("Tutor"));
        QCOMPARE(form.currency(), QStringLiteral("KES"));
        // std::nullopt means the same as leaving the field out, so category 4 and error "x" both
        // survive. A new value still replaces the old one, as 9 does below; emptying a field takes
        // a reset.
        form = form.copyWith({.categoryId = std::nullopt, .error = std::nullopt});
        QCOMPARE(form.categoryId(), std::optional<qint64>(4));
        QCOMPARE(form.error(), std::optional<QString>(QStringLiteral("x")));
        form = form.copyWith({.categoryId = 9});
        QCOMPARE(form.categoryId(), std::optional<qint64>(9));
    }

    // The exact insert: trimmed texts, the price as a real, the chosen currency; a blank service
    // area sends no key, an empty description an empty text.
    void insertBody_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QByteArray>("body");
        // The body is compared byte for byte, so key order and number format count too: the
        // entered "5000" has to go out as 5000.0.
        QTest::newRow("every field")
            << "  I design logos.  " << " Kampala "
            << QByteArray(R"({"provider_id":"u1","title":"Logo Design","description":"I design logos.",)"
                          R"("starting_price":5000.0,"currency":"KES","category_id":7,"service_area":"Kampala",)"
                          R"("status":"approved"})");
        QTest::newRow("empty description and area")
            << "" << ""
            << QByteArray(R"({"provider_id":"u1","title":"Logo Design","description":"","starting_price":5000.0,)"
                          R"("currency":"KES","category_id":7,"status":"approved"})");
        // Three blanks trim to an empty text, so the service_area key is dropped just as for an
        // area never filled in.
        QTest::newRow("area of blanks only")
            << "x" << "   "
            << QByteArray(R"({"provider_id":"u1","title":"Logo Design","description":"x","starting_price":5000.0,)"
                          R"("currency":"KES","category_id":7,"status":"approved"})");
    }
    void insertBody()
    {
        QFETCH(QString, description);
        QFETCH(QString, area);
        QFETCH(QByteArray, body);
        Setup s;
        s.form().setCategory(7);
        s.form().setTitle(QStringLiteral("  Logo Design "));
        s.form().setPrice(QStringLiteral("5000"));
        s.form().setCurrency(QStringLiteral("KES"));
        s.form().setDescription(description);
        s.form().setServiceArea(area);

        QCOMPARE(runTask(s.form().submit()), true);

        QCOMPARE(s.backend.fake().requestCount(), 1);
        const HttpRequest &insert = s.backend.fake().requests().at(0);
        QCOMPARE(insert.method, QByteArray("POST"));
        QCOMPARE(insert.url.toString(), FakeBackend::restTable(QStringLiteral("services")) + "?select=*");
        QCOMPARE(insert.body, body);
    }

    // A publication runs with isSubmitting set, then loads the user's services and the featured
    // services again; the form keeps its values (the screen resets it).
    void successReloadsLists()
    {
        Setup s;
        auto featured = s.container.listen(home::featuredServicesProvider, [] {});
        auto mine = s.container.listen(services::myServicesProvider, [] {});
        // Listening makes each list build once, 1 + 1 = 2. Waiting for that first gives a
        // baseline, so a count of 2 for each list at the end means exactly one reload.
        QTRY_COMPARE(s.featuredBuilds + s.myServicesBuilds, 2);
        s.fillValid();
        QList<bool> submitting;
        // Attached after fillValid() so that the setters' changes are not recorded; the list then
        // holds only the two changes submit() makes.
        auto watch = s.container.listen(createServiceProvider,
                                        [&](const CreateServiceState &form) { submitting.append(form.isSubmitting()); });

        QCOMPARE(runTask(s.form().submit()), true);

        QCOMPARE(submitting, (QList<bool>{true, false}));
        QCOMPARE(s.state().title(), QStringLiteral("Design"));
        QVERIFY(!s.state().error());
        // Polled, because the rebuilds may finish after the submit task has completed.
        QTRY_COMPARE(s.featuredBuilds, 2);
        QTRY_COMPARE(s.myServicesBuilds, 2);
    }

    // A failure keeps every value, sets the text and reloads nothing; an earlier error stays while
    // the next attempt runs, and only a reset takes it away.
    void failures_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("not signed in") << false << "10" << "Not authenticated" << 0;
        QTest::newRow("refused by the backend") << true << "10" << "permission denied" << 1;
        // 400 nines exceed the largest double, about 1.8e308. The text is not empty, so the form
        // counts as valid, and the failure comes from converting the price, before any request.
        QTest::newRow("a price too large to hold") << true << QString(400, QLatin1Char('9')) << "Invalid price" << 0;
    }
    void failures()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, price);
        QFETCH(QString, error);
        QFETCH(int, requests);
        Setup s(signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt);
        auto featured = s.container.listen(home::featuredServicesProvider, [] {});
        QTRY_COMPARE(s.featuredBuilds, 1);
        s.refuse = true;
        s.fillValid();
        s.form().setPrice(price);

        QCOMPARE(runTask(s.form().submit()), false);

        QVERIFY2(s.state().error() && s.state().error()->contains(error), qPrintable(s.state().error().value_or("")));
        QCOMPARE(s.backend.fake().requestCount(), requests);
        QVERIFY(!s.state().isSubmitting());
        QCOMPARE(s.state().title(), QStringLiteral("Design"));
        QCOMPARE(s.state().categoryId(), std::optional<qint64>(7));
        // A reload that must not happen cannot be polled for, so a stray one gets 20 ms to show up
        // in the counter.
        QTest::qWait(20);
        QCOMPARE(s.featuredBuilds, 1);

        // Signed out, no request goes out, so the delay below would not hold the attempt open.
        if (signedIn) {
            // While the next attempt runs, the earlier error is still there.
            s.backend.fake().setDelay([](const HttpRequest &) { return 30; });
            // The oversized price would fail before sending; 10 lets every signed-in row reach the
            // delayed backend. Changing the price leaves the earlier error in place.
            s.form().setPrice(QStringLiteral("10"));
            // The task starts running at the call and suspends on the delayed answer, so
            // isSubmitting can be checked before the task is awaited.
            auto again = s.form().submit();
            QVERIFY(s.state().isSubmitting());
            QVERIFY(s.state().error());
            // Run to its end before the reset, so that its late outcome cannot write into the
            // fresh form.
            runTask(std::move(again));
        }
        s.form().reset();
        QVERIFY(s.state() == CreateServiceState());
    }

    // Another user gets a fresh form, also while a publication of the previous user is on its way.
    void userChange()
    {
        Setup s;
        // Only the container's user key changes in this test; the backend stays signed in as u1.
        s.container.setUserKey(QStringLiteral("u1"));
        s.fillValid();
        // A currency other than the starting UGX, so the comparison below also covers a field
        // fillValid() leaves alone.
        s.form().setCurrency(QStringLiteral("USD"));
        s.container.setUserKey(QStringLiteral("u2"));
        QVERIFY(s.state() == CreateServiceState());

        s.fillValid();
        // Refusing makes the late outcome a failure with an error text, which would be visible in
        // u3's form if it were written there.
        s.refuse = true;
        s.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        auto task = s.form().submit();
        QVERIFY(s.state().isSubmitting());
        // The 30 ms delay keeps the request of u2's form open while the key changes; the task
        // still completes, with false.
        s.container.setUserKey(QStringLiteral("u3"));
        QCOMPARE(runTask(std::move(task)), false);
        QVERIFY(s.state() == CreateServiceState());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestCreateServiceProvider)
#include "tst_create_service_provider.moc"
