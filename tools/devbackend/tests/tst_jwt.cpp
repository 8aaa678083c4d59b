/*
 * Signs tokens with signJwt and feeds them, or altered copies, to verifyJwt, checking both the
 * verdict and the exact error text. The time is passed in as an argument, so expiry is tested
 * against a fixed moment and not the clock. The refused tokens sit in a data table that one test
 * function walks through.
 */
#include "jwt.h"

#include <QJsonDocument>
#include <QTest>

using namespace kavri::devbackend;

class TestJwt : public QObject
{
    Q_OBJECT

    const QByteArray m_secret = "test-secret-for-the-jwt-checks-0123456789";
    // Stands in for the present in every check; expiry times are written as offsets from it.
    const qint64 m_now = 1'800'000'000;

    QJsonObject claims(qint64 exp) const
    {
        return QJsonObject{{u"sub"_qs, u"00000000-0000-4000-8000-000000000001"_qs},
                           {u"role"_qs, u"authenticated"_qs},
                           {u"exp"_qs, exp},
                           {u"iat"_qs, m_now}};
    }

private slots:
    void roundTrip()
    {
        const auto token = signJwt(claims(m_now + 3600), m_secret);
        const auto check = verifyJwt(token, m_secret, m_now);
        QVERIFY2(check.ok, qPrintable(check.error));
        QCOMPARE(check.claims.value(u"role").toString(), u"authenticated"_qs);
        // JSON numbers are doubles, which hold a value of this size exactly, so the cast back
        // loses nothing.
        QCOMPARE(qint64(check.claims.value(u"exp").toDouble()), m_now + 3600);
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("error");

        const auto good = signJwt(claims(m_now + 60), m_secret);
        const auto parts = good.split('.');
        QTest::newRow("other secret") << signJwt(claims(m_now + 60), "another-secret-another-secret-0000") << m_now
                                      << u"JWT cryptographic operation failed"_qs;
        // The new payload keeps the old signature. Its exp lies after m_now, so expiry cannot be
        // what refuses it.
        QByteArray tampered = parts[0] + '.' + base64Url(R"({"sub":"x","role":"service_role","exp":1900000000})") + '.'
                              + parts[2];
        QTest::newRow("payload changed") << tampered << m_now << u"JWT cryptographic operation failed"_qs;
        // The trailing dot leaves an empty signature but still makes three parts, so the part
        // count is not the reason for the refusal.
        QByteArray none = base64Url(R"({"alg":"none","typ":"JWT"})") + '.' + parts[1] + '.';
        QTest::newRow("alg none") << none << m_now << u"JWT cryptographic operation failed"_qs;
        QTest::newRow("two parts") << parts[0] + '.' + parts[1] << m_now << u"Expected 3 parts in JWT; got 2"_qs;
        // The token ends at m_now + 60 and is checked at m_now + 91: 31 s late, one second past
        // the allowance.
        QTest::newRow("expired beyond skew") << good << m_now + 60 + 31 << u"JWT expired"_qs;
        // Three parts pass the count, so this one fails later than the row with two parts.
        QTest::newRow("garbage") << QByteArray("a.b.c") << m_now << u"JWT cryptographic operation failed"_qs;
    }

    void rejects()
    {
        QFETCH(QByteArray, token);
        QFETCH(qint64, now);
        QFETCH(QString, error);
        const auto check = verifyJwt(token, m_secret, now);
        QVERIFY(!check.ok);
        QCOMPARE(check.error, error);
    }

    void clockSkewIsTolerated()
    {
        // Expired 20 s ago: still inside the 30 s allowance.
        const auto token = signJwt(claims(m_now - 20), m_secret);
        QVERIFY(verifyJwt(token, m_secret, m_now).ok);
    }
};

QTEST_GUILESS_MAIN(TestJwt)
#include "tst_jwt.moc"
