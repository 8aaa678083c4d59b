/*
 * Loads and words a seller's public page and runs its follow button. For the page, reload starts
 * runLoad, which awaits loadSellerPage through tryLoad, keeps the answer and emits pageChanged;
 * the getters then form their texts from the kept JSON through SellerTexts, which gives fallbacks
 * for missing or unexpected values. message finds or creates a conversation and opens the chat.
 * FollowButtonState reads and writes the viewer's row in "follows". Both states number their work
 * with m_turn, and an answer that comes back under an older number is dropped.
 */
#include "features/profile/screens/public_profile_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/router/app_router.h"
#include "core/ui/message_bars.h"
#include "data/models/record_format.h"
#include "features/listings/widgets/listing_cards.h"
#include "features/messaging/providers/chat_providers.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace kavri::profile {

using backend::Json;

namespace {

// Keep this list and the next one equal except for handle: readProfile uses the second when the
// first read throws.
const QString kProfileColumns = QStringLiteral(
    "id, first_name, last_name, profile_photo, cover_photo, bio, city, country, rating, review_count, "
    "verification_level, handle");
const QString kProfileColumnsWithoutHandle = QStringLiteral(
    "id, first_name, last_name, profile_photo, cover_photo, bio, city, country, rating, review_count, "
    "verification_level");

// A number of the row as a real number; none when absent or of another kind.
std::optional<double> numberOf(const Json &row, const char *key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    // A number sent as text, such as "4.5", is not converted and counts as absent.
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// A number taken as an integer (the fraction dropped), 0 when absent.
int wholeNumberOf(const Json &row, const char *key)
{
    const double value = numberOf(row, key).value_or(0);
    // NaN and infinity become 0, and the clamp below bounds the rest, because casting a double
    // that does not fit into an int is undefined. So 3.9 gives 3, -3.9 gives -3 and 1e12 gives
    // 2147483647.
    if (!std::isfinite(value))
        return 0;
    const double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), -limit, limit));
}

// The text of a string value, none for any other kind or a missing key.
std::optional<QString> stringOf(const Json &row, const char *key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

QCoro::Task<Json> readProfile(backend::BackendClient *client, QString userId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("profiles"));
        query.select(kProfileColumns).eq(QStringLiteral("id"), Json(userId));
        // Only an exception leads to the second read; an answer without a profile is returned as
        // it is.
        co_return co_await query.maybeSingle();
    } catch (...) {
        // Whatever the reason (an older backend has no handle column): once more without it.
        qCInfo(lcFeatures) << "the seller's profile with its handle was not read:" << currentFailureText();
    }
    // Stands after the handler because co_await is not allowed inside one. A failure of this read
    // is not caught here: it passes through loadSellerPage and makes tryLoad answer none.
    backend::QueryBuilder plain = client->from(QStringLiteral("profiles"));
    plain.select(kProfileColumnsWithoutHandle).eq(QStringLiteral("id"), Json(userId));
    co_return co_await plain.maybeSingle();
}

QCoro::Task<int> readFollowerCount(backend::BackendClient *client, QString userId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("follows"));
        query.select(QStringLiteral("follower_id")).eq(QStringLiteral("following_id"), Json(userId));
        const Json rows = co_await query.execute();
        // The count is the number of rows received: 12 rows give 12. An answer of another kind,
        // like a failed read, gives 0, and the page loads all the same.
        co_return rows.is_array() ? int(rows.size()) : 0;
    } catch (...) {
        qCInfo(lcFeatures) << "the seller's followers were not counted:" << currentFailureText();
    }
    co_return 0;
}

QCoro::Task<Json> readListings(backend::BackendClient *client, QString userId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("products"));
        // Listings in any other status are left out, and at most 30 arrive, which also bounds the
        // number in the page's heading.
        query.select(QStringLiteral("id, title, price, currency, product_images(image_url)"))
            .eq(QStringLiteral("seller_id"), Json(userId))
            .in(QStringLiteral("status"), Json::array({"approved", "sold"}))
            .order(QStringLiteral("created_at"))
            .limit(30);
        Json rows = co_await query.execute();
        // The result is an array in each case, so a failed read looks like a seller without
        // listings.
        co_return rows.is_array() ? rows : Json::array();
    } catch (...) {
        qCInfo(lcFeatures) << "the seller's listings were not read:" << currentFailureText();
    }
    co_return Json::array();
}

// The page's data, or none when the profile could not be read at all. Kept apart from the State:
// a guarded await must not sit inside a catch-all.
QCoro::Task<std::optional<SellerPageData>> tryLoad(backend::BackendClient *client, QString userId)
{
    try {
        co_return co_await loadSellerPage(client, userId);
    } catch (...) {
        qCInfo(lcFeatures) << "the seller page was not loaded:" << currentFailureText();
    }
    co_return std::nullopt;
}

// The conversation's id, or the reason there is none.
struct ChatOutcome
{
    // A success is recognised by an empty failure, not by looking at the id.
    QString conversationId;
    QString failure;
};

QCoro::Task<ChatOutcome> conversationWith(state::ProviderContainer *container, QString otherUserId)
{
    try {
        // Named before the wait: g++ 12 may destroy temporaries of a co_await expression twice.
        auto conversation = container->readFuture(messaging::getOrCreateConversationProvider(otherUserId));
        QString id = co_await std::move(conversation);
        ChatOutcome found;
        found.conversationId = std::move(id);
        co_return found;
    } catch (...) {
        // An error without a text must be given one, or runMessage would take the empty failure
        // for success and open a chat without an id.
        const QString text = currentFailureText();
        co_return ChatOutcome{QString(), text.isEmpty() ? QStringLiteral("Unknown error") : text};
    }
}

QString encodedSegment(const QString &id)
{
    // Keeps the id within one path segment: "a/b" becomes "a%2Fb" instead of adding a level to the
    // route.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

QCoro::Task<SellerPageData> loadSellerPage(backend::BackendClient *client, QString userId)
{
    SellerPageData data;
    // The reads run one after another, the profile first. If it throws, the other two are not
    // started; they catch their own failures and fall back to 0 and an empty array.
    Json profile = co_await readProfile(client, userId);
    // Anything but an object leaves the profile unset, which the page shows as "notFound" rather
    // than as a failed load.
    if (profile.is_object())
        data.profile = std::move(profile);
    data.followers = co_await readFollowerCount(client, userId);
    data.products = co_await readListings(client, userId);
    co_return data;
}

// ---- texts

QString SellerTexts::text(const Json &profile, const char *key)
{
    return stringOf(profile, key).value_or(QString());
}

QString SellerTexts::displayName(const Json &profile)
{
    QStringList parts;
    for (const char *key : {"first_name", "last_name"}) {
        const QString part = text(profile, key);
        // Skipping empty parts avoids a stray space between the names. Parts made only of spaces
        // are removed by the trim below, and the fallback name is used.
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString name = parts.join(QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? QStringLiteral("KAVRI Seller") : name;
}

QString SellerTexts::initial(const QString &name)
{
    // Must come first, since reading the character at index 0 of an empty string is not allowed.
    if (name.isEmpty())
        return QString();
    // A character outside the basic plane takes two code units.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

int SellerTexts::verificationLevel(const Json &profile)
{
    return wholeNumberOf(profile, "verification_level");
}

int SellerTexts::reviewCount(const Json &profile)
{
    return wholeNumberOf(profile, "review_count");
}

std::optional<QString> SellerTexts::tier(const Json &profile)
{
    // The first match wins. A rating of 4.8 with 30 reviews is top rated even at level 0; with 24
    // reviews the level decides instead, and levels above 3 count as 3. Level 0 or below has no
    // badge.
    const double rating = numberOf(profile, "rating").value_or(0);
    if (rating >= 4.7 && reviewCount(profile) >= 25)
        return QStringLiteral("🏆 Top Rated Seller");
    const int level = verificationLevel(profile);
    if (level >= 3)
        return QStringLiteral("💎 Premium Seller");
    if (level == 2)
        return QStringLiteral("🏢 Business Verified");
    if (level == 1)
        return QStringLiteral("✔ Verified Seller");
    return std::nullopt;
}

QString SellerTexts::handle(const Json &profile)
{
    const QString handle = text(profile, "handle");
    // The profile may lack a handle, as it does after the read without that column; a lone "@"
    // must not appear then.
    return handle.isEmpty() ? QString() : QStringLiteral("@") + handle;
}

QString SellerTexts::place(const Json &profile)
{
    QStringList parts;
    for (const char *key : {"city", "country"}) {
        // A blank value would leave a lone comma.
        const QString part = text(profile, key);
        // The trim is only for the test, and the value itself is appended unchanged. City "Paris"
        // with a blank country gives "📍 Paris".
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("📍 ") + parts.join(QStringLiteral(", "));
}

QString SellerTexts::rating(const Json &profile)
{
    const std::optional<double> rating = numberOf(profile, "rating");
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // numbers.
    if (!rating || !(*rating > 0))
        return QStringLiteral("★ —");
    return QStringLiteral("★ ") + data::formatFixed(*rating, 1);
}

QString SellerTexts::price(const Json &product)
{
    QStringList parts;
    if (product.is_object()) {
        const auto price = product.find("price");
        // The price may be a number or a text, as jsonText is given the value itself. 25 with
        // currency "EUR" reads "25 EUR"; if one of the two is missing, the other stands alone
        // without a space.
        if (price != product.end() && !price->is_null())
            parts.append(backend::jsonText(*price));
    }
    const QString currency = text(product, "currency");
    if (!currency.isEmpty())
        parts.append(currency);
    return parts.join(QLatin1Char(' '));
}

// ---- listings grid

SellerListingTile SellerListingTile::fromJson(const Json &row)
{
    SellerListingTile tile;
    // A row that is no object yields a tile with an empty id, and openListing ignores such an id.
    if (!row.is_object())
        return tile;
    if (const auto id = row.find("id"); id != row.end() && !id->is_null())
        tile.m_id = backend::jsonText(*id);
    tile.m_title = SellerTexts::text(row, "title");
    tile.m_priceText = SellerTexts::price(row);
    // Only the first picture is used. The emptiness test must come before front(), which needs at
    // least one element.
    if (const auto images = row.find("product_images"); images != row.end() && images->is_array() && !images->empty())
        tile.m_imageUrl = SellerTexts::text(images->front(), "image_url");
    return tile;
}

SellerListingsModel::SellerListingsModel(QObject *parent)
    : KeyedListModel(SellerListingTile::staticMetaObject, parent)
{
}

void SellerListingsModel::setRows(const Json &products)
{
    // The new rows are collected completely and handed over in one step, each under its product's
    // id. An answer that is no array empties the grid.
    QList<Row> next;
    if (products.is_array()) {
        for (const Json &product : products) {
            const SellerListingTile tile = SellerListingTile::fromJson(product);
            next.append(Row{tile.id(), QVariant::fromValue(tile)});
        }
    }
    applyRows(std::move(next));
}

// ---- the page

PublicProfileScreenState::PublicProfileScreenState(QObject *parent)
    : ScreenState(parent), m_listings(new SellerListingsModel(this))
{
}

PublicProfileScreenState::~PublicProfileScreenState() = default;

void PublicProfileScreenState::setUserId(const QString &id)
{
    if (m_userId == id)
        return;
    m_userId = id;
    emit userIdChanged();
}

void PublicProfileScreenState::setPageShown(bool shown)
{
    if (m_pageShown == shown)
        return;
    m_pageShown = shown;
    emit pageShownChanged();
    // Shown again as the page above it closes: what it shows may have changed meanwhile.
    if (shown && isAttached())
        reload();
}

void PublicProfileScreenState::started()
{
    reload();
}

void PublicProfileScreenState::reload()
{
    // Each load gets the next number. With loads 1 and 2 under way m_turn is 2, so the answer to
    // load 1 is dropped whenever it arrives, and only load 2 changes the page.
    launch(runLoad(++m_turn));
}

QCoro::Task<void> PublicProfileScreenState::runLoad(int turn)
{
    backend::BackendClient *client = container().read(backendClientProvider);
    auto load = tryLoad(client, m_userId);
    const std::optional<SellerPageData> data = co_await guard(std::move(load));
    // A later load is on its way: its answer is the one to show.
    if (turn != m_turn)
        co_return;
    // A failed load changes nothing: a page already shown stays, and a first load remains
    // "loading". The rows are set before pageChanged, so a binding that then reads the heading
    // finds the new count.
    if (data) {
        m_profile = data->profile;
        m_followers = data->followers;
        m_listings->setRows(data->products);
        m_loaded = true;
        emit pageChanged();
    }
    // Sent after a failure too, but not for a load that a later one replaced; that one sends its
    // own.
    emit loadFinished();
}

Json PublicProfileScreenState::shownProfile() const
{
    // An empty object lets the getters call SellerTexts without a check of their own, and each
    // text falls back by itself.
    return m_profile.value_or(Json::object());
}

QString PublicProfileScreenState::phase() const
{
    // Tells "no answer yet" from "answered without a profile"; m_profile is unset in both cases.
    if (!m_loaded)
        return QStringLiteral("loading");
    return m_profile ? QStringLiteral("page") : QStringLiteral("notFound");
}

QString PublicProfileScreenState::displayName() const
{
    return SellerTexts::displayName(shownProfile());
}

QString PublicProfileScreenState::initial() const
{
    return SellerTexts::initial(displayName());
}

QString PublicProfileScreenState::avatarUrl() const
{
    return SellerTexts::text(shownProfile(), "profile_photo");
}

QString PublicProfileScreenState::coverUrl() const
{
    return SellerTexts::text(shownProfile(), "cover_photo");
}

bool PublicProfileScreenState::verified() const
{
    return SellerTexts::verificationLevel(shownProfile()) > 0;
}

QString PublicProfileScreenState::tierText() const
{
    return SellerTexts::tier(shownProfile()).value_or(QString());
}

QString PublicProfileScreenState::handleText() const
{
    return SellerTexts::handle(shownProfile());
}

QString PublicProfileScreenState::placeText() const
{
    return SellerTexts::place(shownProfile());
}

QString PublicProfileScreenState::bio() const
{
    return SellerTexts::text(shownProfile(), "bio");
}

QString PublicProfileScreenState::ratingText() const
{
    return SellerTexts::rating(shownProfile());
}

QString PublicProfileScreenState::reviewsText() const
{
    return QString::number(SellerTexts::reviewCount(shownProfile()));
}

QString PublicProfileScreenState::followersText() const
{
    return QString::number(m_followers);
}

QString PublicProfileScreenState::listingsHeading() const
{
    // Counts the rows in the model, so a seller with more than 30 listings still reads "Listings
    // (30)".
    return QStringLiteral("Listings (%1)").arg(m_listings->rowCount());
}

void PublicProfileScreenState::openListing(const QString &productId)
{
    if (isAttached() && !productId.isEmpty())
        router().push(listings::CardTexts::productLocation(productId));
}

void PublicProfileScreenState::message()
{
    // m_chatBusy stops a second tap while the conversation is being looked up, and without a
    // profile there is nobody to write to.
    if (!isAttached() || m_chatBusy || !m_profile)
        return;
    // Only a visitor is sent to sign in; a signed-in user would be sent home by the redirect.
    if (!container().read(backendClientProvider)->currentUser()) {
        router().push(QStringLiteral("/login"));
        return;
    }
    launch(runMessage());
}

QCoro::Task<void> PublicProfileScreenState::runMessage()
{
    // Taken before the wait, because a reload or a new user id may replace the members meanwhile.
    // The chat thus opens with the id, name and photo that belonged together at the tap.
    const QString otherUserId = m_userId;
    const QString name = displayName();
    const std::optional<QString> photo = stringOf(shownProfile(), "profile_photo");
    m_chatBusy = true;
    auto find = conversationWith(&container(), otherUserId);
    const ChatOutcome outcome = co_await guard(std::move(find));
    // Lowered before the outcome is examined, so that the button works again after a failure as
    // well as after returning from the chat.
    m_chatBusy = false;
    if (!outcome.failure.isEmpty()) {
        messages().showFailure(chatFailedPrefix() + outcome.failure);
        co_return;
    }
    QVariantMap extra{
        {QStringLiteral("otherUserId"), otherUserId},
        {QStringLiteral("otherUserName"), name},
        {QStringLiteral("otherUserPhoto"), photo ? QVariant(*photo) : QVariant()},
    };
    router().push(QStringLiteral("/chat/") + encodedSegment(outcome.conversationId), extra);
}

// ---- follow button

namespace {

Json followRow(const QString &follower, const QString &following)
{
    // The follower is the viewer and the following is the seller. The read and the delete below
    // filter on the same pair of columns.
    return Json{{"follower_id", follower}, {"following_id", following}};
}

// Whether the viewer follows the user; none when the read failed.
QCoro::Task<std::optional<bool>> readFollowing(backend::BackendClient *client, QString viewer, QString followingId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("follows"));
        query.select(QStringLiteral("follower_id"))
            .eq(QStringLiteral("follower_id"), Json(viewer))
            .eq(QStringLiteral("following_id"), Json(followingId));
        const Json row = co_await query.maybeSingle();
        // The row's mere existence is the answer; its content is not looked at.
        co_return !row.is_null();
    } catch (...) {
        qCInfo(lcFeatures) << "the follow state was not read:" << currentFailureText();
    }
    co_return std::nullopt;
}

// Whether the backend took the change.
QCoro::Task<bool> writeFollow(backend::BackendClient *client, QString viewer, QString followingId, bool follow)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("follows"));
        if (follow) {
            query.insert(followRow(viewer, followingId));
        } else {
            // Both filters are needed: with the follower alone, the delete would take away all the
            // viewer's follows.
            query.deleteRows()
                .eq(QStringLiteral("follower_id"), Json(viewer))
                .eq(QStringLiteral("following_id"), Json(followingId));
        }
        co_await query.execute();
        co_return true;
    } catch (...) {
        // The button keeps its state and says nothing.
        qCInfo(lcFeatures) << "the follow state was not changed:" << currentFailureText();
    }
    co_return false;
}

} // namespace

FollowButtonState::FollowButtonState(QObject *parent) : ScreenState(parent) {}

FollowButtonState::~FollowButtonState() = default;

void FollowButtonState::setFollowingId(const QString &id)
{
    if (m_followingId == id)
        return;
    m_followingId = id;
    emit followingIdChanged();
}

QString FollowButtonState::viewerId() const
{
    const auto user = container().read(backendClientProvider)->currentUser();
    return user ? user->id() : QString();
}

bool FollowButtonState::shown() const
{
    // Hidden only on the viewer's own page. A visitor, whose id is empty, sees the button and is
    // sent to sign in on a tap.
    return m_viewer.isEmpty() || m_viewer != m_followingId;
}

QString FollowButtonState::label() const
{
    return m_following ? QStringLiteral("Following") : QStringLiteral("Follow");
}

QString FollowButtonState::iconName() const
{
    return m_following ? QStringLiteral("check") : QStringLiteral("person_add");
}

void FollowButtonState::started()
{
    // Set before the subscription starts, because onViewer compares against it to recognise a real
    // change of user.
    m_viewer = viewerId();
    emit viewerChanged();
    m_userWatch = container().listen(currentUserProvider, [this] { onViewer(); });
    launch(runLoad(m_viewer, m_turn));
}

void FollowButtonState::onViewer()
{
    const QString viewer = viewerId();
    // Token renewals announce the same user.
    if (viewer == m_viewer)
        return;
    // Another user: the flag was the previous one's.
    m_viewer = viewer;
    // The new number makes a load or toggle still under way drop its answer. Such a toggle returns
    // before it lowers the busy flag, so the flag must be lowered here, or the button would stay
    // blocked for the new user.
    ++m_turn;
    setBusy(false);
    setFollowing(false);
    emit viewerChanged();
    launch(runLoad(viewer, m_turn));
}

QCoro::Task<void> FollowButtonState::runLoad(QString viewer, int turn)
{
    // No request is made for a visitor or for the viewer's own page; the flag stays as it is.
    if (viewer.isEmpty() || viewer == m_followingId)
        co_return;
    auto read = readFollowing(container().read(backendClientProvider), viewer, m_followingId);
    const std::optional<bool> following = co_await guard(std::move(read));
    // A failed read gives none, which is not the same as "not following", so the flag is left
    // alone.
    if (following && turn == m_turn)
        setFollowing(*following);
}

void FollowButtonState::toggle()
{
    if (!isAttached() || m_busy)
        return;
    // Asked afresh rather than taken from m_viewer, so the tap acts for the user signed in at this
    // moment.
    const QString viewer = viewerId();
    if (viewer.isEmpty()) {
        router().push(QStringLiteral("/login"));
        return;
    }
    if (viewer == m_followingId)
        return;
    // Hands over the state at the tap, and runToggle writes its opposite: an insert when it was
    // false, a delete when it was true.
    launch(runToggle(viewer, m_following));
}

QCoro::Task<void> FollowButtonState::runToggle(QString viewer, bool following)
{
    // Noted before the wait, so that a change of user during the write can be told afterwards.
    const int turn = m_turn;
    setBusy(true);
    auto write = writeFollow(container().read(backendClientProvider), viewer, m_followingId, !following);
    const bool written = co_await guard(std::move(write));
    // Another user signed in meanwhile: this answer is about the previous one.
    if (turn != m_turn)
        co_return;
    setBusy(false);
    // The label and icon change only after the backend took the write, so a failure leaves nothing
    // to undo.
    if (written)
        setFollowing(!following);
}

void FollowButtonState::setFollowing(bool following)
{
    if (m_following == following)
        return;
    m_following = following;
    emit followingChanged();
}

void FollowButtonState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace kavri::profile
