#pragma once

// The local backend's server process of the CTest fixture, stopped and started again while its
// database keeps running (a backend restart as clients see it). The fixture's state folder is
// <build>/devbackend-fixture (KAVRI_TEST_BACKEND_STATE overrides it); the server's pid is in its
// server.pid, and it is started again with the arguments it was running with, its output appended to
// server.log, its new pid written back so the fixture's stop ends it.
//
//   LocalBackendServer server;
//   QVERIFY(server.stop());    // ends the process and waits until it is gone
//   QVERIFY(server.start());   // the same program and arguments; waits until it answers

#include <QString>
#include <QStringList>

namespace kavri::test {

class LocalBackendServer
{
public:
    LocalBackendServer();

    bool stop(int timeoutMs = 10000);
    bool start(int timeoutMs = 15000);
    QString stateFolder() const { return m_state; }

private:
    qint64 readPid() const;

    QString m_state;
    QString m_program;
    QStringList m_arguments;
};

} // namespace kavri::test
