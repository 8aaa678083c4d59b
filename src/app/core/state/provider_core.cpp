/*
 * Keeps a graph of lazily computed provider states current inside one container. The container
 * creates an element on first use, and each build records what it watches as edges held on both
 * ends. A change marks dependents dirty, flags those further up as possibly stale and queues a
 * rebuild; one posted flush then rebuilds what is still watched and drops unwatched auto-dispose
 * elements, while other stale elements wait for their next read. A generation counter, raised
 * whenever a build ends, tells a late Ref that it no longer counts.
 */
#include "core/state/provider_core.h"

#include "core/logging.h"
#include "core/state/providers.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace kavri::state {

QString errorText(const std::exception_ptr &error)
{
    return failureText(error);
}

namespace detail {

namespace {

// The chain from `from` along dependency edges to `to`, empty when `to` is not reachable.
bool findPath(const ElementBase *from, const ElementBase *to,
              const std::function<const std::vector<ElementBase *> &(const ElementBase *)> &edges,
              std::vector<const ElementBase *> &path)
{
    path.push_back(from);
    if (from == to)
        return true;
    for (const ElementBase *next : edges(from)) {
        // `path` holds only the chain being tried, so skipping what is already on it stops the
        // search from looping.
        if (std::find(path.begin(), path.end(), next) == path.end() && findPath(next, to, edges, path))
            return true;
    }
    path.pop_back();
    return false;
}

// Swallows exceptions so that one failing action neither skips the remaining ones nor leaves
// endBuild() half done.
void runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        qWarning("provider dispose action failed: %s", e.what());
    } catch (...) {
        qWarning("provider dispose action failed");
    }
}

} // namespace

// Climbs the dependents until it meets a listener; a dependent that nobody watches does not count.
bool ElementBase::isWatched() const
{
    if (listenerCount() > 0)
        return true;
    for (const Dependent &dependent : m_dependents) {
        if (dependent.element->isWatched())
            return true;
    }
    return false;
}

void ElementBase::ensureFresh()
{
    if (m_building)
        throw CircularDependencyError(m_container.cycleText(this).toStdString());
    if (!m_mounted)
        return;
    // If A watches B and B watches C, invalidating C only flags A and B. Reading A refreshes B,
    // which refreshes C; C's new state dirties B, and B's new state dirties A. If nothing on the
    // way reports a change, A keeps its state without a rebuild.
    if (m_maybeStale && m_built && !m_dirty) {
        // Bring what it depends on up to date first; a dependency that changes marks it dirty.
        const auto dependencies = m_dependencies;
        for (ElementBase *dependency : dependencies)
            dependency->ensureFresh();
    }
    m_maybeStale = false;
    if (!m_built || m_dirty)
        rebuild();
}

void ElementBase::markDependentsMaybeStale()
{
    for (const Dependent &dependent : m_dependents) {
        // A flagged dependent is skipped together with everything above it, so paths that meet are
        // walked once.
        if (!dependent.element->m_maybeStale) {
            dependent.element->m_maybeStale = true;
            dependent.element->markDependentsMaybeStale();
        }
    }
}

void ElementBase::rebuild()
{
    const BuildReason reason = m_built ? m_reason : BuildReason::Initial;
    // A dirty element already ended its build in invalidate(). Ending it here only otherwise gives
    // one generation step per build: the first build gets 1, invalidating moves to 2, and the
    // rebuild's Ref carries 2.
    if (!m_dirty)
        endBuild();
    // Cleared before performBuild() so that an invalidation arriving during the build marks the
    // element dirty again instead of being lost.
    m_dirty = false;
    m_reason = BuildReason::Initial;
    unlinkDependencies();
    m_ref = std::make_shared<Ref>(m_container, weak_from_this(), m_generation);
    m_built = true;
    m_building = true;
    m_container.buildStack().push_back(this);
    // Runs on a throw too; otherwise a failed build would leave the element looking like a cycle
    // on every later read.
    auto done = qScopeGuard([this] {
        m_building = false;
        auto &stack = m_container.buildStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    });
    // unlinkDependencies() has just removed the user key edge along with the others, so it is
    // added again for each build.
    if (m_origin.options().userScoped)
        m_container.linkUserKey(this);
    performBuild(reason);
}

void ElementBase::endBuild()
{
    // Raised before the actions run, so the old Ref is already superseded for them. The lists are
    // moved out first because an action may call back into this element.
    ++m_generation;
    const auto actions = std::exchange(m_disposeActions, {});
    for (const auto &action : actions)
        runGuarded(action);
    const auto listeners = std::exchange(m_buildListeners, {});
    for (const auto &[target, id] : listeners) {
        if (auto element = target.lock())
            element->removeListener(id);
    }
}

void ElementBase::invalidate(BuildReason reason)
{
    // A never-built element needs no mark: its first read builds it anyway.
    if (!m_mounted || !m_built)
        return;
    if (!m_dirty) {
        m_dirty = true;
        m_reason = reason;
        // Done only on the change from clean to dirty, so repeated invalidations end a build once.
        // Later ones can only raise the reason to Invalidated, never lower it to
        // DependencyChanged.
        endBuild();
    } else if (reason == BuildReason::Invalidated) {
        m_reason = reason;
    }
    markDependentsMaybeStale();
    m_container.scheduleRebuild(this);
}

void ElementBase::addDependency(ElementBase *dependency, bool futureOnly, bool selective)
{
    for (ElementBase *existing : m_dependencies) {
        if (existing != dependency)
            continue;
        for (auto &dependent : dependency->m_dependents) {
            if (dependent.element == this) {
                // The more demanding watch wins: watchFuture() followed by watch() gives true &&
                // false, so the edge now also reacts when a run completes.
                dependent.futureOnly = dependent.futureOnly && futureOnly;
                dependent.selective = dependent.selective && selective;
            }
        }
        return;
    }
    std::vector<const ElementBase *> path;
    const auto edges = [](const ElementBase *e) -> const std::vector<ElementBase *> & { return e->m_dependencies; };
    // Checked before either end of the edge is stored, so a refused dependency leaves the graph
    // unchanged. If A depends on B and B now adds A, the path found is A, B and the message reads
    // B -> A -> B.
    if (findPath(dependency, this, edges, path)) {
        QStringList names{m_origin.name()};
        for (const ElementBase *e : path)
            names << e->origin().name();
        throw CircularDependencyError(
            ("Circular dependency between providers: " + names.join(QStringLiteral(" -> "))).toStdString());
    }
    m_dependencies.push_back(dependency);
    dependency->m_dependents.push_back({this, futureOnly, selective});
}

void ElementBase::addBuildListener(std::weak_ptr<ElementBase> target, quint64 id)
{
    m_buildListeners.emplace_back(std::move(target), id);
}

void ElementBase::unlinkDependencies()
{
    const auto dependencies = std::exchange(m_dependencies, {});
    for (ElementBase *dependency : dependencies) {
        auto &list = dependency->m_dependents;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const Dependent &d) { return d.element == this; }),
                   list.end());
        // Only scheduled, not dropped here: a rebuild usually watches the same dependency again
        // before the check runs.
        if (!dependency->isWatched())
            m_container.scheduleDisposeCheck(dependency);
    }
}

void ElementBase::dependencyChanged(bool completesRun, bool failed)
{
    // Works on a copy because invalidate() runs dispose actions, which may change the list.
    const auto dependents = m_dependents;
    for (const Dependent &dependent : dependents) {
        if (dependent.selective && !failed)
            continue;
        // When an awaited run delivers its result, a future-only dependent is left alone, since
        // restarting it would throw away the build that is waiting for that value. A failure
        // passed by setError() has completesRun false and does invalidate it.
        if (!dependent.futureOnly || !completesRun)
            dependent.element->invalidate(BuildReason::DependencyChanged);
    }
}

void ElementBase::wakeWaiters()
{
    const auto waiters = std::exchange(m_waiters, {});
    for (auto handle : waiters) {
        // Resumed on the next turn so that waiting code never runs inside a notification.
        m_container.post([handle] { handle.resume(); });
    }
}

void ElementBase::dispose()
{
    if (!m_mounted)
        return;
    // Cleared first, so a nested dispose() or invalidate() returns at once and Refs stop being
    // current.
    m_mounted = false;
    endBuild();
    unlinkDependencies();
    // Only unwatched providers can depend on a dropped one: they build again when next read.
    for (const Dependent &dependent : std::exchange(m_dependents, {})) {
        // These are raw pointers, so the dependent must forget this element before it goes away.
        auto &list = dependent.element->m_dependencies;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        dependent.element->invalidate(BuildReason::DependencyChanged);
    }
    onDisposed();
    // Last, with the element already unmounted: a resumed awaitSettled() then throws
    // ProviderDisposedError instead of waiting again.
    wakeWaiters();
}

} // namespace detail

void ProviderSubscription::close()
{
    // Ids from nextId() start at 1, so 0 marks an empty or moved-from handle, and closing twice
    // does nothing.
    if (auto element = m_element.lock(); element && m_id)
        element->removeListener(m_id);
    m_element.reset();
    m_id = 0;
}

bool ProviderSubscription::isActive() const
{
    auto element = m_element.lock();
    return element && element->isMounted() && m_id != 0;
}

void Ref::invalidate(const ProviderBase &provider)
{
    m_container.invalidate(provider);
}

void Ref::invalidateSelf()
{
    if (auto self = m_element.lock())
        self->invalidate(BuildReason::Invalidated);
}

void Ref::onDispose(std::function<void()> action)
{
    auto self = m_element.lock();
    if (self && isCurrent())
        self->addDisposeAction(std::move(action));
    else
        action();
}

bool Ref::isCurrent() const
{
    auto self = m_element.lock();
    return self && self->isMounted() && self->generation() == m_generation;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : m_overrides(std::move(overrides)), m_context(std::make_unique<QObject>())
{}

ProviderContainer::~ProviderContainer()
{
    // From here on element() creates nothing new, and posted calls and dispose checks are ignored,
    // so the loop below can only shrink the map.
    m_destroying = true;
    // Dependents go first, so their dispose actions still find what they depend on; among those,
    // the most recently created first.
    while (!m_elements.empty()) {
        auto pick = m_elements.end();
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
            if (!it->second->m_dependents.empty())
                continue;
            // If A is created first and its build then creates B, A still goes first because B has
            // a dependent; age decides only between elements without dependents.
            if (pick == m_elements.end() || it->second->m_order > pick->second->m_order)
                pick = it;
        }
        // Keeps the loop moving should every remaining element have a dependent.
        if (pick == m_elements.end())
            pick = m_elements.begin();
        auto element = pick->second;
        m_elements.erase(pick);
        element->dispose();
    }
    m_context.reset();
}

std::shared_ptr<const ProviderBase> ProviderContainer::substituteFor(const ProviderBase &provider)
{
    // An override of the provider itself beats one of its family, and within each kind the first
    // in the list wins.
    for (const Override &o : m_overrides) {
        if (o.m_target == &provider)
            return o.m_substitute(provider);
    }
    if (provider.family()) {
        for (const Override &o : m_overrides) {
            if (o.m_target == provider.family())
                return o.m_substitute(provider);
        }
    }
    return nullptr;
}

std::shared_ptr<detail::ElementBase> ProviderContainer::element(const ProviderBase &provider)
{
    if (auto it = m_elements.find(&provider); it != m_elements.end())
        return it->second;
    if (m_destroying)
        throw ProviderDisposedError("the provider container is being destroyed");
    auto substitute = substituteFor(provider);
    const ProviderBase &implementation = substitute ? *substitute : provider;
    auto created = implementation.createElement(*this, provider);
    created->m_impl = std::move(substitute);
    created->m_order = ++m_order;
    // Keyed by the requested provider even when a substitute made the element, so later reads find
    // it by the original's address. Nothing is built yet; that waits for ensureFresh().
    m_elements.emplace(&provider, created);
    return created;
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    if (auto it = m_elements.find(&provider); it != m_elements.end())
        it->second->invalidate(BuildReason::Invalidated);
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    return m_elements.count(&provider) > 0;
}

void ProviderContainer::setUserKey(const QString &key)
{
    auto &cell = read(userKeyProvider.notifier);
    if (cell.state() != key)
        cell.setState(key);
}

QString ProviderContainer::userKey()
{
    return read(userKeyProvider);
}

void ProviderContainer::linkUserKey(detail::ElementBase *element)
{
    // userKeyProvider must not be userScoped itself: its build would come back here and throw
    // CircularDependencyError.
    auto key = this->element(userKeyProvider);
    key->ensureFresh();
    element->addDependency(key.get(), false);
}

void ProviderContainer::post(std::function<void()> action)
{
    if (m_destroying || !m_context)
        return;
    QMetaObject::invokeMethod(m_context.get(), std::move(action), Qt::QueuedConnection);
}

void ProviderContainer::scheduleRebuild(detail::ElementBase *element)
{
    m_rebuildQueue.push_back(element->weak_from_this());
    // Both queues share this flag, so three invalidations in one turn leave three entries but post
    // one flush.
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        post([this] { flush(); });
    }
}

void ProviderContainer::scheduleDisposeCheck(detail::ElementBase *element)
{
    if (m_destroying)
        return;
    m_disposeChecks.push_back(element->weak_from_this());
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        post([this] { flush(); });
    }
}

void ProviderContainer::flush()
{
    // Reset before the work, so anything scheduled meanwhile can post again. If that call arrives
    // in a nested event loop it returns below, and the running loop empties the queues.
    m_flushScheduled = false;
    if (m_flushing)
        return;
    m_flushing = true;
    auto done = qScopeGuard([this] { m_flushing = false; });
    for (;;) {
        // Rebuilds go before dispose checks, because a rebuild may watch again what would
        // otherwise be dropped.
        if (!m_rebuildQueue.empty()) {
            const auto queue = std::exchange(m_rebuildQueue, {});
            for (const auto &weak : queue) {
                auto element = weak.lock();
                // Duplicate entries end here once the first has cleared m_dirty; unwatched
                // elements stay dirty until read.
                if (!element || !element->m_mounted || !element->m_dirty || !element->isWatched())
                    continue;
                try {
                    element->ensureFresh();
                } catch (const std::exception &e) {
                    qWarning("rebuilding %s failed: %s", qPrintable(element->origin().name()), e.what());
                }
            }
            continue;
        }
        if (!m_disposeChecks.empty()) {
            // An element no longer watched: drop it if it is auto-dropped, and look at what it
            // depends on, which may have lost its last watcher with it.
            const auto checks = std::exchange(m_disposeChecks, {});
            for (const auto &weak : checks) {
                auto element = weak.lock();
                if (!element || !element->m_mounted || element->isWatched())
                    continue;
                // Collected before dispose() clears the list, and also for elements that are kept,
                // since an auto-dispose dependency may sit below them.
                for (detail::ElementBase *dependency : element->m_dependencies)
                    m_disposeChecks.push_back(dependency->weak_from_this());
                if (!element->origin().options().autoDispose)
                    continue;
                // Removed from the map before disposal, so a dispose action that reads this
                // provider gets a new element, not the dying one.
                if (auto it = m_elements.find(&element->origin()); it != m_elements.end() && it->second == element)
                    m_elements.erase(it);
                element->dispose();
            }
            continue;
        }
        break;
    }
}

QString ProviderContainer::cycleText(const detail::ElementBase *repeated) const
{
    QStringList names;
    bool inCycle = false;
    for (const detail::ElementBase *e : m_buildStack) {
        // Skips builds that merely led to the cycle: with A, B, C on the stack and B repeated, the
        // text is B -> C -> B.
        inCycle = inCycle || e == repeated;
        if (inCycle)
            names << e->origin().name();
    }
    names << repeated->origin().name();
    return QStringLiteral("Circular dependency between providers: ") + names.join(QStringLiteral(" -> "));
}

} // namespace kavri::state
