/*
 * Defines the providers that feed the home tab, together with the built-in listings that stand in
 * when the backend has nothing. Trending and just-listed watch the chosen category, the user's
 * place and a repository, so a change in one of them runs the query again with the new values.
 * Exceptions in the four feed lists are logged and become sample or empty lists, while the
 * categories provider lets them through, and retryFailedCategories acts on that error. Building a
 * sample product list also records its ids and times in one shared table, from which
 * isSampleProduct answers.
 */
#include "features/home/providers/home_provider.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "features/home/providers/location_provider.h"

#include <QDateTime>
#include <QHash>

#include <exception>
#include <utility>

namespace kavri::home {

using data::Product;
using data::Service;

namespace {

// One row of a product fall-back. The rows below are brace-initialised by position, so a field
// moved or inserted here must be moved or inserted in the rows of both lists as well.
struct SampleProduct
{
    const char *id;
    const char *sellerId;
    const char *title;
    double price;
    const char *location;
    QStringList keywords;
    // Goes to keywordPictureUrl with the keywords. The rows use a different number each: 21 to 26
    // for trending, 31 to 36 for just-listed.
    int lock;
    bool sponsored;
    bool featured;
    qint64 views;
    // Age at the moment the list is built, in minutes: 5 * 60 is a listing five hours old.
    qint64 ageMinutes;
    const char *sellerName;
    qint64 sellerLevel;
    double sellerRating;
};

// Each built sample's id with its creation time: a backend row may share an id, never also the moment.
QHash<QString, QDateTime> &builtSamples()
{
    // Local to the function, so the table is constructed on first use and is there for whichever
    // sample list is built first.
    static QHash<QString, QDateTime> samples;
    return samples;
}

// Turns rows into products with one picture each and enters every id in builtSamples. Ids must
// differ across the lists built here, since a repeated id would overwrite the earlier time and the
// earlier product would no longer be recognised; p1 to p6 and jl1 to jl6 do not overlap.
QList<Product> buildProducts(const QList<SampleProduct> &rows, int pictureWidth, int pictureHeight)
{
    // Ages count from the moment the list is built, so the cards' ages grow as time passes.
    const QDateTime builtAt = QDateTime::currentDateTimeUtc();
    QList<Product> products;
    for (const SampleProduct &row : rows) {
        Product::Fields fields;
        fields.id = QString::fromUtf8(row.id);
        fields.sellerId = QString::fromUtf8(row.sellerId);
        fields.title = QString::fromUtf8(row.title);
        fields.price = row.price;
        fields.location = QString::fromUtf8(row.location);
        fields.images = {data::keywordPictureUrl(pictureWidth, pictureHeight, row.keywords, row.lock)};
        fields.isSponsored = row.sponsored;
        fields.isFeatured = row.featured;
        fields.viewCount = row.views;
        // addSecs counts in seconds: an age of 2 * 60 = 120 minutes becomes -7200, which dates the
        // listing two hours before builtAt.
        fields.createdAt = builtAt.addSecs(-60 * row.ageMinutes);
        fields.sellerName = QString::fromUtf8(row.sellerName);
        fields.sellerVerificationLevel = row.sellerLevel;
        fields.sellerRating = row.sellerRating;
        // Recorded before the move below, which may leave the fields empty. The time stored is the
        // one the product gets, so the two can later be compared for equality.
        builtSamples().insert(fields.id, fields.createdAt);
        products.append(Product(std::move(fields)));
    }
    return products;
}

// The trending fall-back, built on first use and kept for the process.
const QList<Product> &mockProducts()
{
    // The static is initialised once, so the times in builtSamples stay equal to those of the
    // products handed out. Building the list again would record new times, and products already on
    // screen would stop matching.
    static const QList<Product> products = buildProducts(
        {
            {"p1", "s1", "Samsung Galaxy S24 Ultra — 256GB", 1099, "New York, NY", {"samsung", "smartphone"}, 21, true,
             false, 342, 2 * 60, "Metro Electronics", 1, 4.9},
            {"p2", "s2", "Toyota RAV4 2022 — Low Mileage", 28500, "Austin, TX", {"toyota", "suv"}, 22, false, true, 1200,
             5 * 60, "Lone Star Motors", 1, 4.7},
            {"p3", "s3", "Floral Summer Maxi Dress", 79, "Los Angeles, CA", {"dress", "fashion"}, 23, false, false, 89,
             8 * 60, "LA Threads", 0, 4.5},
            {"p4", "s5", "MacBook Pro M3 — 16\" Space Black", 2199, "San Jose, CA", {"macbook", "laptop"}, 24, true,
             false, 678, 60, "Bay Area Tech", 0, 4.3},
            {"p5", "s4", "3-Bedroom Apartment — Downtown", 2400, "Chicago, IL", {"apartment", "interior"}, 25, false,
             true, 2100, 24 * 60, "Skyline Homes", 1, 4.8},
            {"p6", "s4", "L-Shaped Corner Sofa — Grey", 899, "Seattle, WA", {"sofa", "couch"}, 26, false, false, 156,
             14 * 60, "Nest Furniture", 1, 4.8},
        },
        400, 400);
    return products;
}

// The recently-listed fall-back.
const QList<Product> &mockJustListed()
{
    // Initialised apart from the trending list, on its own first use, so its ages count from its
    // own moment. Its pictures are asked for at 400 by 500, against 400 by 400 for trending.
    static const QList<Product> products = buildProducts(
        {
            {"jl1", "s5", "iPhone 15 Pro Max — Natural", 1099, "Miami, FL", {"iphone"}, 31, false, false, 12, 20,
             "Bay Area Tech", 0, 4.3},
            {"jl2", "s3", "Tailored Wool Suit — Navy", 349, "New York, NY", {"suit", "menswear"}, 32, false, false, 7,
             45, "Manhattan Tailors", 0, 4.5},
            {"jl3", "s2", "Honda CB500F 2021", 5200, "Denver, CO", {"honda", "motorcycle"}, 33, false, false, 34, 60,
             "Lone Star Motors", 1, 4.7},
            {"jl4", "s4", "Dining Table Set — 6 Seater", 649, "Dallas, TX", {"dining", "table"}, 34, false, false, 23,
             2 * 60, "Nest Furniture", 1, 4.8},
            {"jl5", "s4", "Studio Apartment — Midtown", 1500, "Atlanta, GA", {"studio", "apartment"}, 35, false, false,
             88, 3 * 60, "Skyline Homes", 1, 4.8},
            {"jl6", "s1", "Sony WH-1000XM5 Headphones", 329, "Boston, MA", {"sony", "headphones"}, 36, false, false, 45,
             4 * 60, "Metro Electronics", 1, 4.9},
        },
        400, 500);
    return products;
}

// The featured-services fall-back.
const QList<Service> &mockServices()
{
    // Filled by position like SampleProduct, so the order of the fields is the order of the values
    // in the rows.
    struct Row
    {
        const char *id;
        const char *providerId;
        const char *title;
        double startingPrice;
        double rating;
        qint64 reviewCount;
        bool sponsored;
        qint64 level;
        const char *providerName;
    };
    // The lambda is called on the spot, which lets a loop fill a list that is then const and built
    // once. The services are not entered in builtSamples, which holds products only.
    static const QList<Service> services = [] {
        const Row rows[] = {
            {"sv1", "pr1", "Electrician", 60, 4.9, 128, false, 1, "Brian Okello"},
            {"sv2", "pr2", "Graphic Designer", 90, 4.8, 74, true, 1, "Pixel Studio"},
            {"sv3", "pr3", "Fitness Trainer", 50, 4.7, 52, false, 0, "Grace Nakato"},
            {"sv4", "pr4", "Plumber", 75, 4.6, 89, false, 1, "FlowFix Plumbing"},
            {"sv5", "pr5", "Photographer", 250, 4.9, 203, true, 1, "Daniel Mugisha"},
        };
        QList<Service> list;
        for (const Row &row : rows) {
            Service::Fields fields;
            fields.id = QString::fromUtf8(row.id);
            fields.providerId = QString::fromUtf8(row.providerId);
            fields.title = QString::fromUtf8(row.title);
            fields.startingPrice = row.startingPrice;
            fields.rating = row.rating;
            fields.reviewCount = row.reviewCount;
            fields.isSponsored = row.sponsored;
            fields.providerVerificationLevel = row.level;
            fields.providerName = QString::fromUtf8(row.providerName);
            list.append(Service(std::move(fields)));
        }
        return list;
    }();
    return services;
}

// The part of the user's location that the product queries use. An empty field puts no limit on
// that part of the search.
struct Place
{
    std::optional<QString> city;
    std::optional<QString> country;
};

// Only the city and the label matter: a detection that ends on the same place (or only flips
// `detecting`) rebuilds nothing.
Place watchPlace(state::Ref &ref)
{
    const auto [city, label] = ref.watch(userLocationProvider.select(
        [](const UserLocation &location) { return std::pair(location.city(), location.label()); }));
    // The location has no country field, so the country is taken from the label: "Austin, United
    // States" gives "United States".
    return Place{city, countryOfLabel(label)};
}

// Call this from the catch block, while the exception is alive; the caller then goes on to return
// its fall-back.
void logSwallowed(const char *list, const std::exception &error)
{
    // The feed never shows an error: the list falls back as though the backend had nothing.
    qCInfo(lcFeatures) << list << "failed; showing the fall-back:" << error.what();
}

} // namespace

// Searching from the end copes with labels of more than two parts: "Kampala, Central Region,
// Uganda" gives "Uganda". "Current location" has no comma and gives none, while a label that ends
// in a comma gives an empty string, which still counts as a value.
std::optional<QString> countryOfLabel(const std::optional<QString> &label)
{
    if (!label)
        return std::nullopt;
    const qsizetype comma = label->lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    return label->mid(comma + 1).trimmed();
}

// Watching the client means that a replaced client gives a new repository, and the lists watching
// the repository then load again through it. The client pointer is dereferenced at once, so it
// must not be null. The two repositories below are wired the same way.
const state::Provider<std::shared_ptr<data::ProductsRepository>> productsRepositoryProvider{
    QStringLiteral("productsRepositoryProvider"), [](state::Ref &ref) {
        return std::make_shared<data::ProductsRepository>(*ref.watch(backendClientProvider));
    }};

const state::Provider<std::shared_ptr<data::ServicesRepository>> servicesRepositoryProvider{
    QStringLiteral("servicesRepositoryProvider"), [](state::Ref &ref) {
        return std::make_shared<data::ServicesRepository>(*ref.watch(backendClientProvider));
    }};

const state::Provider<std::shared_ptr<data::CategoriesRepository>> categoriesRepositoryProvider{
    QStringLiteral("categoriesRepositoryProvider"), [](state::Ref &ref) {
        return std::make_shared<data::CategoriesRepository>(*ref.watch(backendClientProvider));
    }};

// Starts as "All". Trending, just-listed and recommended watch it and reload when it changes;
// featured services and the categories do not depend on it.
const state::StateProvider<std::optional<qint64>> selectedCategoryProvider{QStringLiteral("selectedCategoryProvider"),
                                                                           std::nullopt};

const state::Provider<QList<data::HomeBanner>> bannersProvider{QStringLiteral("bannersProvider"),
                                                               [](state::Ref &) { return data::HomeBanner::all(); }};

// Asks in up to three steps and stops at the first that finds something. For Austin, United
// States, these are city with country, then the country alone, then no place at all. With no place
// known, the first query is already the widest and neither retry runs. An exception in one step
// skips the remaining steps.
const state::FutureProvider<QList<Product>> trendingProductsProvider{
    QStringLiteral("trendingProductsProvider"), [](state::Ref &ref) -> QCoro::Task<QList<Product>> {
        // Category and place are copied before the first co_await, so the steps of one run agree
        // with each other even if the user changes either meanwhile.
        const std::optional<qint64> category = ref.watch(selectedCategoryProvider);
        const Place place = watchPlace(ref);
        const auto repository = ref.watch(productsRepositoryProvider);
        // The samples mix phones, cars, clothes and homes, so under a chosen category they would
        // be out of place; an empty list is returned there instead.
        const auto fallBack = [&category] { return category ? QList<Product>() : mockProducts(); };
        try {
            QList<Product> found = co_await repository->getTrending(category, 10, place.city, place.country);
            // Without a city this would only repeat the query above.
            if (found.isEmpty() && place.city)
                found = co_await repository->getTrending(category, 10, std::nullopt, place.country);
            // With a city but no country, the step before has already asked without a place, so
            // this one is skipped.
            if (found.isEmpty() && place.country)
                found = co_await repository->getTrending(category, 10);
            co_return found.isEmpty() ? fallBack() : found;
        } catch (const std::exception &error) {
            logSwallowed("trending", error);
        }
        co_return fallBack();
    }};

// Widens in two steps, since this query is given a city but no country: first the city, then
// anywhere. With no city known, the first query is the only one.
const state::FutureProvider<QList<Product>> justListedProvider{
    QStringLiteral("justListedProvider"), [](state::Ref &ref) -> QCoro::Task<QList<Product>> {
        const std::optional<qint64> category = ref.watch(selectedCategoryProvider);
        const Place place = watchPlace(ref);
        const auto repository = ref.watch(productsRepositoryProvider);
        const auto fallBack = [&category] { return category ? QList<Product>() : mockJustListed(); };
        try {
            QList<Product> found = co_await repository->getJustListed(category, place.city);
            if (found.isEmpty() && place.city)
                found = co_await repository->getJustListed(category);
            co_return found.isEmpty() ? fallBack() : found;
        } catch (const std::exception &error) {
            logSwallowed("just listed", error);
        }
        co_return fallBack();
    }};

// Watches neither category nor place, so choosing a category leaves this list alone. An empty
// answer and an exception both run on to the sample services at the end.
const state::FutureProvider<QList<Service>> featuredServicesProvider{
    QStringLiteral("featuredServicesProvider"), [](state::Ref &ref) -> QCoro::Task<QList<Service>> {
        const auto repository = ref.watch(servicesRepositoryProvider);
        try {
            QList<Service> found = co_await repository->getFeatured();
            if (!found.isEmpty())
                co_return found;
        } catch (const std::exception &error) {
            logSwallowed("featured services", error);
        }
        co_return mockServices();
    }};

const state::FutureProvider<QList<Product>> recommendedProductsProvider{
    QStringLiteral("recommendedProductsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<Product>> {
        // The category is watched before the early return, so going back to "All" runs this
        // provider again and sends the request that was skipped.
        if (ref.watch(selectedCategoryProvider))
            co_return QList<Product>();
        const auto repository = ref.watch(productsRepositoryProvider);
        try {
            // Awaited inside the try, so a failed request lands in the catch below. No samples
            // stand in here: an empty list makes HomeScreenState hide the section.
            co_return co_await repository->getRecommended();
        } catch (const std::exception &error) {
            logSwallowed("recommended", error);
        }
        co_return QList<Product>();
    },
    // getRecommended reads the session when it runs: a new user must not see the previous one's picks.
    {.userScoped = true}};

// Has no try block, unlike the feed lists: the error must stay visible in the provider's value for
// retryFailedCategories to find it.
const state::FutureProvider<QList<data::Category>> categoriesProvider{
    QStringLiteral("categoriesProvider"), [](state::Ref &ref) -> QCoro::Task<QList<data::Category>> {
        // Named: g++ 12 destroys temporaries of a co_await expression twice.
        const auto repository = ref.watch(categoriesRepositoryProvider);
        co_return co_await repository->getCategories();
    }};

void retryFailedCategories(state::ProviderContainer &container)
{
    const auto categories = container.read(categoriesProvider);
    // A load under way is left to finish, so screens opened in quick succession do not restart it.
    // Categories that loaded well are kept.
    if (!categories.isLoading() && categories.hasError())
        container.invalidate(categoriesProvider);
}

// Id and creation time must both match: a backend product with the id "p1" but another date is not
// a sample. Until a sample list has been built its ids are absent from the table and the answer is
// false.
bool isSampleProduct(const data::Product &product)
{
    const auto sample = builtSamples().constFind(product.id());
    return sample != builtSamples().constEnd() && *sample == product.createdAt();
}

} // namespace kavri::home
