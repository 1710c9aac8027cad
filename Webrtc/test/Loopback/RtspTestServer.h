/*
 * Runs a minimal RTSP responder on a thread of its own, started by the constructor and joined by
 * the destructor. The thread accepts a connection, cuts the received bytes into requests at each
 * blank line and sends back what Answer builds for each. SETUP and PLAY also leave the client's
 * port and the playing flag under a mutex, which is how a test blocked in WaitForPlay learns where
 * to send its media.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

namespace tavrin {
namespace webrtc {
namespace test {

// Serves one session description over RTSP (RFC 2326) to one client on 127.0.0.1, as far as a player
// such as ffmpeg needs it to receive the stream over UDP: DESCRIBE gives the description, SETUP names
// the given server ports, and every other request is answered OK. The media itself is sent by others,
// to the client ports that SETUP named.
class RtspTestServer {
public:
    RtspTestServer(std::string description, uint16_t serverRtpPort)
        : description_(std::move(description)),
          serverRtpPort_(serverRtpPort),
          listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The port stays 0, so the system picks a free one at bind; getsockname then reads it back
        // for Url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last: Run reads the listener, and Answer reads port_ through Url() without a
        // lock, so both must be set by now.
        thread_ = std::thread([this] { Run(); });
    }
    ~RtspTestServer() {
        // Run notices the flag at its next pass, after a poll of at most 20 ms. The listener is
        // closed only after the join, because Run may still be polling it.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + "/stream"; }

    // The client's RTP port (its RTCP port is one above) once it asked to play, or 0 after the time.
    uint16_t WaitForPlay(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag is never reset, so a call made after PLAY returns at once.
        condition_.wait_for(lock, timeout, [this] { return playing_; });
        return playing_ ? clientRtpPort_ : 0;
    }

private:
    void Run() {
        int client = -1;
        std::string received;
        while (!stop_) {
            // Waits on the listener until a client is accepted, and from then on only on that
            // client.
            pollfd ready{client < 0 ? listener_ : client, POLLIN, 0};
            if (::poll(&ready, 1, 20) != 1) {
                continue;
            }
            if (client < 0) {
                client = ::accept(listener_, nullptr, nullptr);
                continue;
            }
            char bytes[4096];
            const ssize_t count = ::recv(client, bytes, sizeof(bytes), 0);
            // Zero means the client closed the connection, a negative count an error. Either ends
            // the thread, so no second client is served.
            if (count <= 0) {
                break;
            }
            received.append(bytes, static_cast<size_t>(count));
            // TCP keeps no request boundaries: one read may hold half a request or several.
            // Complete ones are answered in order and an unfinished tail stays in the buffer for
            // the next read.
            for (size_t end = received.find("\r\n\r\n"); end != std::string::npos; end = received.find("\r\n\r\n")) {
                const std::string reply = Answer(received.substr(0, end));
                received.erase(0, end + 4);
                ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        if (client >= 0) {
            ::close(client);
        }
    }

    std::string Answer(const std::string& request) {
        std::smatch match;
        // Copied out of the match, which the SETUP branch searches into again. The client pairs
        // replies with requests by this number.
        const std::string sequence =
            std::regex_search(request, match, std::regex("CSeq: *([0-9]+)")) ? match[1].str() : "0";
        const std::string method = request.substr(0, request.find(' '));
        std::string reply = "RTSP/1.0 200 OK\r\nCSeq: " + sequence + "\r\n";
        std::string body;
        if (method == "OPTIONS") {
            reply += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER, TEARDOWN\r\n";
        } else if (method == "DESCRIBE") {
            body = description_;
            reply += "Content-Base: " + Url() +
                     "/\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        } else if (method == "SETUP" &&
                   std::regex_search(request, match, std::regex("client_port=([0-9]+)-([0-9]+)"))) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                clientRtpPort_ = static_cast<uint16_t>(std::stoul(match[1].str()));
            }
            // The RTCP port is given as one above the RTP port: 5004 is announced as 5004-5005.
            reply += "Transport: RTP/AVP/UDP;unicast;client_port=" + match[1].str() + "-" + match[2].str() +
                     ";server_port=" + std::to_string(serverRtpPort_) + "-" + std::to_string(serverRtpPort_ + 1) +
                     "\r\nSession: 12345678\r\n";
        } else {
            // Also taken by a SETUP that names no client_port pair; the stored port is then left
            // as it was.
            reply += "Session: 12345678\r\n";
        }
        if (method == "PLAY") {
            std::lock_guard<std::mutex> lock(mutex_);
            // A PLAY with no port stored leaves this false, and the waiter goes on waiting.
            playing_ = clientRtpPort_ != 0;
            condition_.notify_all();
        }
        return reply + "\r\n" + body;
    }

    const std::string description_;
    const uint16_t serverRtpPort_;
    const int listener_;
    uint16_t port_ = 0;
    // Guards clientRtpPort_ and playing_, which the server thread writes and WaitForPlay reads.
    std::mutex mutex_;
    std::condition_variable condition_;
    uint16_t clientRtpPort_ = 0;
    bool playing_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
