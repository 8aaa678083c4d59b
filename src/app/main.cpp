#include "main.h"

#include "core/backend/backend_client.h"
#include "core/platform/heap_return.h"
#include "core/platform/preferences_store.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/providers/signed_in_user_scope.h"
#include "core/router/app_router.h"
#include "core/state/state.h"
#include "core/ui/app_context.h"
#include "core/ui/image_network.h"
#include "engine_host.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThreadPool>

#include <cstdio>

namespace kavri::app {

namespace {

// They live until the process ends; nothing closes them.
state::ProviderContainer *container = nullptr;
backend::Subscription *userScope = nullptr;
backend::Subscription *userPictures = nullptr;
ui::AppContext *appContext = nullptr;

// The standard component texts (dialog buttons and the like) in the chosen language.
void followLanguage(QQmlEngine *engine, ui::AppContext *context)
{
    auto *translators = new QObject(context);
    auto apply = [engine, context, translators] {
        const QLocale locale = context->locale();
        QLocale::setDefault(locale);
        qDeleteAll(translators->findChildren<QTranslator *>());
        const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
            auto *translator = new QTranslator(translators);
            if (translator->load(locale, QLatin1String(catalogue), QStringLiteral("_"), directory))
                QCoreApplication::installTranslator(translator);
            else
                delete translator;
        }
        engine->setUiLanguage(locale.name());
        engine->retranslate();
    };
    QObject::connect(context, &ui::AppContext::localeChanged, context, apply);
    apply();
}

void prepareUiLayer(QQmlEngine *engine)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Inter everywhere; the desktop's fallback fonts cover the scripts Inter lacks.
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    // Emoji that a monochrome symbol font also covers would otherwise be drawn in black and white.
    QFont::insertSubstitution(QStringLiteral("Inter"), QStringLiteral("Noto Color Emoji"));
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Pictures fetched by views are kept on disk between runs.
    ui::CachingNetworkFactory::install(engine);
}

// The host's window builds its scene graph anew on request (MainWindow::renewSceneGraph), which lets
// the renderer's pooled buffers go; other windows (tests) are left alone.
void renewSceneGraph(QQuickWindow *window)
{
    if (window != nullptr && window->metaObject()->indexOfMethod("renewSceneGraph()") >= 0)
        QMetaObject::invokeMethod(window, "renewSceneGraph");
}

void startViewTree(kavri::engine::EngineHost *host)
{
    // The router comes with the first build of the root view; it follows auth events from here on.
    QQmlEngine *engine = host->qmlEngine();
    appContext = new ui::AppContext(*container, router::appRouter());
    ui::AppContext::install(engine, appContext);
    followLanguage(engine, appContext);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kavri/KavriApp.qml")));
    QObject *object = component.create(engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item == nullptr)
        throw std::runtime_error(component.errorString().toStdString());
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(host->rootItem());
    item->setParentItem(host->rootItem());
    auto fit = [item, root = host->rootItem()] { item->setSize(root->size()); };
    QObject::connect(host->rootItem(), &QQuickItem::widthChanged, item, fit);
    QObject::connect(host->rootItem(), &QQuickItem::heightChanged, item, fit);
    fit();
    // Each change of pages renews the window's scene graph, so the renderer's pools hold no more than
    // what has been drawn since; what a page frees goes back to the system once the user has settled.
    QPointer<QQuickWindow> window(host->window());
    QObject::connect(&router::appRouter(), &router::AppRouter::pagesChanged, item, [window] { renewSceneGraph(window); });
    auto *heapReturn = new platform::HeapReturn(std::chrono::milliseconds(300), {}, &router::appRouter());
    QObject::connect(&router::appRouter(), &router::AppRouter::pagesChanged, heapReturn,
                     &platform::HeapReturn::changed);
}

} // namespace

QCoro::Task<void> main(kavri::engine::EngineHost *host)
{
    // 1. The UI layer; the platform's channels are reachable from here on.
    prepareUiLayer(host->qmlEngine());
    // 2. The backend client: the stored session is current when this completes.
    const auto config = backend::BackendConfig::fromBuild();
    auto dependencies = backend::programDependencies(&host->registry());
    co_await backend::BackendClient::initialize(config, std::move(dependencies));
    // 3. The settings store, read once.
    std::shared_ptr<platform::PreferencesStore> preferences =
        co_await platform::PreferencesStore::open(&host->registry());
    // 4. The view tree under one container whose only override is the store.
    std::vector<state::Override> overrides;
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
    container = new state::ProviderContainer(std::move(overrides));
    userScope = new backend::Subscription(followSignedInUser(*container, backend::BackendClient::instance()));
    userPictures = new backend::Subscription(
        ui::clearPicturesOnUserChange(host->qmlEngine(), backend::BackendClient::instance()));
    startViewTree(host);
}

state::ProviderContainer &rootContainer()
{
    Q_ASSERT(container != nullptr);
    return *container;
}

} // namespace kavri::app

namespace {
QCoro::Task<void> runStartup(kavri::engine::EngineHost *host)
{
    try {
        co_await kavri::app::main(host);
    } catch (const std::exception &error) {
        // Start-up stops here: no view tree is started.
        std::fprintf(stderr, "Kavri could not start: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}
} // namespace

// The one symbol the engine looks up.
extern "C" Q_DECL_EXPORT void kavri_app_main(kavri::engine::EngineHost *host)
{
    // The splash's logo has Qt load every image-format plugin (and their codec libraries) to ask
    // whether one reads PNG; a worker loads them meanwhile, off the way to the first frame.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    // Runs on by itself through its awaits.
    runStartup(host);
}
