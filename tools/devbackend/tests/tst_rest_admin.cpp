// The administrators' tables through /rest/v1: an administrator reads them and resolves alerts; any
// other user reads nothing from them, resolves nothing and is refused the user counters.
#include "support/backend_client.h"

#include <QTest>

using namespace kavri::devbackend::test;

namespace {

const QStringList kAdminTables{"admin_alerts", "market_reports", "ai_insights", "ai_usage"};

int rowsOf(const QString &table)
{
    return sqlScalar("select count(*) from public." + table.toUtf8()).toInt();
}

} // namespace

class TestRestAdmin : public QObject
{
    Q_OBJECT

    BackendClient m_client;
    QString m_adminToken;
    QString m_davidToken;

    // The newest open alert, as the database holds it.
    static QString openAlert()
    {
        return QString::fromUtf8(
            sqlScalar("select id from public.admin_alerts where not is_resolved order by created_at desc limit 1"));
    }

private slots:
    void initTestCase()
    {
        m_adminToken = accessToken(m_client.signIn(QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026")));
        m_davidToken = accessToken(m_client.signIn(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026")));
        QVERIFY(!m_adminToken.isEmpty());
        QVERIFY(!m_davidToken.isEmpty());
        for (const QString &table : kAdminTables)
            QVERIFY2(rowsOf(table) > 0, qPrintable(table + " has no demo rows"));
        QVERIFY(!openAlert().isEmpty());
    }

    // Reading: the administrator gets the rows, a user, a fresh account and a guest get none.
    void readsGetNothingButForAdministrators_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("table");
        for (const char *who : {"admin", "david", "fresh", "guest"})
            for (const QString &table : kAdminTables)
                QTest::addRow("%s reads %s", who, qPrintable(table)) << QString::fromLatin1(who) << table;
    }
    void readsGetNothingButForAdministrators()
    {
        QFETCH(QString, who);
        QFETCH(QString, table);
        QString token;
        if (who == "admin")
            token = m_adminToken;
        else if (who == "david")
            token = m_davidToken;
        else if (who == "fresh")
            token = accessToken(m_client.signUpFresh(QStringLiteral("nonadmin")));
        const auto r = m_client.get("/rest/v1/" + table + "?select=*", {}, token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), who == "admin" ? rowsOf(table) : 0);
    }

    // Resolving: another user's update changes nothing (no error, no row); the administrator's does.
    void onlyAdministratorsResolve()
    {
        const QString id = openAlert();
        const QByteArray body = toJson(QJsonObject{{u"is_resolved"_qs, true}});
        const Headers back = {{"Prefer", "return=representation"}};
        const auto refused = m_client.patch("/rest/v1/admin_alerts?id=eq." + enc(id), body, back, m_davidToken);
        QCOMPARE(refused.status, 200);
        QCOMPARE(refused.array().size(), 0);
        QCOMPARE(sqlScalar("select is_resolved from public.admin_alerts where id = $1", {id.toUtf8()}), QByteArray("f"));
        const auto unfiltered = m_client.patch(QStringLiteral("/rest/v1/admin_alerts?is_resolved=eq.false"), body, back,
                                               m_davidToken);
        QCOMPARE(unfiltered.array().size(), 0);
        QCOMPARE(sqlScalar("select count(*) from public.admin_alerts where is_resolved and id = $1", {id.toUtf8()}),
                 QByteArray("0"));

        const auto resolved = m_client.patch("/rest/v1/admin_alerts?id=eq." + enc(id), body, back, m_adminToken);
        QCOMPARE(resolved.status, 200);
        QCOMPARE(resolved.array().size(), 1);
        QCOMPARE(sqlScalar("select is_resolved from public.admin_alerts where id = $1", {id.toUtf8()}), QByteArray("t"));
        // Put back for the programs that count the demo's open alerts.
        QCOMPARE(m_client.patch("/rest/v1/admin_alerts?id=eq." + enc(id), toJson(QJsonObject{{u"is_resolved"_qs, false}}),
                                {}, m_adminToken).status,
                 204);
    }

    // Only the resolved flag may change, even for an administrator.
    void onlyTheFlagIsWritable()
    {
        const QString id = openAlert();
        const auto r = m_client.patch("/rest/v1/admin_alerts?id=eq." + enc(id), toJson(QJsonObject{{u"title"_qs, u"x"_qs}}),
                                      {}, m_adminToken);
        QVERIFY2(r.status == 401 || r.status == 403, qPrintable(r.describe()));
        QVERIFY(sqlScalar("select title from public.admin_alerts where id = $1", {id.toUtf8()}) != "x");
    }

    void userCountersForAdministratorsOnly()
    {
        const auto counters = m_client.post(QStringLiteral("/rest/v1/rpc/kavri_admin_user_stats"), "{}", {}, m_adminToken);
        QCOMPARE(counters.status, 200);
        for (const char *key : {"total", "today", "week", "month", "sellers"})
            QVERIFY2(counters.object().value(QLatin1String(key)).isDouble(), key);

        const auto refused = m_client.post(QStringLiteral("/rest/v1/rpc/kavri_admin_user_stats"), "{}", {}, m_davidToken);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.object().value(u"code").toString(), u"42501"_qs);
    }
};

QTEST_GUILESS_MAIN(TestRestAdmin)
#include "tst_rest_admin.moc"
