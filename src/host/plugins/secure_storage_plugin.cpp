/*
 * Answers reads, writes and deletes of secrets from the desktop keychain, or from a hash in memory
 * once the keychain proves unreachable. A call enters at handle(), which checks the key and awaits
 * read(), write() or remove(); these await the Keychain, whose system version turns each operation
 * into one QtKeychain job and its result into a KeychainAnswer. The switch to memory goes one way,
 * and the call that discovers the failure already falls through to m_memory, so its caller sees no
 * error.
 */
#include "secure_storage_plugin.h"

#include "channel_names.h"
#include "plugin_support.h"
#include "plugins.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace kavri::host {

using kavri::engine::ChannelError;

namespace {

const QString ServiceName = QStringLiteral("kavriapp");

// Reduces QtKeychain's error codes to the outcomes the plugin acts on. The line between the last
// two matters most: Unreachable moves the plugin to memory for the rest of the run, while Failed
// is reported to the caller and leaves the keychain in use.
KeychainAnswer answerOf(const QKeychain::Job &job, const QString &value)
{
    KeychainAnswer answer;
    switch (job.error()) {
    case QKeychain::NoError:
        answer.status = KeychainAnswer::Status::Done;
        answer.value = value;
        break;
    case QKeychain::EntryNotFound:
        answer.status = KeychainAnswer::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // No secret service (or no session bus to reach one).
        answer.status = KeychainAnswer::Status::Unreachable;
        answer.error = job.errorString();
        break;
    default:
        answer.status = KeychainAnswer::Status::Failed;
        answer.error = job.errorString();
        break;
    }
    return answer;
}

// Runs one job to its end. The job starts on the next turn, after the wait below is in place, since
// some back ends finish within start().
QCoro::Task<KeychainAnswer> run(std::unique_ptr<QKeychain::Job> job)
{
    // The unique_ptr owns the job, which is still read after the wait, so the job must not delete
    // itself when it finishes.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QKeychain::Job *raw = job.get();
    auto finished = qCoro(raw, &QKeychain::Job::finished);
    // With the job as the timer's context, the start is dropped if the job is destroyed first.
    QTimer::singleShot(0, raw, [raw] { raw->start(); });
    co_await std::move(finished);
    // Only a read job carries a text; for writes and deletes the cast gives null and the value
    // stays empty.
    auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(raw);
    co_return answerOf(*raw, reader ? reader->textData() : QString());
}

// The methods are plain functions that build a job and return the task of run(). The job is a
// parameter of that coroutine, so it lives until the task has its answer.
class SystemKeychain final : public Keychain
{
public:
    QCoro::Task<KeychainAnswer> read(QString key) override
    {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(ServiceName);
        job->setKey(key);
        return run(std::move(job));
    }
    QCoro::Task<KeychainAnswer> write(QString key, QString value) override
    {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(ServiceName);
        job->setKey(key);
        job->setTextData(value);
        return run(std::move(job));
    }
    QCoro::Task<KeychainAnswer> remove(QString key) override
    {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(ServiceName);
        job->setKey(key);
        return run(std::move(job));
    }
};

[[noreturn]] void failKeychain(const KeychainAnswer &answer)
{
    throw ChannelError(QStringLiteral("keychain-error"), answer.error);
}

} // namespace

std::unique_ptr<Keychain> makeSystemKeychain()
{
    return std::make_unique<SystemKeychain>();
}

SecureStoragePlugin::SecureStoragePlugin(std::unique_ptr<Keychain> keychain, QObject *parent)
    : QObject(parent)
    , m_keychain(std::move(keychain))
{
}

SecureStoragePlugin::~SecureStoragePlugin() = default;

void SecureStoragePlugin::registerWith(const kavri::engine::PluginRegistrar &registrar)
{
    registrar.setMethodHandler(kavri::channels::SecureStorage, [this](QString method, QVariant arguments) {
        return handle(std::move(method), std::move(arguments));
    });
}

// The parameters are taken by value because the coroutine can suspend in the keychain and must not
// refer to strings its caller has already dropped.
QCoro::Task<QVariant> SecureStoragePlugin::handle(QString method, QVariant arguments)
{
    const QVariantMap args = plugin::argumentMap(arguments);
    // The key is checked before the method name, so an unknown method sent without a key is
    // reported as bad arguments.
    const QString key = plugin::requireString(args, QString::fromLatin1("key"));
    if (key.isEmpty())
        plugin::failBadArguments(QString::fromLatin1("the key must not be empty"));
    if (method == QLatin1String("read"))
        co_return co_await read(key);
    if (method == QLatin1String("write"))
        co_return co_await write(key, plugin::requireString(args, QString::fromLatin1("value")));
    if (method == QLatin1String("delete"))
        co_return co_await remove(key);
    plugin::failUnknownMethod(kavri::channels::SecureStorage, method);
}

bool SecureStoragePlugin::keychainAnswered(const KeychainAnswer &answer)
{
    // NotFound and Failed count as answers too, since the service did reply; neither may lead to a
    // lookup in memory.
    if (answer.status != KeychainAnswer::Status::Unreachable)
        return true;
    m_keychainUnreachable = true;
    return false;
}

QCoro::Task<QVariant> SecureStoragePlugin::read(QString key)
{
    if (!m_keychainUnreachable) {
        const KeychainAnswer answer = co_await m_keychain->read(key);
        if (keychainAnswered(answer)) {
            if (answer.status == KeychainAnswer::Status::Failed)
                failKeychain(answer);
            if (answer.status == KeychainAnswer::Status::NotFound)
                co_return QVariant();
            co_return QVariant(answer.value);
        }
    }
    // Memory holds only what was written after the switch, so a secret saved in the keychain
    // earlier reads as null here.
    const auto it = m_memory.constFind(key);
    co_return it == m_memory.constEnd() ? QVariant() : QVariant(it.value());
}

QCoro::Task<QVariant> SecureStoragePlugin::write(QString key, QString value)
{
    if (!m_keychainUnreachable) {
        const KeychainAnswer answer = co_await m_keychain->write(key, value);
        if (keychainAnswered(answer)) {
            // Anything but Done fails a write, whereas read and delete accept NotFound as a normal
            // result.
            if (answer.status != KeychainAnswer::Status::Done)
                failKeychain(answer);
            co_return QVariant();
        }
    }
    m_memory.insert(key, value);
    co_return QVariant();
}

QCoro::Task<QVariant> SecureStoragePlugin::remove(QString key)
{
    if (!m_keychainUnreachable) {
        const KeychainAnswer answer = co_await m_keychain->remove(key);
        if (keychainAnswered(answer)) {
            if (answer.status == KeychainAnswer::Status::Failed)
                failKeychain(answer);
            co_return QVariant();
        }
    }
    m_memory.remove(key);
    co_return QVariant();
}

void registerSecureStoragePlugin(const kavri::engine::PluginRegistrar &registrar)
{
    // The registry becomes the parent and deletes the plugin. The registered handler holds a bare
    // pointer to it, so the plugin must live as long as calls can arrive.
    auto *plugin = new SecureStoragePlugin(makeSystemKeychain(), &registrar.registry());
    plugin->registerWith(registrar);
}

} // namespace kavri::host
