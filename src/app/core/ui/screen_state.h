#pragma once

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <type_traits>

namespace kavri::router {
class AppRouter;
}

namespace kavri::ui {

class AppContext;
class MessageBars;

// The base of every screen's State. The view declares the State; once the view is complete the
// State finds the program's context (AppContext::of) and starts. Tests build a State directly and
// call attach(context).
//
// Work that waits goes through launch() and guard():
//
//   void ProductScreenState::save() { launch(runSave()); }
//   QCoro::Task<void> ProductScreenState::runSave()
//   {
//       const bool ok = co_await guard(repository->save(m_draft)); // ends here if the screen is gone
//       messages().show(...);
//   }
//
// A guarded await whose screen went away meanwhile ends the coroutine silently (by an exception only
// launch() catches, so a catch (...) must not wrap a guarded await); any other failure that reaches
// launch() is logged, never left to end the program.
class ScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ScreenState(QObject *parent = nullptr);
    ~ScreenState() override;

    // Starts the State over `context` (once; later calls do nothing).
    void attach(AppContext &context);
    bool isAttached() const { return m_context != nullptr; }

    void classBegin() override {}
    void componentComplete() override;

protected:
    // Runs once the context is known: subscribe to providers, start timers, first loads.
    virtual void started() {}

    AppContext &context() const { return *m_context; }
    state::ProviderContainer &container() const;
    router::AppRouter &router() const;
    MessageBars &messages() const;

    // Owns a fire-and-forget coroutine: it runs on by itself; a failure is logged, the end of a
    // guarded await of a screen gone away is silent.
    void launch(QCoro::Task<void> task);

    // Awaits `task`; when the State was destroyed meanwhile, the awaiting coroutine ends there.
    template<typename T>
    QCoro::Task<T> guard(QCoro::Task<T> task)
    {
        QPointer<ScreenState> self(this);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            endIfGone(self);
        } else {
            T value = co_await std::move(task);
            endIfGone(self);
            co_return value;
        }
    }

private:
    static void endIfGone(const QPointer<ScreenState> &self);

    QPointer<AppContext> m_context;
};

// The phase of a page showing one record ("loading", "error", "notFound" or "loaded") from the value
// of the record's provider, whether the page was loaded once and whether it holds a record. A reload
// keeps the shown page until its outcome arrives.
template<typename Value>
QString recordPagePhase(const Value &value, bool loadedOnce, bool hasRecord)
{
    if (value.isLoading()) {
        if (loadedOnce && hasRecord)
            return QStringLiteral("loaded");
        if (!value.hasValue() || value.hasError())
            return QStringLiteral("loading");
    }
    if (value.hasError())
        return QStringLiteral("error");
    return hasRecord ? QStringLiteral("loaded") : QStringLiteral("notFound");
}

} // namespace kavri::ui
