// The link hand-off between real processes: this program runs the test, and, started again with
// KAVRI_LINK_HELPER naming a server, plays one start of the program.

#include "plugins/deep_links_plugin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using kavri::host::DeepLinksPlugin;

namespace {
constexpr const char *HelperVariable = "KAVRI_LINK_HELPER";

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// One start: hands its links over or listens and reports each link; "busy <ms>" on standard input
// blocks its event loop as a busy UI thread would; the end of input ends it.
int runHelper(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    say(QStringLiteral("started"));
    DeepLinksPlugin plugin(qEnvironmentVariable(HelperVariable));
    QObject::connect(&plugin, &DeepLinksPlugin::linkReceived, [](const QString &link) { say("link " + link); });
    if (plugin.handOff(QCoreApplication::arguments())) {
        say(QStringLiteral("handed-off"));
        return 0;
    }
    say(plugin.isListening() ? QStringLiteral("listening") : QStringLiteral("alone"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        while (pending.contains('\n')) {
            const QByteArray line = pending.left(pending.indexOf('\n'));
            pending.remove(0, line.size() + 1);
            if (line.startsWith("busy ")) {
                say(QStringLiteral("busy"));
                QThread::msleep(line.mid(5).toULong());
                say(QStringLiteral("awake"));
            }
        }
    });
    return app.exec();
}

QString uniqueServerName()
{
    return QStringLiteral("kavri-test-handoff-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A start of the program in a child process, and what it has said.
class Start
{
public:
    Start(const QString &server, const QStringList &links)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(HelperVariable), server);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), links);
    }
    ~Start()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    bool waitFor(const QString &line, int ms = 5000) { return !waitForAny({line}, ms).isEmpty(); }
    // The first of `lines` said within `ms`, or none.
    QString waitForAny(const QStringList &lines, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            for (const QString &line : lines)
                if (said(line))
                    return line;
            if (deadline.hasExpired())
                return {};
            m_process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
        }
    }
    bool said(const QString &line)
    {
        read();
        return m_lines.contains(line);
    }
    QStringList links()
    {
        read();
        QStringList links;
        for (const QString &line : std::as_const(m_lines))
            if (line.startsWith(QLatin1String("link ")))
                links.append(line.mid(5));
        return links;
    }
    void tell(const QByteArray &command) { m_process.write(command + '\n'); }

private:
    void read()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }
    QProcess m_process;
    QStringList m_lines;
};
} // namespace

class TestLinkHandOff : public QObject
{
    Q_OBJECT
private slots:
    // Another start is between its check and its listen (it holds the lock): this one waits for
    // it and hands over, instead of finding nobody and listening too.
    void startDuringAnotherStartsCheckHandsOver()
    {
        const QString server = uniqueServerName();
        QLockFile other(DeepLinksPlugin::lockFilePath(server));
        QVERIFY(other.tryLock(0));
        Start second(server, {QStringLiteral("kavriapp://second")});
        QVERIFY(second.waitFor(QStringLiteral("started")));
        QTest::qWait(200); // time enough to go wrong
        QVERIFY(!second.said(QStringLiteral("listening")));

        QLocalServer first;
        QVERIFY(first.listen(server));
        other.unlock();
        QVERIFY(second.waitFor(QStringLiteral("handed-off")));
        QVERIFY(first.waitForNewConnection(2000));
        QLocalSocket *link = first.nextPendingConnection();
        QTRY_VERIFY(link->canReadLine() || link->state() != QLocalSocket::ConnectedState);
        QCOMPARE(link->readLine().trimmed(), QByteArray("kavriapp://second"));
    }

    void manyStartsAtOnceMakeOneProgram()
    {
        const QString server = uniqueServerName();
        std::vector<std::unique_ptr<Start>> starts;
        QStringList sent;
        for (int i = 0; i < 6; ++i) {
            sent.append(QStringLiteral("kavriapp://start/%1").arg(i));
            starts.push_back(std::make_unique<Start>(server, QStringList{sent.last()}));
        }
        Start *program = nullptr;
        for (auto &start : starts) {
            const QString outcome = start->waitForAny({QStringLiteral("handed-off"), QStringLiteral("listening")});
            QVERIFY(!outcome.isEmpty());
            if (outcome == QLatin1String("listening")) {
                QVERIFY2(program == nullptr, "two starts listen");
                program = start.get();
            }
        }
        QVERIFY(program != nullptr);
        QTRY_COMPARE(program->links().size(), sent.size());
        QStringList received = program->links();
        received.sort();
        QCOMPARE(received, sent);
    }

    // The running program's UI thread is busy and its backlog is full: a later start waits for it,
    // and never takes its live socket for a stale one.
    void startWhileTheProgramIsBusyWaitsForIt()
    {
        const QString server = uniqueServerName();
        Start first(server, {});
        QVERIFY(first.waitFor(QStringLiteral("listening")));
        first.tell("busy 1500");
        QVERIFY(first.waitFor(QStringLiteral("busy")));

        // Fill the backlog while nobody accepts.
        std::vector<std::unique_ptr<QLocalSocket>> filler;
        for (int i = 0; i < 200; ++i) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(server);
            const bool full = socket->state() == QLocalSocket::ConnectingState;
            filler.push_back(std::move(socket));
            if (full)
                break;
        }
        QCOMPARE(filler.back()->state(), QLocalSocket::ConnectingState);

        Start second(server, {QStringLiteral("kavriapp://while-busy")});
        QVERIFY(second.waitFor(QStringLiteral("started")));
        filler.clear(); // the queued ones now read as closed when the program gets to them
        QVERIFY(second.waitFor(QStringLiteral("handed-off"), 8000));
        QVERIFY(!second.said(QStringLiteral("listening")));
        QVERIFY(first.waitFor(QStringLiteral("link kavriapp://while-busy")));

        // The socket is still the first program's.
        Start third(server, {QStringLiteral("kavriapp://third")});
        QVERIFY(third.waitFor(QStringLiteral("handed-off")));
        QVERIFY(first.waitFor(QStringLiteral("link kavriapp://third")));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(HelperVariable))
        return runHelper(argc, argv);
    QCoreApplication app(argc, argv);
    TestLinkHandOff test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link_hand_off.moc"
