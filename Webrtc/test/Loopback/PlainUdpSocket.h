#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// A UDP socket of the test itself on 127.0.0.1, port chosen by the system: a peer or an intruder that
// none of our classes stand behind.
class PlainUdpSocket {
public:
    struct Datagram {
        uint16_t sourcePort = 0;
        std::vector<uint8_t> bytes;
    };

    // On the given port, or on one the system chooses; Port() is 0 when the port was taken.
    explicit PlainUdpSocket(uint16_t port = 0) : descriptor_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address = Loopback(port);
        if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            return;
        }
        socklen_t length = sizeof(address);
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~PlainUdpSocket() { ::close(descriptor_); }
    PlainUdpSocket(const PlainUdpSocket&) = delete;
    PlainUdpSocket& operator=(const PlainUdpSocket&) = delete;

    uint16_t Port() const { return port_; }

    bool SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
        const sockaddr_in address = Loopback(port);
        return ::sendto(descriptor_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                        sizeof(address)) == static_cast<ssize_t>(bytes.size());
    }

    // The next datagram within the time, or false.
    bool Receive(std::chrono::milliseconds timeout, Datagram* datagram) const {
        pollfd ready{descriptor_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) {
            return false;
        }
        datagram->bytes.resize(65536);
        sockaddr_in source{};
        socklen_t length = sizeof(source);
        const ssize_t received = ::recvfrom(descriptor_, datagram->bytes.data(), datagram->bytes.size(), 0,
                                            reinterpret_cast<sockaddr*>(&source), &length);
        if (received < 0) {
            return false;
        }
        datagram->bytes.resize(static_cast<size_t>(received));
        datagram->sourcePort = ntohs(source.sin_port);
        return true;
    }

    // Every datagram that arrives within the time.
    std::vector<Datagram> Drain(std::chrono::milliseconds timeout) const {
        std::vector<Datagram> datagrams;
        const auto end = std::chrono::steady_clock::now() + timeout;
        Datagram datagram;
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            if (Receive(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), &datagram)) {
                datagrams.push_back(datagram);
            }
        }
        return datagrams;
    }

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    const int descriptor_;
    uint16_t port_ = 0;
};

// Two sockets on consecutive ports, the lower one even: an RTP port and its RTCP port one above, as
// peers without rtcp-mux use them.
struct UdpSocketPair {
    UdpSocketPair() {
        while (true) {
            auto lower = std::make_unique<PlainUdpSocket>();
            if (lower->Port() % 2 != 0 || lower->Port() == 65534) {
                continue;
            }
            auto upper = std::make_unique<PlainUdpSocket>(static_cast<uint16_t>(lower->Port() + 1));
            if (upper->Port() != 0) {
                rtp = std::move(lower);
                rtcp = std::move(upper);
                return;
            }
        }
    }

    std::unique_ptr<PlainUdpSocket> rtp;
    std::unique_ptr<PlainUdpSocket> rtcp;
};

// Stands between two peers on 127.0.0.1 and records what passes: the first peer is told that the
// second is at FacingFirst(), the second that the first is at FacingSecond().
class RecordingUdpRelay {
public:
    RecordingUdpRelay(uint16_t firstPort, uint16_t secondPort)
        : firstPort_(firstPort), secondPort_(secondPort), thread_([this] { Run(); }) {}
    ~RecordingUdpRelay() {
        stop_ = true;
        thread_.join();
    }
    RecordingUdpRelay(const RecordingUdpRelay&) = delete;
    RecordingUdpRelay& operator=(const RecordingUdpRelay&) = delete;

    uint16_t FacingFirst() const { return facingFirst_.Port(); }
    uint16_t FacingSecond() const { return facingSecond_.Port(); }

    // What the first peer sent to the second, in order.
    std::vector<std::vector<uint8_t>> FromFirst() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fromFirst_;
    }

    // A datagram to the second peer from the address it knows as the first's.
    bool SendToSecond(const std::vector<uint8_t>& bytes) const { return facingSecond_.SendTo(secondPort_, bytes); }

private:
    void Run() {
        PlainUdpSocket::Datagram datagram;
        while (!stop_) {
            if (facingFirst_.Receive(std::chrono::milliseconds(5), &datagram) && datagram.sourcePort == firstPort_) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    fromFirst_.push_back(datagram.bytes);
                }
                facingSecond_.SendTo(secondPort_, datagram.bytes);
            }
            if (facingSecond_.Receive(std::chrono::milliseconds(5), &datagram) && datagram.sourcePort == secondPort_) {
                facingFirst_.SendTo(firstPort_, datagram.bytes);
            }
        }
    }

    const uint16_t firstPort_;
    const uint16_t secondPort_;
    PlainUdpSocket facingFirst_;
    PlainUdpSocket facingSecond_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> fromFirst_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
