/*
 * Holds the user's settings as notifier state backed by the preferences store. Each build() reads
 * the stored values and fills gaps with defaults; each setter updates the state first and then
 * writes the changed key, so the interface does not wait for the disk. A failed write reaches
 * whoever awaits the task, while the new state stays. The app version comes separately from the
 * platform's package information, with a default text in its place on failure.
 */
#include "core/providers/settings_providers.h"

#include "core/logging.h"
#include "core/platform/package_info.h"

#include <QMetaEnum>

namespace kavri {

namespace ThemeModeX {

ThemeMode fromString(const QString &text)
{
    // Compares with the same names that are written to the store, case included. "system", an
    // empty text and unknown words all fall through to system.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        if (text == name(mode))
            return mode;
    }
    return ThemeMode::system;
}

QString name(ThemeMode mode)
{
    // The enumerator's own name is the stored text, so renaming light or dark makes values saved
    // earlier read as system. A number outside the enum has no key and gives an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<ThemeMode>().valueToKey(int(mode)));
}

} // namespace ThemeModeX

namespace {

// These names identify the saved values: after a change to one, the old entry is no longer found
// and the setting returns to its default.
const QString ThemeModeKey = QStringLiteral("theme_mode");
const QString PushKey = QStringLiteral("notif_push");
const QString MessagesKey = QStringLiteral("notif_messages");
const QString PromotionsKey = QStringLiteral("notif_promotions");
const QString PriceDropsKey = QStringLiteral("notif_price_drops");
const QString LanguageKey = QStringLiteral("pref_language");
const QString CurrencyKey = QStringLiteral("pref_currency");
const QString HideRevenueKey = QStringLiteral("hide_revenue");

} // namespace

NotificationPrefs NotificationPrefs::copyWith(const Changes &changes) const
{
    // An absent change keeps the current value, and a change to false is still a change: with all
    // four on, {.push = false} gives false, true, true, true.
    return NotificationPrefs(changes.push.value_or(m_push), changes.messages.value_or(m_messages),
                             changes.promotions.value_or(m_promotions), changes.priceDrops.value_or(m_priceDrops));
}

// ---- theme mode -------------------------------------------------------------------------------

ThemeMode ThemeModeNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    // A missing entry becomes an empty text, which fromString() maps to system.
    return ThemeModeX::fromString(store->getString(ThemeModeKey).value_or(QString()));
}

QCoro::Task<void> ThemeModeNotifier::set(ThemeMode mode)
{
    // Fetched before the suspension and held by the frame, so the write needs neither ref() nor
    // the notifier afterwards.
    const std::shared_ptr<platform::PreferencesStore> store = ref().read(sharedPreferencesProvider);
    setState(mode);
    co_await store->setString(ThemeModeKey, ThemeModeX::name(mode));
}

// ---- notification switches --------------------------------------------------------------------

NotificationPrefs NotificationPrefsNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    // A switch counts as on until the user has turned it off; a stored false is kept, since
    // value_or() replaces missing values alone.
    return NotificationPrefs(store->getBool(PushKey).value_or(true), store->getBool(MessagesKey).value_or(true),
                             store->getBool(PromotionsKey).value_or(true),
                             store->getBool(PriceDropsKey).value_or(true));
}

// The setters hand back the task of save(): a QCoro task starts at once and, when its handle is
// dropped, runs on to its end and frees itself, so the write still reaches the store.

QCoro::Task<void> NotificationPrefsNotifier::setPush(bool value)
{
    // Starts from the current state, so the other three switches keep their values; the same holds
    // for the setters below.
    setState(state().copyWith({.push = value}));
    return save(PushKey, value);
}

QCoro::Task<void> NotificationPrefsNotifier::setMessages(bool value)
{
    setState(state().copyWith({.messages = value}));
    return save(MessagesKey, value);
}

QCoro::Task<void> NotificationPrefsNotifier::setPromotions(bool value)
{
    setState(state().copyWith({.promotions = value}));
    return save(PromotionsKey, value);
}

QCoro::Task<void> NotificationPrefsNotifier::setPriceDrops(bool value)
{
    setState(state().copyWith({.priceDrops = value}));
    return save(PriceDropsKey, value);
}

QCoro::Task<void> NotificationPrefsNotifier::save(QString key, bool value)
{
    // After the first suspension nothing of the notifier is touched (the frame holds the store).
    const std::shared_ptr<platform::PreferencesStore> store = ref().read(sharedPreferencesProvider);
    co_await store->setBool(key, value);
}

// ---- region -----------------------------------------------------------------------------------

RegionPrefs RegionPrefsNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    // The defaults are not written back, so the store has no entry until a choice is made.
    return RegionPrefs(store->getString(LanguageKey).value_or(QStringLiteral("English")),
                       store->getString(CurrencyKey).value_or(QStringLiteral("USD")));
}

QCoro::Task<void> RegionPrefsNotifier::setCurrency(QString currency)
{
    const std::shared_ptr<platform::PreferencesStore> store = ref().read(sharedPreferencesProvider);
    setState(state().copyWith(currency));
    // The state was given the same text, so currency must not be moved from before this write.
    co_await store->setString(CurrencyKey, currency);
}

// ---- hide revenue -----------------------------------------------------------------------------

bool HideRevenueNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    return store->getBool(HideRevenueKey).value_or(false);
}

QCoro::Task<void> HideRevenueNotifier::toggle()
{
    const std::shared_ptr<platform::PreferencesStore> store = ref().read(sharedPreferencesProvider);
    // Worked out once, before setState(): reading state() again afterwards would give the new
    // value, and negating that would store the opposite of what is shown.
    const bool next = !state();
    setState(next);
    co_await store->setBool(HideRevenueKey, next);
}

// ---- version ----------------------------------------------------------------------------------

namespace detail {

QCoro::Task<QString> loadAppVersion()
{
    // Filled when both parts are known, so a failure cannot leave half a text. Version 2.3 with
    // build 41 gives "2.3 (41)".
    std::optional<QString> text;
    // Every failure ends here, so the task yields a text and callers need no error case.
    try {
        const platform::PackageInfo info = co_await platform::PackageInfo::fromPlatform();
        text = info.version() + QString::fromLatin1(" (") + info.buildNumber() + QLatin1Char(')');
    } catch (...) {
        // No package information from the host: the settings page shows the default version.
        qCInfo(lcState) << "no package information:" << currentFailureText();
    }
    co_return text.value_or(QString::fromLatin1("1.0.0"));
}

} // namespace detail

} // namespace kavri
