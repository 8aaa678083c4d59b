#include "core/i18n/locale_provider.h"

#include "core/i18n/app_locales.h"
#include "core/providers/shared_preferences_provider.h"

namespace kavri::i18n {

namespace {
const QString kLocaleKey = QStringLiteral("app_locale");
} // namespace

QString LocaleNotifier::build()
{
    const auto store = ref().watch(sharedPreferencesProvider);
    const std::optional<QString> stored = store->getString(kLocaleKey);
    if (isSupportedLocale(stored))
        return *stored;
    // A foreign stored value stays as it is; the device decides until a language is chosen.
    return matchDeviceLocale(ref().watch(deviceLanguagesProvider));
}

QCoro::Task<void> LocaleNotifier::set(QString code)
{
    if (!isSupportedLocale(code))
        co_return;
    const auto store = ref().read(sharedPreferencesProvider);
    // Watchers switch before the write starts, so the new language shows while it is pending.
    setState(code);
    co_await store->setString(kLocaleKey, code);
}

QString Translator::call(const QString &key, const QVariantMap &params) const
{
    TranslationParams ordered;
    ordered.reserve(params.size());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        ordered.append({it.key(), it.value().toString()});
    return translate(m_languageCode, key, ordered);
}

} // namespace kavri::i18n
