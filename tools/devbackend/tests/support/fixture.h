#pragma once

// What the tests that look below the HTTP surface need of the fixture: its address, its
// configuration (keys, JWT secret), its database and tokens signed the way the server signs them.

#include "config.h"
#include "db.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kavri::devbackend::test {

// The fixture server's base address (KAVRI_TEST_BACKEND_URL).
QString fixtureUrl();

// Reads the configuration file the fixture server runs with into *config.
bool loadFixtureConfig(Config *config, QString *error);

// The fixture database, reached as its owner (KAVRI_TEST_DB_CONNINFO); check() it before use.
std::unique_ptr<Db> openFixtureDb();

// An access token of the "authenticated" role for user `id`, signed with `secret`, that ends
// `expiresIn` seconds from now (negative: already expired).
QByteArray userToken(const QString &id, const QByteArray &secret, qint64 expiresIn = 3600);

} // namespace kavri::devbackend::test
