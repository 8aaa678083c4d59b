#pragma once

#include "plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

namespace kavri::host {

// The outcome of one keychain operation.
struct KeychainAnswer
{
    enum class Status {
        Done,        // read: `value` holds the secret
        NotFound,    // read or delete of a key that is not stored
        Unreachable, // no keychain service can be reached at all
        Failed,      // the keychain answered with an error (e.g. access refused)
    };
    Status status = Status::Done;
    QString value;
    QString error;
};

// Where secrets are kept; the program uses the desktop's keychain, tests put their own in its place.
class Keychain
{
public:
    virtual ~Keychain() = default;
    virtual QCoro::Task<KeychainAnswer> read(QString key) = 0;
    virtual QCoro::Task<KeychainAnswer> write(QString key, QString value) = 0;
    virtual QCoro::Task<KeychainAnswer> remove(QString key) = 0;
};

// The desktop keychain through QtKeychain (service "kavriapp"), with its plaintext fallback off.
std::unique_ptr<Keychain> makeSystemKeychain();

// The platform's secure credential store. Secrets never go to a plain file: when no keychain can be
// reached they are kept in memory for this run only.
class SecureStoragePlugin : public QObject
{
    Q_OBJECT
public:
    explicit SecureStoragePlugin(std::unique_ptr<Keychain> keychain, QObject *parent = nullptr);
    ~SecureStoragePlugin() override;

    void registerWith(const kavri::engine::PluginRegistrar &registrar);
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

    // False once the keychain proved unreachable; from then on secrets live in memory.
    bool usesKeychain() const { return !m_keychainUnreachable; }

private:
    QCoro::Task<QVariant> read(QString key);
    QCoro::Task<QVariant> write(QString key, QString value);
    QCoro::Task<QVariant> remove(QString key);
    // Uses `answer` unless it says the keychain is unreachable; then switches to memory for good.
    bool keychainAnswered(const KeychainAnswer &answer);

    std::unique_ptr<Keychain> m_keychain;
    bool m_keychainUnreachable = false;
    QHash<QString, QString> m_memory;
};

} // namespace kavri::host
