/*
 * Runs each keychain call as a race between the platform's answer and a timer. invokeWithin()
 * creates a shared TimedCall, starts both sides and waits for done(); the first to call settle()
 * decides the outcome, and the other is ignored. The call's own coroutine shares ownership of the
 * TimedCall, so an answer that arrives after the timeout still has somewhere to go. A timeout ends
 * the wait but does not cancel the platform call, so a write reported as timed out may still take
 * effect.
 */
#include "core/platform/secure_store.h"

#include "core/logging.h"
#include "core/platform/answer_checks.h"
#include "channel_names.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <memory>

namespace kavri::platform {

using kavri::engine::Channel;

namespace {

QVariantMap keyArguments(const QString &key, const std::optional<QString> &value = std::nullopt)
{
    QVariantMap args{{QStringLiteral("key"), key}};
    // Tests for presence, not content, so an empty text is still sent as a value.
    if (value)
        args.insert(QStringLiteral("value"), *value);
    return args;
}

std::optional<QString> secretFrom(const QVariant &answer)
{
    if (answer.isNull())
        return std::nullopt;
    return detail::answerString(kavri::channels::SecureStorage, answer);
}

// Runs on by itself: the call may answer long after its caller stopped waiting.
QCoro::Task<void> runCall(Channel channel, QString method, QVariantMap arguments, std::shared_ptr<detail::TimedCall> call)
{
    // Nobody awaits this task, so an exception leaving it would be lost; it is stored for
    // invokeWithin() to rethrow.
    try {
        call->value = co_await channel.invoke(method, arguments);
    } catch (...) {
        call->failure = std::current_exception();
    }
    // Comes after value or failure is stored, because settling can wake the waiter that reads
    // them.
    call->settle(true);
}

QCoro::Task<QVariant> invokeWithin(Channel channel, QString method, QVariantMap arguments,
                                   std::chrono::milliseconds limit)
{
    auto call = std::make_shared<detail::TimedCall>();
    // The call is the timer's context object and is not owned by it: once an early answer lets the
    // call be freed, the pending timeout goes with it.
    QTimer::singleShot(limit, call.get(), [call = call.get()] { call->settle(false); });
    auto running = runCall(channel, method, std::move(arguments), call);
    // The channel may answer before runCall() first suspends. done() has then already been
    // emitted, and waiting for it here would never end.
    if (!call->settled)
        co_await qCoro(call.get(), &detail::TimedCall::done);
    if (!call->answered) {
        qCWarning(lcPlatform) << "the secure store did not answer" << method << "within" << limit.count() << "ms";
        throw SecureStoreTimeout();
    }
    if (call->failure)
        std::rethrow_exception(call->failure);
    co_return call->value;
}

QCoro::Task<std::optional<QString>> readSecret(Channel channel, QString key, std::chrono::milliseconds limit)
{
    const QVariant answer = co_await invokeWithin(channel, QString::fromLatin1("read"), keyArguments(key), limit);
    co_return secretFrom(answer);
}

QCoro::Task<void> callWithKey(Channel channel, QString method, QVariantMap arguments, std::chrono::milliseconds limit)
{
    co_await invokeWithin(channel, method, arguments, limit);
}

} // namespace

void detail::TimedCall::settle(bool byAnswer)
{
    // With the default limit, an answer at 25 s finds the call settled since 20 s and changes
    // nothing; without this test it would set answered and emit done() again.
    if (settled)
        return;
    settled = true;
    answered = byAnswer;
    Q_EMIT done();
}

SecureStore::SecureStore(kavri::engine::PluginRegistry *registry, std::chrono::milliseconds timeLimit)
    : m_channel(kavri::channels::SecureStorage, registry)
    , m_timeLimit(timeLimit)
{
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) const
{
    return readSecret(m_channel, std::move(key), m_timeLimit);
}

QCoro::Task<void> SecureStore::write(QString key, QString value) const
{
    return callWithKey(m_channel, QStringLiteral("write"), keyArguments(key, value), m_timeLimit);
}

QCoro::Task<void> SecureStore::remove(QString key) const
{
    return callWithKey(m_channel, QStringLiteral("delete"), keyArguments(key), m_timeLimit);
}

} // namespace kavri::platform
