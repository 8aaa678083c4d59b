#include "core/services/account_switcher.h"

#include "core/backend/backend_client.h"
#include "core/backend/json.h"
#include "core/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kavri {

namespace {

using Entry = AccountSwitcher::Entry;

const QString AccountsKey = QStringLiteral("kavri:accounts");
const QString TokenKeyPrefix = QStringLiteral("kavri:account-token:");
const QString IdMember = QStringLiteral("id");
const QString EmailMember = QStringLiteral("email");
const QString SessionExpired = QStringLiteral("Session expired — sign in again.");
const QString TokenRefused = QStringLiteral("That session expired — please sign in again.");

QList<Entry> decodeEntries(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw backend::JsonFormatError("Invalid JSON in kavri:accounts: " + error.errorString().toStdString());
    if (!document.isArray())
        throw backend::JsonFormatError("kavri:accounts is not a JSON array");
    QList<Entry> entries;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            throw backend::JsonFormatError("kavri:accounts holds an element that is not an object");
        entries.append(value.toObject().toVariantMap());
    }
    return entries;
}

// Only the two members are ever written, whatever else an entry holds.
QString encodeEntries(const QList<Entry> &entries)
{
    backend::Json list = backend::Json::array();
    for (qsizetype i = 0; i < entries.size() && i < AccountSwitcher::MaxAccounts; ++i) {
        list.push_back(backend::Json{{"id", entries[i].value(IdMember).toString()},
                                     {"email", entries[i].value(EmailMember).toString()}});
    }
    return QString::fromUtf8(backend::dumpJson(list));
}

qsizetype indexOf(const QList<Entry> &entries, const QString &id)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].value(IdMember).toString() == id)
            return i;
    }
    return -1;
}

Entry entryFor(const backend::AuthUser &user)
{
    // A phone account has no e-mail address.
    return Entry{{IdMember, user.id()}, {EmailMember, user.email().isNull() ? QStringLiteral("") : user.email()}};
}

// Puts `entry` in its place (kept when remembered before, appended while there is room) and gives
// that place, or -1 when the list is full without it.
qsizetype remember(QList<Entry> &entries, const Entry &entry)
{
    const qsizetype index = indexOf(entries, entry.value(IdMember).toString());
    if (index >= 0) {
        entries[index] = entry;
        return index;
    }
    if (entries.size() >= AccountSwitcher::MaxAccounts)
        return -1;
    entries.append(entry);
    return entries.size() - 1;
}

void dropEntries(QList<Entry> &entries, const QString &id)
{
    entries.removeIf([&id](const Entry &entry) { return entry.value(IdMember).toString() == id; });
}

} // namespace

QString AccountSwitcher::tokenKey(const QString &accountId)
{
    return TokenKeyPrefix + accountId;
}

QCoro::Task<QList<AccountSwitcher::Entry>> AccountSwitcher::load(Stores stores)
{
    if (!stores.preferences->containsKey(AccountsKey))
        co_return QList<Entry>();
    const std::optional<QString> stored = stores.preferences->getString(AccountsKey);
    if (!stored)
        throw backend::JsonFormatError("kavri:accounts does not hold a text");
    co_return decodeEntries(*stored);
}

QCoro::Task<void> AccountSwitcher::save(QList<Entry> entries, Stores stores)
{
    co_await stores.preferences->setString(AccountsKey, encodeEntries(entries));
}

QCoro::Task<QList<AccountSwitcher::Entry>> AccountSwitcher::rememberCurrent(Stores stores)
{
    const std::optional<backend::AuthSession> session = stores.client->currentSession();
    QList<Entry> entries = co_await load(stores);
    if (!session)
        co_return entries;

    const qsizetype place = remember(entries, entryFor(session->user()));
    // Only an account whose entry is written gets a token.
    if (place >= 0 && place < MaxAccounts)
        co_await stores.secure.write(tokenKey(session->user().id()), session->refreshToken());
    co_await save(entries, stores);
    co_return entries;
}

QCoro::Task<std::optional<QString>> AccountSwitcher::switchTo(Entry entry, Stores stores)
{
    // The account being left keeps its newest token, so it can be resumed later.
    co_await rememberCurrent(stores);

    const QString id = entry.value(IdMember).toString();
    bool resumed = false;
    try {
        const std::optional<QString> token = co_await stores.secure.read(tokenKey(id));
        if (token && !token->isEmpty()) {
            const std::optional<backend::AuthSession> session = co_await stores.client->auth().setSession(*token);
            if (!session)
                co_return SessionExpired;
            // The exchange used up the stored token; keep the one that came with the new session.
            QList<Entry> entries = co_await load(stores);
            if (indexOf(entries, id) >= 0) {
                co_await stores.secure.write(tokenKey(id), session->refreshToken());
                co_await save(entries, stores);
            }
            resumed = true;
        }
    } catch (const platform::SecureStoreTimeout &) {
        // The keychain did not answer: nothing is known about the token, so the account stays.
        throw;
    } catch (...) {
        // Refused, already used, unreachable service, unreadable store: the account is forgotten.
        qCDebug(lcState) << "swallowed:" << currentFailureText();
    }
    if (resumed)
        co_return std::nullopt;

    QList<Entry> entries = co_await load(stores);
    dropEntries(entries, id);
    co_await stores.secure.remove(tokenKey(id));
    co_await save(entries, stores);
    co_return TokenRefused;
}

QCoro::Task<void> AccountSwitcher::forget(QString id, Stores stores)
{
    // The token goes first: an entry left without one cannot be resumed, a token without an entry
    // would stay behind unseen.
    co_await stores.secure.remove(tokenKey(id));
    QList<Entry> entries = co_await load(stores);
    const qsizetype before = entries.size();
    dropEntries(entries, id);
    if (entries.size() != before)
        co_await save(entries, stores);
}

} // namespace kavri
