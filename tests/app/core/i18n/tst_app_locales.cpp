/*
 * Checks the table of app languages and the functions that look codes up in it. One group of tests
 * fixes the table's order and contents and holds the list of platform locales against it. Another
 * covers exact lookup by code, where a miss yields English. The last group follows a device's
 * preferred names: each is reduced to a bare language code, and the first one found in the table
 * wins. Exact lookup does no such reduction, so a device name like pt-BR has to go through
 * matching first.
 */
#include "core/i18n/app_locales.h"

#include <QTest>

using namespace kavri::i18n;

class TestAppLocales : public QObject
{
    Q_OBJECT
private slots:
    void elevenLanguagesInOrder_data()
    {
        // The position is part of the contract: the test reads both the table and the list of
        // supported locales by this index.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("englishName");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("en") << 0 << "en" << "English" << "English" << Qt::LeftToRight;
        QTest::newRow("fr") << 1 << "fr" << "French" << "Français" << Qt::LeftToRight;
        QTest::newRow("es") << 2 << "es" << "Spanish" << "Español" << Qt::LeftToRight;
        QTest::newRow("de") << 3 << "de" << "German" << "Deutsch" << Qt::LeftToRight;
        QTest::newRow("pt") << 4 << "pt" << "Portuguese" << "Português" << Qt::LeftToRight;
        QTest::newRow("ru") << 5 << "ru" << "Russian" << "Русский" << Qt::LeftToRight;
        // The only row laid out from right to left.
        QTest::newRow("ar") << 6 << "ar" << "Arabic" << "العربية" << Qt::RightToLeft;
        QTest::newRow("zh") << 7 << "zh" << "Chinese" << "中文" << Qt::LeftToRight;
        QTest::newRow("ja") << 8 << "ja" << "Japanese" << "日本語" << Qt::LeftToRight;
        QTest::newRow("ko") << 9 << "ko" << "Korean" << "한국어" << Qt::LeftToRight;
        QTest::newRow("hi") << 10 << "hi" << "Hindi" << "हिन्दी" << Qt::LeftToRight;
    }
    void elevenLanguagesInOrder()
    {
        QFETCH(int, position);
        QFETCH(QString, code);
        QFETCH(QString, englishName);
        QFETCH(QString, nativeName);
        QFETCH(Qt::LayoutDirection, direction);

        // Checked before the at() below, so a shorter table fails here instead of being read past
        // its end.
        QCOMPARE(kAppLocales.size(), qsizetype(11));
        const AppLocale &entry = kAppLocales.at(position);
        QCOMPARE(entry.code(), code);
        QCOMPARE(entry.englishName(), englishName);
        QCOMPARE(entry.nativeName(), nativeName);
        QCOMPARE(entry.textDirection(), direction);
        // Compares addresses: the lookup returns a reference to the table's own entry, not an
        // equal copy.
        QCOMPARE(&appLocaleFor(code), &entry);

        // The platform locale is the language alone, and lays out as the entry says.
        QCOMPARE(QLocale::languageToCode(entry.locale().language()), code);
        // The script has to be the one Qt picks for the bare code, so an entry cannot quietly
        // bring in another script.
        QCOMPARE(entry.locale().script(), QLocale(code).script());
        QCOMPARE(entry.locale().textDirection(), direction);

        // The supported locales follow the same order.
        const QList<QLocale> supported = kSupportedLocales();
        QCOMPARE(supported.size(), kAppLocales.size());
        QCOMPARE(supported.at(position), entry.locale());
    }

    void supportedLocalesAreANewListEachTime()
    {
        QList<QLocale> first = kSupportedLocales();
        // Empties only the caller's list. The next call must return all eleven again, so no caller
        // can change what others get.
        first.clear();
        QCOMPARE(kSupportedLocales().size(), qsizetype(11));
    }

    void unknownCodesFallBackToEnglish_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown") << "sw";
        // Lookup neither folds case nor strips a country: AR is not ar, and pt-BR does not find pt
        // even though Portuguese is in the table.
        QTest::newRow("upper case") << "AR";
        QTest::newRow("with a country") << "pt-BR";
        QTest::newRow("empty") << "";
    }
    void unknownCodesFallBackToEnglish()
    {
        QFETCH(QString, code);
        // The fallback is the first entry itself, so moving English away from position 0 would
        // break this.
        QCOMPARE(&appLocaleFor(code), &kAppLocales.first());
        QCOMPARE(appLocaleFor(code).code(), QStringLiteral("en"));
    }

    void isSupportedLocale_data()
    {
        // Optional, because having no code at all is a case of its own, next to a null and an
        // empty text. All three are unsupported.
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<bool>("supported");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("en") << std::optional<QString>("en") << true;
        QTest::newRow("hi, the last") << std::optional<QString>("hi") << true;
        QTest::newRow("ar") << std::optional<QString>("ar") << true;
        QTest::newRow("upper case EN") << std::optional<QString>("EN") << false;
        QTest::newRow("with a country") << std::optional<QString>("pt-BR") << false;
        // The blank is not trimmed away, so the text does not equal en.
        QTest::newRow("padded") << std::optional<QString>(" en") << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        QTest::newRow("null text") << std::optional<QString>(QString()) << false;
        QTest::newRow("other language") << std::optional<QString>("sw") << false;
    }
    void isSupportedLocale()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(bool, supported);
        // The full name is needed because inside this class the bare name would find the test
        // function itself.
        QCOMPARE(kavri::i18n::isSupportedLocale(code), supported);
    }

    void languageCodeIsCanonicalWithoutCountryOrScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("pt-BR") << "pt-BR" << "pt";
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << "zh";
        QTest::newRow("zh_CN") << "zh_CN" << "zh";
        QTest::newRow("de-CH") << "de-CH" << "de";
        // Old codes are replaced by current ones: iw becomes he here, and in becomes id in the
        // next row.
        QTest::newRow("deprecated iw") << "iw" << "he";
        QTest::newRow("deprecated in") << "in-ID" << "id";
        QTest::newRow("ar-EG") << "ar-EG" << "ar";
    }
    void languageCodeIsCanonicalWithoutCountryOrScript()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(languageCodeOf(name), code);
    }

    void matchDeviceLocale_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("code");
        QTest::newRow("German (Switzerland), then English (US)") << QStringList{"de-CH", "en-US"} << "de";
        QTest::newRow("Swahili only") << QStringList{"sw"} << "en";
        QTest::newRow("Portuguese (Brazil)") << QStringList{"pt-BR"} << "pt";
        QTest::newRow("Chinese, traditional script (Taiwan)") << QStringList{"zh-Hant-TW"} << "zh";
        QTest::newRow("underscore form") << QStringList{"ja_JP"} << "ja";
        // The name reduces to he, which is not in the table, so the result is the English
        // fallback.
        QTest::newRow("deprecated Hebrew code is none of ours") << QStringList{"iw"} << "en";
        // sw is not in the table, iw-IL reduces to he and is not either, ar-EG reduces to ar and
        // matches. fr-FR comes too late, although it is supported.
        QTest::newRow("first supported wins") << QStringList{"sw", "iw-IL", "ar-EG", "fr-FR"} << "ar";
        // English is a real match here and not the fallback; otherwise the search would go on and
        // return fr.
        QTest::newRow("English first") << QStringList{"en-GB", "fr"} << "en";
        // A name that stands for no language is passed over and must not count as English, or ko
        // would not be reached. The next two rows ask the same of an unknown and an empty name.
        QTest::newRow("C locale matches nothing") << QStringList{"C", "ko"} << "ko";
        QTest::newRow("unknown name matches nothing") << QStringList{"xx-YY", "hi-IN"} << "hi";
        QTest::newRow("empty name matches nothing") << QStringList{"", "ru"} << "ru";
        QTest::newRow("nothing preferred") << QStringList{} << "en";
    }
    void matchDeviceLocale()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, code);
        QCOMPARE(kavri::i18n::matchDeviceLocale(preferred), code);
    }

    void deviceMatchReadsTheSystemsPreferredLanguages()
    {
        // The answer depends on the machine running the test, so it is compared with an explicit
        // call on the system's list instead of a fixed code.
        QCOMPARE(kavri::i18n::matchDeviceLocale(), kavri::i18n::matchDeviceLocale(QLocale::system().uiLanguages()));
        // Holds on every machine, since a device with no supported language still gets en.
        QVERIFY(kavri::i18n::isSupportedLocale(kavri::i18n::matchDeviceLocale()));
    }
};

QTEST_GUILESS_MAIN(TestAppLocales)
#include "tst_app_locales.moc"
