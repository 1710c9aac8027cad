/*
 * Runs SslWebSocket against live servers on the loopback interface: a BackendPeer that echoes, an
 * openssl server limited to TLS 1.1 and a listener that stays silent. SetUp creates the
 * certificates, Make ties a socket to them and to a settable clock, and Events collects what the
 * socket raises on its threads. A test registers Events before Connect, waits for an event or a
 * line of peer output, and then checks event order, log text or telemetry. Waits use real time,
 * while the socket's own time readings come from the test clock.
 */
#include "Api/Networking/SslWebSocket.h"

#include "SdkTest/BackendPeer.h"
#include "SdkTest/RecordingTelemetry.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/LoopbackPorts.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <variant>

namespace {

using tavrin::sdk::api::networking::IWebSocket;
using tavrin::sdk::api::networking::SslWebSocket;
using tavrin::sdk::test::BackendPeer;
using tavrin::sdk::test::TestCertificates;
using tavrin::test::CapturingLogSink;
using tavrin::test::ExternalProcess;
using tavrin::test::WaitUntil;

// What a socket raised, kept from whichever thread raised it.
class Events {
public:
    // Registers at once, so it has to be built before Connect or early events are missed. The
    // handlers capture this, so the object must stay where it is while they are registered.
    explicit Events(IWebSocket& socket) {
        registrations_.push_back(socket.RegisterOpenEventHandler([this](const IWebSocket&) {
            Add("open");
            return true;
        }));
        registrations_.push_back(socket.RegisterClosedEventHandler([this](const IWebSocket&) {
            Add("closed");
            return true;
        }));
        registrations_.push_back(
            socket.RegisterErrorEventHandler([this](const IWebSocket&, const int& code, const std::string& text) {
                Add("error " + std::to_string(code) + " " + text);
                return true;
            }));
        // Messages go to a list of their own, which lets tests compare the exact sequence of open,
        // error and closed whatever was received.
        registrations_.push_back(
            socket.RegisterMessageEventHandler([this](const IWebSocket&, const std::string& bytes) {
                std::lock_guard<std::mutex> lock(mutex_);
                messages_.push_back(bytes);
                return true;
            }));
    }

    std::vector<std::string> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    bool Has(const std::string& event) const {
        // Searches a copy, so the lock is not held during the search and handlers can go on
        // adding.
        const auto all = All();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Also succeeds for an event that has already happened, so it cannot wait for a second event
    // with the same text.
    bool WaitFor(const std::string& event) const {
        return WaitUntil([&] { return Has(event); });
    }

private:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    // Mutable because the const readers lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::string> messages_;
    // Last member, hence destroyed before the lists and the mutex its handlers use.
    std::vector<std::unique_ptr<tavrin::disposable::IDisposable>> registrations_;
};

// A loopback port that accepts TCP connections (the kernel's backlog does) and never speaks.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and bind lets the kernel choose a free one.
        // getsockname below writes the chosen port back into this structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Once the socket listens, the kernel completes TCP connections without a call to accept,
        // so a client gets as far as waiting for a TLS answer.
        listen(fd_, 4);
        socklen_t length = sizeof(address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // The port is held in network byte order and has to be converted before it goes into a
        // URI.
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int GetPort() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class SslWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-zero exit code means that the interpreter or one of the two modules cannot be
        // used. Checking here stops the test bodies from running without them.
        if (ExternalProcess::Run({"/usr/bin/python3", "-c", "import websockets, google.protobuf"}).exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-websockets and python3-protobuf are needed");
        }
        certificates_ = TestCertificates::Generate(scratch_.GetPath());
        if (certificates_.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
    }

    // The trusted argument names a file in the certificate directory and decides which authority
    // the client accepts. Settings are taken by value, so setting the file here leaves the
    // caller's copy alone. The clock is read from clock_ at the time of the call, so a test that
    // swaps the clock must do so first.
    std::shared_ptr<SslWebSocket> Make(const std::string& uri, const std::string& trusted = "ca.pem",
                                       SslWebSocket::Settings settings = SslWebSocket::Settings()) {
        settings.trustedCertificatesFile = certificates_ + "/" + trusted;
        return std::make_shared<SslWebSocket>(uri, boost::optional<uint32_t>(5), telemetry_,
                                              services_.eventHandlerFactory, clock_, services_.threadFactory, logger_,
                                              settings);
    }

    static std::string Uri(const std::string& host, int port) {
        return "wss://" + host + ":" + std::to_string(port) + "/ws";
    }

    tavrin::test::ScratchDirectory scratch_{"sdk-websocket"};
    std::string certificates_;
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::sdk::test::RecordingTelemetry> telemetry_ =
        std::make_shared<tavrin::sdk::test::RecordingTelemetry>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("SslWebSocketTest", boost::none, false);
};

TEST_F(SslWebSocketTest, RefusesAnythingButSecureUris) {
    // The upper-case scheme is refused as well, so the comparison is case-sensitive, and "wss"
    // alone lacks the rest of the prefix.
    for (const std::string uri : {"ws://localhost/ws", "WSS://localhost/ws", "wss", ""}) {
        try {
            Make(uri);
            ADD_FAILURE() << uri;
        } catch (const tavrin::system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find("Only supports secure URIs, not [" + uri + "]"),
                      std::string::npos);
        }
    }
    // A valid URI is enough to construct the socket. Nothing listens for it here, because the
    // calls below must work on a socket that was not connected.
    const auto socket = Make("wss://localhost:1/ws");
    EXPECT_FALSE(socket->IsOpen());
    EXPECT_TRUE(socket->IsClosed());
    EXPECT_FALSE(socket->Send("x"));
    socket->Disconnect();
    std::ostringstream printed;
    socket->Print(&printed);
    EXPECT_EQ(printed.str(), "SslWebSocket[closed,wss://localhost:1/ws]");
}

TEST_F(SslWebSocketTest, ExchangesBinaryFramesAndClosesGoingAway) {
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    CapturingLogSink sink;
    const auto socket = Make(Uri("localhost", peer.GetPort()));
    Events events(*socket);
    socket->Connect();
    socket->Connect();  // a second Connect does nothing
    ASSERT_TRUE(events.WaitFor("open")) << peer.Output();
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_TRUE(sink.Contains("Connecting to [" + Uri("localhost", peer.GetPort()) + "] with timeout [5000ms]"));
    EXPECT_TRUE(sink.Contains("] X509 cert with subject [/CN=localhost]"));

    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    const std::string binary("\x00\x01\xfe\xff", 4);
    EXPECT_TRUE(socket->Send(binary));
    EXPECT_TRUE(socket->Send(""));
    ASSERT_TRUE(WaitUntil([&] { return events.Messages().size() == 2; }));
    EXPECT_EQ(events.Messages(), (std::vector<std::string>{binary, ""}));
    // The peer prints the bytes in hex. The newline in the expected text pins the end of the line,
    // so extra bytes would not match.
    EXPECT_TRUE(peer.WaitFor("BINARY 0001feff\n"));
    EXPECT_TRUE(peer.WaitFor("BINARY \n"));

    socket->Disconnect();
    EXPECT_FALSE(socket->IsOpen());
    // Read without waiting: "closed" has been raised by the time Disconnect returns. The single
    // "open" also shows that the second Connect started nothing.
    EXPECT_EQ(events.All(), (std::vector<std::string>{"open", "closed"}));
    EXPECT_TRUE(peer.WaitFor("CLOSE 1001 byebye")) << peer.Output();
    EXPECT_FALSE(socket->Send("late"));

    // The gate opens again: the same socket connects anew.
    socket->Connect();
    // Waits for a third event because WaitFor("open") would be satisfied by the first connection.
    ASSERT_TRUE(WaitUntil([&] { return events.All().size() == 3; }));
    EXPECT_EQ(events.All().back(), "open");
}

// The connect time goes to telemetry as a round trip in whole milliseconds, truncated.
TEST_F(SslWebSocketTest, ReportsTheConnectTimeInWholeMilliseconds) {
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    // Every reading of the steady clock after the first is 1,500,999 µs later than the first.
    class SteppingClock final : public tavrin::test::SettableTimeProvider {
    public:
        SteadyClockTimePoint GetSteadyClockTimePoint() const override {
            const auto base = SettableTimeProvider::GetSteadyClockTimePoint();
            // The first reading marks the start and later ones the end, however many are taken.
            // The counter is atomic because the readings may come from different threads.
            return readings_++ == 0 ? base : base + std::chrono::microseconds(1500999);
        }

    private:
        mutable std::atomic<int> readings_{0};
    };
    // Must come before Make, which passes on whatever clock_ holds at that moment.
    clock_ = std::make_shared<SteppingClock>();
    CapturingLogSink sink;
    const auto socket = Make(Uri("localhost", peer.GetPort()));
    Events events(*socket);
    socket->Connect();
    ASSERT_TRUE(events.WaitFor("open")) << peer.Output();
    EXPECT_TRUE(sink.Contains("] in [1500999000ns]"));
    // Read straight after "open", so the time has to be recorded before the open event is raised.
    const auto recorded = telemetry_->Events();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].type, tavrin::protocol::telemetry::TelemetryEventType::RoundTripTime);
    ASSERT_TRUE(recorded[0].value);
    // 1,500,999 µs is 1500.999 ms. Truncation gives 1500, where rounding would give 1501.
    EXPECT_EQ(std::get<uint64_t>(*recorded[0].value), 1500u);
    socket->Disconnect();
}

TEST_F(SslWebSocketTest, AServerCloseEndsTheConnection) {
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    CapturingLogSink sink;
    const auto socket = Make(Uri("localhost", peer.GetPort()));
    Events events(*socket);
    socket->Connect();
    ASSERT_TRUE(events.WaitFor("open"));
    // The peer treats this text as an order to close the connection with code 1000.
    socket->Send("close-1000");
    ASSERT_TRUE(events.WaitFor("closed"));
    EXPECT_FALSE(socket->IsOpen());
    EXPECT_TRUE(sink.Contains("Disconnected from " + Uri("localhost", peer.GetPort()) + " [1000]: bye"));
    // The connection has already ended, so this must not raise a second "closed".
    socket->Disconnect();
    EXPECT_EQ(events.All(), (std::vector<std::string>{"open", "closed"}));
}

TEST_F(SslWebSocketTest, RefusesServersItCannotTrust) {
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    // openssl's server cannot report a port it chose itself.
    const uint16_t tls11Port = tavrin::test::FreeLoopbackTcpPort();
    // Security level 0 is there because OpenSSL's usual level may refuse TLS 1.1, in which case
    // the server could not offer it.
    ExternalProcess tls11({"openssl", "s_server", "-accept", std::to_string(tls11Port), "-cert",
                           certificates_ + "/server.pem", "-key", certificates_ + "/server.key", "-tls1_1", "-cipher",
                           "DEFAULT:@SECLEVEL=0", "-quiet"});
    // Its own socket: another server that took the port meanwhile would accept on it too.
    ASSERT_TRUE(WaitUntil([&] { return tavrin::test::ListensOnLoopback(tls11.GetPid(), tls11Port); }))
        << tls11.ReadOutput();

    struct Case {
        const char* name;
        std::string uri;
        std::string trusted;
        // False for the TLS 1.1 case: the handshake ends over the protocol version, so no
        // certificate failure is expected in the log.
        bool verificationFails;
    };
    // One thing is wrong in each case. The first trusts the right authority but uses a host name
    // the certificate lacks, the second has the right name but trusts another authority, and the
    // third has both right but meets a server that is limited to TLS 1.1.
    const Case cases[] = {
        {"another host name", Uri("127.0.0.1", peer.GetPort()), "ca.pem", true},
        {"an untrusted chain", Uri("localhost", peer.GetPort()), "other-ca.pem", true},
        {"TLS 1.1 only", Uri("localhost", tls11Port), "ca.pem", false},
    };
    for (const auto& testCase : cases) {
        CapturingLogSink sink;
        // Started before the socket exists, so output from its construction is captured as well.
        testing::internal::CaptureStderr();
        const auto socket = Make(testCase.uri, testCase.trusted);
        Events events(*socket);
        socket->Connect();
        // An EXPECT rather than an ASSERT: returning here would leave the capture of the error
        // output running and skip the remaining cases.
        EXPECT_TRUE(events.WaitFor("error 1001 connection failed")) << testCase.name;
        socket->Disconnect();
        // The WebSocket library's own account of the failure reaches the log, not the error output.
        const std::string errorOutput = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errorOutput.find("handle_transport_init"), std::string::npos) << testCase.name << errorOutput;
        EXPECT_TRUE(
            sink.Contains("WebSocket library [error]: handle_transport_init received error: TLS handshake failed"))
            << testCase.name;
        // A connection that failed to open gets its error and nothing more; the Disconnect above
        // adds no "closed".
        EXPECT_EQ(events.All(), std::vector<std::string>{"error 1001 connection failed"}) << testCase.name;
        EXPECT_TRUE(sink.Contains("Connection to [" + testCase.uri + "] failed")) << testCase.name;
        if (testCase.verificationFails) {
            EXPECT_TRUE(sink.Contains("Failed to verify [")) << testCase.name;
        }
    }
    // The first two cases reached this peer's port, but neither got far enough for it to report an
    // open connection.
    EXPECT_EQ(peer.Count("OPEN"), 0u);
}

TEST_F(SslWebSocketTest, AnswersServerPingsAndPingsASilentServer) {
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    SslWebSocket::Settings settings;
    // This interval runs in real time and sets how often the socket looks for a silent server. How
    // long the server has been silent is measured on the test clock.
    settings.connectionVerificationInterval = std::chrono::milliseconds(20);
    CapturingLogSink sink;
    const auto socket = Make(Uri("localhost", peer.GetPort()), "ca.pem", settings);
    Events events(*socket);
    socket->Connect();
    ASSERT_TRUE(events.WaitFor("open"));

    socket->Send("ping-me");
    // Waiting for the pong first makes sure the server's ping was handled before the clock is
    // moved.
    EXPECT_TRUE(peer.WaitFor("PONG 61626364")) << peer.Output();

    // Sixty seconds of the socket's clock without a server ping: not yet too long.
    clock_->Advance(std::chrono::seconds(60));
    // At one check every 20 ms this leaves room for several checks, none of which may send a ping
    // at exactly 60 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(peer.Count("PING"), 0u);
    // The silence is now 60.001 seconds, past the limit. The log line names the limit of
    // 60,000,000 µs, not the time that passed.
    clock_->Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(peer.WaitFor("PING")) << peer.Output();
    EXPECT_TRUE(sink.Contains("Server ping timeout: [60000000us], sending client ping"));
    EXPECT_TRUE(WaitUntil([&] { return sink.Contains("Received pong of [0] bytes"); }));
    socket->Disconnect();
}

TEST_F(SslWebSocketTest, DisconnectWhileTheHandshakeHangsEndsAtOnce) {
    SilentListener listener;
    CapturingLogSink sink;
    const auto socket = Make(Uri("localhost", listener.GetPort()));
    Events events(*socket);
    socket->Connect();
    // Gives the TCP connection time to form, so that Disconnect finds the socket in the TLS
    // handshake.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    socket->Disconnect();
    // Three seconds is less than the connect timeout of five, so a Disconnect that merely sat out
    // the timeout would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const auto all = events.All();
    ASSERT_EQ(all.size(), 2u);
    // rfind with position 0 tests for a prefix, which pins the code and leaves the rest of the
    // text open.
    EXPECT_EQ(all[0].rfind("error 1002 ", 0), 0u) << all[0];
    // "closed" follows although the connection was not opened, so a listener still learns that the
    // attempt is over.
    EXPECT_EQ(all[1], "closed");
    EXPECT_TRUE(sink.Contains("Failed to close connection to ["));
}

TEST_F(SslWebSocketTest, DisconnectFromItsOwnWorkerDoesNotWait) {
    // Held past the socket, whose release then finds the worker nobody joined.
    tavrin::test::ExpectedDebugAssertions expected;
    BackendPeer peer("echo", certificates_, scratch_.GetPath());
    ASSERT_NE(peer.GetPort(), 0) << peer.Output();
    const auto socket = Make(Uri("localhost", peer.GetPort()));
    Events events(*socket);
    // The handler runs on the socket's own worker, where a Disconnect that waited for the worker
    // to finish would wait for itself.
    auto registration = socket->RegisterOpenEventHandler([&socket](const IWebSocket&) {
        socket->Disconnect();
        return true;
    });
    socket->Connect();
    EXPECT_TRUE(events.WaitFor("closed"));
    EXPECT_TRUE(peer.WaitFor("CLOSE 1001 byebye")) << peer.Output();
    // Read while the socket still exists, so an assertion raised during its release is not in this
    // count.
    EXPECT_EQ(expected.Count(), 1u);
    registration.reset();
}

}  // namespace
