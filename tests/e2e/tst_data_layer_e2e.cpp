// The repositories against the local backend: the everyday road of a new user
// (sign-up, profile, posting with photos, finding, favouring, selling and
// deleting a listing, services, properties, business pages, a booking seen from
// both sides, reviews), answered by a real database with its row rules and a
// real file store. Every test starts from a user of its own.

#include "core/app_exception.h"
#include "core/backend/backend_client.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/bookings_repository.h"
#include "data/repositories/businesses_repository.h"
#include "data/repositories/categories_repository.h"
#include "data/repositories/products_repository.h"
#include "data/repositories/profile_repository.h"
#include "data/repositories/properties_repository.h"
#include "data/repositories/reviews_repository.h"
#include "data/repositories/services_repository.h"
#include "support/async.h"
#include "support/local_backend.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

using namespace kavri;
using namespace kavri::data;
using backend::Json;
using kavri::test::runTask;

namespace {

const QString BrianId = QStringLiteral("00000000-0000-4000-8000-000000000003");
// Must be a service offered by BrianId: the booking test passes the two together and expects this
// service's title and his name back.
const QString BrianPlumbing = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString ProductImagesBucket = QStringLiteral("product-images");

// A word no other row of the database holds, for searches that must find
// exactly one row.
QString uniqueWord()
{
    // The Id128 form is 32 hex digits without braces or dashes, so the word is "zq" plus ten plain
    // characters, with nothing in it that a search could read as punctuation.
    return QStringLiteral("zq") + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

QString text(const Json &value)
{
    // Throws when the value is null or not a string, so a missing column ends the test instead of
    // passing on as empty text.
    return QString::fromStdString(value.get<std::string>());
}

// A downloaded file as any HTTP client gets it.
struct Download
{
    // Filled by position in App::download(), so the order of these fields must stay status, type,
    // body.
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// One app instance: a backend client over the real network transport and the
// repositories on it.
struct App : kavri::test::LocalBackendClient
{
    // The repositories work on the client of the base class, which is destroyed after these
    // members and so outlives them. Each App has its own client and session, which lets one test
    // hold several signed-in users at once.
    std::unique_ptr<AuthRepository> auth;
    std::unique_ptr<ProfileRepository> profiles;
    std::unique_ptr<ProductsRepository> products;
    std::unique_ptr<CategoriesRepository> categories;
    std::unique_ptr<ServicesRepository> services;
    std::unique_ptr<PropertiesRepository> properties;
    std::unique_ptr<BusinessesRepository> businesses;
    std::unique_ptr<BookingsRepository> bookings;
    std::unique_ptr<ReviewsRepository> reviews;
    // Set by signUpNewUser() and signIn(). It stays empty in an App that never signs in, and then
    // localPart() is empty too.
    QString email;

    App()
    {
        // The client has to be started before the repositories send anything through it.
        runTask(client->start());
        auth = std::make_unique<AuthRepository>(*client);
        profiles = std::make_unique<ProfileRepository>(*client);
        products = std::make_unique<ProductsRepository>(*client);
        categories = std::make_unique<CategoriesRepository>(*client);
        services = std::make_unique<ServicesRepository>(*client);
        properties = std::make_unique<PropertiesRepository>(*client);
        businesses = std::make_unique<BusinessesRepository>(*client);
        bookings = std::make_unique<BookingsRepository>(*client);
        reviews = std::make_unique<ReviewsRepository>(*client);
    }

    // Follows currentUser() unchecked, so it may be called only while signed in.
    QString userId() const { return client->currentUser()->id(); }
    QString localPart() const { return email.section(QLatin1Char('@'), 0, 0); }

    // A new account; the local backend confirms addresses at once, so sign-up
    // ends signed in.
    void signUpNewUser()
    {
        // The random part gives each call an address of its own, also across runs on a database
        // that is not emptied.
        email = QStringLiteral("e2e-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        // The profile test signs in again with this same password, so the two must change
        // together.
        runTask(auth->signUpWithPassword(email, QStringLiteral("secret-pass-9")));
        // Thrown, not QVERIFY'd: a failed check here must end the calling test, not
        // just this helper.
        if (!client->currentSession())
            throw std::runtime_error("sign-up did not end signed in");
    }

    void signIn(const QString &address, const QString &password)
    {
        // Kept so that localPart() also answers for an account that was not made by
        // signUpNewUser().
        email = address;
        runTask(auth->signInWithPassword(address, password));
    }

    QString postProduct(const QString &title, int categoryId, QList<platform::PickedFile> images = {})
    {
        // The photo listing test reads these fixed values back one by one (price 185000, stock 3,
        // "Used", "Ntinda, Kampala"), so a change here needs the same change there. Without
        // pictures the list is empty and the listing has no photos.
        return runTask(products->createProduct(title, QStringLiteral("Solid wood, barely used"), QStringLiteral("UGX"),
                                               QStringLiteral("Used"), QStringLiteral("Ntinda, Kampala"), 185000,
                                               categoryId, 3, std::move(images)));
    }

    Download download(const QString &url) const
    {
        backend::HttpRequest request;
        request.url = QUrl(url);
        // Goes through the bare transport and not through the client, with nothing but the address
        // filled in. An answer of 200 therefore shows that the picture opens without the seller's
        // session.
        const backend::HttpResponse answer = runTask(transport->send(request));
        return Download{answer.status, answer.header("Content-Type"), answer.body};
    }

    Json folderListing(const QString &folder) const
    {
        // Lists what the file store itself holds, independent of the image rows in the database.
        // That is how the tests notice files without rows or rows without files.
        return runTask(client->storage().from(ProductImagesBucket).list(folder));
    }
};

bool containsId(const auto &records, const QString &id)
{
    // Works for any record type whose id() can be compared with a QString.
    return std::any_of(records.cbegin(), records.cend(), [&](const auto &r) { return r.id() == id; });
}

// Returns a copy, not a pointer into the list, because the tests pass in the temporary list that
// runTask() returns, which is gone after the statement.
template <typename Record> std::optional<Record> findId(const QList<Record> &records, const QString &id)
{
    for (const Record &r : records) {
        if (r.id() == id)
            return r;
    }
    return std::nullopt;
}

// Three small pictures of different kinds, written to files as the picker would
// hand them over.
struct PictureFiles
{
    struct Picture
    {
        const char *format;
        const char *contentType;
        QColor colour;
    };
    // Deletes the pictures when this object goes, so it has to live until the upload has finished.
    QTemporaryDir dir;
    QList<platform::PickedFile> files;
    // Runs parallel to files: entry i is the type the store is expected to report for files[i].
    QList<QByteArray> contentTypes;

    PictureFiles()
    {
        const Picture pictures[] = {
            {"png", "image/png", Qt::red}, {"jpg", "image/jpeg", Qt::green}, {"bmp", "image/bmp", Qt::blue}};
        int n = 0;
        for (const Picture &p : pictures) {
            // The width is taken before n is raised and the name after it, which gives photo-1.png
            // at 4 by 3, photo-2.jpg at 5 by 3 and photo-3.bmp at 6 by 3. Since size, colour and
            // format differ, a mix-up in order shows in the bytes.
            QImage image(4 + n, 3, QImage::Format_RGB32);
            image.fill(p.colour);
            const QString name = QStringLiteral("photo-%1.%2").arg(++n).arg(QLatin1String(p.format));
            const QString path = dir.filePath(name);
            // Ends the whole run, since a constructor has no way to fail a test and without the
            // file there is nothing to upload.
            if (!image.save(path, p.format))
                qFatal("cannot write %s", qPrintable(path));
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // Keeps the encoded bytes as they are on disk, so a download can be compared byte for
            // byte instead of by its pixels.
            files.append(platform::PickedFile{path, name, file.readAll()});
            contentTypes.append(p.contentType);
        }
    }
};

} // namespace

// The database keeps what earlier tests and runs left in it. Exact counts are therefore checked
// only for a new user's own records or for something tied to a new word or id; shared lists are
// searched by id.
class TestDataLayerEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void signUpSignInAndEditTheProfile()
    {
        App app;
        app.signUpNewUser();
        const QString uid = app.userId();
        // No call has created a profile yet: the row is already there after the sign-up, with the
        // first name taken from the address.
        const std::optional<Profile> fresh = runTask(app.profiles->getProfile(uid));
        QVERIFY(fresh.has_value());
        QCOMPARE(fresh->firstName(), std::optional<QString>(app.localPart()));
        QCOMPARE(fresh->userId(), uid);

        runTask(app.auth->signOut());
        QVERIFY(!app.auth->currentSession());
        // Signed out, a profile edit sends nothing and changes nothing.
        runTask(app.auth->updateProfile({.bio = QStringLiteral("never stored")}));

        // The same account must come back under the same id, with the password set in
        // signUpNewUser().
        const backend::AuthOutcome signedIn = runTask(app.auth->signInWithPassword(app.email, "secret-pass-9"));
        QVERIFY(signedIn.session.has_value());
        QCOMPARE(app.auth->currentUser()->id(), uid);

        // The row exists, so this has to return it and not start a new one; the unchanged first
        // name shows that. The empty bio shows that the edit made while signed out never arrived.
        const Profile existing = runTask(app.profiles->getOrCreateProfile(uid));
        QCOMPARE(existing.id(), uid);
        QCOMPARE(existing.firstName(), std::optional<QString>(app.localPart()));
        QCOMPARE(existing.bio(), std::nullopt);

        // Fields not named in the braces stay unset and are left out of the update, which the
        // checks on first name and country confirm.
        runTask(app.auth->updateProfile(
            {.bio = QStringLiteral("Carpenter and weekend cyclist"), .city = QStringLiteral("Kampala")}));
        const std::optional<Profile> edited = runTask(app.profiles->getProfile(uid));
        QVERIFY(edited.has_value());
        QCOMPARE(edited->bio(), std::optional<QString>(QStringLiteral("Carpenter and weekend cyclist")));
        QCOMPARE(edited->city(), std::optional<QString>(QStringLiteral("Kampala")));
        // Only the given columns change.
        QCOMPARE(edited->firstName(), std::optional<QString>(app.localPart()));
        QCOMPARE(edited->country(), std::nullopt);
    }

    void postsAListingWithPhotosAndFindsIt()
    {
        App app;
        app.signUpNewUser();
        const PictureFiles pictures;
        const QString word = uniqueWord();
        const QString title = QStringLiteral("Walnut stool ") + word;
        // The search further down asks for category + 1, that is 6, and must not find this
        // listing.
        const int category = 5;
        const QString id = app.postProduct(title, category, pictures.files);

        // One image row per picture, in the pictures' order, each pointing at that
        // picture's bytes.
        const Json rows = runTask(app.client->from("product_images")
                                      .select("image_url, sort_order")
                                      .eq("product_id", id)
                                      .order("sort_order", true)
                                      .execute());
        QCOMPARE(int(rows.size()), 3);
        QStringList urls;
        for (int i = 0; i < 3; ++i) {
            // The positions count from 0, so row i belongs to pictures.files[i] and the
            // comparisons below can use the same index.
            QCOMPARE(rows[i]["sort_order"].get<int>(), i);
            const QString url = text(rows[i]["image_url"]);
            // The store's path is built from the seller's id and then the product's id. The folder
            // listings in these tests depend on the same layout.
            QVERIFY2(url.contains(app.userId() + "/" + id + "/"), qPrintable(url));
            const Download got = app.download(url);
            QCOMPARE(got.status, 200);
            QCOMPARE(got.body, pictures.files[i].bytes);
            QCOMPARE(got.contentType, pictures.contentTypes[i]);
            urls.append(url);
        }
        // Three files for three rows, so the upload left nothing extra in the folder.
        QCOMPARE(int(app.folderListing(app.userId() + "/" + id).size()), 3);

        // The limit is set high because other listings in category 5 compete for places, and the
        // new one must still be among the results.
        const QList<Product> trending = runTask(app.products->getTrending(category, 200));
        QVERIFY(containsId(trending, id));
        for (const Product &p : trending)
            QCOMPARE(p.categoryId(), std::optional<int>(category));

        // No category means searching all of them. The unique word narrows the result to this one
        // listing.
        const QList<Product> found = runTask(app.products->search(word, std::nullopt));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].id(), id);
        QVERIFY(runTask(app.products->search(word, category + 1)).isEmpty());

        const std::optional<Product> first = runTask(app.products->getById(id));
        const std::optional<Product> second = runTask(app.products->getById(id));
        QVERIFY(first && second);
        // Reading a listing counts as a view. Comparing two reads shows the step of one without
        // assuming what the count was at the start.
        QCOMPARE(second->viewCount(), first->viewCount() + 1);

        const Product &p = *second;
        QCOMPARE(p.title(), title);
        QCOMPARE(p.price(), 185000.0);
        QCOMPARE(p.currency(), QStringLiteral("UGX"));
        QCOMPARE(p.condition(), std::optional<QString>(QStringLiteral("Used")));
        QCOMPARE(p.location(), std::optional<QString>(QStringLiteral("Ntinda, Kampala")));
        QCOMPARE(p.stockQuantity(), std::optional<int>(3));
        // A new listing is approved at once, which is why the search above could find it without
        // any further step.
        QCOMPARE(p.status(), QStringLiteral("approved"));
        QCOMPARE(p.sellerId(), app.userId());
        QCOMPARE(p.sellerName(), std::optional<QString>(app.localPart()));
        QStringList images = p.images();
        // Both lists are sorted because this check is about which pictures belong to the product;
        // their order was already proved through sort_order. Sorting urls in place is fine here,
        // as it is not used again by position.
        images.sort();
        urls.sort();
        QCOMPARE(images, urls);
    }

    void favouriteOnAndOff()
    {
        App app;
        app.signUpNewUser();
        const QString id = app.postProduct(QStringLiteral("Rattan chair ") + uniqueWord(), 5);
        // Checked before the first toggle, since the toggle turns whatever state it finds into the
        // other one.
        QVERIFY(!runTask(app.products->isFavorited(id)));

        runTask(app.products->toggleFavorite(id));
        QVERIFY(runTask(app.products->isFavorited(id)));
        // The user is new, so the list holds this one favourite and nothing else.
        const QList<Product> favourites = runTask(app.products->getFavorites());
        QCOMPARE(favourites.size(), 1);
        QCOMPARE(favourites[0].id(), id);

        // The same call as before now removes the favourite, because one exists.
        runTask(app.products->toggleFavorite(id));
        QVERIFY(!runTask(app.products->isFavorited(id)));
        QVERIFY(runTask(app.products->getFavorites()).isEmpty());
    }

    void sellPauseRelistAndDelete()
    {
        App app;
        app.signUpNewUser();
        const PictureFiles pictures;
        const QString word = uniqueWord();
        const QString id = app.postProduct(QStringLiteral("Oak desk ") + word, 5, pictures.files);
        const QString folder = app.userId() + "/" + id;
        // Loads the seller's own list anew at each call, so it shows the stored status and not a
        // remembered one. The seller still sees listings that the search hides, and "<missing>"
        // makes a lost listing readable in the failure text.
        const auto statusOf = [&] {
            const std::optional<Product> mine = findId(runTask(app.products->getMyProducts()), id);
            return mine ? mine->status() : QStringLiteral("<missing>");
        };

        // The price paid, 170000, differs from the asking price of 185000, so the check cannot
        // pass by reading the wrong column.
        runTask(app.products->markSold(id, 170000));
        QCOMPARE(statusOf(), QStringLiteral("sold"));
        // Read straight from the table. single() gives the row itself and not a list, so the
        // column can be taken from it directly.
        const Json sold = runTask(app.client->from("products").select("sold_price").eq("id", id).single());
        QCOMPARE(sold["sold_price"].get<double>(), 170000.0);
        QVERIFY(runTask(app.products->search(word, std::nullopt)).isEmpty());

        runTask(app.products->setProductStatus(id, QStringLiteral("paused")));
        QCOMPARE(statusOf(), QStringLiteral("paused"));
        // A paused listing is hidden from the search just like a sold one, though its owner still
        // finds it.
        QVERIFY(runTask(app.products->search(word, std::nullopt)).isEmpty());

        runTask(app.products->setProductStatus(id, QStringLiteral("approved")));
        QCOMPARE(statusOf(), QStringLiteral("approved"));
        // Approving it again is enough to bring the listing back into the search.
        QCOMPARE(runTask(app.products->search(word, std::nullopt)).size(), 1);

        // Counted before the deletion; otherwise an empty folder afterwards could also mean that
        // the files were never there.
        QCOMPARE(int(app.folderListing(folder).size()), 3);
        runTask(app.products->deleteProduct(id));
        QVERIFY(!runTask(app.products->getById(id)).has_value());
        QVERIFY(!containsId(runTask(app.products->getMyProducts()), id));
        const Json left = app.folderListing(folder);
        // Both halves are needed: a null value counts as empty too, so empty() alone would accept
        // an answer that is not a list.
        QVERIFY2(left.is_array() && left.empty(), left.dump().c_str());
        // The image rows must go with the product, just as its files do.
        const Json imageRows = runTask(app.client->from("product_images").select("id").eq("product_id", id).execute());
        QVERIFY2(imageRows.is_array() && imageRows.empty(), imageRows.dump().c_str());
    }

    void categoriesHighestSortOrderFirst()
    {
        App app; // signed out: categories are for anyone
        const QList<Category> categories = runTask(app.categories->getCategories());
        // The demo categories' sort orders fall from 100 (id 1) to 50 (id 11);
        // "Other" (12) has none.
        QList<int> demoIds;
        // Looks at the demo ids alone, so further categories in the database do not disturb the
        // comparison, while the order in which the demo ones came is kept.
        for (const Category &c : categories) {
            if (c.id() >= 1 && c.id() <= 12)
                demoIds.append(c.id());
        }
        // Ascending ids here mean falling sort orders, and 12 at the end shows that a category
        // without a sort order comes last.
        QCOMPARE(demoIds, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(categories.first().name(), QStringLiteral("Electronics"));
        QCOMPARE(categories.last().name(), QStringLiteral("Other"));
    }

    void serviceCreatedAndReadBack()
    {
        App app;
        app.signUpNewUser();
        const QString title = QStringLiteral("Garden design ") + uniqueWord();
        // The status is not passed in; the check below expects the service to be approved from the
        // start, like a product.
        const QString id = runTask(app.services->createService(
            title, QStringLiteral("Plans and planting"), QStringLiteral("KES"), 2500, 11, QStringLiteral("Nairobi")));
        const std::optional<Service> service = runTask(app.services->getById(id));
        QVERIFY(service.has_value());
        QCOMPARE(service->title(), title);
        QCOMPARE(service->providerId(), app.userId());
        QCOMPARE(service->startingPrice(), 2500.0);
        QCOMPARE(service->currency(), QStringLiteral("KES"));
        QCOMPARE(service->serviceArea(), std::optional<QString>(QStringLiteral("Nairobi")));
        QCOMPARE(service->status(), QStringLiteral("approved"));
        // The name is not part of what was sent either: it comes from the provider's profile.
        QCOMPARE(service->providerName(), std::optional<QString>(app.localPart()));
        QVERIFY(service->packages().isEmpty());

        const QList<Service> mine = runTask(app.services->getMyServices());
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine[0].id(), id);
        // An id that no row has gives an empty result and not an exception. The braces are left
        // out so that the text has the same form as the ids in the database.
        QVERIFY(!runTask(app.services->getById(QUuid::createUuid().toString(QUuid::WithoutBraces))).has_value());
    }

    void propertyCreatedAndFoundByType()
    {
        App app;
        app.signUpNewUser();
        const QString word = uniqueWord();
        const QString title = QStringLiteral("Sea view villa ") + word;
        // The number of bathrooms is left out on purpose: it must come back as unset and not as 0,
        // unlike the 4 bedrooms.
        const QString id = runTask(app.properties->createProperty(
            title, QStringLiteral("Four rooms, pool"), QStringLiteral("AED"), QStringLiteral("villa"),
            QStringLiteral("Dubai"), QStringLiteral("United Arab Emirates"), 3200000, QStringLiteral("Palm Jumeirah"),
            4, std::nullopt));

        const std::optional<Property> property = runTask(app.properties->getById(id));
        QVERIFY(property.has_value());
        QCOMPARE(property->title(), title);
        QCOMPARE(property->brokerId(), app.userId());
        QCOMPARE(property->propertyType(), std::optional<QString>(QStringLiteral("villa")));
        QCOMPARE(property->price(), 3200000.0);
        QCOMPARE(property->currency(), QStringLiteral("AED"));
        QCOMPARE(property->address(), std::optional<QString>(QStringLiteral("Palm Jumeirah")));
        QCOMPARE(property->bedrooms(), std::optional<int>(4));
        QCOMPARE(property->bathrooms(), std::nullopt);
        QCOMPARE(property->brokerName(), std::optional<QString>(app.localPart()));

        // The word alone finds this one property, so the three searches differ just by type: the
        // right type finds it, "land" does not, and no type at all finds it again.
        const QList<Property> villas = runTask(app.properties->search(word, QStringLiteral("villa")));
        QCOMPARE(villas.size(), 1);
        QCOMPARE(villas[0].id(), id);
        QVERIFY(runTask(app.properties->search(word, QStringLiteral("land"))).isEmpty());
        QCOMPARE(runTask(app.properties->search(word, std::nullopt)).size(), 1);
    }

    void businessCreatedAndReadBack()
    {
        App app;
        app.signUpNewUser();
        // Website and address are not set, which the checks for null columns below depend on.
        BusinessDraft draft;
        draft.businessName = QStringLiteral("Mugisha Tailors ") + uniqueWord();
        draft.description = QStringLiteral("Suits and alterations");
        draft.phone = QStringLiteral("+256700111222");
        draft.email = QStringLiteral("shop@example.com");
        draft.city = QStringLiteral("Kampala");
        draft.country = QStringLiteral("Uganda");
        const QString id = runTask(app.businesses->createBusiness(draft));

        const std::optional<Business> business = runTask(app.businesses->getById(id));
        QVERIFY(business.has_value());
        QCOMPARE(business->businessName(), draft.businessName);
        QCOMPARE(business->ownerId(), app.userId());
        QCOMPARE(business->phone(), std::optional<QString>(draft.phone));
        QCOMPARE(business->email(), std::optional<QString>(draft.email));
        // Put together from the draft's city and country; there is no location field in the draft
        // to compare it with.
        QCOMPARE(business->location(), QStringLiteral("Kampala, Uganda"));
        // Fields left empty are not written: the columns stay null.
        QCOMPARE(business->website(), std::nullopt);
        QCOMPARE(business->address(), std::nullopt);
        // A new page starts unverified, whatever its owner filled in.
        QVERIFY(!business->isVerified());

        // The owner is a new user, so exactly one page is listed.
        const QList<Business> mine = runTask(app.businesses->getMyBusinesses());
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine[0].id(), id);
    }

    void bookingSeenFromBothSides()
    {
        App client;
        client.signUpNewUser();
        const QDate day(2027, 3, 14);
        // The time is given twice, inside the date and as text, so both must say 10:30. The
        // service and its provider are also passed separately and have to belong together.
        const QString id =
            runTask(client.bookings->createBooking(BrianPlumbing, BrianId, QDateTime(day, QTime(10, 30)),
                                                   QStringLiteral("10:30"), QStringLiteral("Kitchen sink leaks")));

        const QList<Booking> made = runTask(client.bookings->getMyBookings());
        QCOMPARE(made.size(), 1);
        const Booking &booking = made[0];
        QCOMPARE(booking.id(), id);
        QCOMPARE(booking.status(), BookingStatus::pending);
        // Compares the day alone, leaving the time of day aside.
        QCOMPARE(booking.bookingDate().date(), day);
        QCOMPARE(booking.notes(), std::optional<QString>(QStringLiteral("Kitchen sink leaks")));
        // The title and the two names were not sent with the booking; they are read from the
        // service and from the profiles on either side.
        QCOMPARE(booking.serviceTitle(), std::optional<QString>(QStringLiteral("Emergency Plumbing Repairs")));
        QCOMPARE(booking.providerName(), QStringLiteral("Brian Otieno"));
        QCOMPARE(booking.clientName(), client.localPart());
        // The user who booked is not the provider, so the same booking must not appear among their
        // incoming ones.
        QVERIFY(runTask(client.bookings->getIncomingBookings()).isEmpty());

        // A second App with its own session, so Brian can act while the client stays signed in.
        App brian;
        brian.signIn(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"));
        QCOMPARE(brian.userId(), BrianId);
        // Brian is a shared account that can hold bookings from earlier runs, so the booking is
        // looked up by its id and the list is not counted.
        const std::optional<Booking> incoming = findId(runTask(brian.bookings->getIncomingBookings()), id);
        QVERIFY(incoming.has_value());
        QCOMPARE(incoming->clientName(), client.localPart());
        QCOMPARE(incoming->status(), BookingStatus::pending);

        runTask(brian.bookings->updateStatus(id, BookingStatus::accepted));
        // Loaded again through the client's session, because the list in made still holds the
        // status from before Brian's answer.
        const QList<Booking> after = runTask(client.bookings->getMyBookings());
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].status(), BookingStatus::accepted);
    }

    void reviewsNewestFirstWithTheReviewersName()
    {
        App seller;
        seller.signUpNewUser();
        const QString productId = seller.postProduct(QStringLiteral("Pine shelf ") + uniqueWord(), 5);
        App visitor;
        visitor.signUpNewUser();
        // A second reviewer with a different name, so the checks can tell whose name each review
        // carries.
        App buyer;
        buyer.signUpNewUser();

        const Review older =
            runTask(visitor.reviews->createReview(ReviewEntityType::product, productId, 4, QStringLiteral("Well made")));
        // Sent after the first review has been answered, which makes it the newer of the two. It
        // has no comment, and that must come back as unset and not as empty text.
        const Review newer =
            runTask(buyer.reviews->createReview(ReviewEntityType::product, productId, 5, std::nullopt));
        QCOMPARE(older.reviewerName(), std::optional<QString>(visitor.localPart()));
        QCOMPARE(older.rating(), 4.0);
        QCOMPARE(older.comment(), std::optional<QString>(QStringLiteral("Well made")));
        QCOMPARE(newer.reviewerName(), std::optional<QString>(buyer.localPart()));
        QCOMPARE(newer.comment(), std::nullopt);

        App anyone; // reviews are public
        // Expects the newer review at index 0 and the older one at index 1, the reverse of the
        // order in which they were written.
        const QList<Review> listed = runTask(anyone.reviews->getForEntity(ReviewEntityType::product, productId));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].id(), newer.id());
        QCOMPARE(listed[1].id(), older.id());
        QCOMPARE(listed[1].reviewerName(), std::optional<QString>(visitor.localPart()));
        // A limit of 1 must cut the list after sorting: of the two reviews the newer one is kept.
        const QList<Review> latest = runTask(anyone.reviews->getForEntity(ReviewEntityType::product, productId, 1));
        QCOMPARE(latest.size(), 1);
        QCOMPARE(latest[0].id(), newer.id());
        // The same id under another kind of entity finds nothing, so the kind is part of the
        // question and not just the id.
        QVERIFY(runTask(anyone.reviews->getForEntity(ReviewEntityType::service, productId)).isEmpty());
    }

    void signedOutCreateFailsAndStoresNothing()
    {
        // No sign-up follows, so this App stays without a session for the whole test.
        App app;
        const QString word = uniqueWord();
        try {
            runTask(app.services->createService(QStringLiteral("Window cleaning ") + word, QString(),
                                                QStringLiteral("UGX"), 10000, 11, std::nullopt));
            // Reached only if the create went through; a refusal jumps straight to the catch
            // below.
            QFAIL("a signed-out create must fail");
        } catch (const AppException &e) {
            // Other kinds of exception are not caught here, so the failure has to arrive as an
            // AppException with exactly this message.
            QCOMPARE(e.message(), QStringLiteral("Not authenticated"));
        }
        // The title held the unique word, so a service that was stored in spite of the error could
        // be found by it.
        QVERIFY(runTask(app.services->search(word)).isEmpty());
    }
};

// Runs with a QCoreApplication and needs no display: the tests open no window, and QImage can draw
// and save without one.
QTEST_GUILESS_MAIN(TestDataLayerEndToEnd)
#include "tst_data_layer_e2e.moc"
