// The sign-in page's State against the local backend: a new account, signing out and in again with
// the real password check, and the Google sign-in that leaves for the browser's consent page and
// comes back by the program's link.

#include "features/auth/screens/simple_login_screen_state.h"
#include "support/local_app_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace kavri;
using kavri::auth::SimpleLoginScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

const QString BrianId = QStringLiteral("00000000-0000-4000-8000-000000000003");
const QColor Red(0xEF, 0x44, 0x44);
const QColor Green(0x10, 0xB9, 0x81);

// One plain GET, redirects not followed: what a browser would receive.
struct Fetched
{
    int status = 0;
    QByteArray body;
    QString location;
};

Fetched fetch(const QUrl &url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        QTest::qFail("no answer from the local backend", __FILE__, __LINE__);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            QString::fromUtf8(reply->rawHeader("Location"))};
}

// The consent page's link for one account.
QUrl pickLinkFor(const QByteArray &page, const QString &userId)
{
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*/authorize/pick\\?[^\"]*user=%1[^\"]*)\"").arg(userId));
    const QRegularExpressionMatch match = link.match(QString::fromUtf8(page));
    if (!match.hasMatch())
        return {};
    return QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")), QUrl::StrictMode);
}

// The sign-in page's State over the fixture, settled so its busy flag is false.
std::unique_ptr<SimpleLoginScreenState> openLoginScreen(LocalAppFixture &f)
{
    auto state = std::make_unique<SimpleLoginScreenState>(f.context);
    if (!QTest::qWaitFor([&] { return !state->busy(); }, 5000))
        QTest::qFail("the sign-in page did not settle", __FILE__, __LINE__);
    return state;
}

} // namespace

class TestSignInE2e : public QObject
{
    Q_OBJECT
private slots:
    void init() { guestMode = false; }

    void newAccountSignsOutAndBackIn()
    {
        LocalAppFixture f;
        const auto &bar = [&f]() -> const ui::MessageBar & { return f.context.messages()->current(); };
        const QString email = QStringLiteral("signin-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                              + QStringLiteral("@kavri.local");
        const QString password = QStringLiteral("first-pass-1");

        f.router.go(QStringLiteral("/login"));
        QCOMPARE(f.router.location(), "/login");
        std::unique_ptr<SimpleLoginScreenState> page = openLoginScreen(f);
        page->toggleMode();
        QCOMPARE(page->submitLabel(), "Create Account");
        page->setEmail(email);
        page->setPassword(password);
        page->setAgreedToTerms(true);
        page->submit();

        QTRY_COMPARE(bar().text, "Account created! Welcome to KAVRI!");
        QCOMPARE(bar().background, Green);
        QVERIFY(f.client->currentUser());
        QCOMPARE(f.client->currentUser()->email(), email);
        const QString newUserId = f.currentUserId();
        QTRY_COMPARE(f.router.location(), "/home");
        QCOMPARE(f.router.top().screen(), "MainScaffold");
        // The page has led on; with the shell up it is gone.
        QTRY_VERIFY(!page->busy());
        page.reset();

        runTask(f.container.read(authProvider.notifier).signOut());
        QVERIFY(!f.client->currentSession());
        QCOMPARE(f.router.location(), "/splash");

        f.router.go(QStringLiteral("/login"));
        QCOMPARE(f.router.location(), "/login");
        page = openLoginScreen(f);
        page->setAgreedToTerms(true);

        // The backend's refusals, in the page's words; the visitor stays signed out on the page.
        struct Refusal
        {
            bool signUp;
            QString password;
            QString message;
        };
        const QList<Refusal> refusals{
            {false, QStringLiteral("not-the-password"), QStringLiteral("Wrong email or password.")},
            {true, password, QStringLiteral("Email already registered. Try logging in instead.")},
        };
        for (const Refusal &refusal : refusals) {
            if (page->signUp() != refusal.signUp)
                page->toggleMode();
            page->setEmail(email);
            page->setPassword(refusal.password);
            page->submit();
            QTRY_COMPARE(bar().text, refusal.message);
            QCOMPARE(bar().background, Red);
            QTRY_VERIFY(!page->busy());
            QVERIFY(!f.client->currentSession());
            QCOMPARE(f.router.location(), "/login");
        }

        // Back to signing in, with the right password.
        page->toggleMode();
        QCOMPARE(page->submitLabel(), "Log In");
        page->setEmail(email);
        page->setPassword(password);
        page->submit();
        QTRY_COMPARE(bar().text, "Welcome back!");
        QCOMPARE(bar().background, Green);
        QCOMPARE(f.currentUserId(), newUserId);
        QTRY_COMPARE(f.router.location(), "/home");
        QCOMPARE(f.router.top().screen(), "MainScaffold");
        QTRY_VERIFY(!page->busy());
    }

    void theProgramsViewsSignInAndOut()
    {
        // The whole root view, typed into and clicked like a user would.
        LocalAppFixture f;
        f.router.go(QStringLiteral("/login"));
        QVERIFY(f.view.load(QStringLiteral("KavriApp.qml")));
        QTRY_VERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));
        QTRY_VERIFY(!f.view.find(QStringLiteral("rootNavigator"))->property("busy").toBool());
        QVERIFY(f.view.type(QStringLiteral("emailField"), QStringLiteral("  brian@kavri.local ")));
        QVERIFY(f.view.type(QStringLiteral("passwordField"), QStringLiteral("brian-demo-2026")));
        QVERIFY(f.view.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(f.currentUserId(), BrianId);
        QTRY_VERIFY(f.view.find(QStringLiteral("mainScaffold")));
        QCOMPARE(f.router.location(), "/home");
        QTRY_COMPARE(f.view.textOf(QStringLiteral("messageBarText")), "Welcome back!");

        // Signing out leads back through the splash to the sign-in page.
        runTask(f.container.read(authProvider.notifier).signOut());
        QTRY_VERIFY(f.view.find(QStringLiteral("splashScreen")));
        QTRY_COMPARE_WITH_TIMEOUT(f.router.location(), "/login", 5000);
        QTRY_VERIFY(f.view.find(QStringLiteral("simpleLoginScreen")));
        QTRY_VERIFY(!f.view.find(QStringLiteral("mainScaffold")));
    }

    void googleSignInComesBackByTheLink()
    {
        LocalAppFixture f;
        f.router.go(QStringLiteral("/login"));
        std::unique_ptr<SimpleLoginScreenState> page = openLoginScreen(f);
        page->setAgreedToTerms(true);
        page->signInWithGoogle();

        // The browser is sent to the backend's consent page, with a challenge for the verifier kept here.
        QTRY_COMPARE(f.platform.urls().launched.size(), 1);
        const QUrl consent(f.platform.urls().launched.constFirst(), QUrl::StrictMode);
        const QUrl authUrl = f.client->config().authUrl();
        QCOMPARE(consent.authority(), authUrl.authority());
        QCOMPARE(consent.path(), authUrl.path() + QStringLiteral("/authorize"));
        const QUrlQuery asked(consent);
        QCOMPARE(asked.queryItemValue("provider"), "google");
        QCOMPARE(asked.queryItemValue("redirect_to", QUrl::FullyDecoded), "kavriapp://login-callback");
        QCOMPARE(asked.queryItemValue("code_challenge_method"), "s256");
        const QString verifierKey = f.client->config().codeVerifierStorageKey();
        QVERIFY(f.platform.secrets().contains(verifierKey));

        const Fetched consentPage = fetch(consent);
        QCOMPARE(consentPage.status, 200);
        QVERIFY(consentPage.body.contains("Brian Otieno"));
        const QUrl pick = pickLinkFor(consentPage.body, BrianId);
        QVERIFY2(pick.isValid() && !pick.isEmpty(), consentPage.body.constData());

        // Choosing Brian sends the browser back to the program with a one-time code.
        const Fetched chosen = fetch(pick);
        QVERIFY2(chosen.status == 302 || chosen.status == 303, qPrintable(QString::number(chosen.status)));
        QVERIFY2(chosen.location.startsWith(QStringLiteral("kavriapp://login-callback?code=")), qPrintable(chosen.location));
        QVERIFY(!f.client->currentSession());
        QCOMPARE(f.router.location(), "/login");

        f.platform.emitDeepLink(chosen.location);
        QTRY_COMPARE(f.currentUserId(), BrianId);
        QCOMPARE(f.client->currentUser()->email(), "brian@kavri.local");
        // The router follows the sign-in: "/login" is no place for a signed-in user.
        QTRY_COMPARE(f.router.location(), "/home");
        QCOMPARE(f.router.top().screen(), "MainScaffold");
        // The verifier served once; the session is kept in the secure store.
        QTRY_VERIFY(!f.platform.secrets().contains(verifierKey));
        QTRY_VERIFY(f.platform.secrets().contains(f.client->config().sessionStorageKey()));
        QVERIFY(!f.context.messages()->shown());
    }
};

QTEST_MAIN(TestSignInE2e)
#include "tst_sign_in_e2e.moc"
