/*
 * Answers requests on a worker thread that the constructor starts once the socket is listening, so
 * a test can use url() as soon as the object exists. For each connection the worker reads up to
 * the end of the headers, counts the request, copies the reply currently set and then sends,
 * delays or withholds it. The two threads share the reply under a mutex and the stop flag and
 * request count as atomics. Pauses are cut into small steps that look at the stop flag, which lets
 * the destructor join the worker soon.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the update service tests. It binds an ephemeral port,
// serves one connection at a time from its own thread with the reply the test sets, and stops
// at destruction or after a fixed lifetime, whichever comes first. It never connects anywhere.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace VondTest
{
class LoopbackHttpServer
{
public:
    // The helpers and tests fill this by position, so the order of the fields matters.
    struct Reply
    {
        std::string head;       // status line and headers, without the blank line
        std::string body;
        int delayMs = 0;        // before anything is sent
        bool hang = false;      // accept, read the request, never answer
        int trickleMs = 0;      // > 0: send the body one byte per interval
    };

    static Reply ok (const std::string& body, int delayMs = 0)
    {
        // The length is counted in bytes from the body. The head ends without a line break because
        // answer() adds the blank line.
        return { "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
                     + "\r\nConnection: close",
                 body, delayMs };
    }
    static Reply status (int code, const std::string& reason)
    {
        return { "HTTP/1.1 " + std::to_string (code) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close", {} };
    }
    static Reply redirect (const std::string& location)
    {
        return { "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close", {} };
    }
    // No length: the body ends when the connection closes.
    static Reply unbounded (const std::string& body) { return { "HTTP/1.1 200 OK\r\nConnection: close", body }; }

    // Loopback requests must never be sent through a proxy.
    static void bypassProxies()
    {
        // Changes the environment of the whole process, so it belongs before the first request.
        // Both spellings are cleared because clients differ in which one they read.
        for (const auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            ::unsetenv (name);
        ::setenv ("no_proxy", "*", 1);
    }

    LoopbackHttpServer()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname then tells which one it was.
        address.sin_port = 0;
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listener, 4) != 0)
            std::abort();

        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
        // Started last, because serve() uses the listening socket straight away.
        worker = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        // The flag comes first so that the worker leaves its loop, and the socket is closed only
        // after the join, so the worker never polls a closed descriptor.
        stopping = true;
        worker.join();
        ::close (listener);
    }

    void setReply (Reply r)
    {
        // Affects requests whose reply has not been copied yet; one already being answered keeps
        // its own copy.
        const std::lock_guard<std::mutex> lock (replyLock);
        reply = std::move (r);
    }

    std::string url (const std::string& path = "/manifest.json") const
    {
        return "http://127.0.0.1:" + std::to_string (boundPort) + path;
    }

    // Counts requests whose headers arrived completely, including those that are never answered.
    int requests() const { return requestCount.load(); }

private:
    static constexpr auto lifetime = std::chrono::seconds (60);

    bool waitReadable (int fd, int ms) const
    {
        // A closed peer also counts as readable, and recv then returns 0. Timeout and error both
        // give false.
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, ms) > 0;
    }

    // Sleeps in small steps so that stopping is never held up.
    bool pause (int ms) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (std::chrono::steady_clock::now() < end)
        {
            if (stopping)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return ! stopping;
    }

    bool sendAll (int fd, const char* data, std::size_t size) const
    {
        while (size > 0)
        {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL makes a client
            // that has gone away an error return and not a signal that ends the test process.
            const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= (std::size_t) sent;
        }
        return true;
    }

    void serve()
    {
        const auto end = std::chrono::steady_clock::now() + lifetime;
        while (! stopping && std::chrono::steady_clock::now() < end)
        {
            // The short wait bounds how long a stop request goes unnoticed while no client
            // connects.
            if (! waitReadable (listener, 20))
                continue;
            const int connection = ::accept (listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            answer (connection);
            ::shutdown (connection, SHUT_RDWR);
            ::close (connection);
        }
    }

    void answer (int connection)
    {
        std::string request;
        char buffer[2048];
        // The whole text is searched each time, since the blank line may be split between two
        // reads. The size limit ends the loop for headers that never finish.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            if (stopping || ! waitReadable (connection, 2000))
                return;
            const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
            if (got <= 0)
                return;
            request.append (buffer, (std::size_t) got);
        }
        ++requestCount;

        Reply r;
        {
            // Copied so that the lock is not held during a slow send, which would block
            // setReply().
            const std::lock_guard<std::mutex> lock (replyLock);
            r = reply;
        }

        if (r.hang)
        {
            // pause() returns false only when the server is stopping, so this holds the connection
            // open until destruction.
            while (pause (50)) {}
            return;
        }
        if (r.delayMs > 0 && ! pause (r.delayMs))
            return;

        const auto head = r.head + "\r\n\r\n";
        if (! sendAll (connection, head.data(), head.size()))
            return;

        if (r.trickleMs <= 0)
        {
            sendAll (connection, r.body.data(), r.body.size());
            return;
        }
        // Pauses before every byte, so 50 bytes at 100 ms take at least 5 seconds.
        for (char c : r.body)
            if (! pause (r.trickleMs) || ! sendAll (connection, &c, 1))
                return;
    }

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requestCount { 0 };
    std::mutex replyLock;
    // Sent until a test sets its own reply.
    Reply reply = status (404, "Not Found");
    std::thread worker;
};
} // namespace VondTest
