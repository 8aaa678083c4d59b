#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kavri::state {

// The text of an error held in an AsyncValue (what() of a std::exception, else a fixed text).
QString errorText(const std::exception_ptr &error);

// The value of an asynchronous provider: loading, data or error. A run that starts again keeps the
// previous data (and error) readable, flagged as refreshing (after an invalidation or an action) or
// reloading (after a watched dependency changed), until the new outcome arrives. An error keeps the
// last data readable too, so counters can go on showing it.
template<typename T>
class AsyncValue
{
public:
    using ValueType = T;

    // Plain loading, nothing known yet.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_value.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_error = std::move(error);
        return v;
    }

    // Runs `run` (a callable returning QCoro::Task<T>) and turns its outcome into data or error;
    // never throws.
    template<typename F>
    static QCoro::Task<AsyncValue> guard(F run)
    {
        std::optional<T> value;
        std::exception_ptr failure;
        try {
            value.emplace(co_await run());
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            co_return AsyncValue::error(failure);
        co_return AsyncValue::data(std::move(*value));
    }

    // This value with what `previous` held carried over: a loading value takes the previous data and
    // error (reloading when `dependencyChanged`, else refreshing); an error takes the previous data.
    AsyncValue copyWithPrevious(const AsyncValue &previous, bool dependencyChanged = false) const
    {
        AsyncValue v = *this;
        if (m_loading) {
            v.m_value = previous.m_value;
            v.m_error = previous.m_error;
            v.m_reloading = dependencyChanged && (previous.hasValue() || previous.hasError());
        } else if (m_error && !m_value) {
            v.m_value = previous.m_value;
        }
        return v;
    }

    // A run is in progress (first load, refresh or reload).
    bool isLoading() const { return m_loading; }
    // Loading while the previous outcome stays visible, after an invalidation or an action.
    bool isRefreshing() const { return m_loading && (hasValue() || hasError()) && !m_reloading; }
    // Loading while the previous outcome stays readable, because a watched dependency changed.
    bool isReloading() const { return m_loading && m_reloading; }

    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return static_cast<bool>(m_error); }

    // The data (possibly the previous one during a reload or after an error). Without data it throws
    // the held error, or std::logic_error while nothing is known yet.
    const T &value() const
    {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw std::logic_error("AsyncValue has no value yet");
    }
    std::optional<T> valueOrNull() const { return m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const { return m_error ? errorText(m_error) : QString(); }

private:
    bool m_loading = true;
    bool m_reloading = false;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

} // namespace kavri::state
