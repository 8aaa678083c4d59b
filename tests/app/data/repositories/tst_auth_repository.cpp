// AuthRepository over a fake backend: what each sign-in path sends to the auth service and to the
// profiles table, which failures are ignored, and what reaches the caller.

#include "core/backend/backend_error.h"
#include "data/repositories/auth_repository.h"
#include "support/async.h"
#include "support/auth_answers.h"
#include "support/fake_backend.h"

#include <QTest>
#include <QUrlQuery>

#include <functional>

using namespace kavri::data;
using kavri::backend::AuthEvent;
using kavri::backend::AuthException;
using kavri::backend::AuthOutcome;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::backend::TransportError;
using kavri::backend::toString;
using kavri::test::failureOf;
using kavri::test::FakeBackend;
using kavri::test::jsonBody;
using kavri::test::queryItems;
using kavri::test::runTask;
using kavri::test::sessionAnswerFor;
using kavri::test::userJson;

// A data column carries its values through Qt's meta-type system, so the whole update struct has
// to be known there. The macro specializes a template of the global namespace and therefore stands
// outside the unnamed one below.
Q_DECLARE_METATYPE(AuthRepository::ProfileUpdate)
// Scripts the answer to a follow-up request.
using Script = std::function<void(FakeBackend &)>;
// With the step itself in the data row, a refusal from the service and a dropped connection can
// share one test body, which just calls the script at the point where the second answer is due.
Q_DECLARE_METATYPE(Script)

namespace {
using Items = QList<QPair<QString, QString>>;

// The two fields come back to the tests as AuthException::code() and message(). The HTTP status is
// not part of this body; it goes to respondJson separately.
Json authFailure(const char *code, const char *message)
{
    return Json{{"code", code}, {"message", message}};
}

// The auth path after /auth/v1 ("/token", "/signup"), or the REST path after /rest/v1 ("profiles").
QString pathOf(const HttpRequest &r)
{
    // QUrl::path() leaves the query out, so filters and grant types are checked separately through
    // queryItems.
    const QString path = r.url.path();
    // The auth prefix has no closing slash and the REST prefix has one, which is why
    // "/auth/v1/token" becomes "/token" while "/rest/v1/profiles" becomes "profiles".
    for (const QString &prefix : {QStringLiteral("/auth/v1"), QStringLiteral("/rest/v1/")}) {
        if (path.startsWith(prefix))
            return path.mid(prefix.size());
    }
    // A path under neither prefix comes back whole, so a request to a wrong base shows up in the
    // failed comparison.
    return path;
}

// One comparison of this list checks how many requests went out, in which order, and with which
// method and target, for example "POST /token" followed by "POST profiles".
QStringList paths(FakeBackend &backend)
{
    QStringList out;
    for (const HttpRequest &r : backend.fake().requests())
        out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + pathOf(r));
    return out;
}

// Comparing dumped text makes key order count: the expected bodies are not alphabetical ("type"
// comes before "phone"), so they match only while the order of insertion is kept.
QByteArray js(const Json &json)
{
    return kavri::backend::dumpJson(json);
}

// The profiles upsert every sign-in path sends: merged on id, nothing asked back.
void verifyUpsert(const HttpRequest &r, const QByteArray &body, const QByteArray &bearer)
{
    // A failing QCOMPARE normally returns from this helper alone and the calling test goes on, so
    // the callers use the helper as their last step.
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(pathOf(r), "profiles");
    QCOMPARE(queryItems(r.url), (Items{{"on_conflict", "id"}}));
    // With merge-duplicates PostgREST updates an existing row instead of refusing the duplicate
    // id, and touches just the columns in the body.
    QCOMPARE(r.header("Prefer"), QByteArray("resolution=merge-duplicates,return=minimal"));
    QCOMPARE(r.header("Authorization"), "Bearer " + bearer); // written as the user just signed in
    // The raw bytes are compared, so an extra column or a changed key order fails as well.
    QCOMPARE(r.body, body);
}
} // namespace

// Each test builds its own FakeBackend, so no session or request log passes from one to the next.
// Answers are queued before the call that uses them and are taken in that order, which makes the
// order of the respond lines part of the test.
class TestAuthRepository : public QObject
{
    Q_OBJECT
private slots:
    // The repository reports whatever session its client holds. A FakeBackend given a user id
    // starts signed in with the token "access-" plus that id, here "access-user-1"; one without an
    // id starts signed out.
    void currentUserFollowsTheClient()
    {
        FakeBackend signedOut;
        QVERIFY(!AuthRepository(signedOut.client()).currentUser());
        QVERIFY(!AuthRepository(signedOut.client()).currentSession());

        FakeBackend signedIn(QStringLiteral("user-1"));
        const AuthRepository repo(signedIn.client());
        QCOMPARE(repo.currentUser()->id(), "user-1");
        QCOMPARE(repo.currentSession()->accessToken(), "access-user-1");
    }

    void authStateChangesReplayTheLatestEvent()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        QStringList first;
        auto firstSub = repo.authStateChanges([&](const AuthEvent &e) { first.append(toString(e.event)); });
        // No task has run since the subscription, so the replayed event must have arrived inside
        // the authStateChanges call itself.
        QCOMPARE(first, QStringList{"initialSession"});

        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-1")));
        // Answers the profile upsert that follows the sign-in. The body is empty because the
        // upsert asks for nothing back.
        backend.fake().respond({201, {}, {}});
        runTask(repo.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));

        // A listener that comes later starts with the sign-in, not with the start-up event.
        QList<AuthEvent> later;
        auto laterSub = repo.authStateChanges([&](const AuthEvent &e) { later.append(e); });
        QCOMPARE(later.size(), 1);
        QCOMPARE(toString(later[0].event), "signedIn");
        QCOMPARE(later[0].session->user().id(), "user-1");
        // The first listener was there for both events and holds them in order, while the later
        // one got a replay of the newest alone.
        QCOMPARE(first, (QStringList{"initialSession", "signedIn"}));

        // Cancelling before the sign-out is what tells the two listeners apart: the first stays at
        // two entries and the later one still receives "signedOut".
        firstSub.cancel();
        backend.fake().respond({204, {}, {}});
        runTask(repo.signOut());
        QCOMPARE(first.size(), 2); // cancelled listeners hear nothing more
        QCOMPARE(toString(later.constLast().event), "signedOut");
    }

    void passwordSignInRefreshesTheProfileEmail()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        // The service reports the address in lower case; the row gets it as typed.
        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-1"), QStringLiteral("ana@example.com")));
        // The second queued answer belongs to the upsert. Without it the follow-up request would
        // have no scripted reply.
        backend.fake().respond({201, {}, {}});
        const AuthOutcome outcome = runTask(repo.signInWithPassword(QStringLiteral("Ana@Example.com"), QStringLiteral("secret1")));

        QCOMPARE(outcome.session->accessToken(), "access-user-1");
        QCOMPARE(outcome.user->id(), "user-1");
        QCOMPARE(repo.currentUser()->id(), "user-1");
        // The order is forced by the data: the row needs the user id, and the write needs the
        // access token, and both come from the /token answer.
        QCOMPARE(paths(backend), (QStringList{"POST /token", "POST profiles"}));
        QCOMPARE(js(jsonBody(backend.fake().requests()[0])), QByteArray(R"({"email":"Ana@Example.com","password":"secret1"})"));
        // A plain sign-in sends no first_name, so the merge leaves a stored name as it is. The
        // sign-up paths do add that column.
        verifyUpsert(backend.fake().requests()[1], R"({"id":"user-1","user_id":"user-1","email":"Ana@Example.com"})",
                     "access-user-1");
    }

    // The write can fail in two ways, as an HTTP error answer or as a transport failure with no
    // answer at all. Both must be swallowed, and they surface as different exception types
    // elsewhere.
    void refusedProfileWriteKeepsTheSignIn_data()
    {
        QTest::addColumn<bool>("networkDown");
        QTest::newRow("row rights refused") << false;
        QTest::newRow("network down") << true;
    }
    void refusedProfileWriteKeepsTheSignIn()
    {
        QFETCH(bool, networkDown);
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-1")));
        if (networkDown)
            backend.fake().failNext();
        else
            backend.fake().respondJson(403, Json{{"code", "42501"}, {"message", "new row violates row-level security policy"}});
        // If the failed write leaked out of the task, runTask would throw here and the outcome
        // would never be checked.
        const AuthOutcome outcome = runTask(repo.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
        QCOMPARE(outcome.session->accessToken(), "access-user-1");
        QVERIFY(repo.currentSession());
        // Two requests show that the profile write was really tried, and that it was not repeated
        // after failing.
        QCOMPARE(paths(backend), (QStringList{"POST /token", "POST profiles"}));
    }

    void wrongPasswordWritesNoProfile()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        // failureOf runs the task and hands back the exception, so the test can look at its fields
        // and not just at its type.
        const AuthException e = failureOf<AuthException>(
            repo.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("wrong")));
        QCOMPARE(e.code(), "invalid_credentials");
        QCOMPARE(e.message(), "Invalid login credentials");
        QVERIFY(!repo.currentSession());
        // A refused sign-in yields no user id and no token, so the flow has to stop before the
        // upsert.
        QCOMPARE(paths(backend), QStringList{"POST /token"});
    }

    void signUpWithSessionWritesTheLocalPartAsFirstName_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("plain") << "ana.b@example.com" << "ana.b";
        QTest::newRow("up to the first @") << "a@b@example.com" << "a";
        QTest::newRow("no @: the whole text") << "ana" << "ana";
        // An empty local part is still sent, as "first_name":"", because the expected row below
        // always has that key.
        QTest::newRow("@ first: empty") << "@example.com" << "";
    }
    void signUpWithSessionWritesTheLocalPartAsFirstName()
    {
        QFETCH(QString, email);
        QFETCH(QString, firstName);
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        // This sign-up answer already holds a session, which is what lets the repository skip the
        // password sign-in and write the profile at once.
        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-5"), email));
        backend.fake().respond({201, {}, {}});
        const AuthOutcome outcome = runTask(repo.signUpWithPassword(email, QStringLiteral("secret1")));
        QCOMPARE(outcome.session->user().id(), "user-5");

        QCOMPARE(paths(backend), (QStringList{"POST /signup", "POST profiles"})); // no follow-up sign-in
        // The address goes out twice, once as the login and once inside "data", the user metadata
        // of the sign-up.
        const Json expectedSignUp{{"email", email}, {"password", "secret1"}, {"data", {{"email", email}}}};
        QCOMPARE(js(jsonBody(backend.fake().requests()[0])), js(expectedSignUp));
        // Built as Json because the address changes per row. The keys must be listed in the order
        // the repository sends them, since the dumped texts are compared.
        const Json expectedRow{{"id", "user-5"}, {"user_id", "user-5"}, {"email", email}, {"first_name", firstName}};
        verifyUpsert(backend.fake().requests()[1], js(expectedRow), "access-user-5");
    }

    void signUpOfAConfirmedAccountSignsItIn()
    {
        // The service answers a sign-up for a known address with a stand-in user and no session; the
        // password sign-in then reaches the real account, whose id the row must get.
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        // A bare user without a session makes the repository try the password sign-in. The three
        // answers are queued in the order sign-up, sign-in, profile write.
        backend.fake().respondJson(200, userJson(QStringLiteral("stand-in"), QStringLiteral("ana@example.com")));
        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-1")));
        backend.fake().respond({201, {}, {}});
        const AuthOutcome outcome = runTask(repo.signUpWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));

        QCOMPARE(outcome.session->accessToken(), "access-user-1"); // the sign-in answer replaced the sign-up's
        QCOMPARE(outcome.user->id(), "user-1");
        QCOMPARE(repo.currentUser()->id(), "user-1");
        // The upsert waits for the sign-in. Sent straight after the sign-up, it would carry the id
        // from the first answer and have no session to be written with.
        QCOMPARE(paths(backend), (QStringList{"POST /signup", "POST /token", "POST profiles"}));
        // The token endpoint tells the kinds of sign-in apart by this query item; the address and
        // password travel in the body.
        QCOMPARE(queryItems(backend.fake().requests()[1].url), (Items{{"grant_type", "password"}}));
        QCOMPARE(js(jsonBody(backend.fake().requests()[1])), QByteArray(R"({"email":"ana@example.com","password":"secret1"})"));
        verifyUpsert(backend.fake().requests()[2],
                     R"({"id":"user-1","user_id":"user-1","email":"ana@example.com","first_name":"ana"})", "access-user-1");
    }

    void signUpAwaitingConfirmationWritesNothing_data()
    {
        QTest::addColumn<Script>("followUp");
        // This is the ordinary case of a new account: the sign-up succeeded, but the service
        // refuses a password sign-in until the address is confirmed.
        QTest::newRow("address not confirmed") << Script([](FakeBackend &b) {
            b.fake().respondJson(400, authFailure("email_not_confirmed", "Email not confirmed"));
        });
        // failNext takes its place in line with the answers. Called after the sign-up answer was
        // queued, it hits the follow-up sign-in and not the sign-up.
        QTest::newRow("network down") << Script([](FakeBackend &b) { b.fake().failNext(); });
    }
    void signUpAwaitingConfirmationWritesNothing()
    {
        QFETCH(Script, followUp);
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        backend.fake().respondJson(200, userJson(QStringLiteral("user-9"), QStringLiteral("new@example.com")));
        // Must come after the sign-up answer is queued, or the sign-up itself would get the
        // failure.
        followUp(backend);
        const AuthOutcome outcome = runTask(repo.signUpWithPassword(QStringLiteral("new@example.com"), QStringLiteral("secret1")));
        // An outcome with a user and no session is how the caller learns that confirmation is
        // still due. The failed follow-up is not reported as an error.
        QVERIFY(!outcome.session);
        QCOMPARE(outcome.user->id(), "user-9"); // the sign-up answer stands
        QVERIFY(!repo.currentSession());
        // There is no third request, because without a session the profile could not be written as
        // the new user.
        QCOMPARE(paths(backend), (QStringList{"POST /signup", "POST /token"}));
    }

    void signUpFailures()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        // A refusal of the sign-up itself does reach the caller, unlike a failure of the follow-up
        // sign-in or of the profile write.
        backend.fake().respondJson(422, authFailure("weak_password", "Password should be at least 6 characters."));
        QCOMPARE(failureOf<AuthException>(repo.signUpWithPassword(QStringLiteral("a@b.c"), QStringLiteral("1"))).code(),
                 "weak_password");
        // The password sign-in is tried only after an accepted sign-up, so a weak password ends
        // the flow after one request.
        QCOMPARE(paths(backend), QStringList{"POST /signup"});

        // A refused profile write after a sign-up that signed in is ignored.
        backend.fake().clear();
        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-5")));
        backend.fake().respondJson(403, Json{{"code", "42501"}, {"message", "permission denied"}});
        const AuthOutcome outcome = runTask(repo.signUpWithPassword(QStringLiteral("a@b.c"), QStringLiteral("secret1")));
        QCOMPARE(outcome.user->id(), "user-5");
        QVERIFY(repo.currentSession());
    }

    void phoneCodeSignIn()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        // Asking for a code creates no session, so an empty object is answer enough. The session
        // arrives with the /verify answer below.
        backend.fake().respondJson(200, Json::object());
        runTask(repo.signInWithPhone(QStringLiteral("+256 700 000001")));
        const HttpRequest &otp = backend.fake().lastRequest();
        QCOMPARE(pathOf(otp), "/otp");
        // The number as typed, and a new number gets an account.
        QCOMPARE(js(jsonBody(otp)),
                 QByteArray(R"({"phone":"+256 700 000001","channel":"sms","create_user":true,"data":{}})"));

        backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-7")));
        // The number is passed with its spaces again and must reach the service unchanged, so that
        // both requests name the same phone.
        const AuthOutcome outcome = runTask(repo.verifyPhoneOtp(QStringLiteral("+256 700 000001"), QStringLiteral("123456")));
        QCOMPARE(outcome.session->user().id(), "user-7");
        QCOMPARE(repo.currentUser()->id(), "user-7");
        QCOMPARE(pathOf(backend.fake().lastRequest()), "/verify");
        QCOMPARE(js(jsonBody(backend.fake().lastRequest())), QByteArray(R"({"type":"sms","phone":"+256 700 000001","token":"123456"})"));
        QCOMPARE(backend.fake().requestCount(), 2); // no profile write on this path
    }

    void phoneCodeFailures()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());

        backend.fake().respondJson(403, authFailure("otp_expired", "Token has expired or is invalid"));
        QCOMPARE(failureOf<AuthException>(repo.verifyPhoneOtp(QStringLiteral("+256700000001"), QStringLiteral("000000"))).code(),
                 "otp_expired");

        // A check the service answers with a user but no session does not count as signed in.
        backend.fake().respondJson(200, userJson(QStringLiteral("user-7"), QString()));
        // The repository turns this successful answer into an AuthException of its own. The
        // wording is not fixed here, just that there is some text to show.
        const AuthException e = failureOf<AuthException>(repo.verifyPhoneOtp(QStringLiteral("+256700000001"), QStringLiteral("123456")));
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!repo.currentSession());

        // Sending the code is the whole purpose of the call, so a transport failure is passed on
        // and not swallowed as it is for the profile write.
        backend.fake().failNext();
        QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repo.signInWithPhone(QStringLiteral("+256700000001"))));
        backend.fake().respondJson(429, authFailure("over_sms_send_rate_limit", "Too many requests"));
        // The HTTP status survives into the exception, which lets a caller recognise the rate
        // limit by 429 as well as by its code.
        QCOMPARE(failureOf<AuthException>(repo.signInWithPhone(QStringLiteral("+256700000001"))).status(), 429);
    }

    void passwordResetMail()
    {
        FakeBackend backend;
        const AuthRepository repo(backend.client());
        backend.fake().respondJson(200, Json::object());
        runTask(repo.sendPasswordReset(QStringLiteral("ana@example.com")));
        const HttpRequest &r = backend.fake().lastRequest();
        QCOMPARE(pathOf(r), "/recover");
        QVERIFY(!QUrlQuery(r.url).hasQueryItem(QStringLiteral("redirect_to"))); // the service's default applies
        QCOMPARE(r.body, QByteArray(R"({"email":"ana@example.com"})"));

        // A lost connection has to surface, or the user would wait for a mail that was never
        // requested.
        backend.fake().failNext();
        QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repo.sendPasswordReset(QStringLiteral("ana@example.com"))));
    }

    void signOutWithTheNetworkDownLeavesTheDeviceSignedOut()
    {
        FakeBackend backend(QStringLiteral("user-1"));
        const AuthRepository repo(backend.client());
        QList<AuthEvent> events;
        // Subscribing replays the start-up event first, so the checks below look at the last entry
        // and not at the list as a whole.
        auto sub = repo.authStateChanges([&](const AuthEvent &e) { events.append(e); });
        backend.fake().failNext(QStringLiteral("network unreachable"));

        // Sign-out does both things: it reports the transport failure and still drops the session
        // on the device. The checks that follow hold although the call threw.
        const TransportError e = failureOf<TransportError>(repo.signOut());
        QCOMPARE(QString::fromUtf8(e.what()), "network unreachable");
        QVERIFY(!repo.currentSession());
        QCOMPARE(toString(events.constLast().event), "signedOut");
        QVERIFY(!events.constLast().session);
        QVERIFY(!backend.storage().contains(backend.client().config().sessionStorageKey())); // the stored session is gone too

        // Only this device's session ends.
        const HttpRequest &logout = backend.fake().lastRequest();
        QCOMPARE(pathOf(logout), "/logout");
        QCOMPARE(queryItems(logout.url), (Items{{"scope", "local"}}));
        // The request still carries the old token, so it has to be taken from the session before
        // that session is cleared.
        QCOMPARE(logout.header("Authorization"), QByteArray("Bearer access-user-1"));
    }

    void updateProfileSendsTheGivenColumns_data()
    {
        QTest::addColumn<AuthRepository::ProfileUpdate>("update");
        QTest::addColumn<QByteArray>("body");
        // A null QString still sets the optional field, so the column is sent as "" and the bio is
        // emptied. Fields left unset do not appear in the body at all.
        QTest::newRow("empty bio is written") << AuthRepository::ProfileUpdate{.bio = QString()} << QByteArray(R"({"bio":""})");
        QTest::newRow("cover picker") << AuthRepository::ProfileUpdate{.coverPhoto = QStringLiteral("avatars/u1/cover.jpg?v=1")}
                                      << QByteArray(R"({"cover_photo":"avatars/u1/cover.jpg?v=1"})");
        // Designated initializers must follow the order in which the members are declared, and the
        // expected body shows the columns in that same order with the two photos left out.
        QTest::newRow("shop editor, in column order")
            << AuthRepository::ProfileUpdate{.firstName = QStringLiteral("Amina"), .bio = QStringLiteral("Shoes"),
                                             .country = QStringLiteral("Uganda"), .city = QStringLiteral("Kampala")}
            << QByteArray(R"({"first_name":"Amina","bio":"Shoes","country":"Uganda","city":"Kampala"})");
        // The values are positional here, so they stand for first name, profile photo, cover
        // photo, bio, country and city. Reordering the struct's members would shift them.
        QTest::newRow("all six")
            << AuthRepository::ProfileUpdate{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("c"),
                                             QStringLiteral("b"), QStringLiteral("UG"), QStringLiteral("K")}
            << QByteArray(R"({"first_name":"A","profile_photo":"p","cover_photo":"c","bio":"b","country":"UG","city":"K"})");
    }
    void updateProfileSendsTheGivenColumns()
    {
        QFETCH(AuthRepository::ProfileUpdate, update);
        QFETCH(QByteArray, body);
        FakeBackend backend(QStringLiteral("user-1"));
        const AuthRepository repo(backend.client());
        backend.fake().respond({204, {}, {}});
        runTask(repo.updateProfile(update));
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &r = backend.fake().lastRequest();
        QCOMPARE(r.method, QByteArray("PATCH"));
        QCOMPARE(pathOf(r), "profiles");
        // The update finds its row by user_id, while the sign-in upsert merges on id. Both columns
        // get the same user id there, so they point at the same row.
        QCOMPARE(queryItems(r.url), (Items{{"user_id", "eq.user-1"}}));
        QCOMPARE(r.header("Prefer"), QByteArray("return=minimal"));
        QCOMPARE(r.body, body);
    }

    // Signed out, the call finishes quietly without a request, as there is no user id to filter
    // by. Signed in, both a refusal and a transport failure reach the caller, because here the
    // profile write is what was asked for.
    void updateProfileSignedOutAndFailing()
    {
        FakeBackend signedOut;
        runTask(AuthRepository(signedOut.client()).updateProfile({.bio = QStringLiteral("Shoes")}));
        QCOMPARE(signedOut.fake().requestCount(), 0);

        FakeBackend backend(QStringLiteral("user-1"));
        const AuthRepository repo(backend.client());
        backend.fake().respondJson(403, Json{{"code", "42501"}, {"message", "permission denied for table profiles"}});
        // The exception keeps the database's own error code from the body, not just the HTTP
        // status.
        QCOMPARE(failureOf<BackendError>(repo.updateProfile({.city = QStringLiteral("Gulu")})).code(), "42501");
        backend.fake().failNext();
        QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repo.updateProfile({.city = QStringLiteral("Gulu")})));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
