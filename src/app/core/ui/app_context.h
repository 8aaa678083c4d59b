#pragma once

#include "core/i18n/locale_provider.h"
#include "core/i18n/standard_texts.h"
#include "core/router/app_router.h"
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "core/ui/message_bars.h"

#include <QLocale>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kavri::ui {

// What every view reaches: the provider container, the router, the message bars, and the
// appearance the root view follows (theme, language, text direction). One per QML engine; views
// read it as the singleton `AppContext`, screen States through AppContext::of(this).
class AppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(kavri::router::AppRouter *router READ router CONSTANT)
    Q_PROPERTY(kavri::ui::MessageBars *messages READ messages CONSTANT)
    // The current theme; a change of theme mode moves to the other one over 200 ms.
    Q_PROPERTY(kavri::theme::AppTheme theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(kavri::i18n::Translator translator READ translator NOTIFY localeChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    // The standard controls' texts in the interface language (ok, cancel, close).
    Q_PROPERTY(kavri::i18n::StandardTexts standardTexts READ standardTexts NOTIFY localeChanged)
public:
    AppContext(state::ProviderContainer &container, router::AppRouter &router, QObject *parent = nullptr);
    ~AppContext() override;

    // Makes the context the one that views loaded by this engine see.
    static void install(QQmlEngine *engine, AppContext *context);
    // The context of the engine that created the object; nullptr outside a view tree.
    static AppContext *of(const QObject *object);
    // The context installed on `engine`; nullptr when none is.
    static AppContext *installed(QQmlEngine *engine);
    static AppContext *create(QQmlEngine *engine, QJSEngine *);

    state::ProviderContainer &container() const { return m_container; }
    router::AppRouter *router() const { return &m_router; }
    MessageBars *messages() { return &m_messages; }

    theme::AppTheme theme() const { return m_theme; }
    bool dark() const { return m_dark; }
    i18n::Translator translator() const;
    QLocale locale() const;
    bool rightToLeft() const { return locale().textDirection() == Qt::RightToLeft; }
    QString languageCode() const;
    i18n::StandardTexts standardTexts() const { return m_qtTranslations.texts(); }

    // Whether the desktop is set to a dark appearance; "system" follows it. Tests replace it.
    void setSystemDarkSource(std::function<bool()> source);
    static bool desktopPrefersDark();
    // How long a change of theme takes (0: at once; tests use that).
    void setThemeAnimationDuration(int ms) { m_themeAnimation.setDuration(std::max(ms, 1)); m_animate = ms > 0; }

Q_SIGNALS:
    void appearanceChanged();
    void themeChanged();
    void localeChanged();

private:
    void updateAppearance();
    bool wantsDark() const;

    state::ProviderContainer &m_container;
    router::AppRouter &m_router;
    MessageBars m_messages;
    std::function<bool()> m_systemDark;
    bool m_dark = false;
    theme::AppTheme m_theme = theme::AppTheme::light();
    theme::AppTheme m_themeFrom = theme::AppTheme::light();
    QVariantAnimation m_themeAnimation;
    bool m_animate = true;
    state::ProviderSubscription m_themeMode;
    state::ProviderSubscription m_locale;
    i18n::QtTranslations m_qtTranslations;
};

} // namespace kavri::ui
