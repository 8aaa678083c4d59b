#pragma once

#include "core/i18n/app_strings.h"
#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kavri::i18n {

// The device's preferred locale names, most preferred first. Read from the system; tests override it.
inline const state::Provider<QStringList> deviceLanguagesProvider{
    QStringLiteral("deviceLanguagesProvider"), [](state::Ref &) { return QLocale::system().uiLanguages(); }};

// The interface language: a supported code. The stored choice ("app_locale"), else the best match
// among the device's preferred languages.
class LocaleNotifier : public state::Notifier<QString>
{
public:
    QString build() override;

    // Switches the interface to `code` at once, then stores it; the task completes once the store
    // has written it (and fails when that write fails; the new language stays). An unsupported code
    // changes and writes nothing.
    QCoro::Task<void> set(QString code);
};

inline const state::NotifierProvider<LocaleNotifier> localeProvider{QStringLiteral("localeProvider")};

// The platform locale of the interface language (the language alone).
inline const state::Provider<QLocale> appLocaleProvider{
    QStringLiteral("appLocaleProvider"), [](state::Ref &ref) { return QLocale(ref.watch(localeProvider)); }};

// Looks up texts in one language. Immutable: a new one comes with every change of language.
class Translator
{
    Q_GADGET
    QML_VALUE_TYPE(translator)
    Q_PROPERTY(QString languageCode READ languageCode CONSTANT)
public:
    Translator() = default;
    explicit Translator(QString languageCode) : m_languageCode(std::move(languageCode)) {}

    const QString &languageCode() const { return m_languageCode; }

    QString operator()(const QString &key, const TranslationParams &params = {}) const
    {
        return translate(m_languageCode, key, params);
    }
    // For views: the same as operator() with the map's entries.
    Q_INVOKABLE QString call(const QString &key, const QVariantMap &params = {}) const;

private:
    QString m_languageCode;
};

inline const state::Provider<Translator> translateProvider{
    QStringLiteral("translateProvider"), [](state::Ref &ref) { return Translator(ref.watch(localeProvider)); }};

} // namespace kavri::i18n

Q_DECLARE_METATYPE(kavri::i18n::Translator)
