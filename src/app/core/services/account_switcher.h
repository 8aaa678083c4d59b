#pragma once

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kavri::backend {
class BackendClient;
}

namespace kavri {

// Remembers up to five accounts that were current on this device and resumes a remembered
// account's session without a password. The list (ids and e-mail addresses, in the order they were
// first remembered) lives in the key-value store under "kavri:accounts"; each account's latest
// refresh token lives only in the secure store. No instance state: every operation is static.
class AccountSwitcher
{
public:
    // One remembered account: "id" and "email" (texts; "" for an account without an e-mail).
    using Entry = QVariantMap;

    static constexpr int MaxAccounts = 5;

    // What the operations work on, handed in by the caller: in the program its backend client, its
    // open settings store and the platform's secure store (settings' accountSwitcherStoresProvider).
    struct Stores
    {
        backend::BackendClient *client = nullptr;
        std::shared_ptr<platform::PreferencesStore> preferences;
        platform::SecureStore secure;
    };

    AccountSwitcher() = delete;

    // The remembered accounts; empty when none are stored. A stored value that is not a JSON array
    // of objects fails with backend::JsonFormatError.
    static QCoro::Task<QList<Entry>> load(Stores stores);

    // Records the signed-in account (its place kept when already remembered; not added when five
    // others are) with its refresh token, and returns the list. Signed out: the list as stored,
    // nothing written.
    static QCoro::Task<QList<Entry>> rememberCurrent(Stores stores);

    // Resumes `entry`'s session after remembering the current account. None on success; otherwise
    // the message to show. An account whose token no longer works is forgotten. A secure store
    // that fails to answer (platform::SecureStoreTimeout) fails the switch and forgets nothing.
    static QCoro::Task<std::optional<QString>> switchTo(Entry entry, Stores stores);

    // Forgets the account `id` (a deleted account): its entry leaves the list and its token the
    // secure store. An account that is not remembered changes nothing in the list.
    static QCoro::Task<void> forget(QString id, Stores stores);

private:
    // Writes the first MaxAccounts entries, each as {"id", "email"}.
    static QCoro::Task<void> save(QList<Entry> entries, Stores stores);
    // The secure store's key of an account's refresh token.
    static QString tokenKey(const QString &accountId);
};

} // namespace kavri
