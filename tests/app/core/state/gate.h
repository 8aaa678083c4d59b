/*
 * Each wait() adds a slot and hands back a coroutine parked on it; open() or fail() fills the slot
 * at that index and resumes the coroutine. Indexes follow the order of the wait() calls, starting
 * at 0, and slots are never removed, so count() also tells how many waits have begun.
 */
#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace kavri::test {

// Hands out tasks that finish only when the test says so, in whatever order it chooses.
template<typename T>
class Gate
{
public:
    QCoro::Task<T> wait()
    {
        auto slot = std::make_shared<Slot>();
        m_slots.push_back(slot);
        return waitOn(slot);
    }
    int count() const { return int(m_slots.size()); }
    void open(int index, T value)
    {
        auto slot = m_slots.at(index);
        slot->value.emplace(std::move(value));
        finish(slot);
    }
    void fail(int index, std::exception_ptr error)
    {
        auto slot = m_slots.at(index);
        slot->error = std::move(error);
        finish(slot);
    }

private:
    // Shared by m_slots and the coroutine, so it outlives whichever lets go first.
    struct Slot
    {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        bool done = false;
    };
    struct Awaiter
    {
        std::shared_ptr<Slot> slot;
        bool await_ready() const { return slot->done; }
        void await_suspend(std::coroutine_handle<> handle) const { slot->waiter = handle; }
        void await_resume() const {}
    };
    static QCoro::Task<T> waitOn(std::shared_ptr<Slot> slot)
    {
        // Named: g++ 12 destroys a temporary awaiter twice when the coroutine throws later.
        Awaiter awaiter{slot};
        co_await awaiter;
        if (slot->error)
            std::rethrow_exception(slot->error);
        co_return *slot->value;
    }
    static void finish(const std::shared_ptr<Slot> &slot)
    {
        // Set before resuming, so a later co_await on this slot would not suspend. Clearing the
        // waiter keeps a second finish() from resuming the same handle; the resumed code runs
        // inside open() or fail().
        slot->done = true;
        if (auto waiter = std::exchange(slot->waiter, {}))
            waiter.resume();
    }
    std::vector<std::shared_ptr<Slot>> m_slots;
};

} // namespace kavri::test
