/*
 * Feeds backend auth events into provider state and runs the sign-in actions behind authProvider.
 * An event goes from the repository's callback through the sink into authStateProvider;
 * currentUserProvider and AuthNotifier::build() both follow that stream and then ask the
 * repository for its current user, so the event itself is only a trigger. The phone and password
 * sign-in actions wrap one of the small coroutines below in runGuarded and reduce its outcome to a
 * boolean or nothing. signOut() awaits the repository directly.
 */
#include "features/auth/providers/auth_providers.h"

namespace kavri {

using backend::AuthEvent;
using backend::AuthUser;
using data::AuthRepository;
using data::ProfileRepository;

const state::StreamProvider<AuthEvent> authStateProvider{
    QStringLiteral("authStateProvider"), [](state::Ref &ref, state::StreamSink<AuthEvent> sink) {
        const auto repository = ref.watch(authRepositoryProvider);
        // Shared ownership lets the dispose callback keep the subscription alive after this
        // builder has returned, and cancel it when the provider is disposed.
        auto subscription = std::make_shared<backend::Subscription>(
            repository->authStateChanges([sink](const AuthEvent &event) { sink.add(event); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

const state::Provider<std::optional<AuthUser>> currentUserProvider{
    QStringLiteral("currentUserProvider"), [](state::Ref &ref) {
        // The value is dropped on purpose: watching is what makes this provider compute again on
        // each event.
        ref.watch(authStateProvider);
        return ref.watch(authRepositoryProvider)->currentUser();
    }};

namespace {

using MaybeUser = std::optional<AuthUser>;

QCoro::Task<MaybeUser> currentUserOf(std::shared_ptr<AuthRepository> repository)
{
    co_return repository->currentUser();
}

QCoro::Task<MaybeUser> requestCode(std::shared_ptr<AuthRepository> repository, QString phone)
{
    co_await repository->signInWithPhone(phone);
    co_return repository->currentUser();
}

// The profile row is awaited before the user is returned, so a failure there fails the whole
// action even though the code was accepted. An answer without a user skips the profile and ends as
// an empty result, not as an error.
QCoro::Task<MaybeUser> checkCode(std::shared_ptr<AuthRepository> repository,
                                 std::shared_ptr<ProfileRepository> profiles, QString phone, QString code)
{
    const backend::AuthOutcome answer = co_await repository->verifyPhoneOtp(phone, code);
    if (answer.user)
        co_await profiles->getOrCreateProfile(answer.user->id());
    co_return answer.user;
}

QCoro::Task<MaybeUser> passwordSignIn(std::shared_ptr<AuthRepository> repository, QString email, QString password)
{
    const backend::AuthOutcome answer = co_await repository->signInWithPassword(email, password);
    co_return answer.user;
}

QCoro::Task<MaybeUser> passwordSignUp(std::shared_ptr<AuthRepository> repository, QString email, QString password)
{
    co_await repository->signUpWithPassword(email, password);
    co_return repository->currentUser();
}

// Two layers are checked: the outcome must hold a value, and the optional inside it must hold a
// user. An action that ended well with no user therefore counts as not signed in.
bool signedInUser(const state::AsyncValue<MaybeUser> &outcome)
{
    return !outcome.hasError() && outcome.hasValue() && outcome.value().has_value();
}

} // namespace

QCoro::Task<MaybeUser> AuthNotifier::build()
{
    // Every auth event (not an error) builds the state again from the session of that moment.
    ref().listen(authStateProvider, [this](const state::AsyncValue<AuthEvent> &event) {
        if (!event.hasError() && event.hasValue() && !event.isLoading())
            ref().invalidateSelf();
    });
    return currentUserOf(repo());
}

std::shared_ptr<AuthRepository> AuthNotifier::repo() const
{
    // Read, not watched, so calling an action adds no dependency to the notifier.
    return ref().read(authRepositoryProvider);
}

QCoro::Task<void> AuthNotifier::signInWithPhone(QString phone)
{
    const auto repository = repo();
    // Named, not a temporary inside co_await (g++ 12 would destroy it twice).
    auto action = [repository, phone] { return requestCode(repository, phone); };
    co_await runGuarded(std::move(action));
}

QCoro::Task<bool> AuthNotifier::verifyPhoneOtp(QString phone, QString code)
{
    const auto repository = repo();
    const auto profiles = ref().read(profileRepositoryProvider);
    auto action = [repository, profiles, phone, code] { return checkCode(repository, profiles, phone, code); };
    const auto outcome = co_await runGuarded(std::move(action));
    co_return signedInUser(outcome);
}

QCoro::Task<bool> AuthNotifier::signInWithPassword(QString email, QString password)
{
    const auto repository = repo();
    auto action = [repository, email, password] { return passwordSignIn(repository, email, password); };
    const auto outcome = co_await runGuarded(std::move(action));
    co_return signedInUser(outcome);
}

QCoro::Task<bool> AuthNotifier::signUpWithPassword(QString email, QString password)
{
    const auto repository = repo();
    auto action = [repository, email, password] { return passwordSignUp(repository, email, password); };
    const auto outcome = co_await runGuarded(std::move(action));
    // Judged by the session, not by the user in the outcome: an address awaiting confirmation
    // gives no error and no session, hence false.
    co_return !outcome.hasError() && outcome.hasValue() && repository->currentSession().has_value();
}

QCoro::Task<void> AuthNotifier::signOut()
{
    const auto repository = repo();
    // Awaited without runGuarded, so a failure leaves here as an exception.
    co_await repository->signOut();
    setState(state::AsyncValue<MaybeUser>::data(std::nullopt));
}

} // namespace kavri
