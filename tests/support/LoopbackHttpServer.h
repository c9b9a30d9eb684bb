#pragma once
// A small HTTP server on the loopback address for tests of the program's
// network clients: no request leaves the machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Answers each request with the body the test chose (or made of the
// request's first line), after the delay the test chose, bounded in requests
// and time (20 s unless told); the first line of every request is kept.
class TLoopbackServer {
public:
    explicit TLoopbackServer(int maxRequests, int lifetimeSeconds = 20)
        : m_maxRequests(maxRequests), m_lifetimeSeconds(lifetimeSeconds)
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
    // The body of each answer made of the request's first line.
    void AnswerBy(std::function<std::string(const std::string& requestLine)> handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    std::string LastRequestLine()
    {
        std::lock_guard lock(m_mutex);
        return m_lastLine;
    }

    // Requests accepted so far, counted as they arrive (a delayed answer
    // does not hold up the next request).
    int RequestCount() const { return m_nServed.load(); }

private:
    struct TPending {
        int m_client;
        std::chrono::steady_clock::time_point m_due;
        std::string m_reply;
    };

    void Serve()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_lifetimeSeconds);
        std::vector<TPending> pending;
        while (!m_bStop && std::chrono::steady_clock::now() < end &&
               (m_nServed.load() < m_maxRequests || !pending.empty())) {
            Reply(pending, false);
            if (m_nServed.load() >= m_maxRequests) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0)
                continue;
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            m_nServed.fetch_add(1);
            char buffer[4096];
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            std::string body, line;
            int delay = 0;
            std::function<std::string(const std::string&)> handler;
            {
                std::lock_guard lock(m_mutex);
                const std::string request(buffer, n > 0 ? static_cast<size_t>(n) : 0);
                m_lastLine = line = request.substr(0, request.find("\r\n"));
                body = m_body;
                delay = m_delayMs;
                handler = m_handler;
            }
            if (handler)
                body = handler(line);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            pending.push_back({client, std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), reply});
        }
        Reply(pending, true);
    }
    // Sends the answers that are due (all of them when bAll) and closes
    // their connections.
    static void Reply(std::vector<TPending>& pending, bool bAll)
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            if (!bAll && it->m_due > now) {
                ++it;
                continue;
            }
            if (!bAll)
                send(it->m_client, it->m_reply.data(), it->m_reply.size(), MSG_NOSIGNAL);
            close(it->m_client);
            it = pending.erase(it);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    int m_maxRequests;
    int m_lifetimeSeconds;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nServed{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_body;     // under m_mutex
    std::function<std::string(const std::string&)> m_handler; // under m_mutex
    int m_delayMs = 0;      // under m_mutex
    std::string m_lastLine; // under m_mutex
};

} // namespace testsupport
