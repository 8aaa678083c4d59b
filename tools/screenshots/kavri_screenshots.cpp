// Starts the real program (host window, plugins, App) and writes a picture of each screen that is
// ready, driving the program through its router and settings the way a user would get there.
//
//   kavri_screenshots <folder> [email password]
//
// Run by scripts/screenshots under a virtual display against the local backend
// (KAVRI_SCREENSHOTS_BACKEND_URL, else the build's backend address). Secrets stay in memory: the
// desktop's keychain is never asked, since it may be missing, locked or prompting on a virtual display.

#include "app_delegate.h"
#include "core/backend/backend_client.h"
#include "core/i18n/locale_provider.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/settings_providers.h"
#include "core/router/app_router.h"
#include "features/ads/providers/ads_providers.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/listings/screens/listing_detail_screen_state.h"
#include "features/listings/screens/owner_edit_card_state.h"
#include "features/listings/widgets/cod_order_button_state.h"
#include "features/listings/widgets/report_block_row_state.h"
#include "features/search/providers/search_provider.h"
#include "features/search/screens/search_screen_state.h"
#include "features/services/providers/create_service_provider.h"
#include "features/services/screens/service_detail_screen_state.h"
#include "features/services/widgets/booking_sheet.h"
#include "main.h"
#include "main_window.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/properties/providers/property_providers.h"
#include "features/businesses/widgets/business_edit_sheet.h"
#include "core/providers/shared_preferences_provider.h"
#include "features/home/providers/location_provider.h"

#include "core/backend/network_transport.h"
#include "core/backend/session_storage.h"
#include "data/repositories/storage_repository.h"
#include "features/orders/screens/orders_screen_state.h"
#include "features/profile/providers/my_profile_provider.h"
#include "core/services/account_switcher.h"
#include "features/settings/account_actions.h"
#include "plugins/secure_storage_plugin.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

struct Options
{
    QString folder;
    QString email;
    QString password;
};

kavri::host::MainWindow *window = nullptr;
int failures = 0;

// The run ends as failed when no scene has been written for this long (the run itself may take as
// long as the machine needs).
constexpr auto kStallLimit = std::chrono::minutes(5);
QTimer *stallWatch = nullptr;
QString lastScene = QStringLiteral("(none)");

kavri::backend::BackendConfig backendConfig()
{
    const auto build = kavri::backend::BackendConfig::fromBuild();
    const QString url = qEnvironmentVariable("KAVRI_SCREENSHOTS_BACKEND_URL");
    if (url.isEmpty())
        return build;
    return kavri::backend::BackendConfig(QUrl(url), build.publishableKey());
}

// No keychain at all: the secure store keeps the run's secrets in memory.
class NoKeychain final : public kavri::host::Keychain
{
public:
    QCoro::Task<kavri::host::KeychainAnswer> read(QString) override { co_return unreachable(); }
    QCoro::Task<kavri::host::KeychainAnswer> write(QString, QString) override { co_return unreachable(); }
    QCoro::Task<kavri::host::KeychainAnswer> remove(QString) override { co_return unreachable(); }

private:
    static kavri::host::KeychainAnswer unreachable()
    {
        kavri::host::KeychainAnswer answer;
        answer.status = kavri::host::KeychainAnswer::Status::Unreachable;
        return answer;
    }
};

// The program's transport, which a scene can cut off to show the program without a backend.
class SwitchableTransport : public kavri::backend::Transport
{
public:
    explicit SwitchableTransport(std::shared_ptr<kavri::backend::Transport> inner) : m_inner(std::move(inner)) {}
    bool offline = false;
    // Orders placed by the scenes are answered here, so the demo data gains no order.
    bool keepOrders = false;
    QCoro::Task<kavri::backend::HttpResponse> send(kavri::backend::HttpRequest request) override
    {
        if (offline)
            throw kavri::backend::TransportError("offline");
        if (keepOrders && request.method == QLatin1String("POST") && request.url.path().endsWith(QLatin1String("/product_orders")))
            co_return kavri::backend::HttpResponse{201, {}, {}};
        co_return co_await m_inner->send(std::move(request));
    }

private:
    std::shared_ptr<kavri::backend::Transport> m_inner;
};
std::shared_ptr<SwitchableTransport> transport;

void shoot(const QString &folder, const QString &name)
{
    const QImage image = window->grabWindow();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
    lastScene = name;
    if (stallWatch)
        stallWatch->start();
}

QCoro::Task<void> settle(std::chrono::milliseconds time)
{
    co_await QCoro::sleepFor(time);
}

// The screen on show in the dark theme or in Arabic; the light English look comes back afterwards.
enum class Look { dark, arabic };
QCoro::Task<void> shootIn(const QString &folder, const QString &name, Look look)
{
    auto &container = kavri::app::rootContainer();
    if (look == Look::dark)
        co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::dark);
    else
        co_await container.read(kavri::i18n::localeProvider.notifier).set(QString::fromLatin1("ar"));
    co_await settle(600ms);
    shoot(folder, name);
    if (look == Look::dark)
        co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::light);
    else
        co_await container.read(kavri::i18n::localeProvider.notifier).set(QString::fromLatin1("en"));
}

// Made outside the coroutine: g++ 12 mis-compiles braced JSON with literals inside one.
kavri::backend::Json pictureRow(const QString &conversation, const QString &sender, const QString &object)
{
    return kavri::backend::Json{{"conversation_id", conversation.toStdString()}, {"sender_id", sender.toStdString()},
                                {"message_type", "image"},                       {"content", ""},
                                {"attachment_url", object.toStdString()},        {"status", "sent"}};
}

// The listing's row with another status, for showing the owner's card in it.
kavri::backend::Json ownerRow(const kavri::data::Product &product, const QString &status)
{
    return kavri::backend::Json{{"id", product.id().toStdString()},          {"seller_id", product.sellerId().toStdString()},
                                {"title", product.title().toStdString()},    {"price", product.price()},
                                {"currency", product.currency().toStdString()}, {"status", status.toStdString()}};
}

// A plain picture as the picker would hand it over.
kavri::platform::PickedFile demoPicture()
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x6b));
    const QString path = QDir::temp().filePath(QStringLiteral("kavri-chat-picture.jpg"));
    image.save(path, "JPG");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return kavri::platform::PickedFile{path, QStringLiteral("picture.jpg"), file.readAll()};
}

kavri::backend::Json typingPayload(const QString &user)
{
    return kavri::backend::Json{{"user_id", user.toStdString()}, {"is_typing", true}};
}

// David's chat with Amina: bubbles, receipts and the day separator; then Amina, on a client of her
// own, types and sends a picture (removed again afterwards, so the demo data stays as it was).
QCoro::Task<void> chatScenes(QString folder)
{
    auto &router = kavri::router::appRouter();
    const QString conversation = QStringLiteral("e0000000-0000-4000-8000-000000000001");
    const QString amina = QStringLiteral("00000000-0000-4000-8000-000000000002");
    router.push(QStringLiteral("/chat/") + conversation,
                QVariantMap{{QStringLiteral("otherUserId"), amina}, {QStringLiteral("otherUserName"), QStringLiteral("Amina Nakato")}});
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("chat-light"));

    kavri::backend::BackendDependencies deps;
    deps.transport = std::make_shared<kavri::backend::NetworkTransport>();
    deps.sessionStorage = std::make_shared<kavri::backend::MemorySessionStorage>();
    // Kept until the program ends: its network objects are released on later turns of the loop.
    auto &other = *new kavri::backend::BackendClient(backendConfig(), std::move(deps));
    QString pictureMessage;
    try {
        co_await other.start();
        co_await other.auth().signInWithPassword(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        auto typing = other.realtime().channel(QStringLiteral("typing:") + conversation,
                                               kavri::backend::ChannelOptions{QString(), true});
        auto joined = std::make_shared<bool>(false);
        typing->subscribe([joined](kavri::backend::ChannelStatus status, const QString &) {
            *joined = status == kavri::backend::ChannelStatus::subscribed;
        });
        for (int i = 0; i < 100 && !*joined; ++i)
            co_await settle(50ms);
        const QString object =
            co_await kavri::data::StorageRepository(other).uploadChatMedia(amina, demoPicture());
        const kavri::backend::Json row =
            co_await other.from(QStringLiteral("messages"))
                .insert(pictureRow(conversation, amina, object))
                .select(QStringLiteral("id"))
                .single();
        pictureMessage = QString::fromStdString(row["id"].get<std::string>());
        typing->track(typingPayload(amina));
        co_await settle(2000ms);
        shoot(folder, QStringLiteral("chat-picture-typing"));

        co_await shootIn(folder, QStringLiteral("chat-dark"), Look::dark);

        co_await shootIn(folder, QStringLiteral("chat-arabic"), Look::arabic);
        typing->untrack();
        other.realtime().removeChannel(typing);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "chat scenes: %s\n", e.what());
        ++failures;
    }
    if (!pictureMessage.isEmpty()) {
        try {
            co_await other.from(QStringLiteral("messages"))
                .deleteRows()
                .eq(QStringLiteral("id"), pictureMessage.toStdString())
                .execute();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "chat scenes: the picture message stays: %s\n", e.what());
        }
    }
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

QQuickItem *findItem(const QString &name);

// The signed-in user's unread notifications, set unread again after a scene that read them.
QCoro::Task<QStringList> unreadNotificationIds()
{
    auto &client = kavri::backend::BackendClient::instance();
    kavri::backend::QueryBuilder query = client.from(QStringLiteral("notifications")).select(QStringLiteral("id"));
    const QString me = client.currentUser() ? client.currentUser()->id() : QString();
    query.eq(QStringLiteral("user_id"), me.toStdString()).eq(QStringLiteral("is_read"), false);
    const kavri::backend::Json rows = co_await query.execute();
    QStringList ids;
    for (const kavri::backend::Json &row : rows)
        ids << QString::fromStdString(row["id"].get<std::string>());
    co_return ids;
}

kavri::backend::Json unreadFlag()
{
    return kavri::backend::Json{{"is_read", false}};
}

// David's inbox (chats), his notifications page, and the inbox's alerts, which marks them read: his
// unread notifications are made unread again afterwards, so the demo data stays as it was.
QCoro::Task<void> inboxScenes(QString folder)
{
    auto &router = kavri::router::appRouter();
    QStringList unread;
    try {
        unread = co_await unreadNotificationIds();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "inbox scenes: %s\n", e.what());
        ++failures;
    }
    router.go(QStringLiteral("/messages"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("inbox-chats"));
    router.push(QStringLiteral("/notifications"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("notifications"));
    router.pop();
    co_await settle(500ms);
    if (QQuickItem *pages = findItem(QStringLiteral("inboxPages")))
        QMetaObject::invokeMethod(pages, "setCurrentIndex", Q_ARG(int, 1));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("inbox-alerts"));
    if (!unread.isEmpty()) {
        try {
            kavri::backend::Json ids = kavri::backend::Json::array();
            for (const QString &id : unread)
                ids.push_back(id.toStdString());
            auto &client = kavri::backend::BackendClient::instance();
            kavri::backend::QueryBuilder update = client.from(QStringLiteral("notifications")).update(unreadFlag());
            update.in(QStringLiteral("id"), ids);
            co_await update.execute();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "inbox scenes: notifications stay read: %s\n", e.what());
            ++failures;
        }
    }
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// Items made by a Repeater are only in the visual tree, so that is searched too.
QQuickItem *findVisual(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisual(child, name))
            return found;
    return nullptr;
}

QQuickItem *findItem(const QString &name)
{
    QQuickItem *root = window->engineView()->rootItem();
    if (QQuickItem *item = root->findChild<QQuickItem *>(name))
        return item;
    return findVisual(root, name);
}

// The create form scrolled so its setup card (type, photo, hours, days) shows.
void scrollToSetup()
{
    if (QQuickItem *scroller = findItem(QStringLiteral("createScroller")))
        scroller->setProperty("contentY", 330);
}

// The create-business form (business and shop wording, light and dark), the edit sheet and its
// delete confirmation.
QCoro::Task<void> businessScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    router.push(QStringLiteral("/create/business"));
    co_await settle(900ms);
    shoot(folder, QStringLiteral("20-create-business-light"));
    scrollToSetup();
    co_await settle(300ms);
    shoot(folder, QStringLiteral("21-create-business-setup-light"));
    co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::dark);
    co_await settle(600ms);
    shoot(folder, QStringLiteral("22-create-business-setup-dark"));
    if (QQuickItem *scroller = findItem(QStringLiteral("createScroller")))
        scroller->setProperty("contentY", 0);
    co_await settle(300ms);
    shoot(folder, QStringLiteral("23-create-business-dark"));
    co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::light);
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/create/shop"));
    co_await settle(900ms);
    shoot(folder, QStringLiteral("24-create-shop-light"));
    co_await shootIn(folder, QStringLiteral("25-create-shop-dark"), Look::dark);

    // The edit sheet of a demo page, opened over the page on screen.
    QQuickItem *page = findItem(QStringLiteral("createBusinessScreen"));
    if (!page) {
        std::fprintf(stderr, "no page to open the business edit sheet on\n");
        ++failures;
        co_return;
    }
    auto sheet = kavri::shared::showBusinessEditSheet(page, QStringLiteral("d0000000-0000-4000-8000-000000000001"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("26-business-edit-sheet"));
    QObject *view = page->findChild<QObject *>(QStringLiteral("businessEditSheet"));
    auto *editor = view ? view->property("editor").value<kavri::shared::BusinessEditor *>() : nullptr;
    if (!editor) {
        std::fprintf(stderr, "the business edit sheet did not open\n");
        ++failures;
        co_return;
    }
    editor->askDelete();
    co_await settle(900ms);
    shoot(folder, QStringLiteral("27-business-delete-confirmation"));
}

// The business directory with distances from a place near the demo shop (light, Arabic), a demo
// business page at its top and scrolled under its bar, and the user's businesses without any.
QCoro::Task<void> directoryScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    // The place as a detection in Kampala would have stored it.
    const auto store = container.read(kavri::sharedPreferencesProvider);
    co_await store->setString(QStringLiteral("loc_city"), QStringLiteral("Kampala"));
    co_await store->setString(QStringLiteral("loc_label"), QStringLiteral("Kampala, Uganda"));
    co_await store->setDouble(QStringLiteral("loc_lat"), 0.3476);
    co_await store->setDouble(QStringLiteral("loc_lng"), 32.5825);
    container.invalidate(kavri::home::userLocationProvider);
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/businesses"));
    co_await settle(2000ms);
    shoot(folder, QStringLiteral("directory"));
    co_await shootIn(folder, QStringLiteral("directory-arabic"), Look::arabic);
    router.push(QStringLiteral("/business/d0000000-0000-4000-8000-000000000001"));
    co_await settle(2500ms);
    shoot(folder, QStringLiteral("business-top"));
    if (QQuickItem *scroller = findItem(QStringLiteral("businessScroller"))) {
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        scroller->setProperty("contentY", std::clamp<qreal>(end, 0, 420));
    }
    co_await settle(600ms);
    shoot(folder, QStringLiteral("business-scrolled"));
    // A page without cover, logo or reviews: the gradient and the letter.
    router.push(QStringLiteral("/business/d0000000-0000-4000-8000-000000000003"));
    co_await settle(2000ms);
    shoot(folder, QStringLiteral("business-gradient"));
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/my-businesses"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("my-businesses-empty"));
}

// The property feed (light and dark), the demo villa's page, and the listing form holding what was
// typed before (nothing is published).
QCoro::Task<void> propertyScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/properties"));
    co_await settle(2500ms);
    shoot(folder, QStringLiteral("properties"));
    co_await shootIn(folder, QStringLiteral("properties-dark"), Look::dark);
    router.push(QStringLiteral("/property/c0000000-0000-4000-8000-000000000001"));
    co_await settle(2500ms);
    shoot(folder, QStringLiteral("property-page"));
    auto &form = container.read(kavri::properties::createPropertyProvider.notifier);
    form.setType(QStringLiteral("apartment"));
    form.setTitle(QStringLiteral("2-Bed Loft, Dubai Marina"));
    form.setPrice(QStringLiteral("250000"));
    form.setCity(QStringLiteral("Dubai"));
    form.setBedrooms(2);
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/create/property"));
    co_await settle(900ms);
    shoot(folder, QStringLiteral("create-property"));
    form.reset();
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The signed-in owner's businesses.
QCoro::Task<void> myBusinessesScene(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/my-businesses"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("my-businesses"));
}

const QString kDemoPhone = QStringLiteral("a0000000-0000-4000-8000-000000000001");

// The create hub: a guest's locked options, the offerings question of a user who has none (David),
// and the options of a seller with offerings (Esther).
QCoro::Task<void> hubScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/create"));
    co_await settle(900ms);
    shoot(folder, QStringLiteral("hub-visitor"));
    const std::pair<const char *, const char *> people[] = {{"david", "hub-new-seller"}, {"esther", "hub-seller"}};
    for (const auto &[who, scene] : people) {
        const QString name = QString::fromLatin1(who);
        kavri::guestMode = false;
        if (!co_await container.read(kavri::authProvider.notifier)
                 .signInWithPassword(name + QStringLiteral("@kavri.local"), name + QStringLiteral("-demo-2026"))) {
            std::fprintf(stderr, "could not sign in as %s\n", who);
            ++failures;
        }
        router.go(QStringLiteral("/home"));
        co_await settle(300ms);
        router.go(QStringLiteral("/create"));
        co_await settle(1200ms);
        shoot(folder, QString::fromLatin1(scene));
    }
    co_await shootIn(folder, QStringLiteral("hub-seller-dark"), Look::dark);
}

// The listing page on show: its state, or none.
kavri::listings::ListingDetailScreenState *listingState()
{
    QQuickItem *page = findItem(QStringLiteral("listingDetailScreen"));
    return page ? page->findChild<kavri::listings::ListingDetailScreenState *>() : nullptr;
}

// Scrolls the listing page to `y`, or to its end for a negative `y`.
void scrollListing(qreal y)
{
    QQuickItem *scroller = findItem(QStringLiteral("listingScroller"));
    if (!scroller)
        return;
    const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
    scroller->setProperty("contentY", y < 0 ? std::max<qreal>(0, end) : y);
}

// Closes the modal sheet or dialog whose view has `name`, as Esc would.
void closeModal(const QString &name)
{
    if (QObject *modal = window->engineView()->rootItem()->findChild<QObject *>(name))
        QMetaObject::invokeMethod(modal, "close");
}

// The listing page as a visitor (top, bottom, the review dialog) and an unknown listing.
QCoro::Task<void> listingScenes(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/product/") + kDemoPhone);
    co_await settle(2500ms);
    shoot(folder, QStringLiteral("listing-top"));
    co_await shootIn(folder, QStringLiteral("listing-dark"), Look::dark);
    scrollListing(-1);
    co_await settle(600ms);
    shoot(folder, QStringLiteral("listing-bottom"));
    if (auto *state = listingState()) {
        state->writeReview(findItem(QStringLiteral("listingDetailScreen")));
        co_await settle(700ms);
        shoot(folder, QStringLiteral("listing-review-dialog"));
        closeModal(QStringLiteral("writeReviewDialog"));
        co_await settle(400ms);
    } else {
        std::fprintf(stderr, "the listing page did not open\n");
        ++failures;
    }
    // The report sheet, then the order sheet filled in and the strip after the order.
    QQuickItem *page = findItem(QStringLiteral("listingDetailScreen"));
    QQuickItem *reportRow = findItem(QStringLiteral("reportBlockRow"));
    QQuickItem *orderButton = findItem(QStringLiteral("codOrderButton"));
    auto *report = reportRow ? reportRow->findChild<kavri::listings::ReportBlockRowState *>() : nullptr;
    auto *order = orderButton ? orderButton->findChild<kavri::listings::CodOrderButtonState *>() : nullptr;
    if (report && order) {
        scrollListing(700);
        co_await settle(300ms);
        report->report(page);
        co_await settle(700ms);
        shoot(folder, QStringLiteral("listing-report-sheet"));
        closeModal(QStringLiteral("reportSheet"));
        co_await settle(400ms);
        order->order(page);
        co_await settle(700ms);
        const QList<std::pair<const char *, const char *>> fields{{"orderQuantityField", "2"},
                                                                  {"orderPhoneField", "+256 700 123 456"},
                                                                  {"orderAddressField", "Plot 7, Kira Road, Kampala"}};
        for (const auto &[name, text] : fields)
            if (QQuickItem *field = findItem(QString::fromLatin1(name)))
                field->setProperty("text", QString::fromUtf8(text));
        co_await settle(300ms);
        shoot(folder, QStringLiteral("listing-order-sheet"));
        transport->keepOrders = true;
        if (QObject *sheet = window->engineView()->rootItem()->findChild<QObject *>(QStringLiteral("orderSheet")))
            QMetaObject::invokeMethod(sheet, "place");
        co_await settle(1200ms);
        shoot(folder, QStringLiteral("listing-order-strip"));
        transport->keepOrders = false;
    } else {
        std::fprintf(stderr, "the listing page has no order or report row\n");
        ++failures;
    }
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/product/nope"));
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("listing-not-found"));
    router.go(QStringLiteral("/home"));
}

// The owner's card on the demo seller's own listing in each status (shown, not stored: the demo
// data stays as it is), the edit sheet and the mark-sold dialog.
QCoro::Task<void> ownerScenes(const QString &folder)
{
    QQuickItem *cardItem = findItem(QStringLiteral("ownerEditCard"));
    QQuickItem *scroller = findItem(QStringLiteral("listingScroller"));
    QQuickItem *page = findItem(QStringLiteral("listingDetailScreen"));
    auto *card = cardItem ? cardItem->findChild<kavri::listings::OwnerEditCardState *>() : nullptr;
    if (!card || !scroller || !page) {
        std::fprintf(stderr, "the owner's card did not show\n");
        ++failures;
        co_return;
    }
    const QVariant shown = card->productValue();
    const auto product = shown.value<kavri::data::Product>();
    scroller->setProperty("contentY", std::max<qreal>(0, cardItem->mapToItem(scroller, QPointF(0, 0)).y()
                                                             + scroller->property("contentY").toReal() - 300));
    co_await settle(400ms);
    shoot(folder, QStringLiteral("owner-card-live"));
    for (const char *status : {"paused", "sold"}) {
        kavri::backend::Json row = ownerRow(product, QString::fromLatin1(status));
        card->setProduct(QVariant::fromValue(kavri::data::Product::fromJson(row)));
        co_await settle(300ms);
        shoot(folder, QStringLiteral("owner-card-") + QString::fromLatin1(status));
    }
    card->setProduct(shown);
    card->run(QStringLiteral("edit"), page);
    co_await settle(700ms);
    shoot(folder, QStringLiteral("owner-edit-sheet"));
    closeModal(QStringLiteral("editListingSheet"));
    co_await settle(400ms);
    card->run(QStringLiteral("markSold"), page);
    co_await settle(700ms);
    shoot(folder, QStringLiteral("owner-mark-sold"));
    closeModal(QStringLiteral("markSoldDialog"));
    co_await settle(400ms);
}

// The home feed loaded (pictures fetched or failed), scrolled by `scroll` pixels.
QCoro::Task<void> shootHome(const QString &folder, const QString &name, qreal scroll = 0)
{
    co_await settle(2500ms);
    if (auto *feed = window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("homeFeed")))
        feed->setProperty("contentY", scroll);
    co_await settle(400ms);
    shoot(folder, name);
}

void reloadFeed()
{
    auto &container = kavri::app::rootContainer();
    container.invalidate(kavri::home::trendingProductsProvider);
    container.invalidate(kavri::home::featuredServicesProvider);
    container.invalidate(kavri::home::justListedProvider);
    container.invalidate(kavri::home::recommendedProductsProvider);
}

QCoro::Task<void> homeScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    co_await shootHome(folder, QStringLiteral("09-home"));
    co_await shootHome(folder, QStringLiteral("10-home-sections"), 560);
    co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::dark);
    co_await shootHome(folder, QStringLiteral("11-home-dark"));
    co_await container.read(kavri::themeModeProvider.notifier).set(kavri::ThemeMode::light);
    co_await container.read(kavri::i18n::localeProvider.notifier).set(QString::fromLatin1("ar"));
    co_await shootHome(folder, QStringLiteral("12-home-arabic"));
    co_await container.read(kavri::i18n::localeProvider.notifier).set(QString::fromLatin1("en"));

    // "Babies & Kids" has no listings in the demo data.
    container.read(kavri::home::selectedCategoryProvider.notifier).setState(9);
    co_await shootHome(folder, QStringLiteral("13-home-empty-category"), 200);
    container.read(kavri::home::selectedCategoryProvider.notifier).setState(std::nullopt);

    // The backend out of reach: the samples.
    transport->offline = true;
    reloadFeed();
    co_await shootHome(folder, QStringLiteral("14-home-offline"));
    co_await shootHome(folder, QStringLiteral("15-home-offline-grid"), 900);
    transport->offline = false;
    reloadFeed();
    co_await settle(1000ms);
}

// Search: the popular searches of a blank query, then "phone" typed, on both result tabs.
QCoro::Task<void> searchScenes(const QString &folder)
{
    kavri::app::rootContainer().read(kavri::search::searchQueryProvider.notifier).setState(QString());
    kavri::router::appRouter().go(QStringLiteral("/search"));
    co_await settle(1000ms);
    shoot(folder, QStringLiteral("16-search-popular"));
    auto *search = window->engineView()->rootItem()->findChild<kavri::search::SearchScreenState *>();
    if (search == nullptr) {
        std::fprintf(stderr, "no search screen\n");
        ++failures;
        co_return;
    }
    search->onQueryChanged(QStringLiteral("phone"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("17-search-results"));
    search->setTabIndex(1);
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("18-search-services"));
    search->setTabIndex(0);
}

// A picture of one colour with a lighter band, as the picker would hand it over.
kavri::platform::PickedFile postPicture(int n, QColor colour)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 300; y < 600; ++y)
        for (int x = 0; x < 1200; ++x)
            image.setPixelColor(x, y, colour.lighter(140));
    const QString path = QDir::temp().filePath(QStringLiteral("kavri-post-%1.jpg").arg(n));
    image.save(path, "JPG");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return kavri::platform::PickedFile{path, QFileInfo(path).fileName(), file.readAll()};
}

// The posting form's texts as typed: field, text.
QList<QPair<QString, QString>> postTexts()
{
    return {{QStringLiteral("titleFieldInput"), QStringLiteral("Samsung Galaxy S24 Ultra")},
            {QStringLiteral("priceFieldInput"), QStringLiteral("4200000")},
            {QStringLiteral("locationFieldInput"), QStringLiteral("Kampala, Nakasero")}};
}

// The posting form with three photos (the first the cover), a category and the texts typed.
QCoro::Task<void> postFormScenes(const QString &folder)
{
    auto &form = kavri::app::rootContainer().read(kavri::listings::postListingProvider.notifier);
    form.reset();
    form.addImage(postPicture(1, QColor(0x7c, 0x3a, 0xed)));
    form.addImage(postPicture(2, QColor(0x10, 0xb9, 0x81)));
    form.addImage(postPicture(3, QColor(0xf5, 0x9e, 0x0b)));
    form.setCategory(1, QStringLiteral("Electronics"));
    form.setCondition(QStringLiteral("New"));
    const QList<QPair<QString, QString>> texts = postTexts();
    form.setTitle(texts[0].second);
    form.setPrice(texts[1].second);
    form.setLocation(texts[2].second);
    kavri::router::appRouter().push(QStringLiteral("/create/product"));
    co_await settle(1200ms);
    for (const auto &[name, text] : texts)
        if (QQuickItem *field = findItem(name))
            field->setProperty("text", text);
    // A bar left by an earlier scene would cover the form.
    if (kavri::ui::AppContext *context = kavri::ui::AppContext::of(findItem(QStringLiteral("kavriApp"))))
        context->messages()->hide();
    co_await settle(400ms);
    shoot(folder, QStringLiteral("post-form"));
    co_await shootIn(folder, QStringLiteral("post-form-dark"), Look::dark);
    // Scrolled to the end: place, stock and the send button.
    if (QQuickItem *scroller = findItem(QStringLiteral("postForm")))
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
    // The chips follow the light theme's colours with their own fade after it.
    co_await settle(800ms);
    shoot(folder, QStringLiteral("post-form-bottom"));
    form.reset();
    kavri::router::appRouter().go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The service form holding a draft (the fields show what it will send), then the bookings screen:
// the signed-in user's own bookings, and Brian's incoming requests.
QCoro::Task<void> serviceFormAndBookingScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    auto categoriesRead = container.readFuture(kavri::home::categoriesProvider);
    const QList<kavri::data::Category> categories = co_await std::move(categoriesRead);
    auto &form = container.read(kavri::services::createServiceProvider.notifier);
    form.reset();
    if (!categories.isEmpty())
        form.setCategory(categories.first().id());
    form.setTitle(QStringLiteral("Professional Logo & Brand Design"));
    form.setDescription(QStringLiteral("Logos, business cards and social media kits for small businesses."));
    form.setPrice(QStringLiteral("150000"));
    form.setServiceArea(QStringLiteral("Kampala, Remote"));
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/create/service"));
    co_await settle(1200ms);
    if (kavri::ui::AppContext *context = kavri::ui::AppContext::of(findItem(QStringLiteral("kavriApp"))))
        context->messages()->hide();
    co_await settle(300ms);
    shoot(folder, QStringLiteral("create-service"));
    form.reset();

    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/bookings"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("bookings-mine"));

    if (!co_await container.read(kavri::authProvider.notifier)
             .signInWithPassword(QStringLiteral("brian@kavri.local"), QStringLiteral("brian-demo-2026"))) {
        std::fprintf(stderr, "could not sign in as the demo provider\n");
        ++failures;
    }
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/bookings"));
    co_await settle(800ms);
    if (QQuickItem *tabs = findItem(QStringLiteral("bookingTabs")))
        tabs->setProperty("currentIndex", 1);
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("bookings-incoming"));
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The service page: `scene` shot once the service and its reviews are there.
QCoro::Task<kavri::services::ServiceDetailScreenState *> shootService(const QString &folder, const QString &id,
                                                                      const QString &scene)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/service/") + id);
    co_await settle(2000ms);
    QQuickItem *page = findItem(QStringLiteral("serviceDetailScreen"));
    auto *state = page ? page->findChild<kavri::services::ServiceDetailScreenState *>() : nullptr;
    if (!state || state->phase() != QLatin1String("loaded")) {
        std::fprintf(stderr, "the service page %s did not open\n", qPrintable(id));
        ++failures;
        co_return nullptr;
    }
    shoot(folder, scene);
    co_return state;
}

// A visitor's service page, its booking sheet on each step (nothing sent) and a bare service.
QCoro::Task<void> serviceScenes(const QString &folder)
{
    auto *state = co_await shootService(folder, QStringLiteral("b0000000-0000-4000-8000-000000000001"),
                                        QStringLiteral("service-visitor"));
    if (state) {
        state->openBooking(findItem(QStringLiteral("serviceDetailScreen")));
        co_await settle(700ms);
        QObject *view = window->engineView()->rootItem()->findChild<QObject *>(QStringLiteral("bookingSheet"));
        auto *sheet = view ? qobject_cast<kavri::services::BookingSheet *>(view->property("sheet").value<QObject *>())
                           : nullptr;
        if (sheet) {
            shoot(folder, QStringLiteral("booking-step-1"));
            sheet->next();
            sheet->pickDate(QDate::currentDate().addDays(3).toString(Qt::ISODate));
            sheet->selectTime(QStringLiteral("Afternoon"));
            co_await settle(400ms);
            shoot(folder, QStringLiteral("booking-step-2"));
            sheet->next();
            co_await settle(300ms);
            if (QQuickItem *notes = findItem(QStringLiteral("notesField")))
                notes->setProperty("text", QStringLiteral("The kitchen sink leaks. Gate 12, blue door, Kilimani."));
            co_await settle(300ms);
            shoot(folder, QStringLiteral("booking-step-3"));
            sheet->next();
            co_await settle(400ms);
            shoot(folder, QStringLiteral("booking-step-4"));
        } else {
            std::fprintf(stderr, "the booking sheet did not open\n");
            ++failures;
        }
        closeModal(QStringLiteral("bookingSheet"));
        co_await settle(400ms);
    }
    co_await shootService(folder, QStringLiteral("b0000000-0000-4000-8000-000000000007"), QStringLiteral("service-bare"));
    kavri::router::appRouter().go(QStringLiteral("/home"));
}

// The signed-in user's profile tab on each of its tabs, then the shop profile editor over it (shown
// only: nothing is saved).
QCoro::Task<void> profileScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/profile"));
    co_await settle(1800ms);
    shoot(folder, QStringLiteral("profile-listings"));
    router.go(QStringLiteral("/profile?tab=saved"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("profile-saved"));
    router.go(QStringLiteral("/profile"));
    co_await settle(500ms);
    const auto profile = container.read(kavri::profile::myProfileProvider).valueOr(std::nullopt);
    QVariantMap arguments;
    if (profile)
        arguments.insert(QStringLiteral("profile"), QVariant::fromValue(*profile));
    router.pushScreen(QStringLiteral("EditProfilePage"), arguments, true);
    co_await settle(900ms);
    shoot(folder, QStringLiteral("profile-editor"));
    router.pop();
    co_await settle(400ms);
}

// The demo seller's orders and bookings, as seller and as buyer.
QCoro::Task<void> ordersScenes(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/orders"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("orders-selling"));
    if (auto *orders = window->engineView()->rootItem()->findChild<kavri::orders::OrdersScreenState *>())
        orders->setSellingSide(false);
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("orders-buying"));
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// A demo seller's public page as David (who follows her), in the dark theme, with its menu and its
// report and block dialog.
QCoro::Task<void> sellerScenes(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/seller/00000000-0000-4000-8000-000000000002"));
    co_await settle(2000ms);
    shoot(folder, QStringLiteral("seller-page"));
    co_await shootIn(folder, QStringLiteral("seller-page-dark"), Look::dark);
    QObject *root = window->engineView()->rootItem();
    if (QObject *button = root->findChild<QObject *>(QStringLiteral("profileActionsButton")))
        QMetaObject::invokeMethod(button, "clicked");
    co_await settle(600ms);
    shoot(folder, QStringLiteral("seller-page-menu"));
    if (QObject *entry = root->findChild<QObject *>(QStringLiteral("reportOrBlockEntry")))
        QMetaObject::invokeMethod(entry, "triggered");
    co_await settle(900ms);
    shoot(folder, QStringLiteral("seller-page-report-block"));
    closeModal(QStringLiteral("reportBlockPopup"));
    co_await settle(400ms);
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// A modal the scenes opened over `page`, closed again.
void closeModal(QQuickItem *page, const char *name)
{
    if (QObject *modal = page->findChild<QObject *>(QString::fromLatin1(name)))
        QMetaObject::invokeMethod(modal, "close");
}

// The settings page's account actions, opened over it: the switcher with two remembered demo
// accounts, the referral sheet, the help sheet and the about dialog with its licence list.
QCoro::Task<void> accountScenes(const QString &folder, const QString &email, const QString &password)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    auto &auth = container.read(kavri::authProvider.notifier);
    // Amina remembered on this device before the demo user signs in again.
    co_await auth.signInWithPassword(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
    const auto stores = container.read(kavri::settings::accountSwitcherStoresProvider);
    co_await kavri::AccountSwitcher::rememberCurrent(stores);
    co_await auth.signInWithPassword(email, password);
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/settings"));
    co_await settle(1200ms);
    auto *navigator = window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("rootNavigator"));
    QQuickItem *page = navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
    if (page == nullptr) {
        std::fprintf(stderr, "account scenes: no settings page\n");
        ++failures;
        co_return;
    }
    kavri::settings::AccountActions actions;
    actions.setPage(page);

    actions.showAccountSwitcher();
    co_await settle(900ms);
    shoot(folder, QStringLiteral("account-switcher"));
    closeModal(page, "accountSwitcherSheet");
    co_await settle(400ms);

    actions.shareReferral();
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("referral-sheet"));
    closeModal(page, "referralSheet");
    co_await settle(400ms);

    actions.openHelp();
    co_await settle(900ms);
    shoot(folder, QStringLiteral("help-sheet"));
    closeModal(page, "helpSheet");
    co_await settle(400ms);

    actions.aboutDialog(QString());
    co_await settle(700ms);
    shoot(folder, QStringLiteral("about-dialog"));
    if (QObject *about = page->findChild<QObject *>(QStringLiteral("aboutDialog"))) {
        about->setProperty("showingLicences", true);
        co_await settle(300ms);
        shoot(folder, QStringLiteral("about-licences"));
    }
    closeModal(page, "aboutDialog");
    co_await settle(400ms);
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The page on top of the root navigator.
QQuickItem *topPage()
{
    auto *navigator = window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("rootNavigator"));
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

// A sheet shown over `page` until a scene closes it.
void showSheet(QQuickItem *page, const QString &view, const QVariantMap &properties)
{
    kavri::ui::openModal(page, QUrl(QStringLiteral("qrc:/qt/qml/Kavri/") + view), properties);
}

// Every screen that has a route, in Arabic ("<screen>-arabic"), with the demo data; then the date
// and time pickers in French and Arabic. The interface is English again afterwards.
QCoro::Task<void> arabicScenes(const QString &folder)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    auto &language = container.read(kavri::i18n::localeProvider.notifier);
    co_await language.set(QStringLiteral("ar"));
    struct Scene
    {
        const char *name;
        QString location;
        bool tab;
        QVariant extra;
    };
    const QVariant chatWith = QVariantMap{{QStringLiteral("otherUserId"), QStringLiteral("00000000-0000-4000-8000-000000000002")},
                                          {QStringLiteral("otherUserName"), QStringLiteral("Amina Nakato")}};
    const QList<Scene> scenes{
        {"home", QStringLiteral("/home"), true, {}},
        {"search", QStringLiteral("/search"), true, {}},
        {"create-hub", QStringLiteral("/create"), true, {}},
        {"messages", QStringLiteral("/messages"), true, {}},
        {"profile", QStringLiteral("/profile"), true, {}},
        {"listing", QStringLiteral("/product/") + kDemoPhone, false, {}},
        {"post-listing", QStringLiteral("/create/product"), false, {}},
        {"service", QStringLiteral("/service/b0000000-0000-4000-8000-000000000006"), false, {}},
        {"create-service", QStringLiteral("/create/service"), false, {}},
        {"properties", QStringLiteral("/properties"), false, {}},
        {"property", QStringLiteral("/property/c0000000-0000-4000-8000-000000000001"), false, {}},
        {"create-property", QStringLiteral("/create/property"), false, {}},
        {"businesses", QStringLiteral("/businesses"), false, {}},
        {"business", QStringLiteral("/business/d0000000-0000-4000-8000-000000000001"), false, {}},
        {"create-business", QStringLiteral("/create/business"), false, {}},
        {"create-shop", QStringLiteral("/create/shop"), false, {}},
        {"intelligence", QStringLiteral("/admin/intelligence"), false, {}},
        {"terms", QStringLiteral("/terms"), false, {}},
        {"privacy", QStringLiteral("/privacy"), false, {}},
        {"chat", QStringLiteral("/chat/e0000000-0000-4000-8000-000000000001"), false, chatWith},
        {"my-businesses", QStringLiteral("/my-businesses"), false, {}},
        {"seller", QStringLiteral("/seller/00000000-0000-4000-8000-000000000002"), false, {}},
        {"verify", QStringLiteral("/verify"), false, {}},
        {"orders", QStringLiteral("/orders"), false, {}},
        {"bookings", QStringLiteral("/bookings"), false, {}},
        {"ads", QStringLiteral("/ads"), false, {}},
        {"create-ad", QStringLiteral("/create/ad"), false, {}},
        {"notifications", QStringLiteral("/notifications"), false, {}},
        {"settings", QStringLiteral("/settings"), false, {}},
        {"analytics", QStringLiteral("/analytics"), false, {}},
        {"admin", QStringLiteral("/admin"), false, {}},
    };
    for (const Scene &scene : scenes) {
        router.go(QStringLiteral("/home"));
        if (scene.tab) {
            router.go(scene.location);
        } else {
            co_await settle(200ms);
            router.push(scene.location, scene.extra);
        }
        co_await settle(1300ms);
        shoot(folder, QString::fromLatin1(scene.name) + QStringLiteral("-arabic"));
    }

    // The pickers over the settings page, in French and in Arabic.
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/settings"));
    co_await settle(900ms);
    for (const char *code : {"fr", "ar"}) {
        co_await language.set(QString::fromLatin1(code));
        const QString suffix = QString::fromLatin1(code) == QLatin1String("fr") ? QStringLiteral("-french") : QStringLiteral("-arabic");
        QQuickItem *page = topPage();
        if (page == nullptr)
            break;
        showSheet(page, QStringLiteral("features/ads/screens/AdDateSheet.qml"),
                  {{QStringLiteral("selectedDate"), QStringLiteral("2026-12-18")}});
        co_await settle(900ms);
        shoot(folder, QStringLiteral("date-picker") + suffix);
        closeModal(page, "adDateSheet");
        co_await settle(400ms);
        showSheet(page, QStringLiteral("features/businesses/widgets/TimePickerSheet.qml"),
                  {{QStringLiteral("time"), QStringLiteral("09:30")}});
        co_await settle(900ms);
        shoot(folder, QStringLiteral("time-picker") + suffix);
        closeModal(page, "timePickerSheet");
        co_await settle(400ms);
    }
    co_await language.set(QStringLiteral("en"));
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The settings page of the signed-in user in light, dark and Arabic; then as a visitor.
QCoro::Task<void> settingsScenes(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    router.go(QStringLiteral("/profile"));
    router.push(QStringLiteral("/settings"));
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("settings-light"));
    // The lower sections and the buttons, scrolled into view.
    if (auto *scroller = window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("settingsScroller"))) {
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        co_await settle(300ms);
        shoot(folder, QStringLiteral("settings-light-end"));
        scroller->setProperty("contentY", 0);
    }
    co_await shootIn(folder, QStringLiteral("settings-dark"), Look::dark);
    co_await shootIn(folder, QStringLiteral("settings-arabic"), Look::arabic);
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

// The verification page of one demo user: David's refused request (the form with its note),
// Esther's request under review, Amina's badge.
QCoro::Task<void> shootVerification(const QString &folder, QString email, QString password, QString scene)
{
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    if (!co_await container.read(kavri::authProvider.notifier).signInWithPassword(email, password)) {
        std::fprintf(stderr, "could not sign in as %s\n", qPrintable(email));
        ++failures;
    }
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/verify"));
    co_await settle(1300ms);
    shoot(folder, scene);
}

QCoro::Task<void> verificationScenes(const QString &folder)
{
    co_await shootVerification(folder, QStringLiteral("esther@kavri.local"), QStringLiteral("esther-demo-2026"),
                               QStringLiteral("verify-pending"));
    co_await shootVerification(folder, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"),
                               QStringLiteral("verify-verified"));
    // David last: the scenes after these run as him.
    co_await shootVerification(folder, QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"),
                               QStringLiteral("verify-form"));
    kavri::router::appRouter().go(QStringLiteral("/home"));
    co_await settle(300ms);
}

QCoro::Task<void> settingsVisitorScene(const QString &folder)
{
    auto &router = kavri::router::appRouter();
    co_await kavri::app::rootContainer().read(kavri::authProvider.notifier).signOut();
    kavri::guestMode = true;
    router.go(QStringLiteral("/profile"));
    router.push(QStringLiteral("/settings"));
    co_await settle(1000ms);
    shoot(folder, QStringLiteral("settings-visitor"));
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
}

QCoro::Task<void> run(Options options)
{
    // The entry point has run; the view tree follows once the backend client and settings are ready.
    while (window->engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("kavriApp")) == nullptr)
        co_await settle(20ms);
    auto &container = kavri::app::rootContainer();
    auto &router = kavri::router::appRouter();
    const QString folder = options.folder;

    // The splash while its brand has settled, before it moves on.
    co_await settle(1300ms);
    shoot(folder, QStringLiteral("01-splash"));
    co_await settle(1500ms);
    if (router.path() != QLatin1String("/login"))
        router.go(QStringLiteral("/login"));
    co_await settle(800ms);
    shoot(folder, QStringLiteral("02-sign-in-light"));

    co_await shootIn(folder, QStringLiteral("03-sign-in-dark"), Look::dark);

    co_await shootIn(folder, QStringLiteral("04-sign-in-arabic"), Look::arabic);

    const QSize phone = window->size();
    window->resize(1200, phone.height());
    co_await settle(600ms);
    shoot(folder, QStringLiteral("05-sign-in-wide"));
    window->resize(phone);

    router.go(QStringLiteral("/otp"), QString::fromLatin1("+256700100200"));
    co_await settle(800ms);
    shoot(folder, QStringLiteral("06-one-time-code"));

    const bool signedIn =
        co_await container.read(kavri::authProvider.notifier).signInWithPassword(options.email, options.password);
    if (!signedIn) {
        std::fprintf(stderr, "could not sign in as %s\n", qPrintable(options.email));
        ++failures;
    }
    router.go(QStringLiteral("/home"));
    co_await settle(1000ms);
    shoot(folder, QStringLiteral("07-scaffold"));

    co_await shootIn(folder, QStringLiteral("08-scaffold-dark"), Look::dark);

    co_await homeScenes(folder);
    co_await searchScenes(folder);
    co_await chatScenes(folder);
    co_await inboxScenes(folder);
    co_await listingScenes(folder);
    co_await serviceScenes(folder);
    co_await postFormScenes(folder);

    co_await businessScenes(folder);
    co_await directoryScenes(folder);
    co_await propertyScenes(folder);
    co_await serviceFormAndBookingScenes(folder);

    // Seller analytics of a demo seller with sales: revenue shown, then hidden.
    if (!co_await container.read(kavri::authProvider.notifier)
             .signInWithPassword(QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"))) {
        std::fprintf(stderr, "could not sign in as the demo seller\n");
        ++failures;
    }
    co_await myBusinessesScene(folder);
    co_await ordersScenes(folder);
    // Her own listing: no order, report or message bar.
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/product/") + kDemoPhone);
    co_await settle(2000ms);
    shoot(folder, QStringLiteral("listing-owner"));
    co_await ownerScenes(folder);
    co_await shootService(folder, QStringLiteral("b0000000-0000-4000-8000-000000000006"), QStringLiteral("service-owner"));
    router.go(QStringLiteral("/analytics"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("analytics-shown"));
    co_await container.read(kavri::hideRevenueProvider.notifier).toggle();
    co_await settle(400ms);
    shoot(folder, QStringLiteral("analytics-hidden"));
    co_await container.read(kavri::hideRevenueProvider.notifier).toggle();
    co_await shootIn(folder, QStringLiteral("analytics-dark"), Look::dark);

    // The same seller's campaigns: the dashboard, then the form holding what was typed before.
    router.go(QStringLiteral("/ads"));
    co_await settle(1200ms);
    shoot(folder, QStringLiteral("ads-dashboard"));
    auto &adForm = container.read(kavri::ads::createAdProvider.notifier);
    adForm.setTitle(QStringLiteral("Weekend sale - Kitenge dresses"));
    adForm.setDescription(QStringLiteral("Hand-made dresses from UGX 99K, delivered across Kampala."));
    router.push(QStringLiteral("/create/ad"));
    co_await settle(900ms);
    shoot(folder, QStringLiteral("ads-create-form"));
    // The administrators' pages as the demo administrator, then the intelligence page as a demo user.
    if (!co_await container.read(kavri::authProvider.notifier)
             .signInWithPassword(QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"))) {
        std::fprintf(stderr, "could not sign in as the demo administrator\n");
        ++failures;
    }
    router.go(QStringLiteral("/admin"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("admin-dashboard"));
    router.go(QStringLiteral("/admin/intelligence"));
    co_await settle(1500ms);
    shoot(folder, QStringLiteral("intelligence-dashboard"));
    co_await shootIn(folder, QStringLiteral("intelligence-dashboard-arabic"), Look::arabic);
    if (!co_await container.read(kavri::authProvider.notifier)
             .signInWithPassword(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"))) {
        std::fprintf(stderr, "could not sign in as the demo user\n");
        ++failures;
    }
    router.go(QStringLiteral("/home"));
    co_await settle(300ms);
    router.go(QStringLiteral("/admin/intelligence"));
    co_await settle(1000ms);
    shoot(folder, QStringLiteral("intelligence-admins-only"));
    co_await arabicScenes(folder);
    co_await profileScenes(folder);
    co_await sellerScenes(folder);
    co_await accountScenes(folder, options.email, options.password);
    co_await verificationScenes(folder);
    co_await settingsScenes(folder);

    // A guest on a listing: the order and message buttons, no review button.
    co_await container.read(kavri::authProvider.notifier).signOut();
    kavri::guestMode = true;
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/product/a0000000-0000-4000-8000-000000000016"));
    co_await settle(2000ms);
    shoot(folder, QStringLiteral("listing-guest"));
    co_await hubScenes(folder);
    co_await settingsVisitorScene(folder);
    QCoreApplication::exit(failures == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KavriScreenshots"));
    const QStringList arguments = QApplication::arguments();
    Options options{arguments.value(1, QStringLiteral("screenshots")), arguments.value(2, QStringLiteral("david@kavri.local")),
                    arguments.value(3, QStringLiteral("david-demo-2026"))};
    QDir().mkpath(options.folder);

    kavri::host::AppDelegate delegate;
    // App as this program links it, not a second copy.
    kavri::host::MainWindow mainWindow(QStringLiteral("App"));
    window = &mainWindow;
    // In place of the desktop keychain, before App's first message.
    auto *secrets = new kavri::host::SecureStoragePlugin(std::make_unique<NoKeychain>(), &mainWindow);
    secrets->registerWith(mainWindow.engineView()->registry().registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    mainWindow.resize(440, 900);
    // The program's client over a transport the scenes can cut off; App's start-up then finds it made.
    kavri::backend::BackendDependencies dependencies =
        kavri::backend::programDependencies(&mainWindow.engineView()->registry());
    transport = std::make_shared<SwitchableTransport>(dependencies.transport);
    dependencies.transport = transport;
    kavri::backend::BackendClient::initialize(backendConfig(), std::move(dependencies));
    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::failed, [](const QString &why) {
        std::fprintf(stderr, "App failed to start: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    QObject::connect(mainWindow.engineView(), &kavri::engine::EngineView::started, &mainWindow,
                     [options] { run(options); });
    // Never hang a script: a run that writes no scene for a long time has stopped somewhere.
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(kStallLimit);
    QObject::connect(&stall, &QTimer::timeout, [] {
        std::fprintf(stderr, "screenshots stopped: no scene written for %lld minutes after %s\n",
                     static_cast<long long>(kStallLimit.count()), qPrintable(lastScene));
        QCoreApplication::exit(1);
    });
    stallWatch = &stall;
    stall.start();
    mainWindow.show();
    return QApplication::exec();
}
