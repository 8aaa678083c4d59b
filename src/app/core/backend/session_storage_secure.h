/*
 * Adapts the platform's secure store to the session storage interface by handing each call
 * straight on.
 */
#pragma once

#include "core/platform/secure_store.h"
#include "core/backend/session_storage.h"

namespace kavri::backend {

// The session storage of the program: the platform's secure credential store.
class SecureSessionStorage : public SessionStorage
{
public:
    explicit SecureSessionStorage(kavri::engine::PluginRegistry *registry = nullptr) : m_store(registry) {}

    // Not a coroutine: the store's own task is returned, so its value or exception reaches the
    // awaiting caller unchanged.
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) override
    {
        return m_store.write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return m_store.remove(std::move(key)); }

private:
    kavri::platform::SecureStore m_store;
};

} // namespace kavri::backend
