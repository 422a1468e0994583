// The HTTP wrapper on loopback (in process): what it serves and what it refuses before a
// request's body is read (sizes per session, bodies the library would read without a bound,
// connections beyond its queue, a busy database); and the zel-appserver executable end to
// end: its address line, its exit codes, its admin commands.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "appserver/http_server.h"
#include "appserver/rpc_error.h"
#include "server_process.h"
#include "test_support.h"

namespace zel::appserver::test {
namespace {

// A client speaking raw HTTP on one connection, for requests no HTTP client library sends.
class RawConnection {
  public:
    explicit RawConnection(int port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{10, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
    }
    ~RawConnection() { Close(); }
    void Send(const std::string& bytes) {
        for (size_t sent = 0; m_fd >= 0 && sent < bytes.size();) {
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    // One response: status line, headers and a body of its Content-Length ("" on timeout).
    std::string Response() {
        while (m_buffer.find("\r\n\r\n") == std::string::npos && Fill()) {
        }
        const size_t head = m_buffer.find("\r\n\r\n");
        if (head == std::string::npos) return "";
        size_t length = 0;
        if (const size_t at = m_buffer.find("Content-Length: "); at < head)
            length = std::stoul(m_buffer.substr(at + 16));
        while (m_buffer.size() < head + 4 + length && Fill()) {
        }
        std::string out = m_buffer.substr(0, head + 4 + length);
        m_buffer.erase(0, out.size());
        return out;
    }
    // True when the server closed the connection.
    bool Closed() {
        while (Fill()) {
        }
        return m_eof;
    }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

  private:
    bool Fill() {
        char buf[4096];
        const ssize_t n = m_fd < 0 ? -1 : recv(m_fd, buf, sizeof buf, 0);
        if (n == 0) m_eof = true;
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<size_t>(n));
        return true;
    }
    int m_fd;
    std::string m_buffer;
    bool m_eof = false;
};

std::string Request(const std::string& method, const json& params) {
    return json{{"method", method}, {"params", params}, {"id", 1}}.dump();
}

int StatusOf(const std::string& response) {
    return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}
json EnvelopeOf(const std::string& response) {
    return json::parse(response.substr(response.find("\r\n\r\n") + 4));
}
std::string Post(const std::string& body, const std::string& headers = "") {
    return "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpServerTest : public ::testing::Test {
  protected:
    HttpServerTest()
        : http(server, [] {
              HttpServerOptions o;
              o.port = 0;
              o.threads = 4;
              o.maxBodyBytes = 64 * 1024;
              return o;
          }()) {
        http.Start();
    }
    httplib::Client Client() {
        httplib::Client c("127.0.0.1", http.Port());
        c.set_tcp_nodelay(true);
        c.set_keep_alive(true);
        return c;
    }
    static json Body(const httplib::Result& r) { return json::parse(r->body); }

    AppServer server{DemoOptions()};
    HttpServer http;
};

TEST_F(HttpServerTest, ServesRpcWithBearerTokenOverOneKeptAliveConnection) {
    httplib::Client c = Client();
    const auto login =
        c.Post("/rpc", Request("Login", {kDemoOperator, "demo", "0001"}), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    const std::string token = Cell(Body(login)["result"], 0, "TOKEN");
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    for (int i = 0; i < 20; ++i) {
        const auto r =
            c.Post("/rpc", auth, Request("getHoraServidor", json::array()), "application/json");
        ASSERT_TRUE(r) << i;
        EXPECT_FALSE(Body(r).contains("error"));
    }
    const auto none = c.Post("/rpc", Request("getHoraServidor", json::array()), "application/json");
    EXPECT_EQ(none->status, 200);
    EXPECT_EQ(Body(none)["error"]["code"], "unauthenticated");
}

TEST_F(HttpServerTest, EveryRpcAnswerIsAnEnvelope) {
    httplib::Client c = Client();
    const auto bad = c.Post("/rpc", "{not json", "application/json");
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(Body(bad)["error"]["code"], "bad_request");
    EXPECT_TRUE(Body(bad)["id"].is_null());
    const auto big = c.Post("/rpc", std::string(100 * 1024, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(Body(big)["error"]["code"], "bad_request");
}

TEST_F(HttpServerTest, TheBodyAllowedDependsOnTheSessionNamedInTheHeaders) {
    httplib::Client c = Client();
    const std::string login = Request("Login", {kDemoOperator, "demo", "0001"});
    const std::string token =
        Cell(Body(c.Post("/rpc", login, "application/json"))["result"], 0, "TOKEN");
    const std::string padded = login + std::string(32 * 1024, ' ');
    for (const std::string& claimed : {std::string(), std::string("made-up-token")}) {
        httplib::Headers h;
        if (!claimed.empty()) h = {{"Authorization", "Bearer " + claimed}};
        const auto r = c.Post("/rpc", h, padded, "application/json");
        ASSERT_TRUE(r) << claimed;
        EXPECT_EQ(r->status, 413) << claimed;
        EXPECT_NE(Body(r)["error"]["message"].get<std::string>().find(
                      std::to_string(kMaxAnonymousBodyBytes)),
                  std::string::npos);
    }
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    const auto allowed = c.Post("/rpc", auth, padded, "application/json");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 200);
    EXPECT_FALSE(Body(allowed).contains("error"));
    const auto big = c.Post("/rpc", auth, login + std::string(100 * 1024, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_NE(Body(big)["error"]["message"].get<std::string>().find("65536"), std::string::npos);
}

TEST_F(HttpServerTest, BodiesTheLibraryWouldReadWithoutABoundAreRefusedUnread) {
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"chunked past the limit",
         "POST /rpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n8000\r\n" +
             std::string(0x8000, ' ') + "\r\n8000\r\n" + std::string(0x8000, ' ') + "\r\n0\r\n\r\n",
         413},
        {"no length", "POST /rpc HTTP/1.1\r\nHost: x\r\n\r\n{}", 411},
        {"GET with a body", "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
         413},
        {"PUT", "PUT /rpc HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"POST elsewhere", "POST /other HTTP/1.1\r\nHost: x\r\n\r\n", 405},
    };
    for (const Case& c : cases) {
        RawConnection raw(http.Port());
        raw.Send(c.request);
        const std::string response = raw.Response();
        EXPECT_EQ(StatusOf(response), c.status) << c.what << ": " << response;
        EXPECT_NE(response.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_TRUE(raw.Closed()) << c.what;
    }
    // A refused body that could be read away leaves the connection usable.
    RawConnection raw(http.Port());
    raw.Send(Post(std::string(20 * 1024, ' ')));
    EXPECT_EQ(StatusOf(raw.Response()), 413);
    raw.Send(Post(Request("getHoraServidor", json::array())));
    const std::string next = raw.Response();
    EXPECT_EQ(StatusOf(next), 200);
    EXPECT_EQ(EnvelopeOf(next)["error"]["code"], "unauthenticated");
}

TEST(HttpServerQueueTest, ConnectionsBeyondTheQueueAreAnsweredBusyAtOnce) {
    AppServer app{DemoOptions()};
    HttpServerOptions o;
    o.port = 0;
    o.threads = 1;
    o.maxWaitingConnections = 1;
    o.keepAliveTimeoutSeconds = 30;
    HttpServer http(app, o);
    http.Start();
    const std::string clock = Post(R"({"method":"getHoraServidor","params":[],"id":1})");
    // The one thread stays with a kept-alive connection; the next one waits for it.
    RawConnection holding(http.Port());
    holding.Send(clock);
    ASSERT_EQ(StatusOf(holding.Response()), 200);
    RawConnection waiting(http.Port());
    waiting.Send(clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawConnection refused(http.Port());
    refused.Send(clock);
    const std::string busy = refused.Response();
    EXPECT_EQ(StatusOf(busy), 503);
    EXPECT_EQ(EnvelopeOf(busy)["error"]["code"], "unavailable");
    EXPECT_EQ(EnvelopeOf(busy)["error"]["message"], text::kServerBusy);
    EXPECT_TRUE(refused.Closed());
    // Once the thread is free, the waiting connection is served.
    holding.Close();
    EXPECT_EQ(StatusOf(waiting.Response()), 200);
}

TEST(HttpServerBusyTest, AWriteLockHeldElsewhereEndsInBusyTryAgainAndChangesNothing) {
    TestDatabase database(Backend::SqliteFile);
    AppServerOptions opts = DemoOptions(database.url());
    opts.busyWaitMs = 300;
    AppServer app(opts);
    HttpServerOptions o;
    o.port = 0;
    HttpServer http(app, o);
    http.Start();
    RpcClient rpc(app);
    const std::string token = rpc.Login();
    const std::string before = rpc.Result("GetPrxTarefa", {"0001"}, token).get<std::string>();

    // Another process's writer holds SQLite's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.url().substr(7).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    httplib::Client c("127.0.0.1", http.Port());
    const auto r = c.Post("/rpc", {{"Authorization", "Bearer " + token}},
                          Request("GetPrxTarefa", {"0001"}), "application/json");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(json::parse(r->body)["error"]["message"], text::kBusy);
    // The refused call handed out no number.
    const std::string after = rpc.Result("GetPrxTarefa", {"0001"}, token).get<std::string>();
    EXPECT_EQ(std::stoll(after), std::stoll(before) + 1);
}

TEST_F(HttpServerTest, HealthAnswersWhileTheDatabaseDoes) {
    const auto r = Client().Get("/health");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(HttpServerTest, SecondServerOnAPortInUseFailsToStart) {
    HttpServerOptions o;
    o.port = http.Port();
    HttpServer second(server, o);
    EXPECT_THROW(second.Start(), std::runtime_error);
    http.Stop();
    http.Stop();  // idempotent
}

// The executable, started as an administrator would.
class ExecutableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("zel-exe-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        db = "sqlite:" + (dir / "zel.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static int Run(const std::string& args) {
        const int rc =
            std::system((std::string(ZEL_APPSERVER_EXE) + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::filesystem::path dir;
    std::string db;
};

TEST_F(ExecutableTest, ServesOnAFreePortAndStopsCleanlyOnTerm) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(ZEL_APPSERVER_EXE, ZEL_APPSERVER_EXE, "--db", db.c_str(), "--listen", "127.0.0.1:0",
              "--demo", "--log-level", "off", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[128] = {0};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "listening 127.0.0.1:%d", &port), 1) << line;
    httplib::Client c("127.0.0.1", port);
    const auto r =
        c.Post("/rpc", R"({"method":"Login","params":["000000000001","demo","0001"],"id":1})",
               "application/json");
    ASSERT_TRUE(r);
    EXPECT_FALSE(json::parse(r->body).contains("error")) << r->body;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(f);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ExecutableTest, ExitCodesTellWhatWentWrong) {
    EXPECT_EQ(Run("--no-such-flag"), 2);
    EXPECT_EQ(Run("--listen nonsense"), 2);
    EXPECT_EQ(Run("--db postgresql://127.0.0.1:1/none migrate"), 3);
    EXPECT_EQ(Run("--db " + db + " migrate"), 0);
}

TEST_F(ExecutableTest, TheDatabasePasswordIsNeitherLoggedNorTold) {
    // Unreachable or unreadable addresses: the error names the address without its password.
    for (const std::string url : {"postgresql://zel:s3cr3t-pw@127.0.0.1:1/none",
                                  "postgresql://zel@127.0.0.1:1/none?password=s3cr3t-pw",
                                  "host=127.0.0.1 port=1 password=s3cr3t-pw dbname=none",
                                  "host=127.0.0.1 port=1 password='s3cr3t pw' dbname=none",
                                  "host=127.0.0.1 password=s3cr3t pw port=1"}) {
        const RunResult r = RunAppServer({"--db", url, "migrate"});
        EXPECT_EQ(r.exitCode, 3) << url << ": " << r.errors;
        EXPECT_EQ(r.errors.find("s3cr3t"), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find("***"), std::string::npos) << r.errors;
    }
    const RunResult serving = RunAppServer(
        {"--db", "postgresql://zel:s3cr3t@127.0.0.1:1/none", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(serving.exitCode, 3) << serving.errors;
    EXPECT_EQ(serving.errors.find("s3cr3t"), std::string::npos) << serving.errors;
    // A server that starts logs its database, without the password (PostgreSQL's trust
    // authentication ignores it).
    TestDatabase pg(Backend::Postgres);
    if (!pg.available()) return;
    const std::string log = (dir / "server.log").string();
    {
        ServerProcess server({"--db", pg.url() + " password=s3cr3t-pw", "--log-level", "info"},
                             log);
        ASSERT_GT(server.Port(), 0);
    }
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("password=***"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
}

TEST_F(ExecutableTest, AdminCommandsSetUpAnOffice) {
    EXPECT_EQ(Run("--db " + db + " branch add 0007 Norte"), 0);
    EXPECT_EQ(Run("--db " + db + " branch add 0007 Norte"), 5);
    EXPECT_EQ(Run("--db " + db + " room add 0007 00001 'Sala Norte'"), 0);
    EXPECT_EQ(Run("--db " + db + " room add 0007 000001 'Código longo'"), 5);
    EXPECT_EQ(Run("--db " + db + " room add 0099 00001 'Sem filial'"), 5);
    EXPECT_EQ(Run("--db " + db +
                  " operator add 000000000007 'Nova Pessoa' --branch 0007 --password s3nha"),
              0);
    EXPECT_EQ(Run("--db " + db + " operator grant 000000000007 0099"), 5);

    AppServerOptions o;
    o.db = db;
    AppServer server(o);
    RpcClient rpc(server);
    EXPECT_EQ(rpc.ErrorCode("Login", {"000000000007", "s3nha", "0007"}), "");
    EXPECT_EQ(Run("--db " + db + " operator disable 000000000007"), 0);
    EXPECT_EQ(rpc.ErrorCode("Login", {"000000000007", "s3nha", "0007"}), "unauthenticated");
}

}  // namespace
}  // namespace zel::appserver::test
