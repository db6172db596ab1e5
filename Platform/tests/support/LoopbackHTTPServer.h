/*
 * Listens on a loopback port chosen by the kernel and serves connections one at a time on its own
 * thread: read the request head, send the stored response, close. The constructor finishes the
 * socket, port and response before starting the thread, so `url` is usable at once and those
 * members need no lock. Only the atomic stop flag changes while both threads run.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 that answers every request with one fixed response, for tests of clients.
class LoopbackHTTPServer {
public:
    /// A response sent exactly as given, head and body, for servers that misbehave.
    struct Raw {
        std::string response;
    };

    // Builds the head around the body and delegates to the raw form: a body of "abc" gives
    // "Content-Length: 3". "Connection: close" matches `serve`, which closes after one response.
    LoopbackHTTPServer(int status, std::string body, std::string contentType = "application/octet-stream")
        : LoopbackHTTPServer(Raw { "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType + "\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body })
    {
    }

    explicit LoopbackHTTPServer(Raw raw)
        : m_response(std::move(raw.response))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so `sin_port` is 0 and `bind` picks a free port; `getsockname` then writes the
        // real one back here.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHTTPServer()
    {
        // The order matters: the flag ends the loop, the join waits for it, and only then is the
        // socket closed, so `serve` never polls a closed descriptor.
        m_stopping = true;
        m_thread.join();
        ::close(m_socket);
    }

    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    void serve()
    {
        while (!m_stopping) {
            pollfd waiting { m_socket, POLLIN, 0 };
            // The 50 ms limit lets an idle loop look at `m_stopping` again; a time-out or an error
            // just goes round once more.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            // A head may arrive in pieces, so the search covers all the text gathered so far and
            // finds a blank line split between two reads.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t received = ::recv(client, buffer, sizeof(buffer), 0);
                if (received <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(received));
            }
            for (std::size_t sent = 0; sent < m_response.size();) {
                // `send` may take only part of the response, hence the offset. `MSG_NOSIGNAL`
                // turns a client that has gone away into an error return instead of a SIGPIPE that
                // would end the test process.
                ssize_t written = ::send(client, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
                if (written <= 0)
                    break;
                sent += static_cast<std::size_t>(written);
            }
            ::close(client);
        }
    }

    std::string m_response;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};
