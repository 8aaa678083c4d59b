/*
 * Ties the settings providers to what the views show. A change of theme mode, of the application
 * palette or of the dark source ends in updateAppearance, which flips the dark flag and either
 * starts a blend or switches at once; a change of locale reloads Qt's own texts and then notifies
 * the views. The context is found through a property on the QML engine, so install has to run
 * before the lookups can return it.
 */
#include "core/ui/app_context.h"

#include "core/providers/settings_providers.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace kavri::ui {

namespace {
const char *const kEngineProperty = "_kavriAppContext";
}

AppContext::AppContext(state::ProviderContainer &container, router::AppRouter &router, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_router(router)
    , m_systemDark(&AppContext::desktopPrefersDark)
{
    m_themeMode = m_container.listen(themeModeProvider, [this] { updateAppearance(); });
    // Qt's own texts change with the language before the views read them again.
    m_qtTranslations.load(languageCode());
    m_locale = m_container.listen(i18n::localeProvider, [this] {
        m_qtTranslations.load(languageCode());
        Q_EMIT localeChanged();
    });
    m_themeAnimation.setDuration(200);
    m_themeAnimation.setStartValue(0.0);
    m_themeAnimation.setEndValue(1.0);
    connect(&m_themeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        m_theme = theme::AppTheme::lerp(m_themeFrom, m_dark ? theme::AppTheme::dark() : theme::AppTheme::light(),
                                        t.toDouble());
        Q_EMIT themeChanged();
    });
    // The cast fails without a GUI application, and palette changes are then not followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::paletteChanged, this, &AppContext::updateAppearance);
    // The first theme is there at once.
    m_dark = wantsDark();
    // Set directly, without animation or signals.
    m_theme = m_dark ? theme::AppTheme::dark() : theme::AppTheme::light();
}

AppContext::~AppContext() = default;

void AppContext::install(QQmlEngine *engine, AppContext *context)
{
    // The engine stores only the pointer, so the context must outlive its use by the views.
    engine->setProperty(kEngineProperty, QVariant::fromValue(context));
}

AppContext *AppContext::of(const QObject *object)
{
    QQmlEngine *engine = object != nullptr ? qmlEngine(object) : nullptr;
    if (engine == nullptr)
        return nullptr;
    return engine->property(kEngineProperty).value<AppContext *>();
}

AppContext *AppContext::installed(QQmlEngine *engine)
{
    return engine != nullptr ? engine->property(kEngineProperty).value<AppContext *>() : nullptr;
}

AppContext *AppContext::create(QQmlEngine *engine, QJSEngine *)
{
    auto *context = engine->property(kEngineProperty).value<AppContext *>();
    // An object returned by a singleton factory would otherwise belong to the engine, which would
    // delete it.
    if (context != nullptr)
        QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
    return context;
}

i18n::Translator AppContext::translator() const
{
    return m_container.read(i18n::translateProvider);
}

QString AppContext::languageCode() const
{
    return m_container.read(i18n::localeProvider);
}

QLocale AppContext::locale() const
{
    return m_container.read(i18n::appLocaleProvider);
}

void AppContext::setSystemDarkSource(std::function<bool()> source)
{
    m_systemDark = std::move(source);
    updateAppearance();
}

bool AppContext::desktopPrefersDark()
{
    // The desktop's palette is the one signal of its light or dark setting here.
    const QPalette palette = QGuiApplication::palette();
    // A window darker than its text means a dark desktop: window lightness 32 against text 255
    // gives true, equal values give false.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool AppContext::wantsDark() const
{
    const ThemeMode mode = m_container.read(themeModeProvider);
    // With an empty source, system mode counts as light.
    return mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemDark && m_systemDark());
}

void AppContext::updateAppearance()
{
    const bool dark = wantsDark();
    if (dark == m_dark)
        return;
    // Set before the animation starts, because its value handler picks the target theme from this
    // flag.
    m_dark = dark;
    m_themeAnimation.stop();
    if (m_animate) {
        // Starts from the colours now on screen, so a change back in mid-blend continues without a
        // jump.
        m_themeFrom = m_theme;
        m_themeAnimation.start();
    } else {
        m_theme = dark ? theme::AppTheme::dark() : theme::AppTheme::light();
        Q_EMIT themeChanged();
    }
    // Sent once per flip, while themeChanged repeats as the blend advances.
    Q_EMIT appearanceChanged();
}

} // namespace kavri::ui
