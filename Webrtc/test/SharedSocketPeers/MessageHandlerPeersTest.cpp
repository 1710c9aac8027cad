#include "WebrtcTest/PollingUdpSocket.h"

#include "WebrtcUdpSocketMessageHandler.h"

#include "../SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

// A real UDP socket on loopback whose reads go to a message handler over recording managers; the
// dispatcher runs media at once.
struct HandledSocket {
    HandledSocket() {
        dispatcher->onDispatcher = true;
        handler = std::make_shared<WebrtcUdpSocketMessageHandler>(
            threadsafeDispatcher, std::make_shared<FakeIpAddressFilter>(), stun, dtls, rtp, rtcp,
            std::make_shared<environment::TimeProvider>(),
            std::make_shared<logging::Logger>("PeersTest", boost::none, false));
        registration = socket->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                handler->TryHandleRead(reader, std::move(data), pair);
                return true;
            });
    }
    // Polls until the condition holds or the time is up.
    template <typename Condition>
    bool PollUntil(Condition condition, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            socket->Poll(10ms);
        }
        return condition();
    }

    std::shared_ptr<PollingUdpSocket> socket = std::make_shared<PollingUdpSocket>("127.0.0.1");
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher =
        std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    std::shared_ptr<RecordingStunHandler> stun = std::make_shared<RecordingStunHandler>();
    std::shared_ptr<RecordingDtlsManager> dtls = std::make_shared<RecordingDtlsManager>();
    std::shared_ptr<RecordingRtpManager> rtp = std::make_shared<RecordingRtpManager>();
    std::shared_ptr<RecordingRtcpManager> rtcp = std::make_shared<RecordingRtcpManager>();
    std::shared_ptr<WebrtcUdpSocketMessageHandler> handler;
    std::unique_ptr<disposable::IDisposable> registration;
};

void RequireTool(const char* path) {
    if (::access(path, X_OK) != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(std::string(path) + " is not installed");
    }
}

// openssl's DTLS client: its ClientHello records reach the DTLS manager and nothing else.
TEST(MessageHandlerPeersTest, OpensslDtlsClientHelloReachesTheDtlsManager) {
    RequireTool("/usr/bin/openssl");
    HandledSocket s;
    tavrin::test::ExternalProcess client({"/usr/bin/openssl", "s_client", "-dtls1_2", "-connect",
                                          "127.0.0.1:" + std::to_string(s.socket->GetPort()), "-quiet"});
    ASSERT_TRUE(s.PollUntil([&] { return !s.dtls->packets.empty(); }, 10s));
    const Bytes& hello = s.dtls->packets.front();
    ASSERT_GE(hello.size(), 14u);
    EXPECT_EQ(hello[0], 22) << "handshake record";
    EXPECT_EQ(hello[1], 0xFE) << "DTLS version";
    EXPECT_EQ(hello[13], 1) << "ClientHello";
    EXPECT_TRUE(s.stun->packets.empty());
    EXPECT_TRUE(s.rtp->packets.empty());
    EXPECT_TRUE(s.rtcp->packets.empty());
}

// ffmpeg sends RTP and its RTCP sender reports to one port: each reaches its own manager.
TEST(MessageHandlerPeersTest, FfmpegRtpAndRtcpOnOnePortReachTheirManagers) {
    RequireTool("/usr/bin/ffmpeg");
    HandledSocket s;
    const std::string port = std::to_string(s.socket->GetPort());
    tavrin::test::ExternalProcess sender({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi",
                                          "-i", "sine=frequency=1000:duration=3", "-c:a", "pcm_mulaw", "-ar", "8000",
                                          "-ac", "1", "-f", "rtp", "rtp://127.0.0.1:" + port + "?rtcpport=" + port});
    ASSERT_TRUE(s.PollUntil(
        [&] {
            std::lock_guard<std::mutex> lock(s.rtcp->mutex);
            return !s.rtcp->packets.empty() && s.rtp->packets.size() >= 10;
        },
        10s));
    std::lock_guard<std::mutex> rtpLock(s.rtp->mutex);
    std::lock_guard<std::mutex> rtcpLock(s.rtcp->mutex);
    for (const Bytes& packet : s.rtp->packets) {
        ASSERT_GE(packet.size(), 12u);
        EXPECT_EQ(packet[0] >> 6, 2);
        EXPECT_EQ(packet[1] & 0x7F, 0) << "PCMU";
    }
    for (const Bytes& packet : s.rtcp->packets) {
        ASSERT_GE(packet.size(), 8u);
        EXPECT_EQ(packet[1], 200) << "sender report";
    }
    EXPECT_TRUE(s.stun->packets.empty());
    EXPECT_TRUE(s.dtls->packets.empty());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
