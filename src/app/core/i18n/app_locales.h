#pragma once

#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::i18n {

// One language of the interface. Only the constant entries of kAppLocales exist.
class AppLocale
{
    Q_GADGET
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString englishName READ englishName CONSTANT)
    Q_PROPERTY(QString nativeName READ nativeName CONSTANT)
    Q_PROPERTY(Qt::LayoutDirection textDirection READ textDirection CONSTANT)
    Q_PROPERTY(QLocale locale READ locale CONSTANT)
public:
    AppLocale() = default;
    AppLocale(QString code, QString englishName, QString nativeName, Qt::LayoutDirection textDirection)
        : m_code(std::move(code)), m_englishName(std::move(englishName)), m_nativeName(std::move(nativeName)),
          m_textDirection(textDirection) {}

    // The two-letter ISO 639-1 code: the key of the language everywhere.
    const QString &code() const { return m_code; }
    const QString &englishName() const { return m_englishName; }
    const QString &nativeName() const { return m_nativeName; }
    Qt::LayoutDirection textDirection() const { return m_textDirection; }
    // The language alone: no country, no script.
    QLocale locale() const { return QLocale(m_code); }

private:
    QString m_code;
    QString m_englishName;
    QString m_nativeName;
    Qt::LayoutDirection m_textDirection = Qt::LeftToRight;
};

// The eleven languages, in the order of the UI layer's supported locales and the language picker.
extern const QList<AppLocale> kAppLocales;

// The entry of `code`; English when no entry has that code.
const AppLocale &appLocaleFor(const QString &code);

// Whether some entry's code equals `code` exactly ("EN" is not supported); none is not supported.
bool isSupportedLocale(const std::optional<QString> &code);

// The locale of every entry of kAppLocales, in order (a new list on each call).
QList<QLocale> kSupportedLocales();

// The language code of a locale name in the platform's canonical form, without country or script:
// "pt-BR" gives "pt", "zh-Hant-TW" "zh", the deprecated "iw" "he".
QString languageCodeOf(const QString &localeName);

// The first supported language among the device's preferred languages, else "en".
QString matchDeviceLocale();
// The same over the given locale names, in order of preference.
QString matchDeviceLocale(const QStringList &preferredLocaleNames);

} // namespace kavri::i18n

Q_DECLARE_METATYPE(kavri::i18n::AppLocale)
