/*
 * Ties a view's State to its AppContext and runs the coroutines the State starts. attach() stores
 * the context and then calls started(); the accessors dereference that pointer unchecked, so they
 * may be used only once it is set. launch() wraps a task in drive(), where the ScreenGone thrown
 * by endIfGone() ends quietly and other exceptions become a warning.
 */
#include "core/ui/screen_state.h"
#include "core/logging.h"

#include "core/ui/app_context.h"

namespace kavri::ui {

namespace {

// Thrown by a guarded await whose screen is gone; not a std::exception, so only launch() sees it.
struct ScreenGone
{};

// Both parameters are taken by value, so the coroutine frame owns them and can still log the name
// after the State is destroyed.
QCoro::Task<void> drive(QCoro::Task<void> task, QByteArray screen)
{
    try {
        co_await std::move(task);
    } catch (const ScreenGone &) {
        // The screen went away while waiting: by design nothing more happens.
    } catch (const std::exception &e) {
        qCWarning(kavri::lcUi, "%s: unhandled failure: %s", screen.constData(), e.what());
    } catch (...) {
        qCWarning(kavri::lcUi, "%s: unhandled failure", screen.constData());
    }
}

} // namespace

ScreenState::ScreenState(QObject *parent) : QObject(parent) {}

ScreenState::~ScreenState() = default;

void ScreenState::attach(AppContext &context)
{
    if (m_context)
        return;
    // Set before started(), which may already call container(), router() or messages().
    m_context = &context;
    started();
}

void ScreenState::componentComplete()
{
    if (m_context)
        return;
    AppContext *context = AppContext::of(this);
    if (!context) {
        qCWarning(kavri::lcUi, "%s: no AppContext for this view", metaObject()->className());
        return;
    }
    attach(*context);
}

state::ProviderContainer &ScreenState::container() const
{
    return m_context->container();
}

router::AppRouter &ScreenState::router() const
{
    return *m_context->router();
}

MessageBars &ScreenState::messages() const
{
    return *m_context->messages();
}

void ScreenState::launch(QCoro::Task<void> task)
{
    // Letting go of `running` does not cancel the work: a QCoro task starts at once and its frame
    // lives until it finishes.
    auto running = drive(std::move(task), QByteArray(metaObject()->className()));
}

void ScreenState::endIfGone(const QPointer<ScreenState> &self)
{
    if (!self)
        throw ScreenGone{};
}

} // namespace kavri::ui
