// The posting form: when it may be sent, the photo list's rules, what a post sends and in which
// order, the roll-back of a failed post, the texts a failure leaves, the lists loaded again after a
// post, and the resets (after a post, on a user change).

#include "core/providers/backend_client_provider.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/profile/providers/my_listings_provider.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::listings::PostListingNotifier;
using kavri::listings::postListingProvider;
using kavri::listings::PostListingState;
using kavri::platform::PickedFile;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// The file name of an upload ("u1/p9/<uuid>.jpg" gives "jpg") and the rest of each request.
QString describe(const HttpRequest &request)
{
    // An uploaded object's name holds a generated part that a test can't predict, so only the text
    // after the last dot is kept. Storage calls that don't have this exact prefix, such as the
    // object/list call of a roll-back, fall through to the last return with their full path.
    const QString path = request.url.path();
    QString out = QString::fromLatin1(request.method) + QLatin1Char(' ');
    if (path.startsWith(QLatin1String("/storage/v1/object/product-images/")))
        return out + QStringLiteral("upload ") + path.section(QLatin1Char('.'), -1);
    // Cutting off the base address leaves path and query, for example "PATCH
    // /rest/v1/products?id=eq.p9", so expected lists don't depend on where the fake backend claims
    // to be.
    return out + request.url.toString(QUrl::FullyEncoded).mid(FakeBackend::baseUrl().size());
}

// One test's world: a fake backend, a container whose three list providers are replaced by
// counters, and a folder for photos. The handler captures this and the counters are held by
// reference, so a Setup has to stay where it was built.
struct Setup
{
    // Passing std::nullopt gives a backend with nobody signed in; failureTexts uses that.
    explicit Setup(std::optional<QString> user = QStringLiteral("u1"))
        : backend(std::move(user))
        , container({backendClientProvider.overrideWithValue(&backend.client()),
                     home::trendingProductsProvider.overrideWith(counting(trendingBuilds)),
                     home::justListedProvider.overrideWith(counting(justListedBuilds)),
                     profile::myListingsProvider.overrideWith(counting(myListingsBuilds))})
    {
        backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
    }

    // Makes a provider body that finishes with an empty list and adds one to the given counter per
    // run. The counters thus tell how often a list was loaded, without any request reaching the
    // fake backend and disturbing sent().
    static std::function<QCoro::Task<QList<data::Product>>(state::Ref &)> counting(int &builds)
    {
        return [&builds](state::Ref &) -> QCoro::Task<QList<data::Product>> {
            ++builds;
            co_return QList<data::Product>();
        };
    }

    // The new row "p9", accepted uploads and image rows; `refuse` names a request to refuse.
    HttpResponse answer(const HttpRequest &request)
    {
        // The refusal is tested first, so it overrides the normal answer. refusals drops only when
        // the prefix matches: with the default of 1 the first match gets the 403, and the next one
        // finds 0 > 0 false and is accepted.
        const QString d = describe(request);
        if (!refuse.isEmpty() && d.startsWith(refuse) && refusals-- > 0)
            return HttpResponse{403, {}, R"({"code":"42501","message":"permission denied","details":null,"hint":null})"};
        // Has to stand before the general storage case, which would match this path too and answer
        // with an object instead of an array. The empty array means no stored files were found for
        // the listing.
        if (request.url.path().startsWith(QLatin1String("/storage/v1/object/list/")))
            return HttpResponse{200, {}, "[]"};
        if (request.url.path().startsWith(QLatin1String("/storage/")))
            return HttpResponse{200, {}, R"({"Id":"o","Key":"k"})"};
        // A prefix test, because the insert carries "?select=*" behind the path. The id given here
        // is the one that later stock updates, image rows and the roll-back's delete refer to.
        if (d.startsWith(QLatin1String("POST /rest/v1/products")))
            return HttpResponse{201, {}, R"({"id":"p9","title":"Bike"})"};
        // What is left are image rows (POST, 201) and updates or deletes of a product (204), all
        // answered with an empty body.
        return HttpResponse{request.method == "POST" ? 201 : 204, {}, {}};
    }

    PostListingNotifier &form() { return container.read(postListingProvider.notifier); }
    // Returns a copy, so a state kept in a local variable is a snapshot; call again to see later
    // changes.
    PostListingState state() { return container.read(postListingProvider); }

    // Writes a real file whose content is its own name, so photos with different names differ in
    // content as well. The file goes away with dir, so a photo is usable only while its Setup
    // lives.
    PickedFile photo(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(name.toUtf8());
        return PickedFile{path, name, name.toUtf8()};
    }

    // A form that may be sent: a category, one photo, a title and a price.
    void fillValid()
    {
        // addImage appends, so a second call on the same form would leave two photos; userChange
        // calls this twice only because the user change in between empties the form.
        form().setCategory(3, QStringLiteral("Electronics"));
        form().addImage(photo(QStringLiteral("a.jpg")));
        form().setTitle(QStringLiteral("Bike"));
        form().setPrice(QStringLiteral("1500"));
    }

    // Every recorded request in the order it was sent, refused ones included.
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : backend.fake().requests())
            out.append(describe(r));
        return out;
    }

    // The index counts over all requests, just as in sent(), not over one kind. With an insert, a
    // stock update and two uploads before it, the first image row is body(4).
    Json body(int index)
    {
        return Json::parse(backend.fake().requests().at(index).body.toStdString());
    }

    // Members are destroyed in reverse order: the container goes first, then the backend, and only
    // then the counters and refusal settings that the providers and the handler refer to. Keep
    // container last and backend after the plain values.
    QTemporaryDir dir;
    int trendingBuilds = 0;
    int justListedBuilds = 0;
    int myListingsBuilds = 0;
    QString refuse;
    int refusals = 1;
    FakeBackend backend;
    state::ProviderContainer container;
};

} // namespace

// Each test that needs a container builds its own Setup, so nothing carries over between tests or
// data rows. A slot ending in _data supplies the rows for the slot of the same name.
class TestPostListingProvider : public QObject
{
    Q_OBJECT
private slots:
    void initialForm()
    {
        Setup s;
        const PostListingState form = s.state();
        QVERIFY(!form.categoryId());
        QCOMPARE(form.categoryName(), QString());
        QVERIFY(form.images().isEmpty());
        // Currency and condition start with a value, so a user has to supply only category, photo,
        // title and price before the form can be sent.
        QCOMPARE(form.currency(), QStringLiteral("USD"));
        QCOMPARE(form.condition(), QStringLiteral("Used"));
        QVERIFY(form.title().isEmpty() && form.price().isEmpty() && form.stock().isEmpty());
        QVERIFY(!form.negotiable() && !form.deliveryAvailable() && !form.isSubmitting());
        QVERIFY(!form.error());
        QVERIFY(!form.isValid());
        QCOMPARE(listings::postCurrencies(), (QStringList{"USD", "EUR", "GBP", "CAD", "AUD"}));
        QCOMPARE(listings::postConditions(), (QStringList{"New", "Used", "Refurbished"}));
    }

    void validity_data()
    {
        // Each of the four required inputs is missing in turn. The title is counted after
        // trimming: "  Bi" with a blank and a tab behind it is six characters long but counts as
        // two, one short of the minimum of three.
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all there") << true << true << "Bik" << "1" << true;
        QTest::newRow("two letters") << true << true << "Bi" << "1" << false;
        QTest::newRow("two letters with blanks around") << true << true << "  Bi \t" << "1" << false;
        QTest::newRow("three letters with blanks around") << true << true << " Bik " << "1" << true;
        QTest::newRow("no category") << false << true << "Bike" << "1" << false;
        QTest::newRow("no photo") << true << false << "Bike" << "1" << false;
        QTest::newRow("no price") << true << true << "Bike" << "" << false;
        QTest::newRow("price 0") << true << true << "Bike" << "0" << true;
        // Validity asks only whether the price text is empty. Whether it is a number is decided in
        // submit(), as failureTexts shows.
        QTest::newRow("a blank price counts (not trimmed)") << true << true << "Bike" << " " << true;
    }
    void validity()
    {
        QFETCH(bool, category);
        QFETCH(bool, photo);
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(bool, valid);
        Setup s;
        if (category)
            s.form().setCategory(3, QStringLiteral("Electronics"));
        if (photo)
            s.form().addImage(s.photo(QStringLiteral("a.jpg")));
        s.form().setTitle(title);
        s.form().setPrice(price);
        QCOMPARE(s.state().isValid(), valid);
        // Only invalid rows are submitted here; what a valid form sends is covered by
        // submitSendsInOrder.
        if (!valid) {
            // An invalid form completes false at once and sends nothing.
            QCOMPARE(runTask(s.form().submit()), false);
            QCOMPARE(s.backend.fake().requestCount(), 0);
            QVERIFY(!s.state().isSubmitting());
        }
    }

    // copyWith keeps every field that is not given, and cannot take a category or an error away.
    void copyWithKeepsWhatIsNotGiven()
    {
        PostListingState form;
        // Designated initializers must follow the order in which the fields are declared, so a new
        // field has to be put in its declared place in these lists.
        form = form.copyWith({.categoryId = 4, .categoryName = QStringLiteral("Fashion"), .error = QStringLiteral("x")});
        form = form.copyWith({.title = QStringLiteral("Shoes"), .currency = QStringLiteral("EUR")});
        QCOMPARE(form.categoryId(), std::optional<qint64>(4));
        QCOMPARE(form.categoryName(), QStringLiteral("Fashion"));
        QCOMPARE(form.error(), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(form.title(), QStringLiteral("Shoes"));
        QCOMPARE(form.currency(), QStringLiteral("EUR"));
        QCOMPARE(form.condition(), QStringLiteral("Used"));
        // An explicit nullopt means the same as leaving the field out: the category stays 4 and
        // the error stays. Clearing an error takes a fresh form, as reset() gives in
        // failedUploadRollsBack.
        form = form.copyWith({.categoryId = std::nullopt, .error = std::nullopt});
        QCOMPARE(form.categoryId(), std::optional<qint64>(4));
        QVERIFY(form.error());
    }

    void photoList()
    {
        Setup s;
        const PickedFile same = s.photo(QStringLiteral("same.jpg"));
        // Fills the form to its limit: positions 0 and 1 hold the same file, positions 2 to 9 hold
        // p2.jpg to p9.jpg. The names match the positions, which the checks below rely on.
        for (int i = 0; i < PostListingNotifier::kMaxImages; ++i)
            s.form().addImage(i < 2 ? same : s.photo(QStringLiteral("p%1.jpg").arg(i)));
        // The number is written out, so a changed kMaxImages shows up here instead of passing
        // unnoticed through the loop.
        QCOMPARE(s.state().images().size(), 10);
        // The same file twice is held twice.
        QCOMPARE(s.state().images().at(1).path, same.path);
        // A photo beyond the limit is dropped and the list stays as it was: the last entry is
        // still p9.jpg, so no older photo makes room.
        s.form().addImage(s.photo(QStringLiteral("eleventh.jpg")));
        QCOMPARE(s.state().images().size(), 10);
        QCOMPARE(s.state().images().last().name, QStringLiteral("p9.jpg"));

        // Taking out p2.jpg moves the later photos up by one, so p3.jpg is now at position 2.
        s.form().removeImage(2);
        QCOMPARE(s.state().images().size(), 9);
        QCOMPARE(s.state().images().at(2).name, QStringLiteral("p3.jpg"));
        // Nine photos are left at positions 0 to 8, so 9 is the first position past the end. It
        // and -1 are ignored.
        s.form().removeImage(9);
        s.form().removeImage(-1);
        QCOMPARE(s.state().images().size(), 9);
    }

    // Insert, stock, uploads in order, image rows in order; the trimmed texts and parsed values; the
    // first photo after a removal is the cover.
    void submitSendsInOrder()
    {
        Setup s;
        s.form().setCategory(3, QStringLiteral("Electronics"));
        s.form().addImage(s.photo(QStringLiteral("gone.gif")));
        s.form().addImage(s.photo(QStringLiteral("cover.png")));
        s.form().addImage(s.photo(QStringLiteral("second.webp")));
        // Removed before sending, so neither the .gif upload nor a gap in the sort order may
        // appear: cover.png moves to position 0.
        s.form().removeImage(0);
        s.form().setTitle(QStringLiteral("  Mountain bike "));
        s.form().setDescription(QStringLiteral("  Red, 21 gears  "));
        s.form().setPrice(QStringLiteral("1500"));
        s.form().setCurrency(QStringLiteral("EUR"));
        s.form().setCondition(QStringLiteral("New"));
        s.form().setLocation(QStringLiteral(" Kampala "));
        s.form().setStock(QStringLiteral(" 25 "));

        QCOMPARE(runTask(s.form().submit()), true);

        // The insert comes first because its answer supplies the id p9 that the later steps need.
        // Both uploads finish before the first image row is written.
        QCOMPARE(s.sent(), (QStringList{"POST /rest/v1/products?select=*", "PATCH /rest/v1/products?id=eq.p9",
                                        "POST upload png", "POST upload webp", "POST /rest/v1/product_images",
                                        "POST /rest/v1/product_images"}));
        // Compared byte by byte, so the order of the keys and the number format count too: the
        // price text "1500" goes out as the floating-point 1500.0.
        QCOMPARE(s.backend.fake().requests().at(0).body,
                 QByteArray(R"({"seller_id":"u1","title":"Mountain bike","description":"Red, 21 gears",)"
                            R"("price":1500.0,"currency":"EUR","category_id":3,"condition":"New","location":"Kampala",)"
                            R"("negotiable":false,"delivery_available":false,"status":"approved"})"));
        QCOMPARE(s.backend.fake().requests().at(1).body, QByteArray(R"({"stock_quantity":25})"));
        // Only the ending is checked because the object name is generated. It ties each image row
        // to its photo: the .png with order 0, the .webp with order 1.
        QVERIFY(s.body(4)["image_url"].get<std::string>().ends_with(".png"));
        QCOMPARE(s.body(4)["sort_order"].get<int>(), 0);
        QVERIFY(s.body(5)["image_url"].get<std::string>().ends_with(".webp"));
        QCOMPARE(s.body(5)["sort_order"].get<int>(), 1);
    }

    void stockAndBlankTexts_data()
    {
        // Stock is optional and must be a whole number after trimming. Text that isn't one, such
        // as "abc" or "2.5", doesn't fail the post; the stock update is just left out. A sign is
        // accepted, so "-3" is sent as -3.
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QVariant>("quantity"); // null: no stock update is sent
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("blanks") << "  " << QVariant();
        QTest::newRow("25 with blanks") << " 25 " << QVariant(25);
        QTest::newRow("not a number") << "abc" << QVariant();
        QTest::newRow("a fraction") << "2.5" << QVariant();
        QTest::newRow("negative") << "-3" << QVariant(-3);
        QTest::newRow("with a plus") << "+4" << QVariant(4);
    }
    void stockAndBlankTexts()
    {
        QFETCH(QString, stock);
        QFETCH(QVariant, quantity);
        Setup s;
        s.fillValid();
        s.form().setDescription(QStringLiteral("   "));
        s.form().setLocation(QStringLiteral("\t"));
        s.form().setStock(stock);
        QCOMPARE(runTask(s.form().submit()), true);
        // Blank description and place go out as empty texts.
        QCOMPARE(s.body(0)["description"].get<std::string>(), std::string());
        QCOMPARE(s.body(0)["location"].get<std::string>(), std::string());
        const QStringList sent = s.sent();
        if (quantity.isNull()) {
            QVERIFY(!sent.contains(QStringLiteral("PATCH /rest/v1/products?id=eq.p9")));
        } else {
            // The stock update follows directly after the insert, before the photo is uploaded.
            QCOMPARE(sent.at(1), QStringLiteral("PATCH /rest/v1/products?id=eq.p9"));
            QCOMPARE(s.body(1)["stock_quantity"].get<qint64>(), quantity.toLongLong());
        }
    }

    // A post resets the form and loads the home lists and the user's listings again.
    void successResetsAndReloads()
    {
        Setup s;
        // Watched, so an invalidation builds them again at once.
        auto trending = s.container.listen(home::trendingProductsProvider, [] {});
        // The returned handles are kept in variables so that the lists stay watched until the test
        // ends.
        auto justListed = s.container.listen(home::justListedProvider, [] {});
        auto mine = s.container.listen(profile::myListingsProvider, [] {});
        // Waits for the first load of all three lists, so that the post is measured from a known
        // count of one each.
        QTRY_COMPARE(s.trendingBuilds + s.justListedBuilds + s.myListingsBuilds, 3);
        s.fillValid();
        // Differs from the default, so that finding USD after the post proves a reset.
        s.form().setCurrency(QStringLiteral("GBP"));
        QList<bool> submitting;
        // Registered after the form is filled, so the first state it records is the one submit()
        // sets.
        auto watch = s.container.listen(postListingProvider,
                                        [&](const PostListingState &form) { submitting.append(form.isSubmitting()); });

        QCOMPARE(runTask(s.form().submit()), true);

        QCOMPARE(submitting.first(), true);
        const PostListingState after = s.state();
        QVERIFY(!after.isSubmitting());
        QVERIFY(after.images().isEmpty());
        QVERIFY(!after.categoryId());
        QCOMPARE(after.currency(), QStringLiteral("USD"));
        QVERIFY(after.title().isEmpty());
        // One load from the first watch and one caused by the post. The reload may finish after
        // submit() does, so the checks wait for it.
        QTRY_COMPARE(s.trendingBuilds, 2);
        QTRY_COMPARE(s.justListedBuilds, 2);
        QTRY_COMPARE(s.myListingsBuilds, 2);
    }

    // A refused photo takes the new listing down (listed, removed, row deleted), then the failure is
    // kept in the form with every value, and nothing is loaded again.
    void failedUploadRollsBack()
    {
        Setup s;
        auto trending = s.container.listen(home::trendingProductsProvider, [] {});
        QTRY_COMPARE(s.trendingBuilds, 1);
        s.fillValid();
        s.form().addImage(s.photo(QStringLiteral("b.jpg")));
        // Matched against the text of describe(), where an upload reads "POST upload jpg", not
        // against the real path.
        s.refuse = QStringLiteral("POST upload");

        QCOMPARE(runTask(s.form().submit()), false);

        // There is only one upload although the form holds two photos: the first refusal stops the
        // post. The listing finds no stored files, so no storage removal comes between it and the
        // delete of the row.
        QCOMPARE(s.sent(), (QStringList{"POST /rest/v1/products?select=*", "POST upload jpg",
                                        "POST /storage/v1/object/list/product-images",
                                        "DELETE /rest/v1/products?id=eq.p9"}));
        const PostListingState after = s.state();
        QVERIFY(!after.isSubmitting());
        QVERIFY(after.error());
        QVERIFY2(after.error()->contains(QStringLiteral("permission denied")), qPrintable(*after.error()));
        QCOMPARE(after.images().size(), 2);
        QCOMPARE(after.title(), QStringLiteral("Bike"));
        // Nothing was lost, so the user can send the same form again without filling it in.
        QVERIFY(after.isValid());
        // Gives an unwanted reload time to happen. A QTRY_COMPARE against 1 would pass at once and
        // prove nothing.
        QTest::qWait(20);
        QCOMPARE(s.trendingBuilds, 1);

        // The error stays through other changes, until a post fails again or the form is reset.
        s.form().setTitle(QStringLiteral("Bikes"));
        QVERIFY(s.state().error());
        s.refuse = QStringLiteral("POST /rest/v1/products");
        // The refused upload used up the count, so without this the second post would be accepted.
        s.refusals = 1;
        QCOMPARE(runTask(s.form().submit()), false);
        QVERIFY(s.state().error()->contains(QStringLiteral("permission denied")));
        s.form().reset();
        QVERIFY(!s.state().error());
    }

    void failureTexts_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        // All rows expect 0 requests: a missing user or an unusable price is found before the
        // insert, so there is nothing to roll back.
        QTest::newRow("not signed in") << false << "10" << "Not authenticated" << 0;
        QTest::newRow("a price that is no number") << true << "12abc" << "Invalid price: 12abc" << 0;
        // 400 nines is about 1e400, beyond the largest double of about 1.8e308. Only the start of
        // the message is compared.
        QTest::newRow("a price too large to hold") << true << QString(400, QLatin1Char('9'))
                                                   << "Invalid price: " << 0;
    }
    void failureTexts()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, price);
        QFETCH(QString, error);
        QFETCH(int, requests);
        Setup s(signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt);
        s.fillValid();
        // Replaces the valid price from fillValid(). The form still counts as valid, since the
        // text isn't empty, so submit() gets as far as reading it.
        s.form().setPrice(price);
        QCOMPARE(runTask(s.form().submit()), false);
        QVERIFY2(s.state().error() && s.state().error()->contains(error), qPrintable(s.state().error().value_or("")));
        QCOMPARE(s.backend.fake().requestCount(), requests);
        QVERIFY(!s.state().isSubmitting());
    }

    // Another user gets a fresh form, also while a post of the previous user is on its way.
    void userChange()
    {
        Setup s;
        s.container.setUserKey(QStringLiteral("u1"));
        s.fillValid();
        QVERIFY(s.state().isValid());
        s.container.setUserKey(QStringLiteral("u2"));
        QVERIFY(s.state().images().isEmpty());
        QVERIFY(!s.state().categoryId());

        s.fillValid();
        s.refuse = QStringLiteral("POST /rest/v1/products");
        // Holds back the answer so that the user can change while the insert is still waiting.
        s.backend.fake().setDelay([](const HttpRequest &) { return 30; });
        auto task = s.form().submit();
        // submit() runs up to its first wait when called, so the flag is already set before the
        // task is awaited.
        QVERIFY(s.state().isSubmitting());
        s.container.setUserKey(QStringLiteral("u3"));
        // The refusal arrives when the form already belongs to u3. The old post reports false to
        // its caller, but its error must not appear in the new user's form.
        QCOMPARE(runTask(std::move(task)), false);
        QVERIFY(!s.state().isSubmitting());
        QVERIFY(!s.state().error());
        QVERIFY(s.state().title().isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the code behind Q_OBJECT would be missing at link time.
QTEST_MAIN(TestPostListingProvider)
#include "tst_post_listing_provider.moc"
