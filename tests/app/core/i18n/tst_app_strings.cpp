/*
 * Checks the translation tables and the lookup that reads them. The expected texts are written out
 * here a second time and compared with kEnglishStrings, kTranslations and translate(). English is
 * pinned key by key; the other languages must have the same keys and placeholders as English, and
 * a sample of their texts is pinned exactly. The later cases follow translate() through its
 * fallbacks and its filling of {name} placeholders. Where a test has a companion ending in _data,
 * Qt Test runs that first and then the test once per row, handing over the columns by name.
 */
#include "core/i18n/app_locales.h"
#include "core/i18n/app_strings.h"

#include <QRegularExpression>
#include <QTest>

#include <array>

using namespace kavri::i18n;

namespace {

// The order matters: it is compared with the order of kTranslations and of kAppLocales, and the
// columns of kFixedTexts are read by position in this list. Moving "es" before "fr" here, for
// example, would make fixedTexts_data() expect the French column for Spanish.
const QStringList kLanguageCodes{"en", "fr", "es", "de", "pt", "ru", "ar", "zh", "ja", "ko", "hi"};

// One expected key and its text. The key is plain ASCII and is read as Latin-1, while the text is
// a UTF-16 literal, so characters such as … and — need no decoding at run time.
struct EnglishRow
{
    const char *key;
    const char16_t *text;
};

// Every key, in the table's order, with its English text.
const EnglishRow kEnglish[] = {
        {"nav.services", u"Services"},
        {"nav.properties", u"Properties"},
        {"nav.businesses", u"Businesses"},
        {"nav.signin", u"Sign in"},
        {"nav.sell", u"Sell"},
        {"search.placeholder", u"Search products, services, properties…"},
        {"tab.home", u"Home"},
        {"tab.explore", u"Explore"},
        {"tab.sell", u"Sell"},
        {"tab.inbox", u"Inbox"},
        {"tab.profile", u"Profile"},
        {"home.heroTitle", u"Buy & sell anything"},
        {"home.heroTitleNear", u"Buy & sell anything, near {place}"},
        {"home.heroSubtitle", u"Products, services, properties and businesses — one marketplace, wherever you are."},
        {"home.startExploring", u"Start exploring"},
        {"home.all", u"All"},
        {"home.trendingNear", u"Trending near you"},
        {"home.trendingIn", u"Trending in {place}"},
        {"home.empty", u"No listings yet — be the first to sell!"},
        {"home.recommended", u"Recommended for You"},
        {"home.topServices", u"Top Service Providers"},
        {"home.justListed", u"Just Listed"},
        {"home.noServices", u"No service providers yet."},
        {"home.yourLocation", u"Your location"},
        {"home.setLocation", u"Set your location"},
        {"home.useCurrent", u"Use my current location"},
        {"home.useCurrentHint", u"Detect with your device"},
        {"home.chooseLocation", u"Choose your location"},
        {"home.searchPlaceWorldwide", u"Search any city or place worldwide"},
        {"home.popular", u"Popular"},
        {"login.welcome", u"Welcome back — sign in to continue"},
        {"login.create", u"Create your free account"},
        {"login.google", u"Continue with Google"},
        {"login.or", u"or"},
        {"login.email", u"Email"},
        {"login.phone", u"Phone"},
        {"login.emailPlaceholder", u"Email address"},
        {"login.passwordPlaceholder", u"Password (min 6 characters)"},
        {"login.login", u"Log in"},
        {"login.signup", u"Sign up"},
        {"login.noAccount", u"Don't have an account?"},
        {"login.haveAccount", u"Already have an account?"},
        {"login.sendCode", u"Send code"},
        {"login.skip", u"Skip for now"},
        {"settings.title", u"Settings"},
        {"settings.account", u"Account"},
        {"settings.preferences", u"Preferences"},
        {"settings.notifications", u"Notifications"},
        {"settings.privacy", u"Privacy & Legal"},
        {"settings.support", u"Support"},
        {"settings.about", u"About"},
        {"settings.language", u"Language"},
        {"settings.signout", u"Sign out"},
        {"settings.signin", u"Sign in"},
        {"settings.guest", u"Guest"},
        {"settings.guestHint", u"Sign in to manage your shop"},
        {"settings.appearance", u"Appearance"},
        {"settings.currency", u"Currency"},
        {"settings.location", u"Location"},
        {"settings.locationHint", u"Tap to allow & detect your location"},
        {"settings.signInCreate", u"Sign in / Create account"},
        {"settings.appVersion", u"App version"},
        {"footer.marketplace", u"Marketplace"},
        {"footer.company", u"Company"},
        {"footer.support", u"Support"},
        {"footer.legal", u"Legal"},
        {"footer.rights", u"All rights reserved."},
        {"common.messageSeller", u"Message seller"},
        {"common.messageProvider", u"Message provider"},
        {"common.contactBroker", u"Contact broker"},
        {"common.messageBusiness", u"Message business"},
        {"businesses.near", u"Businesses near {place}"},
        {"businesses.yourLocation", u"your location"},
        {"businesses.you", u"you"},
        {"businesses.subtitle", u"{count} listed · delivery & local shops"},
        {"businesses.useLocation", u"Use my exact location"},
        {"businesses.updateLocation", u"Update my location"},
        {"businesses.locating", u"Locating…"},
        {"businesses.title", u"Business Directory"},
        {"businesses.searchHint", u"Search businesses..."},
        {"businesses.addYours", u"Add your business"},
        {"businesses.empty", u"No businesses listed yet."},
        {"businesses.nearMe", u"Near me"},
        {"businesses.away", u"{distance} away"},
};

struct LanguageRow
{
    const char *key;
    // A row with more than eleven texts does not compile, but a shorter one does: the slots left
    // over become null pointers. QStringView turns those into an empty expected text, so the gap
    // shows up as failing fixedTexts rows for the last languages.
    std::array<const char16_t *, 11> texts; // in the order of kLanguageCodes
};

// Texts fixed for every language.
const LanguageRow kFixedTexts[] = {
        {"tab.home",
         {u"Home", u"Accueil", u"Inicio", u"Start", u"Início", u"Главная", u"الرئيسية", u"首页", u"ホーム", u"홈", u"होम"}},
        {"tab.explore",
         {u"Explore", u"Explorer", u"Explorar", u"Entdecken", u"Explorar", u"Обзор", u"استكشاف", u"探索", u"探す", u"탐색", u"एक्सप्लोर"}},
        {"tab.sell",
         {u"Sell", u"Vendre", u"Vender", u"Verkaufen", u"Vender", u"Продать", u"بيع", u"出售", u"出品", u"판매", u"बेचें"}},
        {"tab.inbox",
         {u"Inbox", u"Messages", u"Mensajes", u"Nachrichten", u"Mensagens", u"Сообщения", u"الرسائل", u"消息", u"メッセージ", u"메시지", u"संदेश"}},
        {"tab.profile",
         {u"Profile", u"Profil", u"Perfil", u"Profil", u"Perfil", u"Профиль", u"الملف الشخصي", u"我的", u"プロフィール", u"프로필", u"प्रोफ़ाइल"}},
        {"settings.title",
         {u"Settings", u"Paramètres", u"Ajustes", u"Einstellungen", u"Configurações", u"Настройки", u"الإعدادات", u"设置", u"設定", u"설정", u"सेटिंग्स"}},
        {"login.or",
         {u"or", u"ou", u"o", u"oder", u"ou", u"или", u"أو", u"或", u"または", u"또는", u"या"}},
        {"home.trendingIn",
         {u"Trending in {place}", u"Tendances à {place}", u"Tendencias en {place}", u"Beliebt in {place}", u"Em alta em {place}", u"Популярное в {place}", u"الرائج في {place}", u"{place}热门", u"{place}の人気", u"{place} 인기", u"{place} में ट्रेंडिंग"}},
        {"businesses.near",
         {u"Businesses near {place}", u"Entreprises près de {place}", u"Negocios cerca de {place}", u"Unternehmen in der Nähe von {place}", u"Empresas perto de {place}", u"Бизнесы рядом с {place}", u"الأعمال بالقرب من {place}", u"{place}附近的商家", u"{place}の近くのビジネス", u"{place} 근처 비즈니스", u"{place} के पास के व्यवसाय"}},
        {"businesses.you",
         {u"you", u"chez vous", u"ti", u"dir", u"você", u"вами", u"مكانك", u"您", u"あなた", u"내", u"आप"}},
        {"businesses.subtitle",
         {u"{count} listed · delivery & local shops", u"{count} référencées · livraison et commerces locaux", u"{count} listados · entrega y tiendas locales", u"{count} gelistet · Lieferung & lokale Geschäfte", u"{count} listadas · entrega e lojas locais", u"{count} в списке · доставка и местные магазины", u"{count} مُدرجة · توصيل ومتاجر محلية", u"{count} 家 · 配送与本地商铺", u"{count}件 · 配達と地元のお店", u"{count}개 · 배달 및 지역 상점", u"{count} सूचीबद्ध · डिलीवरी और स्थानीय दुकानें"}},
        {"businesses.away",
         {u"{distance} away", u"à {distance}", u"a {distance}", u"{distance} entfernt", u"a {distance}", u"в {distance}", u"على بُعد {distance}", u"{distance}", u"{distance}", u"{distance}", u"{distance} दूर"}},
};

// Returns the placeholders of a text with their braces, sorted and with repeats kept. Two texts
// therefore match when they use the same names equally often, wherever the sentence puts them:
// "Trending in {place}" and "{place}热门" both give a list holding just {place}.
QStringList placeholdersOf(const QString &text)
{
    // The class [^{}] keeps a match from running across another brace, so "{a {b}" gives only {b}.
    // An empty pair {} also counts as a match. Being static, the pattern is built on the first
    // call and reused.
    static const QRegularExpression placeholder(QStringLiteral("\\{[^{}]*\\}"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

} // namespace

class TestAppStrings : public QObject
{
    Q_OBJECT
private slots:
    // Walks the English table and kEnglish side by side, so a key that is renamed or moved fails
    // at its position. A key added to the program's table needs the same row at the same place in
    // kEnglish.
    void englishHoldsEveryKeyInOrder()
    {
        // This has to come before the loop: QCOMPARE leaves the function on a mismatch, and the
        // loop indexes kEnglish by the size of the other table.
        QCOMPARE(kEnglishStrings.size(), qsizetype(std::size(kEnglish)));
        // The literal number fails even when a row was dropped from both tables at once, which the
        // comparison above would let through. It has to change whenever a key is added or removed.
        QCOMPARE(kEnglishStrings.size(), qsizetype(84));
        for (qsizetype i = 0; i < kEnglishStrings.size(); ++i) {
            const auto &[key, text] = kEnglishStrings.entries().at(i);
            QCOMPARE(key, QString::fromLatin1(kEnglish[i].key));
            QCOMPARE(text, QStringView(kEnglish[i].text).toString());
        }
        // One constant serves as both.
        QCOMPARE(&kEnglishStrings, kTranslations.find("en"));
    }

    // List equality includes length and order, so a language added to kTranslations needs its
    // entry at the same position in both kAppLocales and kLanguageCodes.
    void tableHoldsExactlyTheElevenLanguagesInOrder()
    {
        QCOMPARE(kTranslations.keys(), kLanguageCodes);
        QStringList appLocaleCodes;
        for (const AppLocale &locale : kAppLocales)
            appLocaleCodes.append(locale.code());
        QCOMPARE(kTranslations.keys(), appLocaleCodes);
    }

    // One row per language, so a failure names the code and the remaining languages still run.
    void everyLanguageHasTheEnglishKeysAndPlaceholders_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : kLanguageCodes)
            QTest::newRow(qPrintable(code)) << code;
    }
    // The steps build on each other: the table must exist before it is read, and its keys must
    // equal the English ones before an English text is looked up by key.
    void everyLanguageHasTheEnglishKeysAndPlaceholders()
    {
        QFETCH(QString, code);
        const StringTable *table = kTranslations.find(code);
        QVERIFY(table);
        // Equal key lists mean that the English lookup in the loop finds an entry for each key, so
        // its result can be dereferenced there.
        QCOMPARE(table->keys(), kEnglishStrings.keys());
        for (const auto &[key, text] : table->entries()) {
            // Trimming first makes a text of nothing but spaces fail too. The key is printed
            // because the row name tells only the language.
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(key));
            // A translation that misspells a placeholder, say {plase} for {place}, would leave the
            // value unused and the braces on screen. Comparing with the English text catches that.
            QCOMPARE(placeholdersOf(text), placeholdersOf(*kEnglishStrings.find(key)));
            // Without parameters translate() leaves the placeholders in the text, so its result
            // can be compared with the raw table entry.
            QCOMPARE(translate(code, key), text);
        }
    }

    // Crosses 12 keys with 11 languages into 132 rows, each named by code and key, such as "fr
    // tab.home", so that a failure points at one text.
    void fixedTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        for (const LanguageRow &row : kFixedTexts) {
            for (qsizetype i = 0; i < kLanguageCodes.size(); ++i) {
                const QString name = kLanguageCodes[i] + QLatin1Char(' ') + QString::fromLatin1(row.key);
                // The same i picks the language and its text. The cast is there because
                // QStringList is indexed with a signed type and std::array with an unsigned one.
                QTest::newRow(qPrintable(name)) << kLanguageCodes[i] << QString::fromLatin1(row.key)
                                                << QStringView(row.texts[size_t(i)]).toString();
            }
        }
    }
    void fixedTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(translate(code, key), text);
    }

    // Each row is one call of translate(). The first rows settle which text is chosen: the
    // language's own, else the English one, else the key itself. The later rows settle how its
    // placeholders are filled.
    void lookup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<TranslationParams>("params");
        QTest::addColumn<QString>("expected");

        QTest::newRow("spanish") << "es" << "login.or" << TranslationParams{} << "o";
        QTest::newRow("language without a table") << "sw" << "tab.home" << TranslationParams{} << "Home";
        // "fr" would give "Accueil"; the upper-case code finds no table and falls back to English
        // instead of being folded to lower case.
        QTest::newRow("codes are case-sensitive") << "FR" << "tab.home" << TranslationParams{} << "Home";
        QTest::newRow("no language") << "" << "settings.title" << TranslationParams{} << "Settings";
        // The key comes back as the text. Some rows below build on this: "{place} and {place}" is
        // a key that no table holds, so it is returned and then filled like any other text.
        QTest::newRow("key no table holds") << "fr" << "home.unknown" << TranslationParams{} << "home.unknown";
        QTest::newRow("missing value leaves the placeholder")
            << "en" << "home.trendingIn" << TranslationParams{} << "Trending in {place}";
        QTest::newRow("unused value has no effect")
            << "en" << "home.trendingIn" << TranslationParams{{"place", "Kampala"}, {"count", "3"}}
            << "Trending in Kampala";
        QTest::newRow("only the named placeholder")
            << "en" << "businesses.subtitle" << TranslationParams{{"place", "Kampala"}}
            << "{count} listed · delivery & local shops";
        QTest::newRow("placeholder moved by the language")
            << "zh" << "home.trendingIn" << TranslationParams{{"place", "北京"}} << "北京热门";
        QTest::newRow("every occurrence")
            << "de" << "{place} and {place}" << TranslationParams{{"place", "Köln"}} << "Köln and Köln";
        // These sequences have a meaning elsewhere, such as \1 in a regular-expression replacement
        // and %1 in QString::arg(). The value has to go in literally, so a change to how texts are
        // filled must not pass it through either.
        QTest::newRow("value is plain text")
            << "en" << "businesses.near" << TranslationParams{{"place", "$1 \\1 (.*) %1 {}"}}
            << "Businesses near $1 \\1 (.*) %1 {}";
        // Only the text's own placeholders are filled; a value (a town, a user's name) is never read
        // for placeholders, whatever the order of the parameters.
        QTest::newRow("a value's placeholder stays, its parameter first")
            << "en" << "home.trendingIn" << TranslationParams{{"count", "3"}, {"place", "{count} towns"}}
            << "Trending in {count} towns";
        // Replacing one parameter after another would go wrong here: place would give "Trending in
        // {count} towns", and count would then turn that into "Trending in 3 towns".
        QTest::newRow("a value's placeholder stays, its parameter last")
            << "en" << "home.trendingIn" << TranslationParams{{"place", "{count} towns"}, {"count", "3"}}
            << "Trending in {count} towns";
        // Filling is a single pass over the text. Scanning the result again would find {place} in
        // it each time and never settle.
        QTest::newRow("a value naming its own placeholder")
            << "en" << "{place} and {place}" << TranslationParams{{"place", "{place}!"}} << "{place}! and {place}!";
        // TranslationParams can hold a name twice, and the first entry wins.
        QTest::newRow("first of two values for one name")
            << "en" << "home.trendingIn" << TranslationParams{{"place", "A"}, {"place", "B"}} << "Trending in A";
        // Only a complete pair around a given name is replaced. The stray opening brace, the empty
        // pair and the unclosed name stay as they are, and the stray brace does not keep the
        // {place} behind it from being found.
        QTest::newRow("braces that name nothing")
            << "en" << "{ {place} {} {place" << TranslationParams{{"place", "X"}} << "{ X {} {place";
        // "Place" differs in case and "plac" is only a prefix, so neither fills {place}.
        QTest::newRow("names are matched exactly")
            << "en" << "home.trendingIn" << TranslationParams{{"Place", "x"}, {"plac", "y"}}
            << "Trending in {place}";
    }
    void lookup()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(TranslationParams, params);
        QFETCH(QString, expected);
        QCOMPARE(translate(code, key, params), expected);
    }

    // Two texts are joined here: the word for "you" is translated first and then put into {place}
    // of the "near" sentence. It has to be in the form that sentence needs, such as French "chez
    // vous" after "près de" or German "dir" after "von", so changing one of the two texts means
    // checking the other.
    void distanceAndPlaceFitTheirSentences_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("nearYou");
        QTest::newRow("en") << "en" << "1.2 km away" << "Businesses near you";
        QTest::newRow("fr") << "fr" << "à 1.2 km" << "Entreprises près de chez vous";
        QTest::newRow("de") << "de" << "1.2 km entfernt" << "Unternehmen in der Nähe von dir";
        QTest::newRow("ru") << "ru" << "в 1.2 km" << "Бизнесы рядом с вами";
        // In Chinese, Japanese and Korean the distance text is the bare placeholder, so the value
        // comes back with nothing around it.
        QTest::newRow("zh") << "zh" << "1.2 km" << "您附近的商家";
        QTest::newRow("ja") << "ja" << "1.2 km" << "あなたの近くのビジネス";
        QTest::newRow("ko") << "ko" << "1.2 km" << "내 근처 비즈니스";
    }
    void distanceAndPlaceFitTheirSentences()
    {
        QFETCH(QString, code);
        QFETCH(QString, away);
        QFETCH(QString, nearYou);
        QCOMPARE(translate(code, "businesses.away", {{"distance", "1.2 km"}}), away);
        QCOMPARE(translate(code, "businesses.near", {{"place", translate(code, "businesses.you")}}), nearYou);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to stay
// after the class, because the generated code of a Q_OBJECT class declared in a .cpp file must see
// its definition.
QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"
