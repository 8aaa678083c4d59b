/*
 * Keeps entries in an in-memory hash, where a switch makes reads throw while writes and removals
 * still succeed.
 */
#include "core/backend/session_storage.h"

#include <stdexcept>

namespace kavri::backend {

QCoro::Task<std::optional<QString>> MemorySessionStorage::read(QString key)
{
    if (m_readsFail)
        throw std::runtime_error("secure storage cannot be read");
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySessionStorage::write(QString key, QString value)
{
    // Overwriting counts too: two writes to one key give 2.
    ++m_writes;
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySessionStorage::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

} // namespace kavri::backend
