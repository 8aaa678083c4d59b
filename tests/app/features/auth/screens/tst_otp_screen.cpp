// The one-time-code screen over a fake backend: the masked number, typing box by box into an
// automatic check, Backspace across boxes, a wrong code, the countdown before a new code, and the
// keyboard: Tab order, the focus ring and Enter in the last box.

#include "features/auth/screens/otp_screen_state.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::jsonBody;
using kavri::test::sessionAnswerFor;

namespace {

// Thirteen characters, long enough to be masked: the first six and the last four stay, which gives
// the "+25670 *** 0001" the subtitle is checked for.
const QString kPhone = QStringLiteral("+256700000001");

// Puts the same code under two keys and the same text under two more, so the answer reads alike
// whichever key of a pair is looked at.
Json authFailure(const char *code, const char *message)
{
    return Json{{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}};
}

// Object name of a box, counted from zero: box(0) is "otpBox0" and the last box is "otpBox5". The
// Tab order test spells these names out.
QString box(int index)
{
    return QStringLiteral("otpBox") + QString::number(index);
}

// Opens the screen and waits until the boxes take input and the first one has the focus.
OtpScreenState *openScreen(AppFixture &f, const QString &phone = kPhone)
{
    QQuickItem *root = f.view.load(QStringLiteral("features/auth/screens/OtpScreen.qml"), {{"phone", phone}});
    if (!root)
        return nullptr;
    // The State is a child object inside the loaded page, so the pointer holds only as long as
    // that page does.
    auto *state = root->findChild<OtpScreenState *>();
    // Loading is tested first, so the focus is looked up only once loading is over. On a timeout
    // the helper returns null, which the QVERIFY in the calling test turns into a failure.
    if (!state || !QTest::qWaitFor([&] { return !state->loading() && f.view.find(box(0))->hasActiveFocus(); }))
        return nullptr;
    return state;
}

// A key as the keyboard sends it, to whichever box has the focus.
void press(AppFixture &f, Qt::Key key, const QString &text = {})
{
    // The text travels with the key because a text field inserts the event's text, not its key
    // code. Backspace carries none.
    QTest::sendKeyEvent(QTest::Click, f.view.window(), key, text, Qt::NoModifier);
    // The next key goes to whatever has the focus by then, so a focus move caused by this key has
    // to be finished before returning.
    f.view.settle();
}

void typeDigit(AppFixture &f, QChar digit)
{
    // Qt numbers the digit keys in a row, so '7' becomes Key_0 + 7 = Key_7. The argument must be a
    // digit: for anything else digitValue() is -1 and the sum names the key just before Key_0.
    press(f, Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
}

// Reads what the boxes display, while state->digits() tells what the State holds. The tests
// compare both, because one can change without the other.
QStringList boxTexts(AppFixture &f)
{
    QStringList texts;
    for (int i = 0; i < OtpScreenState::kCodeLength; ++i)
        texts.append(f.view.textOf(box(i)));
    return texts;
}

// Index of the box with the focus, or -1 when the focus is elsewhere, so a lost focus shows up as
// a failed comparison.
int focusedBox(AppFixture &f)
{
    for (int i = 0; i < OtpScreenState::kCodeLength; ++i) {
        if (f.view.find(box(i))->hasActiveFocus())
            return i;
    }
    return -1;
}

// Types a code the fake backend accepts; the view stays loaded, so Verify ends up enabled.
bool fillAcceptedCode(AppFixture &f, OtpScreenState *state)
{
    // Both answers are queued before the first key, because the sixth digit starts the check by
    // itself. The session answers the code check, and the second answer is for the request that
    // follows it.
    f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("phone-1"), QString()));
    f.backend.fake().respondJson(200, Json{{"id", "phone-1"}, {"user_id", "phone-1"}});
    for (QChar digit : QStringLiteral("654321"))
        typeDigit(f, digit);
    return QTest::qWaitFor([&] {
        // Reaching /home does not yet mean that the State has finished, so the wait also covers
        // loading, Verify and the focus, which stays in the last box (index 5) after the sixth
        // digit.
        return f.router.location() == QLatin1String("/home") && !state->loading() && state->canVerify()
            && focusedBox(f) == 5;
    });
}

// Whether the control draws the keyboard focus ring.
bool ringShown(QQuickItem *control)
{
    // Searches the whole subtree for a visible item whose "shown" property is true. An item
    // without that property yields an invalid value, which counts as false, so other children do
    // not disturb the result.
    const auto items = control->findChildren<QQuickItem *>();
    return std::any_of(items.begin(), items.end(), [](QQuickItem *item) {
        return item->property("shown").toBool() && item->isVisible();
    });
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Tests that need the screen build their own AppFixture, so queued answers, route
// and focus do not carry over.
class TestOtpScreen : public QObject
{
    Q_OBJECT
private slots:
    // The rows pin the cut. From seven characters on, the last seven are taken off, the last four
    // of them come back after " *** ", and three stay hidden. With 13 characters 13 - 7 = 6 lead
    // the text; with 7 nothing does, hence the leading blank. Six characters pass unchanged.
    void masksThePhone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("6 characters") << "123456" << "123456";
        QTest::newRow("7 characters") << "1234567" << " *** 4567";
        QTest::newRow("13 characters") << "+256700001234" << "+25670 *** 1234";
    }
    void masksThePhone()
    {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QCOMPARE(OtpScreenState::maskPhone(phone), shown);
    }

    // The number is shown inside rich text: markup in it must show as written, never as markup.
    void phoneMarkupIsEscaped_data()
    {
        // Each number ends in at least seven plain characters. Masking cuts into those alone, so
        // the markup in front survives the mask and really reaches the page.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("html");
        QTest::newRow("tags") << "<b>x</b>1234567" << "&lt;b&gt;x&lt;/b&gt; *** 4567";
        // Thirteen characters, so the first six are kept: the five special ones and the 1. The
        // apostrophe is expected to come through as it is.
        QTest::newRow("quotes and ampersand") << "\"&'<>12345678" << "&quot;&amp;'&lt;&gt;1 *** 5678";
        QTest::newRow("remote image") << "<img src=http://evil/x.png>0000000"
                                      << "&lt;img src=http://evil/x.png&gt; *** 0000";
        QTest::newRow("plain") << "+256700001234" << "+25670 *** 1234";
    }
    void phoneMarkupIsEscaped()
    {
        QFETCH(QString, phone);
        QFETCH(QString, html);
        AppFixture f;
        OtpScreenState *state = openScreen(f, phone);
        QVERIFY(state);
        // Checked twice: the State's own text must match exactly, then the subtitle must contain
        // it among its other words.
        QCOMPARE(state->maskedPhoneHtml(), html);
        const QString shown = f.view.textOf(QStringLiteral("otpSubtitle"));
        QVERIFY2(shown.contains(html), qPrintable(shown));
        // The text is read as its source, where escaped markup still shows its entities. A raw tag
        // found here would mean that the number had been taken as markup.
        QVERIFY(!shown.contains(QStringLiteral("<img")) && !shown.contains(QStringLiteral("<b>")));
    }

    void sixDigitsCheckTheCodeWithoutVerifyAndLeadHome()
    {
        AppFixture f;
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        QVERIFY(f.view.textOf(QStringLiteral("otpSubtitle")).contains(QStringLiteral("+25670 *** 0001")));
        QVERIFY(!f.view.find(QStringLiteral("otpVerify"))->isEnabled());

        // Queued ahead of typing, since no click on Verify separates the last digit from the
        // request.
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("phone-1"), QString()));
        f.backend.fake().respondJson(200, Json{{"id", "phone-1"}, {"user_id", "phone-1"}});
        const QString code = QStringLiteral("123456");
        // Stops before the sixth digit, which has no next box to move to. After digit i the view
        // and the State must agree on box i + 1.
        for (int i = 0; i < 5; ++i) {
            typeDigit(f, code[i]);
            QCOMPARE(focusedBox(f), i + 1);
            QCOMPARE(state->focusIndex(), i + 1);
        }
        // Five digits must not start the check; the sixth one below does.
        QCOMPARE(f.backend.fake().requestCount(), 0);
        typeDigit(f, code[5]);

        QTRY_COMPARE(f.router.location(), QStringLiteral("/home"));
        const auto &requests = f.backend.fake().requests();
        // The sign-in may send more than one request. Only the first is pinned down here.
        QVERIFY(requests.size() >= 1);
        QVERIFY2(requests[0].url.path().endsWith(QStringLiteral("/auth/v1/verify")), qPrintable(requests[0].url.toString()));
        const Json body = jsonBody(requests[0]);
        // The mask is for display: the request carries the full number.
        QCOMPARE(QString::fromStdString(body.at("phone").get<std::string>()), kPhone);
        QCOMPARE(QString::fromStdString(body.at("token").get<std::string>()), code);
        QVERIFY(!f.context.messages()->shown());
        // The route changes before the State need be done, so the test waits for it before the
        // fixture is torn down.
        QTRY_VERIFY(!state->loading());
    }

    void backspaceMovesBackAcrossBoxes()
    {
        AppFixture f;
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        for (QChar digit : QStringLiteral("123"))
            typeDigit(f, digit);
        // Three digits fill boxes 0 to 2, so the focus rests in the empty box 3.
        QCOMPARE(focusedBox(f), 3);

        // In the empty fourth box: back to the third, which is emptied.
        press(f, Qt::Key_Backspace);
        QCOMPARE(focusedBox(f), 2);
        QCOMPARE(boxTexts(f), (QStringList{"1", "2", "", "", "", ""}));
        QCOMPARE(state->digits(), (QStringList{"1", "2", "", "", "", ""}));

        // Typing goes on from there.
        typeDigit(f, QLatin1Char('7'));
        QCOMPARE(boxTexts(f), (QStringList{"1", "2", "7", "", "", ""}));
        QCOMPARE(focusedBox(f), 3);

        // A filled box emptied by the field itself moves the focus back; in the first box nothing moves.
        state->onDigitChanged(2, QString());
        // Box 2 held the 7. Emptying it clears that entry and steps the focus from 2 to 1.
        QCOMPARE(state->focusIndex(), 1);
        QCOMPARE(state->digits(), (QStringList{"1", "2", "", "", "", ""}));
        // False means the State did not act on the key. Box 1 still holds its 2, so deleting is
        // left to the field itself.
        QVERIFY(!state->onKeyDown(1));
        QCOMPARE(state->digits(), (QStringList{"1", "2", "", "", "", ""}));
        state->onDigitChanged(0, QString());
        QVERIFY(!state->onKeyDown(0));
        // The focus was at 1 before box 0 was emptied and is still there, as no box lies before
        // the first.
        QCOMPARE(state->focusIndex(), 1);
        // The 2 keeps its place: emptying a box does not shift later digits to the left.
        QCOMPARE(state->digits(), (QStringList{"", "2", "", "", "", ""}));
    }

    void aLetterIsRefused()
    {
        AppFixture f;
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        press(f, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(f.view.textOf(box(0)), QString());
        QCOMPARE(focusedBox(f), 0);

        // The State refuses what the box would never hand over, and the box shows what it held.
        typeDigit(f, QLatin1Char('4'));
        state->onDigitChanged(0, QStringLiteral("x"));
        // Two digits in one box are refused as a whole; they are not spread over the following
        // boxes.
        state->onDigitChanged(1, QStringLiteral("56"));
        QCOMPARE(state->digits(), (QStringList{"4", "", "", "", "", ""}));
        QCOMPARE(boxTexts(f), (QStringList{"4", "", "", "", "", ""}));
        // Refused input must not count towards the six digits that start a check.
        QCOMPARE(f.backend.fake().requestCount(), 0);
    }

    void wrongCodeEmptiesTheBoxesAndFocusesTheFirst()
    {
        AppFixture f;
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        // Queued before typing, because the sixth zero sends the code without a click.
        f.backend.fake().respondJson(403, authFailure("otp_expired", "Token has expired or is invalid"));
        for (QChar digit : QStringLiteral("000000"))
            typeDigit(f, digit);

        QTRY_VERIFY(f.context.messages()->shown());
        // The user reads the app's own wording, not the text from the server's answer.
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Invalid code. Please try again."));
        QCOMPARE(f.context.messages()->current().background, ui::MessageBar::failure(QString()).background);
        // The message may appear before the boxes are reset, so the focus is waited for and the
        // texts are read after it.
        QTRY_COMPARE(focusedBox(f), 0);
        QCOMPARE(boxTexts(f), QStringList(6, QString()));
        QCOMPARE(state->digits(), QStringList(6, QString()));
        QVERIFY(!f.view.find(QStringLiteral("otpVerify"))->isEnabled());
        // The route is still the one the fixture starts on, so a wrong code does not navigate.
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));

        // The boxes take a new code at once.
        typeDigit(f, QLatin1Char('9'));
        QCOMPARE(boxTexts(f).first(), QStringLiteral("9"));
    }

    void newCodeOnlyAfterTheCountdown()
    {
        AppFixture f;
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        const QTimer &timer = state->countdownTimer();
        // The countdown starts with the screen, before any request for a new code.
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1000);
        QVERIFY(state->countdown() > 0);
        // The resend control does not exist while the countdown runs; the two take each other's
        // place.
        QVERIFY(f.view.find(QStringLiteral("otpResend")) == nullptr);

        // The ticks are called by hand to spare the test the real wait. The loop stops at 1 so
        // that the last second can be examined before the switch to the resend control.
        while (state->countdown() > 1)
            state->tick();
        QCOMPARE(f.view.textOf(QStringLiteral("otpCountdownSeconds")), QStringLiteral("1s"));
        state->resend();
        f.view.settle();
        // Calling resend() directly bypasses the view, so it is the State itself that refuses
        // while a second is left.
        QCOMPARE(f.backend.fake().requestCount(), 0);

        state->tick();
        QCOMPARE(state->countdown(), 0);
        QVERIFY(f.view.find(QStringLiteral("otpCountdown")) == nullptr);
        QVERIFY(f.view.find(QStringLiteral("otpResend")));
        // Firing at 0 stops the timer.
        state->tick();
        QVERIFY(!timer.isActive());
        // The extra tick must not take the count on to -1.
        QCOMPARE(state->countdown(), 0);

        f.backend.fake().respondJson(200, Json::object());
        QVERIFY(f.view.click(QStringLiteral("otpResend")));
        QTRY_COMPARE(state->countdown(), OtpScreenState::kCountdownSeconds);
        QVERIFY(timer.isActive());
        // Exactly one request in the whole test so far, which also shows that the early resend()
        // sent nothing later on.
        QCOMPARE(f.backend.fake().requestCount(), 1);
        const auto &request = f.backend.fake().lastRequest();
        QVERIFY2(request.url.path().endsWith(QStringLiteral("/auth/v1/otp")), qPrintable(request.url.toString()));
        QCOMPARE(QString::fromStdString(jsonBody(request).at("phone").get<std::string>()), kPhone);
        QVERIFY(f.view.find(QStringLiteral("otpResend")) == nullptr);

        // A failed request is silent and the countdown starts again all the same.
        while (state->countdown() > 0)
            state->tick();
        f.backend.fake().failNext();
        state->resend();
        QTRY_COMPARE(f.backend.fake().requestCount(), 2);
        // The count was 0 before the failing call, so a full count can only come from a restart.
        QTRY_COMPARE(state->countdown(), OtpScreenState::kCountdownSeconds);
        QVERIFY(!f.context.messages()->shown());
    }

    void countdownRunsOnARealSecond()
    {
        AppFixture f;
        // Built without a page and without calls to tick(), so the count can change only through
        // the State's own timer.
        OtpScreenState state(f.context, kPhone);
        QCOMPARE(state.countdown(), 60);
        // The limit leaves room for a slow machine. The value 59 stands for about a second, long
        // enough for the repeated checks to see it.
        QTRY_COMPARE_WITH_TIMEOUT(state.countdown(), 59, 3000);
    }

    void backPopsOnlyWhenAPageLiesBelow()
    {
        AppFixture f;
        // The screen is loaded straight into the view without a route of its own, so the router's
        // stack holds a single page and the first click on Back has nothing to pop.
        QVERIFY(openScreen(f));
        QVERIFY(f.view.click(QStringLiteral("otpBack")));
        QCOMPARE(f.router.stack().size(), 1);
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));

        // Now a second entry lies on the stack, and the same button takes it off again.
        f.router.push(QStringLiteral("/otp"), kPhone);
        QCOMPARE(f.router.location(), QStringLiteral("/otp"));
        QVERIFY(f.view.click(QStringLiteral("otpBack")));
        QCOMPARE(f.router.location(), QStringLiteral("/splash"));
    }

    // Desktop habits: Tab walks the page in reading order, the back button shows the ring when
    // reached by keyboard, Enter in the last box verifies once Verify is enabled.
    void tabFollowsReadingOrder()
    {
        AppFixture f(std::nullopt, QSize(400, 1000));
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        // Verify joins the Tab order only when enabled, and the resend control exists only at
        // countdown 0. Both states are set up first so that the walk meets every stop.
        QVERIFY(fillAcceptedCode(f, state));
        while (state->countdown() > 0)
            state->tick();
        f.view.settle();
        QVERIFY(f.view.find(QStringLiteral("otpVerify"))->isEnabled());

        QQuickWindow *window = f.view.window();
        // The Tab reason makes this count as keyboard focus, as if the user had tabbed here.
        f.view.find(QStringLiteral("otpBack"))->forceActiveFocus(Qt::TabFocusReason);
        QStringList order{window->activeFocusItem()->objectName()};
        // Nine steps close the circle: six boxes, Verify, resend, then Back again. With the
        // starting point that makes ten names.
        for (int step = 0; step < 9; ++step) {
            QTest::keyClick(window, Qt::Key_Tab);
            // With no focused item an empty name is recorded, so the comparison fails and lists
            // the order instead of crashing.
            order.append(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString());
        }
        QCOMPARE(order, (QStringList{"otpBack", "otpBox0", "otpBox1", "otpBox2", "otpBox3", "otpBox4", "otpBox5",
                                     "otpVerify", "otpResend", "otpBack"}));
        // The last Tab of the loop brought the focus back here, and one more must take the ring
        // away with it.
        QVERIFY(ringShown(f.view.find(QStringLiteral("otpBack"))));
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!ringShown(f.view.find(QStringLiteral("otpBack"))));
    }

    void enterInTheLastBoxVerifies()
    {
        // Verify still disabled: Enter does nothing.
        {
            // The inner scope destroys this fixture before the second one is built, so the two
            // halves share nothing.
            AppFixture f(std::nullopt, QSize(400, 1000));
            QVERIFY(openScreen(f));
            for (QChar digit : QStringLiteral("12345"))
                typeDigit(f, digit);
            QCOMPARE(focusedBox(f), 5);
            QTest::keyClick(f.view.window(), Qt::Key_Return);
            // Gives a request sent by mistake time to show up before the count is checked.
            f.view.settle(50);
            QCOMPARE(f.backend.fake().requestCount(), 0);
        }
        AppFixture f(std::nullopt, QSize(400, 1000));
        OtpScreenState *state = openScreen(f);
        QVERIFY(state);
        QQuickWindow *window = f.view.window();
        QVERIFY(fillAcceptedCode(f, state));
        // Filling in the code has already sent requests, so the count is taken here and later
        // checks are relative to it.
        const int sent = f.backend.fake().requestCount();
        f.backend.fake().respondJson(200, sessionAnswerFor(QStringLiteral("phone-1"), QString()));
        f.backend.fake().respondJson(200, Json{{"id", "phone-1"}, {"user_id", "phone-1"}});
        // Enter in another box does not verify.
        f.view.find(box(2))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        f.view.settle(50);
        QCOMPARE(f.backend.fake().requestCount(), sent);

        f.view.find(box(5))->forceActiveFocus();
        // Key_Enter is the keypad key and Key_Return, used above, the main one.
        QTest::keyClick(window, Qt::Key_Enter);
        QTRY_VERIFY(f.backend.fake().requestCount() > sent);
        // Requests are counted from zero, so the index equal to the old count is the first new
        // request: after two earlier ones, at(2) is the third.
        const auto &request = f.backend.fake().requests().at(sent);
        QVERIFY2(request.url.path().endsWith(QStringLiteral("/auth/v1/verify")), qPrintable(request.url.toString()));
        QCOMPARE(QString::fromStdString(jsonBody(request).at("token").get<std::string>()), QStringLiteral("654321"));
        QTRY_VERIFY(!state->loading());
    }
};

// Supplies main() with a Qt application. The class has Q_OBJECT in a .cpp file, so the generated
// .moc must be included after it.
QTEST_MAIN(TestOtpScreen)
#include "tst_otp_screen.moc"
