// The adapter puts an RTP manager that only shares the interface's HandleMessage signature on the
// socket's receive road: RTP datagrams reach it, bytes, socket and addresses as read, and it lives as
// long as the road holds it.
#include "WebrtcUdpSocketMessageHandler.h"

#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Webrtc/RtpMessageHandlerManagerAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Shaped like the protocol layer's RTP message handler manager: no interface base, shared ownership.
class StandaloneRtpManager : public std::enable_shared_from_this<StandaloneRtpManager> {
public:
    void HandleMessage(const memory::Buffer2View<uint8_t*>& view,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
        packets.push_back(BytesOf(memory::Buffer2View<const uint8_t*>(view)));
        sockets.push_back(socket);
        pairs.push_back(addressPair);
    }

    std::vector<Bytes> packets;
    std::vector<std::shared_ptr<network::ISocketReaderWriter>> sockets;
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
};

TEST(RtpMessageHandlerManagerAdapterTest, RtpDatagramsReachTheAdaptedManagerAsRead) {
    const Bytes rtp = {0x80, 0x60, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x0a, 0x0b, 0x0c, 0x0d, 0x42};
    auto manager = std::make_shared<StandaloneRtpManager>();
    const std::weak_ptr<StandaloneRtpManager> weak = manager;
    const auto dispatcher = std::make_shared<ManualDispatcher>();
    // The handler holds the dispatcher weakly.
    const auto threadsafeDispatcher = std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    const auto socket = std::make_shared<FakeSocket>();
    const auto handler = std::make_shared<WebrtcUdpSocketMessageHandler>(
        threadsafeDispatcher, std::make_shared<FakeIpAddressFilter>(), std::make_shared<RecordingStunHandler>(),
        std::make_shared<RecordingDtlsManager>(),
        std::make_shared<RtpMessageHandlerManagerAdapter<StandaloneRtpManager>>(manager),
        std::make_shared<RecordingRtcpManager>(), std::make_shared<environment::TimeProvider>(),
        std::make_shared<logging::Logger>("AdapterTest", boost::none, false));
    StandaloneRtpManager* const seen = manager.get();
    manager.reset();
    ASSERT_FALSE(weak.expired()) << "the adapter shares the manager's ownership";

    const auto pair = Pair(6000);
    EXPECT_TRUE(handler->TryHandleRead(socket, MakeBuffer(rtp), pair));
    EXPECT_EQ(dispatcher->RunAll(), 1u);
    ASSERT_EQ(seen->packets, std::vector<Bytes>{rtp});
    EXPECT_EQ(seen->sockets.front(), socket);
    EXPECT_EQ(seen->pairs.front(), pair);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
