/*
 * Keeps the table of interface languages and matches codes and device locale names against it. A
 * device name is first cut down to its bare language code, which is then compared exactly with the
 * codes in the table. Both appLocaleFor() and matchDeviceLocale() fall back to the first entry
 * when nothing matches.
 */
#include "core/i18n/app_locales.h"

#include <algorithm>

namespace kavri::i18n {

// English must stay first and the list must not be empty: the fallbacks take first() without
// looking for "en".
const QList<AppLocale> kAppLocales{
    {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), Qt::LeftToRight},
    {QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral(u"Français"), Qt::LeftToRight},
    {QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral(u"Español"), Qt::LeftToRight},
    {QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("Deutsch"), Qt::LeftToRight},
    {QStringLiteral("pt"), QStringLiteral("Portuguese"), QStringLiteral(u"Português"), Qt::LeftToRight},
    {QStringLiteral("ru"), QStringLiteral("Russian"), QStringLiteral(u"Русский"), Qt::LeftToRight},
    {QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral(u"العربية"), Qt::RightToLeft},
    {QStringLiteral("zh"), QStringLiteral("Chinese"), QStringLiteral(u"中文"), Qt::LeftToRight},
    {QStringLiteral("ja"), QStringLiteral("Japanese"), QStringLiteral(u"日本語"), Qt::LeftToRight},
    {QStringLiteral("ko"), QStringLiteral("Korean"), QStringLiteral(u"한국어"), Qt::LeftToRight},
    {QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral(u"हिन्दी"), Qt::LeftToRight},
};

namespace {

// The result points into kAppLocales itself, so it needs no freeing; null means that no entry has
// the code.
const AppLocale *findLocale(const QString &code)
{
    const auto it = std::find_if(kAppLocales.cbegin(), kAppLocales.cend(),
                                 [&code](const AppLocale &entry) { return entry.code() == code; });
    return it == kAppLocales.cend() ? nullptr : &*it;
}

} // namespace

const AppLocale &appLocaleFor(const QString &code)
{
    const AppLocale *entry = findLocale(code);
    return entry ? *entry : kAppLocales.first();
}

bool isSupportedLocale(const std::optional<QString> &code)
{
    // The optional is tested first, so an absent code is never dereferenced.
    return code && findLocale(*code);
}

QList<QLocale> kSupportedLocales()
{
    QList<QLocale> locales;
    locales.reserve(kAppLocales.size());
    for (const AppLocale &entry : kAppLocales)
        locales.append(entry.locale());
    return locales;
}

// A language without a two-letter code gives an empty string, which matches no entry.
QString languageCodeOf(const QString &localeName)
{
    // The parse maps deprecated codes to their current language; an unknown name gives the "C"
    // locale, whose code is no language of ours.
    return QLocale::languageToCode(QLocale(localeName).language(), QLocale::ISO639Part1);
}

QString matchDeviceLocale()
{
    return matchDeviceLocale(QLocale::system().uiLanguages());
}

QString matchDeviceLocale(const QStringList &preferredLocaleNames)
{
    for (const QString &name : preferredLocaleNames) {
        // For the names "it-IT", "pt-BR", "fr" the codes are "it", which is not in the table, then
        // "pt", which is returned; "fr" is not looked at.
        const QString code = languageCodeOf(name);
        if (isSupportedLocale(code))
            return code;
    }
    return kAppLocales.first().code();
}

} // namespace kavri::i18n
