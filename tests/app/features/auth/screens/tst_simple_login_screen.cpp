// The sign-in page: its State decides validation, outcomes, messages, pauses and navigation over
// the fake backend; the view tests check that the controls reach the State and show its state.

#include "features/auth/screens/simple_login_screen_state.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace kavri;
using kavri::auth::SimpleLoginScreenState;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::jsonBody;
using kavri::test::sessionAnswerFor;
using kavri::test::userJson;

namespace {

// The expected bar colours are written out here instead of being read from the app, so a changed
// colour there makes the tests fail.
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kGreen(0x10, 0xB9, 0x81);

// Code and text each go under two keys. The code picks the expected message in the failure tests,
// and the text is what a server would add.
Json authFailure(const char *code, const char *message)
{
    return Json{{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}};
}

// A missing key gives an empty string, so the comparison in the test fails with a readable
// difference. The check has to come first because a const object cannot supply a missing key. A
// value that is present must be a string.
QString field(const HttpRequest &request, const char *key)
{
    const Json body = jsonBody(request);
    return body.contains(key) ? QString::fromStdString(body[key].get<std::string>()) : QString();
}

// A State over the fixture, with the sign-in state settled so its busy flag is false.
std::unique_ptr<SimpleLoginScreenState> openState(AppFixture &f)
{
    // The State uses the fixture's context, so it must go first. The tests declare it after the
    // fixture, and C++ destroys locals in reverse order.
    auto state = std::make_unique<SimpleLoginScreenState>(f.context);
    // qFail() records the failure but does not leave the function, so the State is returned even
    // after a timeout and the caller goes on.
    if (!QTest::qWaitFor([&] { return !state->busy(); }, 5000))
        QTest::qFail("the sign-in state did not settle", __FILE__, __LINE__);
    return state;
}

// Brings the form into the wanted condition. The mode has to be set first: toggleMode() empties
// both fields, so switching after setEmail() and setPassword() would throw away what was just
// filled in.
void fill(SimpleLoginScreenState &state, bool signUp, bool agreed, const QString &email, const QString &password)
{
    // There is only a toggle, so it is called just when the mode differs.
    if (state.signUp() != signUp)
        state.toggleMode();
    state.setAgreedToTerms(agreed);
    state.setEmail(email);
    state.setPassword(password);
}

// The message bar as it is at the moment of the call. The fixture owns it, so the reference must
// not outlive the fixture.
const ui::MessageBar &bar(AppFixture &f)
{
    return f.context.messages()->current();
}

} // namespace

// The first group of tests drives the State directly and reads the message bar, the route and the
// recorded requests. The second loads the page and works its controls. Each test builds its own
// fixture, so only the global guestMode can pass from one to the next.
class TestSimpleLoginScreen : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and every data row. The flag is global and outlives the
    // fixtures, so without the reset a test that ends as a guest would let the next one past the
    // router.
    void init() { guestMode = false; }

    // ---- State ----

    void formRulesStopAtTheFirstFailure_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");

        const QString fill = QStringLiteral("Please fill in all fields");
        QTest::newRow("empty e-mail") << false << true << "" << "secret1" << fill;
        QTest::newRow("blank e-mail is empty once trimmed") << false << true << "   " << "secret1" << fill;
        // Breaks two rules at once, a missing @ and an empty password. The expected message tells
        // which one is tested first.
        QTest::newRow("emptiness before the @ rule") << false << true << "ana" << "" << fill;
        // The password has three characters and would fail as well, so this row shows that the
        // address is judged before the length.
        QTest::newRow("no @") << false << true << "ana.example.com" << "abc" << "Please enter a valid email";
        // Five characters, one below the limit of six.
        QTest::newRow("short password") << false << true << "ana@example.com" << "12345"
                                        << "Password must be at least 6 characters";
        // Everything else is valid, so the missing tick is the sole reason to refuse.
        QTest::newRow("sign-up without the tick") << true << false << "ana@example.com" << "secret1"
                                                  << "Please agree to our Terms & Conditions and Privacy Policy";
    }

    void formRulesStopAtTheFirstFailure()
    {
        QFETCH(bool, signUp);
        QFETCH(bool, agreed);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);

        AppFixture f;
        auto state = openState(f);
        fill(*state, signUp, agreed, email, password);
        state->submit();
        // Lets a request sent by mistake reach the fake backend before the count below is read.
        f.view.settle(10);

        QVERIFY(f.context.messages()->shown());
        QCOMPARE(bar(f).text, message);
        QCOMPARE(bar(f).background, kRed);
        QCOMPARE(bar(f).radius, 10);
        QCOMPARE(f.backend.fake().requestCount(), 0);
        // A refused form leaves the user in the mode they were in.
        QCOMPARE(state->signUp(), signUp);
    }

    void successWelcomesThenGoesHomeAfterThePause_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pauseMs");

        // Sign-in does not ask for the tick; sign-up pauses 800 ms and then 500 ms more.
        QTest::newRow("sign-in without the tick") << false << false << "/auth/v1/token" << "Welcome back!" << 500;
        QTest::newRow("sign-up") << true << true << "/auth/v1/signup" << "Account created! Welcome to KAVRI!" << 1300;
    }

    void successWelcomesThenGoesHomeAfterThePause()
    {
        QFETCH(bool, signUp);
        QFETCH(bool, agreed);
        QFETCH(QString, endpoint);
        QFETCH(QString, message);
        QFETCH(int, pauseMs);

        AppFixture f;
        auto state = openState(f);
        // Sign-in and sign-up both get a complete session here, so the sign-up row needs no
        // confirmation by e-mail.
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-9")));
        f.backend.fake().respond({201, {}, {}}); // profile row
        // The e-mail is sent trimmed, the password as typed (its blank counts towards the six).
        fill(*state, signUp, agreed, QStringLiteral("  ana@example.com  "), QStringLiteral(" abc12"));
        state->submit();

        QTRY_VERIFY(f.context.messages()->shown());
        // Started when the test notices the message, which is a little after the State's own pause
        // began. The measured time can therefore be shorter than the real one.
        QElapsedTimer sinceMessage;
        sinceMessage.start();
        QCOMPARE(bar(f).text, message);
        QCOMPARE(bar(f).background, kGreen);
        QCOMPARE(bar(f).icon, "check_circle");
        QCOMPARE(bar(f).iconGap, 8);
        QCOMPARE(bar(f).radius, 10);
        QCOMPARE(bar(f).durationMs, 4000);

        // The first recorded request is the sign-in or sign-up itself; the profile row comes after
        // it.
        const HttpRequest &sent = f.backend.fake().requests().first();
        QCOMPARE(sent.url.path(), endpoint);
        QCOMPARE(field(sent, "email"), "ana@example.com");
        QCOMPARE(field(sent, "password"), " abc12");

        // The message comes first and the page stays: navigating at once would fail here.
        QVERIFY(f.router.location() != "/home");
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), QStringLiteral("/home"), 5000);
        // Nine tenths absorb the late start of the clock: at least 450 ms for a pause of 500, and
        // 1170 ms for 1300.
        QVERIFY2(sinceMessage.elapsed() >= pauseMs * 9 / 10, qPrintable(QString::number(sinceMessage.elapsed())));
    }

    void failuresReadAsTheirMessage_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<int>("status"); // 0: the service cannot be reached
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");

        QTest::newRow("wrong password") << false << 400 << QByteArray("invalid_credentials")
                                        << QByteArray("Invalid login credentials") << "Wrong email or password.";
        QTest::newRow("unconfirmed address") << false << 400 << QByteArray("email_not_confirmed")
                                             << QByteArray("Email not confirmed")
                                             << "Please confirm your email first, then try logging in.";
        // Status 0 makes the test call failNext() in place of queueing an answer, so code and text
        // stay empty.
        QTest::newRow("network failure") << false << 0 << QByteArray() << QByteArray()
                                         << "Something went wrong. Please try again.";
        QTest::newRow("sign-up, address taken") << true << 422 << QByteArray("user_already_exists")
                                                << QByteArray("User already registered")
                                                << "Email already registered. Try logging in instead.";
        // The server's text about the database must not reach the user, who gets the general
        // message.
        QTest::newRow("sign-up, server fault") << true << 500 << QByteArray("unexpected_failure")
                                               << QByteArray("Database error saving new user")
                                               << "Something went wrong. Please try again.";
    }

    void failuresReadAsTheirMessage()
    {
        QFETCH(bool, signUp);
        QFETCH(int, status);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);

        AppFixture f;
        auto state = openState(f);
        if (status == 0)
            f.backend.fake().failNext();
        else
            f.backend.fake().respondJson(status, authFailure(code.constData(), text.constData()));
        // The terms are ticked in every row, so the sign-up rows get past the form rules and reach
        // the backend.
        fill(*state, signUp, true, QStringLiteral("ana@example.com"), QStringLiteral("secret1"));
        state->submit();

        QTRY_VERIFY(f.context.messages()->shown());
        QCOMPARE(bar(f).text, message);
        QCOMPARE(bar(f).background, kRed);
        // The mode and the address survive a failure, so the user can correct the entry and try
        // again.
        QCOMPARE(state->signUp(), signUp);
        QCOMPARE(state->email(), "ana@example.com");
        // Longer than the 500 ms pause after a successful sign-in, so a move to /home scheduled by
        // mistake would have happened by now.
        f.view.settle(600);
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));
    }

    void failureBarIsRedForFourSeconds()
    {
        AppFixture f;
        auto state = openState(f);
        f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        fill(*state, false, false, QStringLiteral("ana@example.com"), QStringLiteral("wrong-pass"));
        state->submit();

        QTRY_VERIFY(f.context.messages()->shown());
        // Runs from the moment the test sees the bar, slightly later than the bar's own clock.
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(bar(f).background, kRed);
        QCOMPARE(bar(f).foreground, QColor(Qt::white));
        // Allows up to half a second between showing the bar and this check, out of its 4000 ms.
        QVERIFY(f.context.messages()->remainingMs() > 3500);
        QTRY_VERIFY_WITH_TIMEOUT(!f.context.messages()->shown(), 5000);
        // The limit is 3800 and not 4000 because the measurement began late.
        QVERIFY2(shown.elapsed() >= 3800, qPrintable(QString::number(shown.elapsed())));
    }

    void signUpAwaitingConfirmationLeavesSignInModeFilled()
    {
        AppFixture f;
        auto state = openState(f);
        // A user without a session, then the follow-up sign-in refused until the address is confirmed.
        f.backend.fake().respondJson(200, userJson(QStringLiteral("new-1"), QStringLiteral("new@example.com")));
        // This second answer decides the outcome: the code for an unconfirmed address turns the
        // sign-up into the request to check the mail.
        f.backend.fake().respondJson(400, authFailure("email_not_confirmed", "Email not confirmed"));
        fill(*state, true, true, QStringLiteral("new@example.com"), QStringLiteral("secret1"));
        // Attached after fill(), which has already toggled the mode once. Only the change made by
        // the State itself is counted.
        QSignalSpy modeChanges(state.get(), &SimpleLoginScreenState::signUpChanged);
        state->submit();

        QTRY_VERIFY(f.context.messages()->shown());
        QCOMPARE(bar(f).text, "Account created. Please check your email to confirm, then log in.");
        // The bar is red although the account exists, because the user is not signed in yet.
        QCOMPARE(bar(f).background, kRed);
        QCOMPARE(state->signUp(), false);
        // A single change: the mode does not flicker on the way to sign-in.
        QCOMPARE(modeChanges.size(), 1);
        QCOMPARE(state->email(), "new@example.com");
        // Unlike toggleMode(), this switch keeps both fields, so the user can log in directly
        // after confirming.
        QCOMPARE(state->password(), "secret1");
        QCOMPARE(state->agreedToTerms(), true);
        QCOMPARE(state->submitLabel(), "Log In");
    }

    void modeSwitchEmptiesTheFieldsOnly()
    {
        AppFixture f;
        auto state = openState(f);
        QCOMPARE(state->title(), "Welcome Back");
        QCOMPARE(state->subtitle(), "Sign in to continue");
        // Prompt and action are two texts that the page shows side by side. Joined, they must read
        // as one sentence, blank included.
        QCOMPARE(state->switchPrompt() + state->switchAction(), "Don't have an account? Sign Up");

        // Every value that the switch could touch is set away from its default first, so the
        // checks below can tell an emptied value from one that was never set.
        state->setEmail(QStringLiteral("ana@example.com"));
        state->setPassword(QStringLiteral("secret1"));
        state->setAgreedToTerms(true);
        state->togglePasswordVisibility();
        state->toggleMode();

        QVERIFY(state->signUp());
        QCOMPARE(state->title(), "Create Account");
        // The dash lies outside ASCII, so the expected text is decoded as UTF-8 explicitly.
        QCOMPARE(state->subtitle(), QString::fromUtf8("Join KAVRI \u2014 Buy & Sell Anything"));
        QCOMPARE(state->submitLabel(), "Create Account");
        QCOMPARE(state->switchPrompt() + state->switchAction(), "Already have an account? Log In");
        QCOMPARE(state->email(), QString());
        QCOMPARE(state->password(), QString());
        // The tick and the visible password are choices about the page, not entries in the form,
        // and carry over to the other mode.
        QVERIFY(state->agreedToTerms());
        QVERIFY(state->showPassword());
    }

    void nothingMoreOnceTheScreenIsGone()
    {
        // Gone while the call runs: no message.
        {
            AppFixture f;
            auto state = openState(f);
            f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
            fill(*state, false, false, QStringLiteral("ana@example.com"), QStringLiteral("secret1"));
            state->submit();
            // Destroys the State while the request is still under way, as leaving the page would.
            state.reset();
            // The call goes on without the State. The test waits until its answer has been taken
            // and the sign-in state has settled; checking for a message earlier would prove
            // nothing.
            QTRY_COMPARE(f.backend.fake().pendingAnswers(), 0);
            QVERIFY(QTest::qWaitFor([&] { return !f.container.read(authProvider).isLoading(); }, 5000));
            f.view.settle(50);
            QVERIFY(!f.context.messages()->shown());
        }
        // Gone during the pause after a sign-in: no navigation.
        {
            AppFixture f;
            auto state = openState(f);
            f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("user-3")));
            f.backend.fake().respond({201, {}, {}});
            fill(*state, false, false, QStringLiteral("ana@example.com"), QStringLiteral("secret1"));
            state->submit();
            // The pause begins together with this message, so destroying the State right after it
            // falls inside the pause.
            QTRY_COMPARE(bar(f).text, QStringLiteral("Welcome back!"));
            state.reset();
            // 700 ms is more than the 500 ms pause, so a timer that outlived the State would have
            // navigated by now.
            f.view.settle(700);
            QCOMPARE(f.router.location(), QStringLiteral("/splash"));
        }
    }

    void googleSignIn_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("launcher"); // "opens", "refuses", "throws"
        QTest::addColumn<QString>("message");  // empty: none

        const QString terms = QStringLiteral("Please agree to our Terms & Conditions and Privacy Policy");
        const QString failed = QStringLiteral("Google sign in failed. Please try again.");
        // The tick is demanded in both modes, whereas sign-in by password does without it.
        QTest::newRow("no tick, sign-in mode") << false << false << "opens" << terms;
        QTest::newRow("no tick, sign-up mode") << true << false << "opens" << terms;
        QTest::newRow("opened") << false << true << "opens" << QString();
        QTest::newRow("launcher answers false") << false << true << "refuses" << failed;
        QTest::newRow("launcher throws") << true << true << "throws" << failed;
    }

    void googleSignIn()
    {
        QFETCH(bool, signUp);
        QFETCH(bool, agreed);
        QFETCH(QString, launcher);
        QFETCH(QString, message);

        AppFixture f;
        auto state = openState(f);
        // The two failures differ: here the launcher answers that it could not open the address,
        // below the platform call itself ends in an error. Both must give the same message.
        if (launcher == "refuses")
            f.platform.urls().launchSucceeds = false;
        if (launcher == "throws")
            f.platform.failCalls(QStringLiteral("kavri/url_launcher"), QStringLiteral("launch"),
                                 QStringLiteral("no-browser"), QStringLiteral("no browser"));
        // E-mail and password stay empty on purpose, as this way in must not apply the form rules.
        fill(*state, signUp, agreed, QString(), QString());
        state->signInWithGoogle();

        if (!agreed) {
            f.view.settle(50);
            QCOMPARE(bar(f).text, message);
            QCOMPARE(bar(f).background, kRed);
            // Without the tick the launcher must not even be called, so a message alone would not
            // be enough.
            QVERIFY(f.platform.callsOn(QStringLiteral("kavri/url_launcher")).isEmpty());
            return;
        }
        // A recorded call does not mean that its result has been handled, hence the further
        // settling before the message is checked.
        QTRY_VERIFY(!f.platform.callsOn(QStringLiteral("kavri/url_launcher")).isEmpty());
        f.view.settle(50);
        if (message.isEmpty()) {
            QVERIFY(!f.context.messages()->shown());
            QCOMPARE(f.platform.urls().launched.size(), 1);
            // The address is taken apart because the order and encoding of its parameters do not
            // matter; each value is compared after full decoding.
            const QUrl url(f.platform.urls().launched.first());
            QCOMPARE(url.scheme(), "https");
            QCOMPARE(url.path(), "/auth/v1/authorize");
            const QUrlQuery query(url);
            QCOMPARE(query.queryItemValue("provider", QUrl::FullyDecoded), "google");
            // The browser returns to the app through the app's own scheme, so this has to be the
            // app's address and not a web page.
            QCOMPARE(query.queryItemValue("redirect_to", QUrl::FullyDecoded), "kavriapp://login-callback");
            QCOMPARE(query.queryItemValue("flow_type", QUrl::FullyDecoded), "pkce");
            // A SHA-256 digest has 32 bytes, which make 43 characters in base64url without
            // padding. A shorter challenge could not be a complete one.
            QVERIFY(query.queryItemValue("code_challenge", QUrl::FullyDecoded).size() >= 43);
            QCOMPARE(query.queryItemValue("code_challenge_method", QUrl::FullyDecoded), "s256");
        } else {
            QTRY_VERIFY(f.context.messages()->shown());
            QCOMPARE(bar(f).text, message);
            QCOMPARE(bar(f).background, kRed);
        }
        // The sign-in address is opened in the browser and not fetched, so the backend sees no
        // request in any of the rows.
        QVERIFY(f.backend.fake().requests().isEmpty());
    }

    void passwordReset_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status"); // -1: nothing is sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");

        // An unusable address is dropped without a message. Status -1 sends the test down its
        // early return.
        QTest::newRow("empty") << "" << -1 << QString() << false;
        QTest::newRow("no @") << "ana.example.com" << -1 << QString() << false;
        // Blanks are removed before sending, and the message repeats the trimmed address.
        QTest::newRow("sent, trimmed") << "  ana@example.com " << 200 << "Password reset link sent to ana@example.com"
                                       << true;
        QTest::newRow("refused") << "ana@example.com" << 429 << "Could not send reset email. Try again." << false;
    }

    void passwordReset()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, success);

        AppFixture f;
        auto state = openState(f);
        // Nothing is queued for the rows that must not send. Of the others, 200 gets an empty
        // object and any other status a refusal.
        if (status > 0)
            f.backend.fake().respondJson(status, status == 200 ? Json::object()
                                                               : authFailure("over_email_send_rate_limit", "rate limit"));
        state->sendPasswordReset(typed);

        if (status < 0) {
            // Nothing can be waited for when nothing should happen, so a short fixed time passes
            // before the checks.
            f.view.settle(50);
            QCOMPARE(f.backend.fake().requestCount(), 0);
            QVERIFY(!f.context.messages()->shown());
            return;
        }
        QTRY_VERIFY(f.context.messages()->shown());
        QCOMPARE(bar(f).text, message);
        QCOMPARE(bar(f).background, success ? kGreen : kRed);
        QCOMPARE(f.backend.fake().requestCount(), 1);
        QCOMPARE(f.backend.fake().lastRequest().url.path(), "/auth/v1/recover");
        QCOMPARE(field(f.backend.fake().lastRequest(), "email"), "ana@example.com");
    }

    void skipMakesAGuestWhomTheRouterLetsThrough()
    {
        AppFixture f;
        // Set before the State is created, so that the check below shows it being cleared by the
        // opening of the page.
        guestMode = true;
        auto state = openState(f);
        QVERIFY2(!guestMode, "opening the page ends a guest visit");
        // Neither signed in nor a guest: the router does not let the user through to /home.
        f.router.go(QStringLiteral("/home"));
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));

        // Sets the flag and navigates in one go. The flag has to be set before the move, or the
        // router would stop it as it did above.
        state->skip();
        QVERIFY(guestMode);
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
        f.router.go(QStringLiteral("/profile"));
        QCOMPARE(f.router.location(), QStringLiteral("/profile"));
        f.router.go(QStringLiteral("/settings"));
        QCOMPARE(f.router.location(), QStringLiteral("/settings"));
    }

    // ---- View ----

    void fieldsFeedTheStateAndTheButtonWaitsWhileLoading()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        QQuickItem *root = f.view.load(QStringLiteral("features/auth/screens/SimpleLoginScreen.qml"));
        QVERIFY(root);
        auto *state = root->findChild<SimpleLoginScreenState *>();
        QVERIFY(state);
        // The button becomes available only after the sign-in state has settled, so a click before
        // this would not count.
        QTRY_VERIFY(f.view.find("submitButton")->isEnabled());
        QCOMPARE(f.view.find("submitButton")->property("text").toString(), "Log In");
        QCOMPARE(f.view.textOf("loginTitle"), "Welcome Back");

        // The main button reaches the State: empty fields are refused there.
        QVERIFY(f.view.click("submitButton"));
        QCOMPARE(bar(f).text, "Please fill in all fields");

        QVERIFY(f.view.type("emailField", "ana@example.com"));
        QVERIFY(f.view.type("passwordField", "secret1"));
        QCOMPARE(state->email(), "ana@example.com");
        QCOMPARE(state->password(), "secret1");

        QQuickItem *button = f.view.find("submitButton");
        QQuickItem *spinner = button->findChild<QQuickItem *>("spinner");
        QQuickItem *label = button->findChild<QQuickItem *>("primaryButtonLabel");
        // These lists record every change while the call runs. The end state equals the start, so
        // looking at it afterwards could not tell whether the button was ever blocked.
        QList<bool> enabledSeen;
        QList<bool> spinnerSeen;
        QList<bool> labelSeen;
        connect(button, &QQuickItem::enabledChanged, this, [&] { enabledSeen.append(button->isEnabled()); });
        connect(spinner, &QQuickItem::visibleChanged, this, [&] { spinnerSeen.append(spinner->isVisible()); });
        connect(label, &QQuickItem::visibleChanged, this, [&] { labelSeen.append(label->isVisible()); });

        f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        QVERIFY(f.view.click("submitButton"));
        QTRY_COMPARE(bar(f).text, QStringLiteral("Wrong email or password."));
        // The message can appear before the button is released, so the lists are compared only
        // after this wait.
        QTRY_VERIFY(button->isEnabled());
        // Exactly one round trip: the button is blocked and released, the spinner appears and
        // goes, and the label does the opposite of the spinner.
        QCOMPARE(enabledSeen, QList<bool>({false, true}));
        QCOMPARE(spinnerSeen, QList<bool>({true, false}));
        QCOMPARE(labelSeen, QList<bool>({false, true}));
        // The earlier click with empty fields is not in this count, so that form was refused
        // without a request.
        QCOMPARE(f.backend.fake().requestCount(), 1);
    }

    void controlsReachTheState()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        QQuickItem *root = f.view.load(QStringLiteral("features/auth/screens/SimpleLoginScreen.qml"));
        QVERIFY(root);
        auto *state = root->findChild<SimpleLoginScreenState *>();
        QVERIFY(state);

        // The eye flips the echo mode and its icon.
        QQuickItem *password = f.view.find("passwordField");
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        // The icon follows the echo mode: "visibility_off" while the password is hidden,
        // "visibility" once it is readable.
        QCOMPARE(f.view.textOf("passwordVisibilityToggle"), "visibility_off");
        QVERIFY(f.view.click("passwordVisibilityToggle"));
        QCOMPARE(password->property("echoMode").toInt(), 0); // TextInput.Normal
        QCOMPARE(f.view.textOf("passwordVisibilityToggle"), "visibility");

        // Google without the tick is refused; the box ticks the State.
        QVERIFY(f.view.click("googleButton"));
        QCOMPARE(bar(f).text, "Please agree to our Terms & Conditions and Privacy Policy");
        QVERIFY(f.view.click("termsCheckbox"));
        QVERIFY(state->agreedToTerms());
        QVERIFY(f.view.click("googleButton"));
        // The same button now gets through, so the box on the page did reach the State.
        QTRY_COMPARE(f.platform.urls().launched.size(), 1);

        // The legal pages open above the page.
        const int depth = int(f.router.stack().size());
        QVERIFY(f.view.click("termsLink"));
        QCOMPARE(f.router.top().screen(), "TermsScreen");
        // Taken off before the next link is clicked, so each legal page is measured from the same
        // depth and must add exactly one entry.
        f.router.pop();
        QVERIFY(f.view.click("privacyLink"));
        QCOMPARE(f.router.top().screen(), "PrivacyPolicyScreen");
        QCOMPARE(int(f.router.stack().size()), depth + 1);
        f.router.pop();

        // The mode switch empties the fields and hides "Forgot password?".
        QVERIFY(f.view.type("emailField", "ana@example.com"));
        QVERIFY(f.view.find("forgotPasswordLink"));
        QVERIFY(f.view.click("modeSwitchLink"));
        QVERIFY(state->signUp());
        QCOMPARE(f.view.textOf("emailField"), QString());
        QCOMPARE(f.view.find("submitButton")->property("text").toString(), "Create Account");
        // The link is looked up before the switch too. Without that, a wrong object name would
        // make this check pass for nothing.
        QVERIFY(!f.view.find("forgotPasswordLink"));
        QVERIFY(state->agreedToTerms());

        // Leaves guestMode set at the end of the test; init() clears it for the next one.
        QVERIFY(f.view.click("skipButton"));
        QVERIFY(guestMode);
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
    }

    // Desktop habits: Tab walks the page in reading order, Enter in the last field submits, Enter
    // in the reset dialog sends, Esc closes it without sending.
    void tabFollowsReadingOrder()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        QVERIFY(f.view.load(QStringLiteral("features/auth/screens/SimpleLoginScreen.qml")));
        QQuickWindow *window = f.view.window();
        f.view.find("googleButton")->forceActiveFocus(Qt::TabFocusReason);
        QStringList order{window->activeFocusItem()->objectName()};
        // The page has eleven stops, so eleven steps lead back to the Google button and the list
        // holds twelve names. A stop added to the page changes this number as well as the list.
        for (int step = 0; step < 11; ++step) {
            QTest::keyClick(window, Qt::Key_Tab);
            order.append(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString());
        }
        QCOMPARE(order, (QStringList{"googleButton", "emailField", "passwordField", "passwordVisibilityToggle",
                                     "forgotPasswordLink", "submitButton", "termsCheckbox", "termsLink",
                                     "privacyLink", "modeSwitchLink", "skipButton", "googleButton"}));
        // The focused button shows the ring.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("emailField"));
        // One Tab forward and one back, so the button gets its focus from a real key press. A Qt
        // Quick control reports visualFocus for focus gained by keyboard.
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(f.view.find("googleButton")->property("visualFocus").toBool());
    }

    void enterSubmitsAndEscCloses()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        QVERIFY(f.view.load(QStringLiteral("features/auth/screens/SimpleLoginScreen.qml")));
        QQuickWindow *window = f.view.window();
        QVERIFY(f.view.type("emailField", "ana@example.com"));
        QVERIFY(f.view.type("passwordField", "secret1"));
        // Enter must come from the last field, so the focus is put there explicitly.
        f.view.find("passwordField")->forceActiveFocus();
        f.backend.fake().respondJson(400, authFailure("invalid_credentials", "Invalid login credentials"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(bar(f).text, QStringLiteral("Wrong email or password."));
        QCOMPARE(f.backend.fake().requestCount(), 1);

        QVERIFY(f.view.click("forgotPasswordLink"));
        // The dialog appears and takes the focus some time after the click. A key sent earlier
        // would go to the page behind it.
        QTRY_VERIFY(f.view.find("resetEmailField") && f.view.find("resetEmailField")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!f.view.find("resetEmailField"));
        f.view.settle(50);
        // Still the single sign-in request: closing by Esc has not sent a reset.
        QCOMPARE(f.backend.fake().requestCount(), 1);

        QVERIFY(f.view.click("forgotPasswordLink"));
        QTRY_VERIFY(f.view.find("resetEmailField") && f.view.find("resetEmailField")->hasActiveFocus());
        // Queued just before sending. The closed dialog above needed no answer, so none was left
        // waiting.
        f.backend.fake().respondJson(200, Json::object());
        QTest::keyClick(window, Qt::Key_Enter);
        // Nothing was typed into the dialog, so the address shown here came from the e-mail field
        // of the page.
        QTRY_COMPARE(bar(f).text, QStringLiteral("Password reset link sent to ana@example.com"));
        QCOMPARE(f.backend.fake().requestCount(), 2);
    }

    // The page goes while the reset dialog is open: nothing is sent, nothing is shown.
    void pageGoneWhileTheResetDialogIsOpen()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        // The whole app is loaded here and not just the page, because the page must disappear
        // through a change of route.
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find("emailField"));
        // A QPointer turns null when its object is destroyed, so it can show that the page is
        // really gone; a plain pointer would keep its old value.
        QPointer<QQuickItem> page = f.view.find("simpleLoginScreen");
        QVERIFY(f.view.type("emailField", "ana@example.com"));
        QVERIFY(f.view.click("forgotPasswordLink"));
        QTRY_VERIFY(f.view.find("resetEmailField"));
        f.router.go(QStringLiteral("/terms"));
        QTRY_VERIFY(page.isNull());
        // The dialog could still report back after its page has gone, so there is time for that
        // before the checks.
        f.view.settle(100);
        QCOMPARE(f.backend.fake().requestCount(), 0);
        QVERIFY(!f.context.messages()->shown());
    }

    void resetDialogStartsFromTheFieldAndHandsOverItsText()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        QQuickItem *root = f.view.load(QStringLiteral("features/auth/screens/SimpleLoginScreen.qml"));
        QVERIFY(root);

        QVERIFY(f.view.type("emailField", "  ana@example.com "));
        QVERIFY(f.view.click("forgotPasswordLink"));
        QTRY_VERIFY(f.view.find("resetEmailField") && f.view.find("resetEmailField")->hasActiveFocus());
        // The dialog starts with the trimmed address, although the field itself was filled with
        // blanks around it.
        QCOMPARE(f.view.textOf("resetEmailField"), "ana@example.com");

        // Cancel hands over nothing.
        QVERIFY(f.view.click("resetCancelButton"));
        QTRY_VERIFY(!f.view.find("resetEmailField"));
        f.view.settle(50);
        QCOMPARE(f.backend.fake().requestCount(), 0);

        // "Send link" hands over the field's text, edited in the dialog.
        QVERIFY(f.view.click("forgotPasswordLink"));
        QTRY_VERIFY(f.view.find("resetEmailField") && f.view.find("resetEmailField")->hasActiveFocus());
        // Adds one letter behind the text already there, making ".com" into ".comm". The address
        // sent now differs from the one on the page, which shows which of the two is used.
        QVERIFY(f.view.type("resetEmailField", "m"));
        f.backend.fake().respondJson(200, Json::object());
        QVERIFY(f.view.click("resetSendButton"));
        QTRY_COMPARE(bar(f).text, QStringLiteral("Password reset link sent to ana@example.comm"));
        QCOMPARE(field(f.backend.fake().lastRequest(), "email"), "ana@example.comm");
        // Sending closes the dialog too, not only Cancel or Esc.
        QTRY_VERIFY(!f.view.find("resetEmailField"));
    }
};

// Builds main() around the test class; the generated .moc below belongs to its Q_OBJECT and must
// follow the class.
QTEST_MAIN(TestSimpleLoginScreen)
#include "tst_simple_login_screen.moc"
