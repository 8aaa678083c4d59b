/*
 * Keeps the rows, section titles and header texts of the settings screen in step with the
 * providers, and turns taps and switches into navigation, stored settings or calls on the actions
 * object. The constructor builds a fixed set of rows, and started subscribes to the providers,
 * each of which leads back to refresh. A refresh recomputes everything from current values, and
 * the rows, sections and header signal just real changes. The key strings tie it together: the
 * constructor, refreshOnce and tap must use the same ones. Writes run as coroutines whose failures
 * come back as text and end in a message bar.
 */
#include "features/settings/screens/settings_screen_state.h"

#include "core/i18n/app_locales.h"
#include "core/i18n/locale_provider.h"
#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/settings_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/admin/providers/admin_providers.h"
#include "features/home/providers/location_provider.h"
#include "features/profile/providers/my_profile_provider.h"
#include "shared/widgets/coming_soon.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QTimer>

namespace kavri::settings {

namespace {

// The way to sign in from here: the header of a guest, the sign-in button and a confirmed prompt
// all lead to it.
const QString kSplash = QStringLiteral("/splash");
const QString kPickerSheet = QStringLiteral("features/settings/widgets/SettingsPickerSheet.qml");
const QString kPromptSheet = QStringLiteral("features/settings/widgets/SignInPromptSheet.qml");

// The shape of one picker row. Pickers for theme, language and currency share one sheet, so their
// options all need these three keys.
QVariantMap option(const QString &value, const QString &title, const QString &subtitle = QString())
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}, {QStringLiteral("subtitle"), subtitle}};
}

QString themeLabel(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("Light");
    case ThemeMode::dark:
        return QStringLiteral("Dark");
    // Leaves the switch instead of returning, so the final return serves both this mode and any
    // value outside the enumeration.
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("System default");
}

// A settings write without the State: empty when stored, else the failure's text. The stores throw
// their failure; it must never reach the event loop.
QCoro::Task<QString> settle(QCoro::Task<void> writing)
{
    // The task lives in this frame until the write has ended. Nothing here touches the screen
    // state, so a write can still finish and have its exception caught after the screen has gone.
    try {
        co_await std::move(writing);
    } catch (...) {
        co_return currentFailureText();
    }
    co_return QString();
}

// The detection's outcome without the State: none on success, else the text for the user.
QCoro::Task<std::optional<QString>> detectPlace(state::ProviderContainer *container)
{
    try {
        // The notifier already reports an expected failure as a returned text. The catch gives
        // exceptions the same form, so the caller has a single case to handle.
        QCoro::Task<std::optional<QString>> detecting = container->read(home::userLocationProvider.notifier).detect();
        co_return co_await std::move(detecting);
    } catch (...) {
        co_return currentFailureText();
    }
}

// The rows' tints.
namespace tint {
const QColor accent = QColor::fromRgb(theme::palette::accent);
const QColor success = QColor::fromRgb(theme::palette::success);
const QColor warning = QColor::fromRgb(theme::palette::warning);
const QColor error = QColor::fromRgb(theme::palette::error);
const QColor muted = QColor::fromRgb(theme::palette::muted);
// Written as alpha, red, green, blue. QColor::fromRgb ignores the alpha byte, so this is the
// opaque colour with red 59, green 130 and blue 246.
const QColor blue = QColor::fromRgb(0xFF3B82F6);
const QColor pink = QColor::fromRgb(0xFFEC4899);
const QColor cyan = QColor::fromRgb(0xFF06B6D4);
const QColor indigo = QColor::fromRgb(0xFF6366F1);
const QColor verified = QColor::fromRgb(0xFF1D9BF0);
} // namespace tint

} // namespace

// ---- rows and sections ----

SettingsEntry::SettingsEntry(QString key, QString icon, QColor accent, bool isSwitch, bool chevron, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_icon(std::move(icon))
    , m_accent(accent)
    , m_isSwitch(isSwitch)
    , m_chevron(chevron)
{
}

void SettingsEntry::update(const QString &title, const QString &subtitle, bool locked, bool enabled, bool stored)
{
    // What the switch shows, which can differ from what is stored. With "messages" stored as on
    // and push notifications off, `enabled` is false and the switch shows off; once push is on
    // again the stored value shows again. Locked rows and plain tiles come out as off.
    const bool shown = m_isSwitch && !locked && enabled && stored;
    // refreshOnce calls this for every row on each pass, so without this comparison one changed
    // setting would signal a change on all of them.
    if (title == m_title && subtitle == m_subtitle && locked == m_locked && enabled == m_enabled && shown == m_value)
        return;
    m_title = title;
    m_subtitle = subtitle;
    m_locked = locked;
    m_enabled = enabled;
    m_value = shown;
    // Sent after all five fields are set, so a listener does not see a new title next to an old
    // lock state.
    Q_EMIT changed();
}

void SettingsGroup::update(const QString &title, bool shown)
{
    // As with the rows, an unchanged section stays silent however often the screen refreshes.
    if (title == m_title && shown == m_shown)
        return;
    m_title = title;
    m_shown = shown;
    Q_EMIT changed();
}

// ---- the screen ----

SettingsScreenState::SettingsScreenState(QObject *parent) : ui::ScreenState(parent)
{
    // The section key doubles as the end of a translation key: refreshOnce looks up "settings."
    // plus this text for the title. The admin section is the exception and has a fixed title.
    const auto section = [this](const char *key) {
        auto *group = new SettingsGroup(QString::fromLatin1(key), this);
        m_sections.append(group);
        return group;
    };
    // Rows belong to the screen state through their QObject parent and are made once. Later passes
    // update them in place, so pointers held by the view stay valid.
    const auto tile = [this](SettingsGroup *group, const char *key, const char *icon, QColor accent, bool chevron = true) {
        group->add(new SettingsEntry(QString::fromLatin1(key), QString::fromLatin1(icon), accent, false, chevron, this));
    };
    // A switch row has no chevron, since tapping the row itself leads nowhere; its switch goes
    // through toggle.
    const auto switchRow = [this](SettingsGroup *group, const char *key, const char *icon, QColor accent) {
        group->add(new SettingsEntry(QString::fromLatin1(key), QString::fromLatin1(icon), accent, true, false, this));
    };

    // The order of these calls is the order on the screen. A new row needs its key in refreshOnce
    // for its texts and in tap for its effect, and the key must be unique over all sections
    // because row() returns the first match.
    SettingsGroup *account = section("account");
    tile(account, "editShop", "storefront", tint::accent);
    tile(account, "myListings", "list_alt", tint::blue);
    tile(account, "savedItems", "favorite_border", tint::pink);
    tile(account, "myBookings", "event_available", tint::cyan);
    tile(account, "invite", "card_giftcard", tint::warning);
    tile(account, "myBusinesses", "business", tint::indigo);
    tile(account, "switchAccount", "switch_account", tint::accent);
    tile(account, "getVerified", "verified", tint::verified);
    tile(account, "orders", "receipt_long", tint::success);
    tile(account, "myAds", "campaign", tint::warning);
    tile(account, "analytics", "insights", tint::success);

    SettingsGroup *preferences = section("preferences");
    tile(preferences, "appearance", "palette", tint::accent);
    tile(preferences, "language", "language", tint::blue);
    tile(preferences, "currency", "payments", tint::success);
    tile(preferences, "location", "location_on", tint::error);

    SettingsGroup *notifications = section("notifications");
    switchRow(notifications, "push", "notifications_active", tint::accent);
    switchRow(notifications, "messages", "chat_bubble_outline", tint::blue);
    switchRow(notifications, "priceDrops", "trending_down", tint::success);
    switchRow(notifications, "promotions", "local_offer", tint::warning);

    SettingsGroup *privacy = section("privacy");
    tile(privacy, "privacy", "privacy_tip", tint::indigo);
    tile(privacy, "terms", "description", tint::muted);

    SettingsGroup *support = section("support");
    tile(support, "help", "help_outline", tint::blue);
    tile(support, "contact", "mail_outline", tint::success);
    tile(support, "rate", "star_rate", tint::warning);

    // Built for everybody, but refreshOnce shows the section just for a confirmed admin.
    SettingsGroup *admin = section("admin");
    tile(admin, "intelligence", "admin_panel_settings", tint::error);

    SettingsGroup *about = section("about");
    tile(about, "aboutApp", "info_outline", tint::accent);
    // Without a chevron because tap has no branch for this key: the row only displays the version.
    tile(about, "version", "tag", tint::muted, false);
}

SettingsScreenState::~SettingsScreenState() = default;

QVariantList SettingsScreenState::themeOptions()
{
    QVariantList out;
    // The value is the mode's name, which pick turns back with ThemeModeX::fromString, so both
    // directions have to know the same names.
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
        out.append(option(ThemeModeX::name(mode), themeLabel(mode)));
    return out;
}

QVariantList SettingsScreenState::languageOptions()
{
    QVariantList out;
    // The language's own name is the title, so that its speakers can find it, with the English
    // name below. Where the two are equal the second line stays empty instead of repeating the
    // first.
    for (const i18n::AppLocale &locale : i18n::kAppLocales)
        out.append(option(locale.code(), locale.nativeName(),
                          locale.englishName() == locale.nativeName() ? QString() : locale.englishName()));
    return out;
}

QVariantList SettingsScreenState::currencyOptions()
{
    QVariantList out;
    // The code serves both as the stored value and as the title, so changing a text here changes
    // what is saved.
    for (const char *code : {"USD", "EUR", "GBP", "CAD", "AUD", "AED", "KES", "NGN", "ZAR", "UGX"})
        out.append(option(QString::fromLatin1(code), QString::fromLatin1(code)));
    return out;
}

QString SettingsScreenState::locationEnabledText(const std::optional<QString> &label)
{
    // A missing label and an empty one are treated alike: "Austin" ends the sentence with "near
    // Austin", and both other cases with "near your area".
    return QStringLiteral("Location enabled — showing items near ")
           + (label && !label->isEmpty() ? *label : QStringLiteral("your area"));
}

QQuickItem *SettingsScreenState::page() const
{
    return m_page;
}

void SettingsScreenState::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    // No refresh is needed, because the page only hosts sheets and notices and no row text depends
    // on it.
    m_page = page;
    Q_EMIT pageChanged();
}

void SettingsScreenState::setActions(QObject *actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    Q_EMIT actionsChanged();
    // The contact row takes its subtitle from the actions object, so it has to be filled again.
    // Before the screen is attached this returns at once, and started makes up for it.
    refresh();
}

void SettingsScreenState::started()
{
    state::ProviderContainer &container = this->container();
    // One callback for all these providers: a pass recomputes every text, so it does not matter
    // which of them changed.
    const auto changed = [this] { refresh(); };
    m_locale = container.listen(i18n::localeProvider, changed);
    m_theme = container.listen(themeModeProvider, changed);
    m_notifications = container.listen(notificationPrefsProvider, changed);
    m_region = container.listen(regionPrefsProvider, changed);
    m_version = container.listen(appVersionProvider, changed);
    m_location = container.listen(home::userLocationProvider, changed);
    m_admin = container.listen(admin::isAdminProvider, changed);
    // Looked at on the next turn: reading the profile from inside the user's own notification would
    // build it inside that build.
    m_user = container.listen(currentUserProvider, [this] {
        // The timer is bound to this object, so a turn that comes after its destruction is
        // dropped.
        QTimer::singleShot(0, this, [this] { onUser(); });
    });
    // The subscriptions report later changes; this call makes the first fill.
    onUser();
}

// Who looks at the page: signed in means a session and no guest flag. The profile is shown (and so
// read) only while signed in.
void SettingsScreenState::onUser()
{
    const bool signedIn = !guestMode && container().read(currentUserProvider).has_value();
    // Subscribes once per signed-in stretch. If one account replaces another without a signed-out
    // moment in between, the subscription stays and the refresh below picks up the new texts.
    if (signedIn && !m_profile.isActive())
        m_profile = container().listen(profile::myProfileProvider, [this] { refresh(); });
    else if (!signedIn)
        m_profile = {};
    if (signedIn != m_signedIn) {
        // Has to be set before the refresh, since refreshOnce takes the locks and the header from
        // this member and not from the provider.
        m_signedIn = signedIn;
        Q_EMIT viewerChanged();
    }
    refresh();
}

QString SettingsScreenState::translated(const QString &key) const
{
    // Before the screen is attached there is no container to ask, so the key itself comes back.
    if (!isAttached())
        return key;
    return container().read(i18n::translateProvider)(key);
}

std::optional<data::Profile> SettingsScreenState::shownProfile() const
{
    // The subscription is checked too, so that asking for the profile does not start loading it
    // for somebody who is not signed in.
    if (!isAttached() || !m_signedIn || !m_profile.isActive())
        return std::nullopt;
    return container().read(profile::myProfileProvider).valueOr(std::nullopt);
}

QString SettingsScreenState::versionText() const
{
    return isAttached() ? container().read(appVersionProvider).valueOr(QString()) : QString();
}

SettingsEntry *SettingsScreenState::row(const QString &key) const
{
    // A plain search over some thirty rows. Callers inside refreshOnce use the result without a
    // test and so need a key from the constructor; tap and toggle take keys from outside and test
    // for null.
    for (SettingsGroup *section : m_sections)
        for (SettingsEntry *entry : section->rows())
            if (entry->key() == key)
                return entry;
    return nullptr;
}

void SettingsScreenState::refresh()
{
    if (!isAttached())
        return;
    // Reading a provider or sending a signal during a pass can lead back here. Nesting a second
    // pass would let the outer one finish last with older values, so the request is noted instead.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        // Cleared before the pass, not after it, so that a request made during the pass is kept.
        // Three requests within one pass lead to one further pass.
        m_refreshAgain = false;
        refreshOnce();
    } while (m_refreshAgain);
    m_refreshing = false;
}

void SettingsScreenState::refreshOnce()
{
    state::ProviderContainer &container = this->container();
    // Locks the account rows and the four switches for guests. The ads row is left open, as it
    // merely shows a notice, and so are the preference and support rows.
    const bool visitor = !m_signedIn;
    // For tiles only: it leaves out the switch arguments and uses the found row without a test, so
    // a misspelt key here is a null access on the first refresh.
    const auto set = [this](const char *key, const QString &title, const QString &subtitle = QString(),
                            bool locked = false) { row(QString::fromLatin1(key))->update(title, subtitle, locked); };

    set("editShop", QStringLiteral("Edit shop profile"), QStringLiteral("Shop name, contact, social links"), visitor);
    set("myListings", QStringLiteral("My listings"), QString(), visitor);
    set("savedItems", QStringLiteral("Saved items"), QString(), visitor);
    set("myBookings", QStringLiteral("My bookings"), QString(), visitor);
    set("invite", QStringLiteral("Invite & earn"), QStringLiteral("Share your referral code"), visitor);
    set("myBusinesses", QStringLiteral("My businesses"), QStringLiteral("View and edit your business pages"), visitor);
    set("switchAccount", QStringLiteral("Switch account"), QStringLiteral("Up to 5 accounts on this device"), visitor);
    set("getVerified", QStringLiteral("Get verified"), QStringLiteral("Apply for the blue badge with legal documents"),
        visitor);
    set("orders", QStringLiteral("Orders & bookings"), QStringLiteral("COD orders and service bookings"), visitor);
    set("myAds", QStringLiteral("My ads"), QStringLiteral("Opening soon"));
    set("analytics", QStringLiteral("Seller analytics"), QString(), visitor);

    const auto place = container.read(home::userLocationProvider);
    set("appearance", translated(QStringLiteral("settings.appearance")), themeLabel(container.read(themeModeProvider)));
    set("language", translated(QStringLiteral("settings.language")),
        i18n::appLocaleFor(container.read(i18n::localeProvider)).nativeName());
    set("currency", translated(QStringLiteral("settings.currency")), container.read(regionPrefsProvider).currency());
    set("location", translated(QStringLiteral("settings.location")),
        place.label() ? *place.label() : translated(QStringLiteral("settings.locationHint")));

    // Push governs the other three: its row is enabled in every case, while theirs are enabled by
    // prefs.push(). With push off and price drops stored as on, that row is disabled and shows
    // off.
    const NotificationPrefs prefs = container.read(notificationPrefsProvider);
    row(QStringLiteral("push"))->update(QStringLiteral("Push notifications"), QStringLiteral("Allow KAVRI to send you alerts"),
                                        visitor, true, prefs.push());
    row(QStringLiteral("messages"))->update(QStringLiteral("Messages"), QStringLiteral("New chat messages"), visitor,
                                            prefs.push(), prefs.messages());
    row(QStringLiteral("priceDrops"))->update(QStringLiteral("Price drop alerts"),
                                              QStringLiteral("When a saved item drops in price"), visitor, prefs.push(),
                                              prefs.priceDrops());
    row(QStringLiteral("promotions"))->update(QStringLiteral("Promotions & offers"),
                                              QStringLiteral("Deals and marketing updates"), visitor, prefs.push(),
                                              prefs.promotions());

    set("privacy", QStringLiteral("Privacy policy"));
    set("terms", QStringLiteral("Terms of service"));
    // The actions object is known as a plain QObject, so the address is read by property name.
    // Without an object the subtitle stays empty until setActions refreshes.
    const QString supportEmail = m_actions ? m_actions->property("supportEmail").toString() : QString();
    set("help", QStringLiteral("Help center"));
    set("contact", QStringLiteral("Contact support"), supportEmail);
    set("rate", QStringLiteral("Rate KAVRI"));
    set("intelligence", QStringLiteral("Intelligence dashboard"));
    set("aboutApp", QStringLiteral("About KAVRI"));
    // Empty while the version is loading or could not be read; the row then shows a dash instead
    // of a blank.
    const QString version = versionText();
    set("version", translated(QStringLiteral("settings.appVersion")), version.isEmpty() ? QStringLiteral("—") : version);

    const auto admin = container.read(admin::isAdminProvider);
    // The value counts only when it is neither loading nor failed, so the admin section stays
    // hidden in doubt, even if an earlier answer was yes.
    const bool isAdmin = !admin.isLoading() && !admin.hasError() && admin.valueOr(false);
    for (SettingsGroup *section : m_sections) {
        if (section->key() == QLatin1String("admin"))
            section->update(QStringLiteral("Admin"), isAdmin);
        else
            section->update(translated(QStringLiteral("settings.") + section->key()), true);
    }
    // Filled completely before it replaces m_texts, because the comparison below needs the old and
    // the new texts side by side.
    Texts texts;
    texts.title = translated(QStringLiteral("settings.title"));
    texts.signOut = translated(QStringLiteral("settings.signout"));
    texts.signIn = translated(QStringLiteral("settings.signInCreate"));
    const auto profile = shownProfile();
    if (!m_signedIn) {
        texts.name = translated(QStringLiteral("settings.guest"));
        texts.subtitle = translated(QStringLiteral("settings.guestHint"));
    } else {
        // The fallback name covers a profile still loading or failed to load. The subtitle comes
        // from the signed-in user and so can appear before the profile does.
        texts.name = profile ? profile->displayName() : QStringLiteral("KAVRI User");
        const auto user = container.read(currentUserProvider);
        texts.subtitle = user ? user->email() : QString();
    }
    texts.photo = profile ? profile->profilePhoto().value_or(QString()) : QString();
    // A profile with an empty display name gets "U", and the name "maria" gives "M".
    texts.letter = texts.name.isEmpty() ? QStringLiteral("U") : texts.name.left(1).toUpper();
    texts.link = m_signedIn ? QStringLiteral("View & edit profile") : texts.signIn;
    // Compares just the header's fields. The sign-in text is not among them, but for a guest it is
    // also the link text, so a change of language is still noticed.
    const bool header = texts.name != m_texts.name || texts.subtitle != m_texts.subtitle
                        || texts.photo != m_texts.photo || texts.letter != m_texts.letter || texts.link != m_texts.link;
    m_texts = texts;
    // Sent on every pass, unlike headerChanged, so listeners should expect it without a difference
    // in the texts.
    Q_EMIT textsChanged();
    if (header)
        Q_EMIT headerChanged();
}

void SettingsScreenState::callAction(const char *name, const QVariant &argument)
{
    if (!m_actions)
        return;
    // An invalid QVariant means "no argument". An empty string is still a valid QVariant, so
    // "aboutDialog" gets its one argument even while the version is unknown.
    if (argument.isValid())
        QMetaObject::invokeMethod(m_actions, name, Q_ARG(QString, argument.toString()));
    else
        QMetaObject::invokeMethod(m_actions, name);
}

void SettingsScreenState::tap(const QString &key)
{
    if (!isAttached())
        return;
    SettingsEntry *entry = row(key);
    if (!entry)
        return;
    // Comes before all the branches, so a locked row of any kind asks for sign-in and none of the
    // branches has to check for a guest.
    if (entry->locked()) {
        launch(promptSignIn());
        return;
    }
    router::AppRouter &router = this->router();
    if (key == QLatin1String("editShop")) {
        // The editor waits for a profile still loading before it fills its fields.
        const auto profile = shownProfile();
        // Passes an empty value, not a missing key, when the profile has not arrived yet.
        router.pushScreen(QStringLiteral("EditProfilePage"),
                          {{QStringLiteral("profile"), profile ? QVariant::fromValue(*profile) : QVariant()}}, true);
    } else if (key == QLatin1String("myListings")) {
        router.go(QStringLiteral("/profile"));
    } else if (key == QLatin1String("savedItems")) {
        router.go(QStringLiteral("/profile?tab=saved"));
    } else if (key == QLatin1String("myBookings")) {
        router.push(QStringLiteral("/bookings"));
    } else if (key == QLatin1String("invite")) {
        callAction("shareReferral");
    } else if (key == QLatin1String("myBusinesses")) {
        router.push(QStringLiteral("/my-businesses"));
    } else if (key == QLatin1String("switchAccount")) {
        callAction("showAccountSwitcher");
    } else if (key == QLatin1String("getVerified")) {
        router.push(QStringLiteral("/verify"));
    } else if (key == QLatin1String("orders")) {
        router.push(QStringLiteral("/orders"));
    } else if (key == QLatin1String("myAds")) {
        shared::showComingSoon(m_page, QStringLiteral("Ads"));
    } else if (key == QLatin1String("analytics")) {
        router.push(QStringLiteral("/analytics"));
    } else if (key == QLatin1String("appearance") || key == QLatin1String("language")
               || key == QLatin1String("currency")) {
        // The row key is handed on as the picker's kind, which is why these three keys appear
        // again in pick.
        launch(pick(key));
    } else if (key == QLatin1String("location")) {
        launch(enableLocation());
    } else if (key == QLatin1String("push") || key == QLatin1String("messages") || key == QLatin1String("priceDrops")
               || key == QLatin1String("promotions")) {
        // A switch row's own tap does nothing unless locked; its switch changes it.
    } else if (key == QLatin1String("privacy")) {
        router.push(QStringLiteral("/privacy"));
    } else if (key == QLatin1String("terms")) {
        router.push(QStringLiteral("/terms"));
    } else if (key == QLatin1String("help")) {
        callAction("openHelp");
    } else if (key == QLatin1String("contact")) {
        callAction("contactSupport");
    } else if (key == QLatin1String("rate")) {
        messages().show(ui::MessageBar::plain(QStringLiteral("Thanks! App store rating coming soon.")));
    } else if (key == QLatin1String("intelligence")) {
        router.push(QStringLiteral("/admin/intelligence"));
    } else if (key == QLatin1String("aboutApp")) {
        // The version goes along as it is, possibly empty; the dialog's side chooses the text for
        // that case.
        callAction("aboutDialog", versionText());
    }
}

void SettingsScreenState::toggle(const QString &key, bool value)
{
    if (!isAttached())
        return;
    SettingsEntry *entry = row(key);
    if (!entry || !entry->isSwitch())
        return;
    // Tested before `enabled`, so that a guest is asked to sign in even on a switch that push
    // would disable.
    if (entry->locked()) {
        launch(promptSignIn());
        return;
    }
    // A row under a switched-off push ignores the change, so its stored value stays for the time
    // push is on again.
    if (!entry->enabled())
        return;
    // Each branch wraps the write twice: settle turns an exception into text, and store shows that
    // text.
    auto &prefs = container().read(notificationPrefsProvider.notifier);
    if (key == QLatin1String("push"))
        launch(store(settle(prefs.setPush(value))));
    else if (key == QLatin1String("messages"))
        launch(store(settle(prefs.setMessages(value))));
    else if (key == QLatin1String("priceDrops"))
        launch(store(settle(prefs.setPriceDrops(value))));
    else if (key == QLatin1String("promotions"))
        launch(store(settle(prefs.setPromotions(value))));
    // A switch the notifier left as it was shows its stored value again.
    refresh();
}

void SettingsScreenState::tapHeader()
{
    if (!isAttached())
        return;
    router().go(m_signedIn ? QStringLiteral("/profile") : kSplash);
}

void SettingsScreenState::signOutOrIn()
{
    if (!isAttached())
        return;
    if (m_signedIn)
        callAction("confirmSignOut");
    else
        router().go(kSplash);
}

void SettingsScreenState::deleteAccount()
{
    // Ignored for a guest instead of leading to the sign-in prompt, since there is no account to
    // delete.
    if (isAttached() && m_signedIn)
        callAction("confirmDeleteAccount");
}

QCoro::Task<void> SettingsScreenState::promptSignIn()
{
    if (!m_page)
        co_return;
    QCoro::Task<std::optional<QVariant>> asking = ui::showModal(m_page, kPromptSheet);
    const std::optional<QVariant> answer = co_await guard(std::move(asking));
    // The value matters here: a dismissed sheet gives no answer, and an answer of false also
    // leaves the user on the page.
    if (answer && answer->toBool())
        router().go(kSplash);
}

QCoro::Task<void> SettingsScreenState::pick(QString kind)
{
    if (!m_page)
        co_return;
    state::ProviderContainer &container = this->container();
    QVariantMap properties;
    if (kind == QLatin1String("appearance")) {
        // The title, the options and the current choice are all the sheet gets. "selected" has to
        // use the same form as the options' values, here the mode's name, or no row would be
        // marked.
        properties = {{QStringLiteral("title"), QStringLiteral("Appearance")},
                      {QStringLiteral("options"), themeOptions()},
                      {QStringLiteral("selected"), ThemeModeX::name(container.read(themeModeProvider))}};
    } else if (kind == QLatin1String("language")) {
        properties = {{QStringLiteral("title"), translated(QStringLiteral("settings.language"))},
                      {QStringLiteral("options"), languageOptions()},
                      {QStringLiteral("selected"), container.read(i18n::localeProvider)}};
    } else {
        // Takes every kind that is neither appearance nor language. tap passes just one other,
        // "currency", so a fourth picker needs a branch of its own here and below.
        properties = {{QStringLiteral("title"), translated(QStringLiteral("settings.currency"))},
                      {QStringLiteral("options"), currencyOptions()},
                      {QStringLiteral("selected"), container.read(regionPrefsProvider).currency()}};
    }
    // Gives each picker its own object name, for example "languagePicker", although all three use
    // the same sheet.
    properties.insert(QStringLiteral("objectName"), kind + QStringLiteral("Picker"));
    QCoro::Task<std::optional<QVariant>> asking = ui::showModal(m_page, kPickerSheet, properties);
    const std::optional<QVariant> answer = co_await guard(std::move(asking));
    if (!answer)
        co_return;
    const QString value = answer->toString();
    if (kind == QLatin1String("appearance")) {
        // The write is launched as a task of its own, so this coroutine ends with the choice and
        // does not wait for the store.
        launch(store(settle(container.read(themeModeProvider.notifier).set(ThemeModeX::fromString(value)))));
    } else if (kind == QLatin1String("language")) {
        launch(store(settle(container.read(i18n::localeProvider.notifier).set(value))));
    } else {
        launch(store(settle(container.read(regionPrefsProvider.notifier).setCurrency(value))));
    }
}

QCoro::Task<void> SettingsScreenState::store(QCoro::Task<QString> writing)
{
    const QString failure = co_await guard(std::move(writing));
    // Success is silent, because the changed row shows it; only a failure needs a message.
    if (!failure.isEmpty())
        messages().show(ui::MessageBar::failure(QStringLiteral("Could not save setting: ") + failure));
}

QCoro::Task<void> SettingsScreenState::enableLocation()
{
    // Held before the wait: the bar goes to the program's host even while the wait runs.
    ui::MessageBars &bars = messages();
    // The wrapper gets the container and not this object, so the detection itself does not depend
    // on the screen staying open.
    QCoro::Task<std::optional<QString>> detecting = detectPlace(&container());
    const std::optional<QString> failure = co_await guard(std::move(detecting));
    // Reversed from what one might expect: a text means failure, and no value means the place was
    // found.
    if (failure) {
        bars.show(ui::MessageBar::failure(*failure));
        co_return;
    }
    // Read after the wait, because the detection has just updated it; a value taken earlier would
    // name the old place.
    const auto place = container().read(home::userLocationProvider);
    bars.show(ui::MessageBar::plain(locationEnabledText(place.label()))
                  .withBackground(QColor::fromRgb(theme::palette::success)));
}

} // namespace kavri::settings
