#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavri::platform {

// The platform's secure credential store: the backend session, the PKCE verifier of a sign-in in
// progress and the remembered accounts' refresh tokens. Failures are the platform's ChannelError.
class SecureStore
{
public:
    explicit SecureStore(kavri::engine::PluginRegistry *registry = nullptr);

    // None when nothing is stored under the key.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value) const;
    // Removing a key that is not stored is not an error.
    QCoro::Task<void> remove(QString key) const;

private:
    kavri::engine::Channel m_channel;
};

} // namespace kavri::platform
