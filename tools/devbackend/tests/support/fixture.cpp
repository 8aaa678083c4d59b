/*
 * Tells tests where the fixture is and signs tokens for them. Address, database and source folder
 * come from environment variables; the address and the source folder have fallbacks.
 */
#include "fixture.h"

#include "jwt.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

namespace kavri::devbackend::test {

QString fixtureUrl()
{
    return qEnvironmentVariable("KAVRI_TEST_BACKEND_URL", QStringLiteral("http://127.0.0.1:55321"));
}

bool loadFixtureConfig(Config *config, QString *error)
{
    QString source = qEnvironmentVariable("KAVRI_SOURCE_DIR");
    // This file lies in tools/devbackend/tests/support, so four steps up reach the source root.
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../../..");
    return config->applyFile(source + QStringLiteral("/tools/devbackend/config/devbackend.json"), error);
}

std::unique_ptr<Db> openFixtureDb()
{
    return std::make_unique<Db>(qEnvironmentVariable("KAVRI_TEST_DB_CONNINFO").toUtf8());
}

QByteArray userToken(const QString &id, const QByteArray &secret, qint64 expiresIn)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Both times come from one clock reading, so exp minus iat is exactly expiresIn.
    return signJwt(QJsonObject{{QStringLiteral("sub"), id},
                               {QStringLiteral("role"), QStringLiteral("authenticated")},
                               {QStringLiteral("aud"), QStringLiteral("authenticated")},
                               {QStringLiteral("iat"), double(now)},
                               {QStringLiteral("exp"), double(now + expiresIn)}},
                   secret);
}

} // namespace kavri::devbackend::test
