/*
 * Runs a real TURN server as a child process for tests to talk to. The constructor picks a port
 * and launches the server, and Restart launches it again with the same port, options and
 * directory. Neither one waits for an answer, so call WaitUntilReady after each before sending
 * traffic.
 */
#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// coturn's turnserver on 127.0.0.1, on a free UDP port of 20000-31999 (and TCP on the same port when asked for),
// long-term credentials for one user, FINGERPRINT on every message, loopback peers allowed, its state in a scratch
// directory. Extra options are added as given. Restart keeps the port and forgets every allocation.
class CoturnServer {
public:
    // Start hands these three values to the server, and a client must use the same ones to pass
    // the long-term credential check.
    static constexpr char kUser[] = "alice";
    static constexpr char kPassword[] = "wonderland";
    static constexpr char kRealm[] = "tavrin.test";

    enum class Listeners { kUdp, kUdpAndTcp };

    // The scratch directory already exists when the body runs, as members are initialised first;
    // Start needs it for its file paths, and needs port_ to be set.
    explicit CoturnServer(std::vector<std::string> extraOptions = {}, Listeners listeners = Listeners::kUdp)
        : extraOptions_(std::move(extraOptions)), listeners_(listeners) {
        port_ = FindFreePort();
        Start();
    }

    // Whether turnserver can be run on this host.
    static bool IsInstalled() { return tavrin::test::ExternalProcess::Run({"turnserver", "--version"}).exitCode == 0; }

    uint16_t GetPort() const { return port_; }
    // Start sends the server's log to a file, so what the process prints and what it logs are
    // joined here.
    std::string Output() { return process_->ReadOutput() + directory_.ReadFile("turn.log"); }

    void Restart() {
        // The old process has to go first. Assigning the new one directly would launch it while
        // the old one still held the port.
        process_.reset();
        Start();
    }

    // Whether the server answers on its port (a Binding request), within the time limit.
    bool WaitUntilReady(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Each receive gives up after 100 ms. Without this a lost datagram would block the loop
        // for good, and the deadline would not be looked at again. The wait can overrun the limit
        // by about one such period.
        timeval wait{0, 100000};
        ::setsockopt(probe, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(port_);
        // A Binding request with a fixed transaction id.
        const uint8_t request[20] = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 1,  2,
                                     3,    4,    5,    6,    7,    8,    9,    10,   11, 12};
        // The steady clock keeps the limit right even if the system time is changed meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool ready = false;
        // The request is sent again on every round, since one sent before the server listens is
        // lost. A limit of zero returns false without sending anything.
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            ::sendto(probe, request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&server), sizeof(server));
            uint8_t answer[512];
            // A timeout or an error gives -1 and leads to another round; a datagram with at least
            // one byte counts as an answer.
            ready = ::recv(probe, answer, sizeof(answer), 0) > 0;
        }
        ::close(probe);
        return ready;
    }

private:
    // Tries up to 100 random ports by binding a UDP socket to each on loopback. The probe is
    // closed before the port is returned, because the server must bind it itself. Returns 0 if
    // every try fails.
    static uint16_t FindFreePort() {
        std::random_device random;
        std::uniform_int_distribution<int> ports(20000, 31999);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto port = static_cast<uint16_t>(ports(random));
            const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            ::close(probe);
            if (free) {
                return port;
            }
        }
        return 0;
    }

    void Start() {
        // The -n option makes turnserver ignore configuration files, so settings on the host do
        // not change the tests.
        std::vector<std::string> arguments{"turnserver",
                                           "-n",
                                           "--listening-ip=127.0.0.1",
                                           "--listening-port=" + std::to_string(port_),
                                           "--relay-ip=127.0.0.1",
                                           "--lt-cred-mech",
                                           std::string("--user=") + kUser + ":" + kPassword,
                                           std::string("--realm=") + kRealm,
                                           "--fingerprint",
                                           "--no-rfc5780",
                                           "--allow-loopback-peers",
                                           "--no-tls",
                                           "--no-dtls",
                                           "--no-cli",
                                           "--simple-log",
                                           "--log-file=" + directory_.File("turn.log"),
                                           "--pidfile=" + directory_.File("turn.pid"),
                                           "--userdb=" + directory_.File("turndb"),
                                           "--relay-threads=1"};
        // TCP is on unless it is switched off, so the UDP-only choice is the one that adds an
        // option.
        if (listeners_ == Listeners::kUdp) {
            arguments.push_back("--no-tcp");
        }
        arguments.insert(arguments.end(), extraOptions_.begin(), extraOptions_.end());
        process_ = std::make_unique<tavrin::test::ExternalProcess>(arguments);
    }

    const std::vector<std::string> extraOptions_;
    const Listeners listeners_;
    // Declared before process_ and so destroyed after it: the process object is gone before the
    // directory that holds its files.
    tavrin::test::ScratchDirectory directory_{"tavrin-coturn"};
    uint16_t port_ = 0;
    std::unique_ptr<tavrin::test::ExternalProcess> process_;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
