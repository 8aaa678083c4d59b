// Load figures for the local backend: the home feed's product read at several levels of concurrency,
// then fast reads while one slow request is held up in the database.
//
//   bench_devbackend_load [--url http://127.0.0.1:54321] [--db CONNINFO] [--requests 2000]
//                         [--uploads SERVER_PID]
//
// Each client is one thread with one keep-alive connection sending requests back to back, as the
// program does. --db (the database's conninfo, e.g. the fixture's db.conninfo plus passfile=...)
// adds the slow-request run: a second database session locks a table, a read of that table waits
// on the lock, and the fast reads run meanwhile. --uploads (the server's process id) adds the upload
// run: 20 uploads of 50 MiB at once as a demo user, with the server's resident memory before and
// at its peak meanwhile (the objects stay in the server's storage folder).
#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Plain blocking sockets with a small hand-written HTTP client put load on the backend, with one
// thread per simulated client. Main reads the options, sends one warm-up read, and then runs the
// same number of feed reads at four levels of concurrency. Threads draw requests from a shared
// counter, keep their own timings and merge them under a lock when they finish. The lock and
// upload runs follow only when their options are given, and use extra threads to release the lock
// or sample memory while requests are in flight.
const char *kKey = "sb_publishable_kavriLocalDevelopmentKey0000001";
// Shared by the warm-up, the table and the lock run, so their timings concern the same query. It
// goes into the request line as it stands and so must hold no spaces.
const char *kFeedPath = "/rest/v1/products?select=*&status=eq.approved"
                        "&order=is_sponsored.desc,trending_score.desc,created_at.desc&limit=10";

// These defaults apply when no URL is given. The host is read by inet_pton, which takes a dotted
// IPv4 address and resolves no names.
struct Target {
    std::string host = "127.0.0.1";
    int port = 54321;
};

// Owns its socket and keeps it between calls, with unread bytes in m_buffer. It has no locking, so
// each thread makes its own.
class Connection
{
public:
    // Does not connect yet. The first get() opens the socket, so that request's latency includes
    // the connect.
    explicit Connection(const Target &t) : m_target(t) {}
    ~Connection() { close(); }

    // Sends one GET and reads the whole answer; returns the status, or 0 when the connection failed.
    int get(const std::string &path)
    {
        // A server may drop an idle connection just as a request goes out. The second pass repeats
        // the request on a fresh socket; a failure there is final.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !open())
                return 0;
            const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + m_target.host
                                        + "\r\napikey: " + kKey + "\r\nAccept: application/json\r\n\r\n";
            // A failed send means this socket is finished, so it is closed and the next pass opens
            // another.
            if (!sendAll(request)) {
                close();
                continue;
            }
            const int status = readAnswer();
            if (status > 0)
                return status;
            // Closed before deciding whether to retry, because leftovers of a half-read answer
            // would be taken for the start of the next one.
            close();
            if (m_gotBytes)
                return 0;  // broken off in the middle of an answer
            // else: a kept-alive connection the server had closed; one retry on a new one
        }
        return 0;
    }

private:
    bool open()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        // Turns off Nagle's algorithm, which may hold back small writes and would then add waiting
        // time to the latencies.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(m_target.port));
        ::inet_pton(AF_INET, m_target.host.c_str(), &addr.sin_addr);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            close();
            return false;
        }
        // Bytes left from an earlier connection do not belong to this one's first answer.
        m_buffer.clear();
        return true;
    }

    // May be called repeatedly: resetting the descriptor to -1 keeps the destructor from closing a
    // number that might since belong to another socket.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // send() may accept just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return; otherwise SIGPIPE would end the program.
    bool sendAll(const std::string &data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Blocks until some bytes arrive. A result of 0 means the server closed the connection, which
    // counts as failure just like an error.
    bool fill()
    {
        char chunk[16384];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_gotBytes = true;
        m_buffer.append(chunk, size_t(n));
        return true;
    }

    // Takes exactly one answer off the buffer, reading more as needed. Returns 0 if the connection
    // ends first, and m_gotBytes then tells get() whether the answer had begun.
    int readAnswer()
    {
        m_gotBytes = false;
        size_t headEnd;
        // The head can arrive in pieces, even split inside the blank line, so the whole buffer is
        // searched again after each read.
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill())
                return 0;
        }
        std::string head = m_buffer.substr(0, headEnd);
        // In "HTTP/1.1 200 OK" the code starts at offset 9. A head too short to hold one gives 0,
        // which get() treats as a failure.
        const int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
        // Header names are case-insensitive, so the head is lowered once before the searches
        // below.
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        size_t length = 0;
        // The leading line break makes the name match only at the start of a line. The pattern is
        // 17 characters long, so the number is read from there, and atoll skips the space.
        const auto at = head.find("\r\ncontent-length:");
        if (at != std::string::npos)
            length = size_t(std::atoll(head.c_str() + at + 17));
        // The 4 is the blank line after the head. A head of 120 bytes with a length of 3000 needs
        // 3124 bytes in the buffer.
        while (m_buffer.size() < headEnd + 4 + length) {
            if (!fill())
                return 0;
        }
        // Removes this answer alone, so whatever follows stays for the next call.
        m_buffer.erase(0, headEnd + 4 + length);
        // The server has announced that it will close, so the socket is dropped now and the next
        // get() opens a new one instead of failing first.
        if (head.find("\r\nconnection: close") != std::string::npos)
            close();
        return status;
    }

    Target m_target;
    int m_fd = -1;
    std::string m_buffer;
    bool m_gotBytes = false;
};

// Failed requests are in latenciesMs as well as in errors. The seconds are wall-clock time for the
// whole run, not the sum of the latencies.
struct RunResult {
    std::vector<double> latenciesMs;
    int errors = 0;
    double seconds = 0;
};

// Here p runs from 0 to 100. With 200 values, 50 picks index 100, while 100 gives index 200, which
// is capped to 199, the largest value.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    return values[i];
}

// `total` requests of `path` spread over `clients` connections, each sending back to back.
RunResult run(const Target &target, const std::string &path, int total, int clients)
{
    RunResult result;
    // Each fetch_add hands out one request number, so faster clients simply take more. With a
    // total of 2000, numbers 0 to 1999 are sent and a thread that draws a higher one stops.
    std::atomic<int> next{0};
    std::mutex lock;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            Connection conn(target);
            std::vector<double> mine;
            int errors = 0;
            while (next.fetch_add(1) < total) {
                const auto t0 = Clock::now();
                const int status = conn.get(path);
                // Kept in the thread's own vector, so no lock is taken between requests and the
                // clients do not slow each other down.
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (status != 200)
                    ++errors;
            }
            // Taken once per thread, after its last request, to merge into the shared result.
            std::lock_guard<std::mutex> g(lock);
            result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
            result.errors += errors;
        });
    }
    // The threads use this function's locals by reference, so all must have ended before the
    // result is read and returned.
    for (auto &t : threads)
        t.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// The rate is finished requests over wall-clock time, so 2000 requests in 4 seconds print as 500,
// failed ones included.
void printRow(int clients, const RunResult &r)
{
    std::printf("| %10d | %7.0f | %7.1f | %7.1f | %7.1f | %6d |\n", clients, double(r.latenciesMs.size()) / r.seconds,
                percentile(r.latenciesMs, 50), percentile(r.latenciesMs, 95), percentile(r.latenciesMs, 99), r.errors);
}

// Accepts commands without rows as well as queries with them. The result is cleared on failure
// too, as libpq leaves that to the caller.
bool execOk(PGconn *conn, const char *sql)
{
    PGresult *res = PQexec(conn, sql);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "sql failed: %s", PQerrorMessage(conn));
    PQclear(res);
    return ok;
}

// One read waits on a table lock held for `holdMs`; fast feed reads run meanwhile.
void slowRun(const Target &target, const std::string &conninfo, int holdMs)
{
    // PQconnectdb normally hands back a connection object even when connecting fails, so the error
    // path still has to pass it to PQfinish.
    PGconn *db = PQconnectdb(conninfo.c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot reach the database: %s", PQerrorMessage(db));
        PQfinish(db);
        return;
    }
    // A table lock lasts until its transaction ends, hence the begin. Access exclusive mode is the
    // one that blocks plain selects. If either statement fails, closing the session drops whatever
    // it held.
    if (!execOk(db, "begin") || !execOk(db, "lock table public.market_reports in access exclusive mode")) {
        PQfinish(db);
        return;
    }
    const auto lockedAt = Clock::now();
    double slowMs = 0;
    int slowStatus = 0;
    // Runs on its own connection and writes slowStatus and slowMs, which may be read only after
    // the join below.
    std::thread slow([&] {
        Connection conn(target);
        const auto t0 = Clock::now();
        slowStatus = conn.get("/rest/v1/market_reports?select=id&limit=1");
        slowMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    });
    // The lock goes at its time whatever the fast reads do: a server that serialises them would
    // otherwise wait for its statement timeout.
    std::thread release([&] {
        std::this_thread::sleep_until(lockedAt + std::chrono::milliseconds(holdMs));
        // Ending the transaction releases the lock. A libpq connection must not be used by two
        // threads at once, so the main thread leaves db alone until this thread is joined.
        execOk(db, "rollback");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the slow read is waiting by now
    const auto fastStart = Clock::now();
    const RunResult fast = run(target, kFeedPath, 200, 10);
    // Shows whether the fast reads were held up too. With a hold of 3000 ms they start about 200
    // ms in, so a span near 2800 ms means they waited for the lock.
    const double fastSpanMs = std::chrono::duration<double, std::milli>(Clock::now() - fastStart).count();
    // The slow read can finish once the lock is gone, so the releasing thread is joined first and
    // the session is closed last.
    release.join();
    slow.join();
    PQfinish(db);

    std::printf("\nOne read held %d ms by a table lock while 200 feed reads ran on 10 connections:\n", holdMs);
    std::printf("  slow read: status %d after %.0f ms\n", slowStatus, slowMs);
    std::printf("  fast reads: all done in %.0f ms; p50 %.1f ms, p95 %.1f ms, max %.1f ms, errors %d\n", fastSpanMs,
                percentile(fast.latenciesMs, 50), percentile(fast.latenciesMs, 95),
                percentile(fast.latenciesMs, 100), fast.errors);
}

// The resident memory of process `pid` in kB (VmRSS), -1 when it cannot be read.
long residentKbOf(int pid)
{
    // The proc file system is Linux's; a process that has ended has no such file, which gives -1.
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    // atol skips the padding and stops at the unit, so a line with "81920 kB" gives 81920. Without
    // a VmRSS line the result stays -1.
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atol(line + 6);
    }
    std::fclose(f);
    return kb;
}

// Sends one request with a body on a new connection; returns the status and the answer's body.
int sendOnce(const Target &target, const std::string &head, const std::string &body, std::string *answer)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(target.port));
    ::inet_pton(AF_INET, target.host.c_str(), &addr.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    // Each call builds its own copy of head and body, so 20 uploads at once hold about 1000 MiB in
    // this program, apart from the server memory being measured.
    const std::string all = head + body;
    for (size_t sent = 0; sent < all.size();) {
        // Offers at most 1 MiB per call and advances by what the kernel accepted, which may be
        // less.
        const ssize_t n = ::send(fd, all.data() + sent, std::min<size_t>(all.size() - sent, 1 << 20), MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return 0;
        }
        sent += size_t(n);
    }
    std::string got;
    char chunk[16384];
    ssize_t n;
    size_t end = std::string::npos;
    size_t length = 0;
    while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) {
        got.append(chunk, size_t(n));
        // The head is parsed once, when its blank line first shows up; after that, end stays set
        // and just the total length is checked.
        if (end == std::string::npos && (end = got.find("\r\n\r\n")) != std::string::npos) {
            std::string head = got.substr(0, end);
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            const auto at = head.find("\r\ncontent-length:");
            length = at == std::string::npos ? 0 : size_t(std::atoll(head.c_str() + at + 17));
        }
        if (end != std::string::npos && got.size() >= end + 4 + length)
            break;
    }
    ::close(fd);
    // Without a complete head the raw bytes are passed on; otherwise the answer starts after the
    // 4-byte blank line.
    if (answer)
        *answer = end == std::string::npos ? got : got.substr(end + 4);
    return got.size() > 12 ? std::atoi(got.c_str() + 9) : 0;
}

// 20 uploads of 50 MiB at once; the server's memory before and at its peak meanwhile.
void uploadRun(const Target &target, int serverPid)
{
    const std::string host = target.host + ":" + std::to_string(target.port);
    const std::string signIn = R"({"email":"david@kavri.local","password":"david-demo-2026"})";
    std::string session;
    if (sendOnce(target,
                 "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: " + host + "\r\napikey: " + kKey
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(signIn.size())
                     + "\r\nConnection: close\r\n\r\n",
                 signIn, &session) != 200) {
        std::fprintf(stderr, "the demo user cannot sign in\n");
        return;
    }
    // A plain text search, not a JSON parser: it expects no space around the colon and ends at the
    // next quote. The 4 covers the three quotes and the colon, so for access_token the value
    // starts 16 characters on. A missing field gives an empty string.
    const auto field = [&](const std::string &name) {
        const auto at = session.find("\"" + name + "\":\"");
        if (at == std::string::npos)
            return std::string();
        const auto from = at + name.size() + 4;
        return session.substr(from, session.find('"', from) - from);
    };
    const std::string token = field("access_token");
    // The search starts at the user object, so an id before it is not picked up. The 6 skips the
    // name and opening quote, and 36 is the length of a UUID in text form.
    const std::string uid = session.substr(session.find("\"id\":\"", session.find("\"user\"")) + 6, 36);
    constexpr int kUploads = 20;
    constexpr size_t kSize = 50u * 1024 * 1024;
    std::string body(kSize, '\0');
    // Overwrites the first four zero bytes with the opening bytes of a JPEG, in keeping with the
    // declared content type; the size stays at 52,428,800 bytes.
    body.replace(0, 4, "\xFF\xD8\xFF\xE0");

    const long before = residentKbOf(serverPid);
    std::atomic<bool> done{false};
    // Starts at the earlier reading, so the printed peak is never below it.
    std::atomic<long> peak{before};
    // This is the one thread that writes peak while uploads run, so a separate load and store are
    // enough. It samples every 5 ms or so, and a shorter spike can fall between two readings.
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), residentKbOf(serverPid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::atomic<int> ok{0};
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < kUploads; ++i) {
        // i is captured by value; by reference, the threads would see it change while the loop
        // goes on starting others.
        clients.emplace_back([&, i] {
            // The time sets runs apart and the index sets the threads of one run apart, so uploads
            // do not write to the same object.
            const std::string path = "/storage/v1/object/product-images/" + uid + "/bench-"
                                     + std::to_string(std::chrono::system_clock::now().time_since_epoch().count())
                                     + "-" + std::to_string(i) + ".jpg";
            const std::string head = "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\napikey: " + kKey
                                     + "\r\nAuthorization: Bearer " + token
                                     + "\r\nContent-Type: image/jpeg\r\nx-upsert: true\r\nContent-Length: "
                                     + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            if (sendOnce(target, head, body, nullptr) == 200)
                ++ok;
        });
    }
    for (auto &c : clients)
        c.join();
    // Taken before the watcher is joined, so its last sleep does not lengthen the upload time.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Set after all uploads are joined, so sampling goes on until the last one has ended.
    done = true;
    watch.join();
    std::printf("\n%d uploads of 50 MiB at once: %d stored in %.1f s; server resident memory %.0f MB before, "
                "%.0f MB at the peak\n",
                kUploads, ok.load(), seconds, double(before) / 1024, double(peak.load()) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    Target target;
    // The environment variable gives the starting value and a --url option replaces it.
    std::string url = std::getenv("KAVRI_TEST_BACKEND_URL") ? std::getenv("KAVRI_TEST_BACKEND_URL") : "";
    std::string conninfo;
    int total = 2000;
    int uploadServerPid = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option counts only with a value after it. One left bare at the end falls through to
        // the usage text and exit code 2.
        if (a == "--url" && i + 1 < argc) {
            url = argv[++i];
        } else if (a == "--db" && i + 1 < argc) {
            conninfo = argv[++i];
        } else if (a == "--uploads" && i + 1 < argc) {
            uploadServerPid = std::atoi(argv[++i]);
        } else if (a == "--requests" && i + 1 < argc) {
            total = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--url http://127.0.0.1:PORT] [--db CONNINFO] [--requests N] [--uploads PID]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!url.empty()) {
        const auto scheme = url.find("://");
        const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
        const auto colon = rest.find(':');
        target.host = rest.substr(0, colon);
        if (colon != std::string::npos)
            target.port = std::atoi(rest.c_str() + colon + 1);
    }

    // One request first: the server reads its schema on the first REST call.
    Connection warm(target);
    // Stops here with exit code 1 if the feed cannot be read, before a table full of errors is
    // printed.
    if (warm.get(kFeedPath) != 200) {
        std::fprintf(stderr, "the backend at %s:%d does not answer the feed read\n", target.host.c_str(), target.port);
        return 1;
    }

    std::printf("%d product-feed reads (GET %s)\n\n", total, kFeedPath);
    std::printf("| concurrent |   req/s | p50 ms  | p95 ms  | p99 ms  | errors |\n");
    std::printf("|-----------:|--------:|--------:|--------:|--------:|-------:|\n");
    // The total is the same at each level, so with 2000 requests a client sends all of them at
    // level 1 and about 10 at level 200.
    for (int clients : {1, 10, 50, 200})
        printRow(clients, run(target, kFeedPath, total, clients));
    if (!conninfo.empty())
        slowRun(target, conninfo, 3000);
    // A process id that is not a number converts to 0, and the upload run is then skipped.
    if (uploadServerPid > 0)
        uploadRun(target, uploadServerPid);
    return 0;
}
