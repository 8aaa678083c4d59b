#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kavri {

namespace ThemeModeX {
Q_NAMESPACE

// The app's colour scheme; system follows the platform's light or dark setting. The stored form is
// the member's name.
enum class ThemeMode { light, dark, system };
Q_ENUM_NS(ThemeMode)

// "light" and "dark" compared exactly; every other text is system.
ThemeMode fromString(const QString &text);
// The stored form: "light", "dark" or "system".
QString name(ThemeMode mode);

} // namespace ThemeModeX

using ThemeMode = ThemeModeX::ThemeMode;

// The four notification switches of this device. Nothing outside the device reads them.
class NotificationPrefs
{
    Q_GADGET
    Q_PROPERTY(bool push READ push CONSTANT)
    Q_PROPERTY(bool messages READ messages CONSTANT)
    Q_PROPERTY(bool promotions READ promotions CONSTANT)
    Q_PROPERTY(bool priceDrops READ priceDrops CONSTANT)
public:
    // The switches to change; the others keep their values: `prefs.copyWith({.messages = false})`.
    struct Changes
    {
        std::optional<bool> push;
        std::optional<bool> messages;
        std::optional<bool> promotions;
        std::optional<bool> priceDrops;
    };

    NotificationPrefs() = default;
    NotificationPrefs(bool push, bool messages, bool promotions, bool priceDrops)
        : m_push(push), m_messages(messages), m_promotions(promotions), m_priceDrops(priceDrops) {}

    bool push() const { return m_push; }
    bool messages() const { return m_messages; }
    bool promotions() const { return m_promotions; }
    bool priceDrops() const { return m_priceDrops; }

    NotificationPrefs copyWith(const Changes &changes) const;

    bool operator==(const NotificationPrefs &) const = default;

private:
    bool m_push = true;
    bool m_messages = true;
    bool m_promotions = true;
    bool m_priceDrops = true;
};

// The preferred language's display name ("English") and the display currency's code ("USD").
class RegionPrefs
{
    Q_GADGET
    Q_PROPERTY(QString language READ language CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
public:
    RegionPrefs() = default;
    RegionPrefs(QString language, QString currency)
        : m_language(std::move(language)), m_currency(std::move(currency)) {}

    const QString &language() const { return m_language; }
    const QString &currency() const { return m_currency; }

    RegionPrefs copyWith(QString currency) const { return RegionPrefs(m_language, std::move(currency)); }

    bool operator==(const RegionPrefs &) const = default;

private:
    QString m_language;
    QString m_currency;
};

// Each settings notifier reads its keys once, when first used. A change shows in memory at once and
// then goes to the store; a failed write leaves the new value in memory for this run.

class ThemeModeNotifier : public state::Notifier<ThemeMode>
{
public:
    ThemeMode build() override;
    // Completes when the write has completed; fails with the store's failure.
    QCoro::Task<void> set(ThemeMode mode);
};

class NotificationPrefsNotifier : public state::Notifier<NotificationPrefs>
{
public:
    NotificationPrefs build() override;
    // Each changes the state at once. The write runs on by itself when nobody awaits it; awaited,
    // it fails with the store's failure.
    QCoro::Task<void> setPush(bool value);
    QCoro::Task<void> setMessages(bool value);
    QCoro::Task<void> setPromotions(bool value);
    QCoro::Task<void> setPriceDrops(bool value);

private:
    QCoro::Task<void> save(QString key, bool value);
};

class RegionPrefsNotifier : public state::Notifier<RegionPrefs>
{
public:
    RegionPrefs build() override;
    // Completes when the write has completed; fails with the store's failure.
    QCoro::Task<void> setCurrency(QString currency);
};

class HideRevenueNotifier : public state::Notifier<bool>
{
public:
    bool build() override;
    // Completes when the write has completed; fails with the store's failure.
    QCoro::Task<void> toggle();
};

inline const state::NotifierProvider<ThemeModeNotifier> themeModeProvider{QStringLiteral("themeModeProvider")};
inline const state::NotifierProvider<NotificationPrefsNotifier> notificationPrefsProvider{
    QStringLiteral("notificationPrefsProvider")};
inline const state::NotifierProvider<RegionPrefsNotifier> regionPrefsProvider{QStringLiteral("regionPrefsProvider")};
inline const state::NotifierProvider<HideRevenueNotifier> hideRevenueProvider{QStringLiteral("hideRevenueProvider")};

namespace detail {
QCoro::Task<QString> loadAppVersion();
}

// "version (build)" of the installed application, loaded once; "1.0.0" when the platform cannot say.
inline const state::FutureProvider<QString> appVersionProvider{
    QStringLiteral("appVersionProvider"), [](state::Ref &) { return detail::loadAppVersion(); }};

} // namespace kavri

Q_DECLARE_METATYPE(kavri::NotificationPrefs)
Q_DECLARE_METATYPE(kavri::RegionPrefs)
