/*
 * Covers a product listing's life: feeds and search, one listing by id, posting with photos,
 * edits, sale, removal and the user's favourites. Reads that return products start from
 * products(), so they carry the same images and seller data; favourites are rows of another table,
 * keyed by user, entity type and product id. Some steps may fail without failing the call: the
 * ranked order of two reads, the stock, the sold price and the photo clean-up log the failure and
 * go on. createProduct relies on deleteProduct to undo a post whose photos failed.
 */
#include "data/repositories/products_repository.h"

#include "core/logging.h"
#include "data/repositories/repository_support.h"

#include <QSet>

#include <exception>

namespace kavri::data {

using backend::Json;
using backend::QueryBuilder;

namespace {
// Column and table names live here: the coroutines below must not build them with QStringLiteral.
const QString kProductSelect = QStringLiteral(
    "*, product_images(image_url, sort_order), "
    "seller:profiles(first_name, last_name, profile_photo, verification_level, rating, trust_badge)");
const QString kProducts = QStringLiteral("products");
const QString kProductImages = QStringLiteral("product_images");
const QString kFavorites = QStringLiteral("favorites");
const QString kProductImagesBucket = QStringLiteral("product-images");
const QString kIncrementViews = QStringLiteral("increment_product_views");
const QString kInterestCategories = QStringLiteral("user_interest_categories");
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kApproved = QStringLiteral("approved");
const QString kSold = QStringLiteral("sold");
const QString kCategoryId = QStringLiteral("category_id");
const QString kSellerId = QStringLiteral("seller_id");
const QString kTitle = QStringLiteral("title");
const QString kLocation = QStringLiteral("location");
const QString kCountry = QStringLiteral("country");
const QString kIsSponsored = QStringLiteral("is_sponsored");
const QString kTrendingScore = QStringLiteral("trending_score");
const QString kRankingScore = QStringLiteral("ranking_score");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kUserId = QStringLiteral("user_id");
const QString kEntityType = QStringLiteral("entity_type");
const QString kEntityId = QStringLiteral("entity_id");
const QString kProductEntity = QStringLiteral("product");
constexpr int kJustListedCount = 10;
constexpr int kRecommendedCount = 10;
constexpr int kSearchCount = 30;

// A case-insensitive match anywhere in the column. The user's own "%" and "_" stay wildcards.
QString anywhere(const QString &text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// Null and empty both mean "no filter". Without the empty check the pattern would be "%%", which
// drops rows whose column is null.
void matchWhenGiven(QueryBuilder &query, const QString &column, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        query.ilike(column, anywhere(*text));
}

// status approved, the category when given, then the place filters when given.
QueryBuilder liveListings(QueryBuilder query, std::optional<qint64> categoryId, const std::optional<QString> &location,
                          const std::optional<QString> &country = std::nullopt)
{
    query.eq(kStatus, kApproved);
    if (categoryId)
        query.eq(kCategoryId, *categoryId);
    matchWhenGiven(query, kLocation, location);
    matchWhenGiven(query, kCountry, country);
    return query;
}

// The category ids of a user_interest_categories answer: the non-null ones, in order, duplicates kept.
Json interestCategoryIds(const Json &answer)
{
    // An empty list passes and gives no ids; any other kind of answer, null included, throws.
    if (!answer.is_array())
        throw RecordFormatError("interest categories: the answer must be a list, got " + answer.dump());
    Json ids = Json::array();
    for (const Json &row : answer) {
        const RowReader reader(JsonView(&row), "interest category");
        if (const std::optional<int> id = reader.optionalInteger("category_id"))
            ids.push_back(*id);
    }
    return ids;
}

// The product ids of a favorites answer, in its order. An empty list gives no ids; an answer that
// is not a list throws.
QStringList entityIds(const Json &rows)
{
    if (!rows.is_array())
        throw RecordFormatError("favorites: the answer must be a list, got " + rows.dump());
    QStringList ids;
    for (const Json &row : rows)
        ids.append(RowReader(JsonView(&row), "favorite").requiredText("entity_id"));
    return ids;
}

Json textArray(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(text);
    return array;
}

// Names of the objects a storage listing holds, each prefixed with its folder.
QStringList listedPaths(const QString &folder, const Json &entries)
{
    // deleteProduct calls this inside its try, so a malformed listing only skips the removal of
    // the photos.
    if (!entries.is_array())
        throw RecordFormatError("storage listing: the answer must be a list");
    QStringList paths;
    // Folder "u1/p7" with an entry named "0.jpg" gives "u1/p7/0.jpg", the form in which the
    // bucket's remove gets its paths.
    for (const Json &entry : entries)
        paths.append(folder + QLatin1Char('/') + RowReader(JsonView(&entry), "storage entry").requiredText("name"));
    return paths;
}

// The listing is approved from the start, so the feeds can show it before its photos are stored;
// createProduct takes it down again when they fail. The status text must stay equal to kApproved,
// which the feeds filter on.
Json newProductRow(const QString &userId, const QString &title, const QString &description, double price,
                   const QString &currency, qint64 categoryId, const QString &condition, const QString &location)
{
    return Json{{"seller_id", userId},
                {"title", title},
                {"description", description},
                {"price", price},
                {"currency", currency},
                {"category_id", categoryId},
                {"condition", condition},
                {"location", location},
                {"negotiable", false},
                {"delivery_available", false},
                {"status", "approved"}};
}

Json stockRow(qint64 quantity)
{
    return Json{{"stock_quantity", quantity}};
}

Json imageRow(const QString &productId, const QString &url, int sortOrder)
{
    return Json{{"product_id", productId}, {"image_url", url}, {"sort_order", sortOrder}};
}

// Both columns travel in one update, so when it is refused the status is not set either, and
// markSold has to send it again by itself.
Json soldRow(double soldPrice)
{
    return Json{{"status", "sold"}, {"sold_price", soldPrice}};
}

Json statusRow(const QString &status)
{
    return Json{{"status", status}};
}

// The entity_type here must stay equal to kProductEntity, or the lookups would not find the row
// again.
Json favoriteRow(const QString &userId, const QString &productId)
{
    return Json{{"user_id", userId}, {"entity_type", "product"}, {"entity_id", productId}};
}

// Adds the three conditions that name one favourite to the caller's builder and returns that same
// builder. The lookup and the delete share it, so they address the same row.
QueryBuilder &ofFavorite(QueryBuilder &query, const QString &userId, const QString &productId)
{
    return query.eq(kUserId, userId).eq(kEntityType, kProductEntity).eq(kEntityId, productId);
}

Json singleParam(const char *name, const QString &value)
{
    Json params = Json::object();
    params[name] = value;
    return params;
}

// The photos under the listing's folder, then one image row each, one at a time so sort_order
// follows the photos' order.
QCoro::Task<void> storeProductImages(backend::BackendClient &client, const StorageRepository &storage, QString userId,
                                     QString productId, QList<platform::PickedFile> images)
{
    // A listing without photos is a valid post: nothing is uploaded and no image row is written.
    if (images.isEmpty())
        co_return;
    // The uploads end before the first image row is written, so a failed upload leaves no image
    // rows behind.
    const QStringList urls = co_await storage.uploadProductImages(userId, productId, images);
    // The position becomes sort_order: three photos get 0, 1 and 2. When an insert fails, the rows
    // before it stay stored and the failure goes to createProduct, which then removes the listing.
    for (int i = 0; i < urls.size(); ++i) {
        QueryBuilder image = client.from(kProductImages);
        image.insert(imageRow(productId, urls.at(i), i));
        co_await image.execute();
    }
}
} // namespace

ProductsRepository::ProductsRepository(backend::BackendClient &client)
    : m_client(&client)
    , m_storage(client)
{
}

QueryBuilder ProductsRepository::products() const
{
    QueryBuilder query = m_client->from(kProducts);
    query.select(kProductSelect);
    return query;
}

QueryBuilder ProductsRepository::favoriteLookup(const QString &userId, const QString &productId) const
{
    QueryBuilder query = m_client->from(kFavorites);
    query.select();
    // ofFavorite returns a reference to the local builder; the return type is a value, so the
    // caller gets a copy and not a dangling reference.
    return ofFavorite(query, userId, productId);
}

QCoro::Task<QStringList> ProductsRepository::favoriteIds(QString userId) const
{
    QueryBuilder query = m_client->from(kFavorites);
    query.select(kEntityId).eq(kUserId, userId).eq(kEntityType, kProductEntity);
    const Json rows = co_await query.execute();
    co_return entityIds(rows);
}

QCoro::Task<QList<Product>> ProductsRepository::getTrending(std::optional<qint64> categoryId, int limit,
                                                            std::optional<QString> location,
                                                            std::optional<QString> country) const
{
    // Holds the filters without order or range, so both attempts below start from the same
    // selection.
    const QueryBuilder filtered = liveListings(products(), categoryId, location, country);
    QueryBuilder ranked = filtered;
    // Sort columns count in the order of the calls: sponsored listings first, then the score, and
    // age only between equal scores. The range includes both ends, so a limit of 20 asks for rows
    // 0 to 19.
    ranked.order(kIsSponsored).order(kTrendingScore).order(kCreatedAt).range(0, limit - 1);
    // Any failure leads to the second attempt, not only a missing column. The co_await has to
    // stand inside the try, or a failure of the read would not be caught here.
    try {
        co_return co_await readList<Product>(ranked);
    } catch (...) {
        // Retried below without the trending score, which not every backend has.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    // The retry stands after the handler because co_await is not allowed inside a catch block. A
    // failure of this second read reaches the caller.
    QueryBuilder plain = filtered;
    plain.order(kIsSponsored).order(kCreatedAt).range(0, limit - 1);
    co_return co_await readList<Product>(plain);
}

QCoro::Task<QList<Product>> ProductsRepository::getJustListed(std::optional<qint64> categoryId,
                                                              std::optional<QString> location) const
{
    // Neither a country nor sponsorship plays a part here: the ten newest approved listings,
    // within the category and place if given.
    QueryBuilder query = liveListings(products(), categoryId, location);
    query.order(kCreatedAt).limit(kJustListedCount);
    co_return co_await readList<Product>(query);
}

QCoro::Task<QList<Product>> ProductsRepository::getRecommended() const
{
    const std::optional<QString> userId = currentUserId(*m_client);
    if (!userId)
        co_return QList<Product>();
    const Json params = singleParam("p_user", *userId);
    const Json answer = co_await m_client->rpc(kInterestCategories, params);
    const Json categoryIds = interestCategoryIds(answer);
    // Without interest categories there is nothing to recommend, so neither the favourites nor the
    // products are read.
    if (categoryIds.empty())
        co_return QList<Product>();

    const QStringList favoriteList = co_await favoriteIds(*userId);
    // The set makes the check in the loop cheap and counts a favourite once even if its id came
    // twice, which keeps the limit below exact.
    const QSet<QString> favorites(favoriteList.cbegin(), favoriteList.cend());
    QueryBuilder query = products();
    query.eq(kStatus, kApproved)
        .in(kCategoryId, categoryIds)
        .neq(kSellerId, *userId)
        .order(kTrendingScore)
        .order(kCreatedAt)
        // Favourites are dropped after the read, so ask for enough to still fill the list.
        .limit(int(favorites.size()) + kRecommendedCount);
    // With 4 favourites the read asks for 14 rows. If all 4 are among them, 10 are left; if none
    // is, the loop stops at 10. The list is shorter only when fewer listings match.
    const QList<Product> candidates = co_await readList<Product>(query);
    QList<Product> recommended;
    for (const Product &product : candidates) {
        if (recommended.size() == kRecommendedCount)
            break;
        if (!favorites.contains(product.id()))
            recommended.append(product);
    }
    co_return recommended;
}

QCoro::Task<QList<Product>> ProductsRepository::search(QString query, std::optional<qint64> categoryId) const
{
    QueryBuilder filtered = products();
    // Unlike the place filters, the title filter is set even for an empty text: the pattern "%%"
    // then matches any title, and the result is simply the top of the ranking.
    filtered.eq(kStatus, kApproved).ilike(kTitle, anywhere(query));
    if (categoryId)
        filtered.eq(kCategoryId, *categoryId);
    // Copied before sorting, so the retry by age does not inherit the ranking's order. As in
    // getTrending, any failure of the ranked read leads to the retry.
    QueryBuilder ranked = filtered;
    ranked.order(kIsSponsored).order(kRankingScore).limit(kSearchCount);
    try {
        co_return co_await readList<Product>(ranked);
    } catch (...) {
        // Retried below by age alone.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    QueryBuilder recent = filtered;
    recent.order(kCreatedAt).limit(kSearchCount);
    co_return co_await readList<Product>(recent);
}

QCoro::Task<std::optional<Product>> ProductsRepository::getById(QString id) const
{
    QueryBuilder query = products();
    query.eq(kId, id);
    // Read as raw Json rather than as a Product, so that a missing row can be told apart first and
    // the view counted before the conversion, which may throw.
    const Json row = co_await query.maybeSingle();
    if (row.is_null())
        co_return std::nullopt;
    // Counted before reading, so every load that found the row counts one view.
    const Json params = singleParam("product_id", id);
    // This call is not guarded: when counting fails, getById fails too, although the row has
    // already arrived.
    co_await m_client->rpc(kIncrementViews, params);
    co_return Product::fromJson(row);
}

QCoro::Task<QList<Product>> ProductsRepository::getMyProducts() const
{
    // No status filter, so the seller also sees sold listings and others that the feeds leave out.
    const QueryBuilder query = products();
    co_return co_await readOwnList<Product>(*m_client, query, kSellerId, kCreatedAt);
}

QCoro::Task<QString> ProductsRepository::createProduct(QString title, QString description, QString currency,
                                                       QString condition, QString location, double price,
                                                       qint64 categoryId, std::optional<qint64> stockQuantity,
                                                       QList<platform::PickedFile> images) const
{
    // The seller comes from the session, and the same id later names the photos' folder, so it is
    // fetched before anything is stored.
    const QString userId = requireUserId(*m_client);
    const Json row = newProductRow(userId, title, description, price, currency, categoryId, condition, location);
    QueryBuilder insert = m_client->from(kProducts);
    insert.insert(row).select();
    const Json stored = co_await insert.single();
    // The stock update, the photos and the undo below all need this id, so the row has to be
    // inserted first.
    const QString id = insertedId(stored);

    // The stock goes in an update of its own, apart from the insert, so that its failure can be
    // dropped without losing the listing. Without a quantity nothing is sent.
    if (stockQuantity) {
        try {
            QueryBuilder stock = m_client->from(kProducts);
            stock.update(stockRow(*stockQuantity)).eq(kId, id);
            co_await stock.execute();
        } catch (...) {
            // The listing is posted; an untracked stock is not worth failing it for.
            qCDebug(lcData) << "swallowed:" << currentFailureText();
        }
    }

    // The failure is kept in a variable because the undo has to co_await, which a catch block does
    // not allow.
    std::exception_ptr failure;
    try {
        co_await storeProductImages(*m_client, m_storage, userId, id, images);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A live listing without its photos, which a second try would post again, is taken down.
        try {
            // Besides the row, this tries to remove the photos that were uploaded before the
            // failure.
            co_await deleteProduct(id);
        } catch (...) {
            qCWarning(lcData) << "a half-posted listing could not be removed:" << id << currentFailureText();
        }
        // The caller gets the photo failure that started the undo, even when the undo failed as
        // well; that second failure is only logged.
        std::rethrow_exception(failure);
    }
    co_return id;
}

// The keys of `changes` are column names and go to the backend as given; no key or value is
// checked here.
QCoro::Task<void> ProductsRepository::updateProduct(QString id, Json changes) const
{
    QueryBuilder query = m_client->from(kProducts);
    query.update(std::move(changes)).eq(kId, id);
    co_await query.execute();
}

QCoro::Task<void> ProductsRepository::markSold(QString id, double soldPrice) const
{
    try {
        QueryBuilder withPrice = m_client->from(kProducts);
        withPrice.update(soldRow(soldPrice)).eq(kId, id);
        co_await withPrice.execute();
        // Ends the call after a successful first update; without it the status-only update would
        // be sent as well.
        co_return;
    } catch (...) {
        // Retried below without sold_price, which not every backend has.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
    // Should the first update have been stored and only its answer lost, this one sets the same
    // status again and leaves sold_price alone.
    QueryBuilder statusOnly = m_client->from(kProducts);
    statusOnly.update(statusRow(kSold)).eq(kId, id);
    co_await statusOnly.execute();
}

// The status is passed on as given. Feeds and search ask for "approved", so any other text takes
// the listing out of them, while getMyProducts and getFavorites still return it.
QCoro::Task<void> ProductsRepository::setProductStatus(QString id, QString status) const
{
    QueryBuilder query = m_client->from(kProducts);
    query.update(statusRow(status)).eq(kId, id);
    co_await query.execute();
}

QCoro::Task<void> ProductsRepository::deleteProduct(QString id) const
{
    // The photos go before the row. Signed out, the folder cannot be named, so this part is
    // skipped and only the row's delete is sent.
    if (const std::optional<QString> userId = currentUserId(*m_client)) {
        try {
            // User "u1" and listing "p7" give "u1/p7". This must stay the folder that
            // uploadProductImages stores into, or the listing below finds nothing to remove.
            const QString folder = *userId + QLatin1Char('/') + id;
            const backend::StorageBucket bucket = m_client->storage().from(kProductImagesBucket);
            const Json entries = co_await bucket.list(folder);
            const QStringList paths = listedPaths(folder, entries);
            if (!paths.isEmpty())
                co_await bucket.remove(paths);
        } catch (...) {
            // Photos left behind must not keep the listing alive.
            qCDebug(lcData) << "swallowed:" << currentFailureText();
        }
    }
    // Outside the try: a failure to delete the row itself reaches the caller, and by then the
    // photos may already be gone.
    QueryBuilder query = m_client->from(kProducts);
    query.deleteRows().eq(kId, id);
    co_await query.execute();
}

QCoro::Task<void> ProductsRepository::toggleFavorite(QString productId) const
{
    const std::optional<QString> userId = currentUserId(*m_client);
    if (!userId)
        co_return;
    // The stored row is the state: found means favourited, so the write deletes it, and not found
    // means it is inserted. Two calls in a row end where they began.
    const QueryBuilder lookup = favoriteLookup(*userId, productId);
    const Json existing = co_await lookup.maybeSingle();
    // One builder serves both branches and is sent once below. ofFavorite extends it through a
    // reference, so its return value is not needed.
    QueryBuilder write = m_client->from(kFavorites);
    if (existing.is_null())
        write.insert(favoriteRow(*userId, productId));
    else
        ofFavorite(write.deleteRows(), *userId, productId);
    co_await write.execute();
}

QCoro::Task<bool> ProductsRepository::isFavorited(QString productId) const
{
    // Signed out, the answer is false and nothing is sent.
    const std::optional<QString> userId = currentUserId(*m_client);
    if (!userId)
        co_return false;
    const QueryBuilder lookup = favoriteLookup(*userId, productId);
    const Json existing = co_await lookup.maybeSingle();
    co_return !existing.is_null();
}

QCoro::Task<QList<Product>> ProductsRepository::getFavorites() const
{
    const std::optional<QString> userId = currentUserId(*m_client);
    if (!userId)
        co_return QList<Product>();
    // Two reads: first the favourite ids, then the products with those ids. With no ids the second
    // read is skipped.
    const QStringList ids = co_await favoriteIds(*userId);
    if (ids.isEmpty())
        co_return QList<Product>();
    QueryBuilder query = products();
    // Filtered by id alone, so a favourite that was sold since stays in the list, and one whose
    // product row is gone drops out. No order is asked for, so the list need not follow the order
    // of `ids`.
    query.in(kId, textArray(ids));
    co_return co_await readList<Product>(query);
}

} // namespace kavri::data
