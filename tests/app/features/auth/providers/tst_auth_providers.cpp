// The sign-in providers over a fake backend: the current user follows every auth event, and the
// actions of authProvider report through a boolean and the state, never by throwing (sign-out aside).

#include "features/auth/providers/auth_providers.h"
#include "support/async.h"
#include "support/auth_answers.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri;
using kavri::backend::AuthUser;
using kavri::backend::Json;
using kavri::backend::TransportError;
using kavri::state::AsyncValue;
using kavri::state::ProviderContainer;
using kavri::test::FakeBackend;
using kavri::test::runTask;
using kavri::test::sessionAnswerFor;
using kavri::test::userJson;

namespace {

using UserState = AsyncValue<std::optional<AuthUser>>;

// What a watcher of authProvider sees, one line per change: "loading", "user:<id>", "none",
// "error:<text>".
QString describe(const UserState &state)
{
    // Loading is tested first, so a state that is loading is written as "loading" whatever else it
    // still holds.
    if (state.isLoading())
        return QStringLiteral("loading");
    if (state.hasError())
        return QStringLiteral("error:") + state.errorMessage();
    return state.value() ? QStringLiteral("user:") + state.value()->id() : QStringLiteral("none");
}

// Member order matters: the container is built with the client of the backend, so the backend must
// be declared before it.
struct Fixture
{
    explicit Fixture(std::optional<QString> userId = std::nullopt)
        : backend(std::move(userId)), container({backendClientProvider.overrideWithValue(&backend.client())})
    {
        // Attached in the constructor body, when seen already exists, because the callback appends
        // to it. The subscription is kept in a member so that it lasts as long as the fixture.
        watcher = container.listen(authProvider, [this](const UserState &next) { seen.append(describe(next)); });
    }

    UserState state() { return container.read(authProvider); }
    AuthNotifier &notifier() { return container.read(authProvider.notifier); }
    // Waits until the state is settled (not loading).
    bool settle()
    {
        // Runs the event loop while waiting, so pending answers can be delivered, and gives up
        // after 5 seconds with false. Callers wrap it in QVERIFY so that a state stuck in loading
        // fails the test.
        return QTest::qWaitFor([this] { return !state().isLoading(); }, 5000);
    }

    FakeBackend backend;
    ProviderContainer container;
    state::ProviderSubscription watcher;
    QStringList seen;
};

Json authFailure(const char *code, const char *message)
{
    // The code and the text are each given under two keys, so the answer serves a reader that
    // looks for either one.
    return Json{{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}};
}

} // namespace

class TestAuthProviders : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this before each test function. guestMode is a global, so a value left by one
    // test would otherwise carry over into the next.
    void init() { guestMode = false; }

    void signedOutAtStartSettlesOnNone()
    {
        Fixture f;
        QVERIFY(!f.container.read(currentUserProvider));
        QVERIFY(f.settle());
        QCOMPARE(describe(f.state()), "none");
        // With no stored session there is nothing to ask the server, so settling on "none" must
        // not cost a request.
        QVERIFY(f.backend.fake().requests().isEmpty());
    }

    void currentUserFollowsEveryAuthEvent()
    {
        Fixture f;
        // The callback does nothing; the subscription keeps the provider listened to while the
        // test reads it before and after each event.
        auto userWatch = f.container.listen(currentUserProvider, [] {});
        QVERIFY(!f.container.read(currentUserProvider));

        // Answers are queued in the order in which the requests will come: the session for the
        // sign-in first, then the profile upsert. Swapping them would hand the sign-in an empty
        // body.
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-7")));
        f.backend.fake().respond({201, {}, {}}); // profile upsert
        QVERIFY(runTask(f.notifier().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1"))));
        QCOMPARE(f.container.read(currentUserProvider)->id(), "user-7");
        // The current user can be read straight away, but authProvider passes through loading
        // after an auth event and has to settle first.
        QVERIFY(f.settle());
        QCOMPARE(describe(f.state()), "user:user-7");

        f.backend.fake().respond({204, {}, {}});
        runTask(f.notifier().signOut());
        QVERIFY(!f.container.read(currentUserProvider));
        QVERIFY(f.settle());
        QCOMPARE(describe(f.state()), "none");
    }

    void wrongPasswordReturnsFalseAndHoldsTheFailure()
    {
        Fixture f;
        QVERIFY(f.settle());
        // Drops the changes recorded during start-up, so the first entry checked below belongs to
        // this sign-in.
        f.seen.clear();
        f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        const bool ok = runTask(f.notifier().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("wrong")));
        QVERIFY(!ok);
        QVERIFY(f.state().hasError());
        QVERIFY2(f.state().errorMessage().contains("Invalid login credentials"), qPrintable(f.state().errorMessage()));
        QCOMPARE(f.seen.first(), "loading");
        QVERIFY(!f.backend.client().currentSession());
        // The failure stays until the next action or auth event.
        QTest::qWait(20);
        QVERIFY(f.state().hasError());
    }

    void signUpOutcomes()
    {
        // Awaiting confirmation: a user without a session, and the follow-up sign-in refused.
        {
            Fixture f;
            QVERIFY(f.settle());
            // This answer has a user but no session, so the sign-up goes on to try a sign-in,
            // which takes the second answer. Its refusal counts as waiting for confirmation: the
            // result is false, but no error is held.
            f.backend.fake().respondJson(200, userJson(QStringLiteral("new-1"), QStringLiteral("new@example.com")));
            f.backend.fake().respondJson(400, authFailure("email_not_confirmed", "Email not confirmed"));
            const bool ok = runTask(f.notifier().signUpWithPassword(QStringLiteral("new@example.com"), QStringLiteral("secret1")));
            QVERIFY(!ok);
            QVERIFY(!f.state().hasError());
            QCOMPARE(describe(f.state()), "none");
        }
        // Ending with a session: true, and the state is the new user.
        {
            Fixture f;
            QVERIFY(f.settle());
            // Here the first answer already holds a session, so no follow-up sign-in is needed and
            // the 201 goes to the profile write.
            f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("new-2"), QStringLiteral("new2@example.com")));
            f.backend.fake().respond({201, {}, {}});
            const bool ok = runTask(f.notifier().signUpWithPassword(QStringLiteral("new2@example.com"), QStringLiteral("secret1")));
            QVERIFY(ok);
            QVERIFY(f.settle());
            QCOMPARE(describe(f.state()), "user:new-2");
        }
        // A refused sign-up: false with the failure.
        {
            Fixture f;
            QVERIFY(f.settle());
            f.backend.fake().respondJson(422, authFailure("user_already_exists", "User already registered"));
            QVERIFY(!runTask(f.notifier().signUpWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1"))));
            QVERIFY(f.state().hasError());
        }
    }

    void codeCheckCreatesTheProfileAndCountsItsFailure()
    {
        // Success: the code signs in and the profile is read (and exists).
        {
            Fixture f;
            QVERIFY(f.settle());
            f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("phone-1"), QString()));
            // The profile is found by the read, so no write follows; the count of exactly two
            // requests below depends on that.
            f.backend.fake().respondJson(200, Json{{"id", "phone-1"}, {"user_id", "phone-1"}});
            QVERIFY(runTask(f.notifier().verifyPhoneOtp(QStringLiteral("+256700000001"), QStringLiteral("123456"))));
            const auto &requests = f.backend.fake().requests();
            QCOMPARE(requests.size(), 2);
            QVERIFY(requests[1].url.path().endsWith("/rest/v1/profiles"));
        }
        // The profile cannot be read or made: the whole check fails although the session is stored.
        {
            Fixture f;
            QVERIFY(f.settle());
            f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("phone-2"), QString()));
            // The queued session answers the code check, and the handler then gives 500 to
            // whatever follows, however many profile requests are made.
            f.backend.fake().setHandler([](const backend::HttpRequest &) {
                return backend::HttpResponse{500, {}, R"({"message":"boom","code":"XX000"})"};
            });
            QVERIFY(!runTask(f.notifier().verifyPhoneOtp(QStringLiteral("+256700000002"), QStringLiteral("123456"))));
            // The session is stored before the profile step and is not undone when that step
            // fails. A false result therefore does not mean that the user is signed out.
            QVERIFY(f.backend.client().currentSession());
        }
        // A wrong code: false, nothing thrown, failure held.
        {
            Fixture f;
            QVERIFY(f.settle());
            f.backend.fake().respondJson(403, authFailure("otp_expired", "Token has expired or is invalid"));
            QVERIFY(!runTask(f.notifier().verifyPhoneOtp(QStringLiteral("+256700000003"), QStringLiteral("000000"))));
            QVERIFY(f.state().hasError());
        }
    }

    void codeRequestNeverThrows()
    {
        Fixture f;
        QVERIFY(f.settle());
        // Makes the next request fail outright instead of answering it. A throw would escape from
        // runTask and fail the test, so reaching the next check shows that the failure went into
        // the state.
        f.backend.fake().failNext();
        runTask(f.notifier().signInWithPhone(QStringLiteral("+256700000004")));
        QVERIFY(f.state().hasError());

        f.backend.fake().respondJson(200, Json::object());
        runTask(f.notifier().signInWithPhone(QStringLiteral("+256700000004")));
        // A successful request clears the held failure but signs nobody in; that takes the code
        // check.
        QCOMPARE(describe(f.state()), "none");
    }

    void tokenRefreshShowsLoadingThenTheSameUser()
    {
        Fixture f(QStringLiteral("user-1"));
        QVERIFY(f.settle());
        QCOMPARE(describe(f.state()), "user:user-1");
        f.seen.clear();
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-1")));
        // Called on the client and not on the notifier, so the change of state can come only from
        // the auth event.
        runTask(f.backend.client().auth().refreshSession());
        QVERIFY(f.settle());
        // The exact list rules out a passing "none" between the two, which would look like a
        // sign-out to a watcher.
        QCOMPARE(f.seen, (QStringList{"loading", "user:user-1"}));
    }

    void signOutUnreachablePassesTheFailureAndEndsSignedOut()
    {
        Fixture f(QStringLiteral("user-1"));
        QVERIFY(f.settle());
        f.backend.fake().failNext();
        bool failed = false;
        try {
            // Unlike the other actions, sign-out lets the transport failure through to its caller,
            // who has to be ready to catch it.
            runTask(f.notifier().signOut());
        } catch (const TransportError &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(f.settle());
        // The local session is dropped even though the server could not be reached, so the user
        // ends signed out here in either case.
        QCOMPARE(describe(f.state()), "none");
        QVERIFY(!f.container.read(currentUserProvider));
    }

    void anAuthEventReplacesAHeldFailure()
    {
        Fixture f;
        QVERIFY(f.settle());
        f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        QVERIFY(!runTask(f.notifier().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("wrong"))));
        QVERIFY(f.state().hasError());
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-9")));
        f.backend.fake().respond({201, {}, {}});
        // Signs in through the client, bypassing the notifier. No action of authProvider runs, so
        // what replaces the held failure is the event itself.
        runTask(f.backend.client().auth().signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
        QVERIFY(f.settle());
        QCOMPARE(describe(f.state()), "user:user-9");
    }
};

// Providers and the fake backend need an event loop but no window, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestAuthProviders)
#include "tst_auth_providers.moc"
