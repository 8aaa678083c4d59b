#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kavri::backend {

// Keeps a listener registered; dropping or cancelling it unregisters. Safe to outlive the stream.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// A stream of values for any number of listeners, delivered synchronously in the order they
// subscribed. With replay, a new listener first receives the latest value, if there has been one.
template<typename T>
class EventStream
{
public:
    using Listener = std::function<void(const T &)>;

    explicit EventStream(bool replayLatest) : m_state(std::make_shared<State>()) { m_state->replay = replayLatest; }

    [[nodiscard]] Subscription listen(Listener listener)
    {
        const int id = m_state->nextId++;
        m_state->listeners.emplace(id, listener);
        if (m_state->replay && m_state->latest)
            listener(*m_state->latest);
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->listeners.erase(id);
        });
    }

    void publish(const T &value)
    {
        const auto state = m_state;
        state->latest = value;
        // Listeners may subscribe or unsubscribe while being called.
        std::vector<int> ids;
        ids.reserve(state->listeners.size());
        for (const auto &entry : state->listeners)
            ids.push_back(entry.first);
        for (int id : ids) {
            const auto it = state->listeners.find(id);
            if (it == state->listeners.end())
                continue;
            const Listener listener = it->second;
            listener(value);
        }
    }

    const std::optional<T> &latest() const { return m_state->latest; }
    std::size_t listenerCount() const { return m_state->listeners.size(); }

private:
    struct State
    {
        bool replay = false;
        int nextId = 1;
        std::map<int, Listener> listeners;
        std::optional<T> latest;
    };
    std::shared_ptr<State> m_state;
};

} // namespace kavri::backend
