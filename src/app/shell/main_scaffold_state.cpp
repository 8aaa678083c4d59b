#include "shell/main_scaffold_state.h"

#include "core/i18n/locale_provider.h"
#include "core/ui/app_context.h"
#include "features/messaging/providers/unread_count_provider.h"
#include "features/notifications/providers/notification_providers.h"

#include <algorithm>
#include <array>

namespace kavri::shell {

namespace {

struct TabItem
{
    const char *location;
    const char *labelKey;
    const char *icon;
    const char *selectedIcon;
};

constexpr std::array<TabItem, MainScaffoldState::kTabCount> kTabs{{
    {"/home", "tab.home", "other_houses", "home"},
    {"/search", "tab.explore", "search", "search"},
    {"/create", "tab.sell", "add_circle_outline", "add_box"},
    {"/messages", "tab.inbox", "chat_bubble_outline", "chat_bubble"},
    {"/profile", "tab.profile", "person_outline", "person"},
}};

// A counter without a value yet, or failed without an earlier value, counts as nothing.
int countOf(const state::AsyncValue<int> &value)
{
    return value.valueOr(0);
}

} // namespace

MainScaffoldState::MainScaffoldState(QObject *parent)
    : ui::ScreenState(parent)
{
}

MainScaffoldState::MainScaffoldState(ui::AppContext &context, QObject *parent)
    : ui::ScreenState(parent)
{
    attach(context);
}

MainScaffoldState::~MainScaffoldState() = default;

void MainScaffoldState::started()
{
    state::ProviderContainer &container = this->container();
    connect(&router(), &router::AppRouter::pagesChanged, this, &MainScaffoldState::selectedIndexChanged);
    m_translate = container.listen(i18n::translateProvider, this, &MainScaffoldState::labelsChanged);
    m_unreadChats = container.listen(
        messaging::unreadCountProvider,
        [this](const state::AsyncValue<int> &value) { setCounts(countOf(value), m_noteCount); }, true);
    m_unreadNotifications = container.listen(
        notifications::unreadNotificationsProvider,
        [this](const state::AsyncValue<int> &value) { setCounts(m_chatCount, countOf(value)); }, true);
    using Latest = state::AsyncValue<std::optional<notifications::NotificationModel>>;
    m_latest = container.listen(
        notifications::latestNotificationProvider, this,
        [](MainScaffoldState *self, const std::optional<Latest> &previous, const Latest &next) {
            // A reload for another user still carries the last user's value: wait for its own.
            if (next.isLoading())
                return;
            const QString user = self->container().userKey();
            const bool sameUser = self->m_latestUser == user;
            self->m_latestUser = user;
            std::optional<notifications::NotificationModel> before;
            if (previous && previous->valueOrNull())
                before = *previous->valueOrNull();
            std::optional<notifications::NotificationModel> after;
            if (next.valueOrNull())
                after = *next.valueOrNull();
            self->onLatestNotification(previous && sameUser ? &before : nullptr, after);
        });
    Q_EMIT selectedIndexChanged();
    Q_EMIT labelsChanged();
    Q_EMIT inboxCountChanged();
}

int MainScaffoldState::locationIndex(const QString &path)
{
    for (int i = 0; i < kTabCount; ++i) {
        if (path == QLatin1String(kTabs[i].location))
            return i;
    }
    return 0;
}

QString MainScaffoldState::tabLocation(int index)
{
    if (index < 0 || index >= kTabCount)
        return QString();
    return QLatin1String(kTabs[index].location);
}

QString MainScaffoldState::badgeTextFor(int count)
{
    if (count <= 0)
        return QString();
    if (count >= 10)
        return QStringLiteral("9+");
    return QString::number(count);
}

QRectF MainScaffoldState::badgeRectFor(QSizeF iconSize, QSizeF textSize)
{
    const qreal width = std::max(16.0, textSize.width() + 4);
    const qreal height = std::max(16.0, textSize.height() + 4);
    return QRectF(iconSize.width() + 6 - width, -4, width, height);
}

QString MainScaffoldState::iconOf(int index, bool selected)
{
    if (index < 0 || index >= kTabCount)
        return QString();
    return QLatin1String(selected ? kTabs[index].selectedIcon : kTabs[index].icon);
}

int MainScaffoldState::selectedIndex() const
{
    return isAttached() ? locationIndex(context().router()->path()) : 0;
}

QStringList MainScaffoldState::labels() const
{
    QStringList labels;
    const i18n::Translator translate =
        isAttached() ? container().read(i18n::translateProvider) : i18n::Translator(QStringLiteral("en"));
    for (const TabItem &tab : kTabs)
        labels.append(translate.call(QLatin1String(tab.labelKey)));
    return labels;
}

int MainScaffoldState::inboxCount() const
{
    return m_chatCount + m_noteCount;
}

void MainScaffoldState::setCounts(int chats, int notes)
{
    const int before = inboxCount();
    m_chatCount = chats;
    m_noteCount = notes;
    if (inboxCount() != before)
        Q_EMIT inboxCountChanged();
}

void MainScaffoldState::select(int index)
{
    const QString location = tabLocation(index);
    if (isAttached() && !location.isEmpty())
        router().go(location);
}

void MainScaffoldState::onLatestNotification(const std::optional<notifications::NotificationModel> *previous,
                                             const std::optional<notifications::NotificationModel> &next)
{
    if (previous == nullptr || !previous->has_value() || !next.has_value())
        return;
    if ((*previous)->id() == next->id() || next->isRead())
        return;
    const QString title = next->title().value_or(QStringLiteral("New notification"));
    ui::MessageBar banner = ui::MessageBar::plain(title)
                                .withBackground(QColor::fromRgb(0xFF4C1D95))
                                .withRadius(12)
                                .withIcon(QStringLiteral("notifications_active"), 20, 10)
                                .withBoldText(13)
                                .withAction(QStringLiteral("View"), QColor::fromRgb(0xFF7C3AED))
                                .withDuration(0)
                                .drawnBeneathModals();
    if (next->body() && !next->body()->isEmpty())
        banner.withDetail(*next->body());
    QPointer<ui::AppContext> context(&this->context());
    messages().show(banner, [context] {
        if (context)
            context->router()->push(QStringLiteral("/notifications"));
    });
}

} // namespace kavri::shell
