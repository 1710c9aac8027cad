#include "IcePeerTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "ProtocolTest/LoopbackUdpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

bool Logged(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    return sink.Contains(text);
}

// A TCP listener on 127.0.0.1, the TURN server's side. Made full, its accept queue holds a connection of
// its own already: the system drops the SYN of a further connect, which waits unanswered (retrying) until
// a place is freed.
class TestTcpListener {
public:
    explicit TestTcpListener(bool full)
        : listener_(::socket(AF_INET, SOCK_STREAM, 0)), filler_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // A full queue has one place, which the filler takes.
        ::listen(listener_, full ? 0 : 8);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (full) {
            ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
    }
    ~TestTcpListener() {
        for (const int fd : accepted_) {
            ::close(fd);
        }
        ::close(filler_);
        ::close(listener_);
    }
    TestTcpListener(const TestTcpListener&) = delete;
    TestTcpListener& operator=(const TestTcpListener&) = delete;

    uint16_t GetPort() const { return port_; }

    // The next queued connection (a full queue's filler first), or -1 when none comes in time.
    int Accept(std::chrono::milliseconds timeout) {
        pollfd readable{listener_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(timeout.count())) != 1) {
            return -1;
        }
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
            accepted_.push_back(fd);
        }
        return fd;
    }

    // What arrives on an accepted connection within the time limit, up to the count; closed tells whether
    // the other end closed it.
    static std::vector<uint8_t> Receive(int fd, size_t count, std::chrono::milliseconds timeout, bool* closed) {
        std::vector<uint8_t> bytes;
        *closed = false;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 50) != 1) {
                continue;
            }
            uint8_t buffer[512];
            const ssize_t received = ::recv(fd, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (received <= 0) {
                *closed = true;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + received);
        }
        return bytes;
    }

private:
    int listener_;
    int filler_;
    uint16_t port_ = 0;
    std::vector<int> accepted_;
};

RtcIceServer TcpTurnServer(uint16_t port) {
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + std::to_string(port) + "?transport=tcp"};
    server.username = std::string("user");
    server.credential = std::string("password");
    return server;
}

// URLs that cannot be used are reported, each its own way, and complete at once: with nothing left to
// wait for the registration fails and gathering ends within the call.
TEST(IceServerRegistryTest, UnusableUrlsAreReportedAndEndGatheringAtOnce) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    RtcIceServer secure;
    secure.urls = {"turns:127.0.0.1:5349", "stuns:127.0.0.1", "stun:127.0.0.1:65536", "stun:", "ftp://example.org"};
    RtcIceServer empty;
    AgentOverSocket f({"127.0.0.1"}, {secure, empty}, loopback.GetServer());
    EXPECT_FALSE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_EQ(f.Candidates().size(), 1u);
    EXPECT_TRUE(Logged(sink, "We don't currently handle turns addresses [turns:127.0.0.1:5349]"));
    EXPECT_TRUE(Logged(sink, "We don't currently handle stuns addresses [stuns:127.0.0.1]"));
    EXPECT_TRUE(Logged(sink, "Unable to parse url [stun:127.0.0.1:65536]"));
    EXPECT_TRUE(Logged(sink, "Unable to parse url [ftp://example.org]"));
}

// A STUN server that never answers cannot hold gathering open: the time-out ends it, once.
TEST(IceServerRegistryTest, ASilentServerEndsGatheringAtTheTimeOut) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    protocol::stun::test::IceUdpTestSocket silent;
    RtcIceServer server;
    server.urls = {"stun:127.0.0.1:" + std::to_string(silent.GetPort())};
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 300ms);
    // Raised on the server's timer thread.
    std::atomic<int> completions{0};
    const auto registration =
        f.agent->RegisterOnIceGatheringStateChangeHandler([&completions](const std::shared_ptr<IIceAgent>& agent) {
            completions += agent->GetIceGatheringState() == RtcIceGatheringStateType::kComplete ? 1 : 0;
            return true;
        });
    f.stack.StartPinging();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < start + 10s) {
        f.Step();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_GE(elapsed, 250ms);
    EXPECT_LT(elapsed, 5s);
    for (int i = 0; i < 40; ++i) {
        f.Step();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.Candidates().size(), 1u);
    EXPECT_TRUE(Logged(sink, "Gathering of server candidates timed out"));
}

// When the media sections are gone before the answers come, nothing is reported and nothing crashes.
TEST(IceServerRegistryTest, GatheringEndsWithTheMediaSections) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    protocol::stun::test::IceUdpTestSocket silent;
    RtcIceServer server;
    server.urls = {"stun:127.0.0.1:" + std::to_string(silent.GetPort())};
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 200ms);
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    f.collection = {};
    f.description.reset();
    const auto until = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < until) {
        f.Step();
    }
    // The work ended with its holders: no end of gathering comes from it.
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);
    EXPECT_EQ(f.Candidates().size(), 1u);
}

// A TURN server whose TCP connection is refused: the refusal is reported and the URL completes at once,
// so gathering ends long before its time-out; a TURN URL without transport is UDP and is still being set
// up. (TURN over TCP to a listening server: IceServerRegistryCoturnTest.)
TEST(IceServerRegistryTest, TurnOverTcpRefusedIsReportedAndCompletesTheUrl) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    protocol::stun::test::IceUdpTestSocket silent;
    const std::string port = std::to_string(silent.GetPort());
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + port + "?transport=tcp", "turn:127.0.0.1:" + port};
    server.username = std::string("user");
    server.credential = std::string("password");
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 2s);
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    const auto start = std::chrono::steady_clock::now();
    while (!Logged(sink, "Unable to create socket for address [") && std::chrono::steady_clock::now() < start + 1s) {
        f.Step();
    }
    EXPECT_TRUE(Logged(sink, "Unable to create socket for address ["));
    // The UDP URL waits for its silent server.
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);

    server.urls = {"turn:127.0.0.1:" + port + "?transport=tcp"};
    AgentOverSocket tcpOnly({"127.0.0.1"}, {server}, loopback.GetServer(), 5s);
    tcpOnly.stack.StartPinging();
    const auto tcpStart = std::chrono::steady_clock::now();
    tcpOnly.agent->TryProvideMediaAndSocketsCollection(nullptr, tcpOnly.collection);
    while (tcpOnly.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < tcpStart + 5s) {
        tcpOnly.Step();
    }
    EXPECT_EQ(tcpOnly.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_LT(std::chrono::steady_clock::now() - tcpStart, 2s);
    EXPECT_EQ(tcpOnly.Candidates().size(), 1u);
}

// A TCP TURN server that does not accept: its connect waits away from the connection's thread, which goes
// on serving its sockets and timers on time. Once the server takes the connection, the set-up goes on and
// the allocation request arrives over it.
TEST(IceServerRegistryTest, AnUnansweredTurnOverTcpConnectLeavesTheConnectionsThreadServing) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    TestTcpListener listener(true);
    AgentOverSocket f({"127.0.0.1"}, {TcpTurnServer(listener.GetPort())}, loopback.GetServer(), 10s);
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    const auto start = std::chrono::steady_clock::now();
    auto longest = std::chrono::steady_clock::duration::zero();
    int served = 0;
    while (std::chrono::steady_clock::now() < start + 1500ms) {
        // Work of the connection's thread, posted as its sockets post theirs.
        f.socket->Post([&served] { ++served; }, "test");
        const auto before = std::chrono::steady_clock::now();
        f.Step();
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    EXPECT_TRUE(Logged(sink, "Setting up TURN connection for following addresses"));
    EXPECT_LT(longest, 300ms) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    EXPECT_GT(served, 20);
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);
    EXPECT_FALSE(Logged(sink, "Unable to create socket for address ["));

    ASSERT_GE(listener.Accept(0ms), 0) << "the filler";
    int connection = -1;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (connection < 0 && std::chrono::steady_clock::now() < deadline) {
        f.Step();
        connection = listener.Accept(0ms);
    }
    ASSERT_GE(connection, 0);
    std::vector<uint8_t> request;
    bool closed = false;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (request.size() < 20 && !closed && std::chrono::steady_clock::now() < until) {
        f.Step();
        const auto more = TestTcpListener::Receive(connection, 20 - request.size(), 10ms, &closed);
        request.insert(request.end(), more.begin(), more.end());
    }
    ASSERT_EQ(request.size(), 20u);
    // An Allocate request with the magic cookie.
    EXPECT_EQ(request[0], 0x00);
    EXPECT_EQ(request[1], 0x03);
    EXPECT_EQ(request[4], 0x21);
    EXPECT_EQ(request[7], 0x42);
}

// The connection goes while its TCP connect to the TURN server is under way: nothing is left to complete,
// and the connection the server takes afterwards is closed without a request.
TEST(IceServerRegistryTest, AConnectionMadeAfterTheMediaSectionsWentIsClosed) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    TestTcpListener listener(true);
    auto f = std::make_unique<AgentOverSocket>(std::vector<std::string>{"127.0.0.1"},
                                               std::vector<RtcIceServer>{TcpTurnServer(listener.GetPort())},
                                               loopback.GetServer(), 10s);
    f->stack.StartPinging();
    ASSERT_TRUE(f->agent->TryProvideMediaAndSocketsCollection(nullptr, f->collection));
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + 300ms) {
        f->Step();
    }
    ASSERT_TRUE(Logged(sink, "Setting up TURN connection for following addresses"));
    f.reset();

    ASSERT_GE(listener.Accept(0ms), 0) << "the filler";
    const int connection = listener.Accept(5s);
    ASSERT_GE(connection, 0);
    bool closed = false;
    const auto bytes = TestTcpListener::Receive(connection, 1, 5s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(Logged(sink, "Unable to create socket for address ["));
}

// Two URLs of one TCP TURN server for one socket connect side by side; the set-up finished second finds
// the first one's server and closes its own connection, so one allocation is asked for.
TEST(IceServerRegistryTest, ASecondTurnOverTcpUrlOfTheSameServerIsDropped) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    TestTcpListener listener(false);
    auto server = TcpTurnServer(listener.GetPort());
    server.urls.push_back(server.urls.front());
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 10s);
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!Logged(sink, "Already have TURN server for endpoint [") && std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    ASSERT_TRUE(Logged(
        sink, "Already have TURN server for endpoint [[tcp]127.0.0.1:" + std::to_string(listener.GetPort()) + "]"));
    // One connection asks for an allocation; a second one, when it was made, is closed without a request.
    int requests = 0;
    int closings = 0;
    for (int connection = listener.Accept(1s); connection >= 0; connection = listener.Accept(200ms)) {
        bool closed = false;
        std::vector<uint8_t> request;
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (request.size() < 20 && !closed && std::chrono::steady_clock::now() < until) {
            f.Step();
            const auto more = TestTcpListener::Receive(connection, 20 - request.size(), 10ms, &closed);
            request.insert(request.end(), more.begin(), more.end());
        }
        requests += request.size() == 20 && request[1] == 0x03 ? 1 : 0;
        closings += closed && request.empty() ? 1 : 0;
    }
    EXPECT_EQ(requests, 1);
    EXPECT_LE(closings, 1);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
