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
    m_locale = m_container.listen(i18n::localeProvider, [this] { Q_EMIT localeChanged(); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::paletteChanged, this, &AppContext::updateAppearance);
    updateAppearance();
}

AppContext::~AppContext() = default;

void AppContext::install(QQmlEngine *engine, AppContext *context)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue(context));
}

AppContext *AppContext::of(const QObject *object)
{
    QQmlEngine *engine = object != nullptr ? qmlEngine(object) : nullptr;
    if (engine == nullptr)
        return nullptr;
    return engine->property(kEngineProperty).value<AppContext *>();
}

AppContext *AppContext::create(QQmlEngine *engine, QJSEngine *)
{
    auto *context = engine->property(kEngineProperty).value<AppContext *>();
    if (context != nullptr)
        QQmlEngine::setObjectOwnership(context, QQmlEngine::CppOwnership);
    return context;
}

i18n::Translator AppContext::translator() const
{
    return m_container.read(i18n::translateProvider);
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
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void AppContext::updateAppearance()
{
    const ThemeMode mode = m_container.read(themeModeProvider);
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemDark && m_systemDark());
    if (dark == m_dark && m_themeMode.isActive())
        return;
    m_dark = dark;
    Q_EMIT appearanceChanged();
}

} // namespace kavri::ui
