#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace kavri::platform {

// A secure-store call that got no answer within the store's time limit (a locked keychain whose
// prompt nobody answers, or none reachable at all).
class SecureStoreTimeout : public std::runtime_error
{
public:
    SecureStoreTimeout() : std::runtime_error("The system keychain did not answer") {}
};

// The platform's secure credential store: the backend session, the PKCE verifier of a sign-in in
// progress and the remembered accounts' refresh tokens. Failures are the platform's ChannelError,
// or SecureStoreTimeout when a call has not answered within the time limit (its late answer is
// dropped), so no action waits on the keychain for ever.
class SecureStore
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{20000};

    explicit SecureStore(kavri::engine::PluginRegistry *registry = nullptr,
                         std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    // None when nothing is stored under the key.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value) const;
    // Removing a key that is not stored is not an error.
    QCoro::Task<void> remove(QString key) const;

private:
    kavri::engine::Channel m_channel;
    std::chrono::milliseconds m_timeLimit;
};

namespace detail {
// One call racing the time limit: whichever ends first settles it.
class TimedCall : public QObject
{
    Q_OBJECT
public:
    void settle(bool answered);

    bool settled = false;
    bool answered = false;
    QVariant value;
    std::exception_ptr failure;
Q_SIGNALS:
    void done();
};
} // namespace detail

} // namespace kavri::platform
