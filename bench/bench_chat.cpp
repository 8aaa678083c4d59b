// Chat latency: the time from one client's send to the other client's message list holding the
// message, for 200 messages one after the other, next to the floor: a bare WebSocket subscribed to the
// same rows, timing the same insert's change event. Both are measured in the same run and printed as
// median and 95th percentile.
//
//   scripts/devbackend start
//   build/bin/bench_chat [count]
//
// KAVRI_BENCH_BACKEND_URL points at another backend than the build's (http://127.0.0.1:54321). Two
// users are signed up afresh on each run.

#include "core/backend/backend_client.h"
#include "core/backend/network_transport.h"
#include "core/backend/session_storage.h"
#include "core/providers/backend_client_provider.h"
#include "features/messaging/providers/chat_providers.h"
#include "support/async.h"
#include "support/counting_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::runTask;

namespace {

// Two signed-up clients and one raw WebSocket run in this process on the main thread, and main
// drives them by pumping the Qt event loop. The receiver's chat listener and the socket's frame
// handler each note when a message text turns up, both on one clock started in main. The loop
// sends a text, waits until it has been noted in both places, and turns the two stamps into
// latencies. Sending starts after the first loads are read and the channels are up, so start-up
// work stays out of the figures.
QUrl backendUrl()
{
    return QUrl(qEnvironmentVariable("KAVRI_BENCH_BACKEND_URL", QStringLiteral(KAVRI_BACKEND_URL)));
}

// The clients and the bare socket both build their configuration here, so they talk to the same
// backend with the same key.
backend::BackendConfig config()
{
    return backend::BackendConfig(backendUrl(), QStringLiteral(KAVRI_PUBLISHABLE_KEY), QStringLiteral("kavri-bench/1.0"));
}

struct User
{
    // Shared with the client: the dependencies are moved away in the constructor, and this copy is
    // how main later reads which requests the client made.
    std::shared_ptr<kavri::test::CountingTransport> transport =
        std::make_shared<kavri::test::CountingTransport>(backendUrl());
    std::unique_ptr<backend::BackendClient> client;
    QString id;

    // Blocks until the account exists. The client is started before signing up, and the sign-up
    // answer must carry a session, because the user id is read straight from it.
    User()
    {
        backend::BackendDependencies deps;
        deps.transport = transport;
        deps.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        client = std::make_unique<backend::BackendClient>(config(), std::move(deps));
        runTask(client->start());
        // The Id128 form has no braces or hyphens, so the first 12 characters are plain hex
        // digits, enough to keep addresses of repeated runs apart.
        const QString email =
            QStringLiteral("bench-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        id = runTask(client->auth().signUp(email, QStringLiteral("bench-pass-123"))).session->user().id();
    }
};

// The floor: one socket, one channel on the conversation's rows, nothing else.
class BareSubscriber
{
public:
    // Returns before the connection is made. The rest happens in the two handlers as events are
    // processed, so callers poll joined() before relying on a stamp.
    BareSubscriber(const QString &token, const QString &conversationId)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const Json frame = backend::parseJson(text.toUtf8());
            const std::string event = frame.value("event", "");
            // The join below goes out with ref "1", so a reply with that ref answers it. A status
            // other than "ok" leaves m_joined false and main's wait runs out.
            if (event == "phx_reply" && frame.value("ref", "") == "1")
                m_joined = frame["payload"].value("status", "") == "ok";
            if (event != "postgres_changes")
                return;
            const Json &data = frame["payload"]["data"];
            // Stamps are keyed by the message text, so texts must differ within a run; a second
            // insert of the same text would overwrite the first stamp.
            if (data.value("type", "") == "INSERT")
                m_seen[QString::fromStdString(data["record"].value("content", ""))] = m_clock.nsecsElapsed();
        });
        // The join can be sent only once the socket is open. Token and id are captured by copy
        // because the constructor's reference parameters may be gone by then.
        QObject::connect(&m_socket, &QWebSocket::connected, [this, token, conversationId] {
            // The binding asks for all change events but only for this conversation's rows; the
            // handler above then picks out the inserts.
            const Json binding{{"event", "*"}, {"schema", "public"}, {"table", "messages"},
                               {"filter", ("conversation_id=eq." + conversationId).toStdString()}};
            const Json join{{"topic", "realtime:bench-floor"},
                            {"event", "phx_join"},
                            {"payload", Json{{"config", Json{{"broadcast", Json{{"ack", false}, {"self", false}}},
                                                             {"presence", Json{{"key", ""}, {"enabled", false}}},
                                                             {"postgres_changes", Json::array({binding})},
                                                             {"private", false}}},
                                             {"access_token", token.toStdString()}}},
                            {"ref", "1"},
                            {"join_ref", "1"}};
            m_socket.sendTextMessage(QString::fromStdString(join.dump()));
        });
        // Opened last, when both handlers are attached, so neither the connected signal nor an
        // early frame can be missed.
        m_socket.open(config().realtimeSocketUrl());
    }

    // A copied QElapsedTimer keeps its starting point, so stamps taken here can be compared
    // directly with main's. Call it before events are processed, since an unstarted timer gives no
    // usable time.
    void setClock(const QElapsedTimer &clock) { m_clock = clock; }
    bool joined() const { return m_joined; }
    // Nanoseconds on the shared clock, or nullopt while the insert has not come in.
    std::optional<qint64> seen(const QString &content) const
    {
        const auto it = m_seen.find(content);
        return it == m_seen.end() ? std::nullopt : std::optional<qint64>(it->second);
    }

private:
    QWebSocket m_socket;
    QElapsedTimer m_clock;
    bool m_joined = false;
    std::map<QString, qint64> m_seen;
};

// Takes p from 0 to 1 and rounds to the nearest rank. With 200 values, p = 0.95 gives 0.95 * 199 +
// 0.5 = 189.55, so index 189, the 190th smallest.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Sockets and coroutines advance only while events are processed, so waiting has to pump the loop.
// This call does not sleep when nothing is pending, which keeps the polling from adding delay to
// the stamps.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so at least one message is sent
    // and the medians have a value.
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;

    User sender;
    User receiver;
    const Json conversation =
        runTask(sender.client->from(QStringLiteral("conversations")).insert(Json::object()).select().single());
    const QString conversationId = QString::fromStdString(conversation["id"].get<std::string>());
    runTask(sender.client->from(QStringLiteral("conversation_participants"))
                .insert(Json::array({Json{{"conversation_id", conversationId.toStdString()}, {"user_id", sender.id.toStdString()}},
                                     Json{{"conversation_id", conversationId.toStdString()}, {"user_id", receiver.id.toStdString()}}}))
                .execute());

    // Each container gets its own user's client in place of the provider's default, which lets two
    // separate app states live in one process.
    state::ProviderContainer senderState({backendClientProvider.overrideWithValue(sender.client.get())});
    state::ProviderContainer receiverState({backendClientProvider.overrideWithValue(receiver.client.get())});
    const auto &chat = messaging::chatNotifierProvider(conversationId);
    QElapsedTimer clock;
    clock.start();
    std::map<QString, qint64> shown;
    // Each new list holds the earlier messages too. try_emplace keeps the first time a text was
    // seen, so later lists do not push its stamp back.
    auto listening = receiverState.listen(chat, [&](const state::AsyncValue<QList<messaging::ChatMessage>> &value) {
        if (const auto &list = value.valueOrNull()) {
            for (const messaging::ChatMessage &m : *list)
                shown.try_emplace(m.content(), clock.nsecsElapsed());
        }
    });
    auto senderListening = senderState.listen(chat, [] {});
    runTask(receiverState.readFuture(chat));
    runTask(senderState.readFuture(chat));
    // Uses the receiver's token, so the floor is measured as the same user whose list is timed. No
    // events are processed between this line and setClock.
    BareSubscriber floor(receiver.client->currentSession()->accessToken(), conversationId);
    floor.setClock(clock);
    // Both channels joined and the receiver's first loads done.
    if (!waitFor([&] { return floor.joined() && receiver.client->realtime().isConnected(); }, 10000)) {
        std::fprintf(stderr, "bench_chat: the realtime channels did not join\n");
        return 1;
    }
    // The condition never holds, so this simply pumps events for half a second to let start-up
    // traffic settle.
    waitFor([] { return false; }, 500);

    receiver.transport->take();
    std::vector<double> clientMs;
    std::vector<double> floorMs;
    auto &notifier = senderState.read(chat.notifier);
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("bench message %1").arg(i);
        // Taken before the send starts, so both latencies include the sender's own insert request.
        const qint64 sentAt = clock.nsecsElapsed();
        auto sending = notifier.sendMessage(text);
        // Both stamps must exist before the lines below read them; the floor's optional is
        // dereferenced without another check.
        if (!waitFor([&] { return shown.count(text) && floor.seen(text); }, 10000)) {
            std::fprintf(stderr, "bench_chat: message %d did not arrive on both\n", i);
            return 1;
        }
        clientMs.push_back(double(shown[text] - sentAt) / 1e6);
        floorMs.push_back(double(*floor.seen(text) - sentAt) / 1e6);
        // Let the sender's own reload finish before the next send.
        waitFor([&] { return sending.isReady(); }, 10000);
    }

    // Where the client's time goes: its reload of the conversation after each event.
    std::vector<double> reloadMs;
    for (const kavri::test::SentRequest &r : receiver.transport->takeRequests()) {
        // Counts the ordered reads of the messages table; other requests and those with a negative
        // duration are left out.
        if (r.method == "GET" && r.url.path().endsWith(QLatin1String("/messages")) && r.durationMs >= 0
            && r.url.query().contains(QLatin1String("order=")))
            reloadMs.push_back(double(r.durationMs));
    }
    const double clientMedian = percentile(clientMs, 0.5);
    const double floorMedian = percentile(floorMs, 0.5);
    std::printf("bench_chat: %d messages, send to shown on the other client\n", count);
    std::printf("  client list    median %7.2f ms   p95 %7.2f ms\n", clientMedian, percentile(clientMs, 0.95));
    std::printf("  bare socket    median %7.2f ms   p95 %7.2f ms   (floor)\n", floorMedian, percentile(floorMs, 0.95));
    std::printf("  receiver's reload of the list (%zu)  median %5.1f ms   p95 %5.1f ms\n", reloadMs.size(),
                percentile(reloadMs, 0.5), percentile(reloadMs, 0.95));
    // Prints 0.00 when the floor is zero rather than dividing by it. For example, 30 ms against 20
    // ms gives 1.50. Missing the target does not change the exit code.
    std::printf("  client / floor median ratio %.2f (target at most 2.00)\n", floorMedian > 0 ? clientMedian / floorMedian : 0.0);
    return 0;
}
