// Sign-up with e-mail confirmation switched on: a second server on the fixture database, started
// with the setting, answers sign-ups with a bare user and signs in only after the mail link.
#include "support/backend_client.h"

#include "jwt.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace kavri::devbackend::test;

// One server process serves the whole class: initTestCase starts it, both tests talk to it through
// m_client, and cleanupTestCase stops it. Each test signs up an address of its own, so neither
// depends on the other.
class TestAuthConfirmation : public QObject
{
    Q_OBJECT

    QProcess m_server;
    QTemporaryDir m_storage;
    // Everything the server has printed so far. readAll drains the process buffer, so each read is
    // appended here, or a line that arrived during an earlier wait would be lost.
    QString m_output;
    std::unique_ptr<BackendClient> m_client;

    // The newest mail link for the address in the second server's log.
    QString linkFor(const QString &email)
    {
        QString link;
        (void)QTest::qWaitFor([&] { return !(link = findLink(email)).isEmpty(); }, 5000);
        return link;
    }
    QString findLink(const QString &email)
    {
        m_output += QString::fromUtf8(m_server.readAll());
        QString last;
        // The address is escaped because characters such as the dot would otherwise act as pattern
        // syntax. The capture runs up to the next white space.
        auto it = QRegularExpression(QStringLiteral("confirmation mail for %1: (\\S+)").arg(QRegularExpression::escape(email)))
                      .globalMatch(m_output);
        // Matches come in log order, so the last one belongs to the newest mail to this address.
        while (it.hasNext())
            last = it.next().captured(1);
        return last;
    }
    Response follow(const QString &link)
    {
        // Just the path and query are used, since the client supplies the host. FullyEncoded keeps
        // the percent escapes, so a redirect address nested in the query stays one value.
        const QUrl url(link);
        return m_client->get(url.path() + u'?' + url.query(QUrl::FullyEncoded));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_storage.isValid());
        // With both channels merged, readAll sees the log whether it goes to standard output or
        // standard error.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so this server can run beside another one. The
        // number is read back from the log below.
        m_server.start(qEnvironmentVariable("KAVRI_DEVBACKEND_BIN"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                        qEnvironmentVariable("KAVRI_TEST_DB_CONNINFO"), QStringLiteral("--config"),
                        qEnvironmentVariable("KAVRI_SOURCE_DIR") + QStringLiteral("/tools/devbackend/config/devbackend.json"),
                        QStringLiteral("--storage-dir"), m_storage.path(), QStringLiteral("--mail-confirmation"),
                        QStringLiteral("on")});
        QVERIFY(m_server.waitForStarted());
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        // The comma expression appends new output first and matches second, on every poll, so a
        // line that arrives in pieces is still found.
        QTRY_VERIFY_WITH_TIMEOUT((m_output += QString::fromUtf8(m_server.readAll()), listening.match(m_output).hasMatch()),
                                 10000);
        // The address must be in the environment before the client is built, which is why m_client
        // is created here and not as a plain member.
        qputenv("KAVRI_TEST_BACKEND_URL", listening.match(m_output).captured(1).toUtf8());
        m_client = std::make_unique<BackendClient>();
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    void signUpNeedsTheMailLink()
    {
        const auto email = BackendClient::uniqueEmail(QStringLiteral("confirm"));
        const auto signup = m_client->post(QStringLiteral("/auth/v1/signup"),
                                           toJson(QJsonObject{{u"email"_qs, email}, {u"password"_qs, u"pass-word-1"_qs}}));
        QCOMPARE(signup.status, 200);
        const auto user = signup.object();
        QVERIFY(!user.contains(u"access_token"));
        QCOMPARE(user.value(u"email").toString(), email.toLower());
        // A missing key would read as undefined, not null, so this also checks that the field is
        // present.
        QVERIFY(user.value(u"email_confirmed_at").isNull());
        QVERIFY(!user.value(u"confirmation_sent_at").isNull());

        // The password is the right one, which leaves the missing confirmation as the reason for
        // the refusal.
        const auto early = m_client->signIn(email, QStringLiteral("pass-word-1"));
        QCOMPARE(early.value(u"error_code").toString(), u"email_not_confirmed"_qs);

        const auto link = linkFor(email.toLower());
        QVERIFY(!link.isEmpty());
        const auto confirmed = follow(link);
        QCOMPARE(confirmed.status, 303);
        // The tokens come after the # of the redirect address, written like a query string, so the
        // fragment is parsed as one.
        const QUrlQuery fragment(QUrl(QString::fromUtf8(confirmed.header("Location"))).fragment());
        QVERIFY(!fragment.queryItemValue(QStringLiteral("access_token")).isEmpty());
        QCOMPARE(fragment.queryItemValue(QStringLiteral("type")), u"signup"_qs);

        QVERIFY(!accessToken(m_client->signIn(email, QStringLiteral("pass-word-1"))).isEmpty());
        // A link works once: the second visit still redirects, but carries an error in place of
        // tokens.
        QCOMPARE(follow(link).header("Location").contains("error_code=otp_expired"), true);
    }

    // With a code challenge the mail link ends in a PKCE code for the app instead of tokens.
    void signUpWithPkce()
    {
        QByteArray raw(56, Qt::Uninitialized);
        for (auto &c : raw)
            c = char(QRandomGenerator::global()->bounded(256));
        const auto verifier = QString::fromLatin1(raw.toHex());
        // The challenge hashes the verifier's hex text, not the 56 raw bytes, because the text is
        // what the token request sends later.
        const auto challenge = QString::fromLatin1(kavri::devbackend::base64Url(
            QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
        const auto email = BackendClient::uniqueEmail(QStringLiteral("confirm-pkce"));
        const auto signup = m_client->post(QStringLiteral("/auth/v1/signup?redirect_to=") + enc(u"kavriapp://login-callback"_qs),
                                           toJson(QJsonObject{{u"email"_qs, email},
                                                              {u"password"_qs, u"pass-word-1"_qs},
                                                              {u"code_challenge"_qs, challenge},
                                                              {u"code_challenge_method"_qs, u"s256"_qs}}));
        QCOMPARE(signup.status, 200);
        const auto confirmed = follow(linkFor(email.toLower()));
        QCOMPARE(confirmed.status, 303);
        const QUrl location(QString::fromUtf8(confirmed.header("Location")));
        QCOMPARE(location.scheme(), u"kavriapp"_qs);
        // The PKCE code is in the query of the app's address, not in its fragment as the tokens
        // are above.
        const auto code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
        QVERIFY(!code.isEmpty());
        const auto session = m_client->post(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                                            toJson(QJsonObject{{u"auth_code"_qs, code}, {u"code_verifier"_qs, verifier}}));
        QCOMPARE(session.status, 200);
        QCOMPARE(session.object().value(u"user").toObject().value(u"email").toString(), email.toLower());
    }
};

QTEST_GUILESS_MAIN(TestAuthConfirmation)
#include "tst_auth_confirmation.moc"
