// The online tablebase client against a small HTTP server of the test on the
// loopback address: answers read and cached, broken, oversized and slow ones
// refused within their limits.  No request leaves the machine.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "endgame/OnlineTablebase.h"

namespace {

// Answers each request with the body the test chose, bounded in requests and
// time; the first line of every request is kept.
class TLoopbackServer {
public:
    explicit TLoopbackServer(int maxRequests) : m_maxRequests(maxRequests)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        listen(m_socket, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TLoopbackServer()
    {
        m_bStop = true;
        m_thread.join();
        close(m_socket);
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    void Answer(std::string body, int delayMs = 0)
    {
        std::lock_guard lock(m_mutex);
        m_body = std::move(body);
        m_delayMs = delayMs;
    }
    std::string LastRequestLine()
    {
        std::lock_guard lock(m_mutex);
        return m_lastLine;
    }

private:
    void Serve()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int served = 0; served < m_maxRequests && !m_bStop && std::chrono::steady_clock::now() < end;) {
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            ++served;
            char buffer[4096];
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            std::string body;
            int delay = 0;
            {
                std::lock_guard lock(m_mutex);
                const std::string request(buffer, n > 0 ? static_cast<size_t>(n) : 0);
                m_lastLine = request.substr(0, request.find("\r\n"));
                body = m_body;
                delay = m_delayMs;
            }
            for (int waited = 0; waited < delay && !m_bStop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    int m_maxRequests;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_body;     // under m_mutex
    int m_delayMs = 0;      // under m_mutex
    std::string m_lastLine; // under m_mutex
};

const char* const kAnswer = R"({"checkmate":false,"category":"win","dtz":3,"dtm":19,
  "moves":[{"uci":"a7a8q","category":"loss","dtz":-2,"dtm":-18},
           {"uci":"h1g2","category":"blessed-loss","dtz":-300,"dtm":null}]})";

std::string g_lastCallbackKey;
void OnDone(const std::string& key) { g_lastCallbackKey = key; }

TEST(OnlineTablebase, AnswersAreReadAndRefused)
{
    TTablebaseAnswer a;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, a));
    EXPECT_EQ(a.m_result, 1);
    EXPECT_EQ(a.m_dtm, 19);
    EXPECT_EQ(a.m_dtz, 3);
    ASSERT_EQ(a.m_moves.size(), 2u);
    EXPECT_EQ(a.m_moves[0].m_from, 48);
    EXPECT_EQ(a.m_moves[0].m_to, 56);
    EXPECT_EQ(a.m_moves[0].m_promotion, 12);
    EXPECT_EQ(a.m_moves[0].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_dtm, -32768);
    EXPECT_EQ(a.m_moves[1].m_dtz, 255);

    ASSERT_TRUE(ParseTablebaseAnswer(R"({"wdl":-2,"dtm":null,"moves":[]})", a));
    EXPECT_EQ(a.m_result, -1);
    const char* refused[] = {
        "<html>502 Bad Gateway</html>",
        R"({"category":"win","moves":[]})",                                         // no dtm
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8k","category":"loss","dtm":-2}]})", // no such promotion
        R"({"category":"win","dtm":3,"moves":[{"uci":"e9e8","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e7","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":99999,"moves":[]})",
        R"([1,2,3])",
    };
    for (const char* text : refused)
        EXPECT_FALSE(ParseTablebaseAnswer(text, a)) << text;
}

TEST(OnlineTablebase, ProbesAreCachedAndBadAnswersRefused)
{
    TLoopbackServer server(8);
    ASSERT_FALSE(SetTablebaseAddress("ftp://127.0.0.1/"));
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    ClearTablebaseCache();

    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    server.Answer(kAnswer);
    const uint64_t before = TablebaseRequestCount();
    ProbeOnlineTablebase("", fen, OnDone);
    EXPECT_EQ(g_lastCallbackKey, "8/P7/8/8/8/8/k7/7K_w_-_-_0_64");
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/k7/7K_w_-_-_0_64 "), std::string::npos)
        << server.LastRequestLine();
    ASSERT_TRUE(FindTablebaseAnswer(fen));
    EXPECT_EQ(FindTablebaseAnswer(fen)->m_dtm, 19);
    // Another move number is the same position: served from the cache.
    ProbeOnlineTablebase("", "8/P7/8/8/8/8/k7/7K w - - 3 70", OnDone);
    EXPECT_EQ(TablebaseRequestCount(), before + 1);
    ASSERT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 3 70"));

    struct Case {
        const char* name;
        std::string body;
        int delayMs;
        const char* reason;
    };
    const Case cases[] = {{"broken", "{\"category\":", 0, "cannot be read"},
                          {"oversized", std::string(8000, ' ') + kAnswer, 0, "too long"},
                          {"slow", kAnswer, 3000, "Tablebase request failed"}};
    int k = 0;
    for (const Case& c : cases) {
        server.Answer(c.body, c.delayMs);
        ++k;
        const std::string other = "8/P7/8/8/8/8/k7/" + std::to_string(k) + "K" + std::to_string(7 - k) + " w - - 0 64";
        const auto start = std::chrono::steady_clock::now();
        ProbeOnlineTablebase("", other, OnDone);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << c.name;
        EXPECT_FALSE(FindTablebaseAnswer(other)) << c.name;
        EXPECT_NE(LastTablebaseError().find(c.reason), std::string::npos) << c.name << ": " << LastTablebaseError();
    }
    // Without an address nothing is asked.
    SetTablebaseAddress("");
    const uint64_t count = TablebaseRequestCount();
    ProbeOnlineTablebase("", "8/8/8/8/8/8/k7/6QK w - - 0 64", OnDone);
    EXPECT_EQ(TablebaseRequestCount(), count);
    EXPECT_EQ(LastTablebaseError(), "No internet connection");
    ClearTablebaseCache();
}

} // namespace
