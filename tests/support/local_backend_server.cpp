/*
 * Ends the backend process that the pid file names and later starts the same program again. The
 * two halves share state: stop() reads the command line of the running process into m_program and
 * m_arguments, and start() uses them, so start() works only after a stop() on the same object has
 * got that far. Both poll until a deadline and return false when it passes.
 */
#include "support/local_backend_server.h"

#include "support/local_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace kavri::test {

LocalBackendServer::LocalBackendServer()
    : m_state(qEnvironmentVariable("KAVRI_TEST_BACKEND_STATE",
                                   QCoreApplication::applicationDirPath() + QStringLiteral("/../devbackend-fixture")))
{
}

qint64 LocalBackendServer::readPid() const
{
    QFile file(m_state + QStringLiteral("/server.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
    // Zero stands for no usable pid, and stop() refuses anything not above zero, because kill()
    // treats zero and negative numbers as process groups.
    return ok ? pid : 0;
}

bool LocalBackendServer::stop(int timeoutMs)
{
    const qint64 pid = readPid();
    if (pid <= 0)
        return false;
    // The arguments it runs with, to start it again the same way.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // The kernel ends each argument with a NUL, so "srv\0-p\0" splits into "srv", "-p" and an
    // empty part, which the loop below drops.
    QList<QByteArray> parts = cmdline.readAll().split('\0');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty())
        return false;
    m_program = QString::fromLocal8Bit(parts.takeFirst());
    m_arguments.clear();
    for (const QByteArray &part : parts)
        m_arguments << QString::fromLocal8Bit(part);
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Signal 0 delivers nothing and only asks whether the process can be signalled, so a
        // failure here is read as its end.
        if (::kill(pid_t(pid), 0) != 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool LocalBackendServer::start(int timeoutMs)
{
    if (m_program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(m_arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(m_state + QStringLiteral("/server.log"), QIODevice::Append);
    process.setStandardErrorFile(m_state + QStringLiteral("/server.log"), QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return false;
    // The new pid is saved before the wait for the port, so a later stop() finds the process even
    // when this call times out.
    QFile pidFile(m_state + QStringLiteral("/server.pid"));
    if (!pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    pidFile.write(QByteArray::number(pid) + '\n');
    pidFile.close();
    const QUrl url = localBackendUrl();
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each try takes a fresh socket: up to 200 ms to connect, then 100 ms of event loop before
        // the next one.
        QTcpSocket socket;
        socket.connectToHost(url.host(), quint16(url.port()));
        if (socket.waitForConnected(200))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace kavri::test
