// The entry of received RTP: nothing passes before the description is known, then only datagrams of
// address pairs with a STUN connection, shared, not copied; the ready event follows the handshakes.
#include "Rtp/RtpMessageHandlerManager.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using tavrin::protocol::test::FakeDtlsContextManager;

// Stands in for both collaborators of the manager, the receiver of datagrams and the notifier of
// first valid packets, so CreateManager passes the same object twice.
class RecordingMessageHandler final : public IRtpMessageHandler, public IFirstValidPacketNotifier {
public:
    // This overload has to exist for the interface, but reaching it means the manager took the
    // wrong path, so it fails the test.
    void HandleMessage(const std::shared_ptr<const memory::IBuffer>&,
                       const std::shared_ptr<network::ISocketReaderWriter>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        ADD_FAILURE() << "the manager hands datagrams on as Buffer2";
    }
    // Keeps the pair and the buffer at the same position in two lists. Moving the buffer in keeps
    // its fragments alive, so their addresses can be compared later.
    void HandleMessage(memory::Buffer2&& buffer, const std::shared_ptr<network::ISocketReaderWriter>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override {
        pairs.push_back(pair);
        buffers.push_back(std::move(buffer));
    }
    // Counts the call and ignores the delegate, so a test may pass null; the disposable returned
    // has nothing to undo.
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType&) override {
        ++registrations;
        return std::make_unique<disposable::NullDisposable>();
    }
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
    std::vector<memory::Buffer2> buffers;
    int registrations = 0;
};

class RtpMessageHandlerManagerTest : public ::testing::Test {
protected:
    // The remote endpoint goes first, as the sender of received traffic. The local port is 5000 in
    // each pair, so pairs differ by their remote port alone.
    static std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort) {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), remotePort));
        return std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
    }
    // A STUN connection over the pair, on the local socket of the given port, announced as new.
    void Connect(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, uint16_t socketPort) {
        // The socket id is given separately from the pair's local endpoint. Connect(Pair(6001),
        // 5002) thus yields local address port 5000 but socket port 5002, and it is the socket
        // port that the ready event reports.
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        const auto connection = std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(), candidate,
            network::SocketId(network::ProtocolType::kUdp, network::Port(socketPort)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), services.eventHandlerFactory);
        // The connection goes into the collection before the event fires, so that a listener can
        // already find it there.
        EXPECT_TRUE(connections->TryAddConnection(connection));
        connections->newStunConnectionEvent->Trigger(connection, nullptr);
    }
    // Passes a view of the whole datagram, which stays owned by the fixture and can be sent
    // repeatedly.
    void Handle(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        manager->HandleMessage(memory::Buffer2View<uint8_t*>(datagram, 0, datagram.GetTotalSize()), nullptr, pair);
    }
    // Not part of the fixture's constructor, because some tests replace the collaborators or
    // resolve the description first.
    void CreateManager() {
        manager = RtpMessageHandlerManager::CreateRtpMessageHandlerManager(
            connections, dtls, std::make_shared<HandshakeStatus>(), handler, handler, services.eventHandlerFactory,
            logger);
        registration = manager->GetReadyToReceiveRtpPacketsEventHandler()->AddListener(
            [this](const network::SocketId& socket) {
                ready.push_back(socket.GetPort().GetValue());
                return true;
            },
            "");
    }

    // Comes first among the members, since the initializers below draw their factories from it.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("RTP", boost::none, false);
    std::shared_ptr<stun::StunConnectionCollection> connections =
        std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
    std::shared_ptr<FakeDtlsContextManager> dtls = std::make_shared<FakeDtlsContextManager>(services.futureFactory);
    std::shared_ptr<RecordingMessageHandler> handler = std::make_shared<RecordingMessageHandler>();
    // Two fragments, so that sharing across fragments shows.
    memory::Buffer2 datagram =
        tavrin::crypto::test::MakeFragmented({{0x80, 0x60, 0x00, 0x01, 0, 0, 0, 9}, {1, 2, 3, 4}});
    std::shared_ptr<RtpMessageHandlerManager> manager;
    std::unique_ptr<disposable::IDisposable> registration;
    // Socket ports in the order they were announced as ready.
    std::vector<uint16_t> ready;
};

TEST_F(RtpMessageHandlerManagerTest, DropsEverythingUntilTheDescriptionIsKnownThenSharesDatagramsOfKnownPairs) {
    CreateManager();
    const auto known = Pair(6000);
    Connect(known, 5000);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // The pair already has its connection here, so the unknown description is the sole reason
        // for this drop.
        Handle(known);
        EXPECT_EQ(expected.Count(), 1u);
    }
    EXPECT_TRUE(handler->pairs.empty());
    dtls->promise->Resolve({false, true});
    Handle(known);  // before any DTLS handshake completed
    tavrin::test::CapturedWarnings warnings;
    Handle(Pair(6001));
    Handle(Pair(6002));
    // One datagram got through: the early one was dropped, not queued for delivery once the
    // description arrived.
    ASSERT_EQ(handler->pairs.size(), 1u);
    EXPECT_EQ(handler->pairs[0], known);
    const memory::Buffer2& handed = handler->buffers[0];
    // Eight bytes in the first fragment and four in the second; neither merged nor cut.
    ASSERT_EQ(handed.GetTotalSize(), 12u);
    ASSERT_EQ(handed.GetNumberOfFragments(), 2u);
    EXPECT_EQ(handed.GetFragment(0).GetBytes(), datagram.GetFragment(0).GetBytes()) << "shared, not copied";
    EXPECT_EQ(handed.GetFragment(1).GetBytes(), datagram.GetFragment(1).GetBytes());
    EXPECT_EQ(warnings.Count("A Stun Connection doesn't exist for this address pair ["), 2u) << "one per refusal";
}

TEST_F(RtpMessageHandlerManagerTest, WithoutDtlsEveryNewStunConnectionMakesTheSocketReady) {
    // A description without media counts the same as one in which no media uses DTLS.
    for (const std::vector<bool>& flags : {std::vector<bool>{false, false}, std::vector<bool>{}}) {
        // Each round needs its own promise and an empty connection collection, or the first round
        // would leak into the second.
        dtls = std::make_shared<FakeDtlsContextManager>(services.futureFactory);
        connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
        ready.clear();
        // Resolved before the manager exists, so the manager must also cope with a future that is
        // already complete. The next test takes the other order.
        dtls->promise->Resolve(flags);
        CreateManager();
        Connect(Pair(6000), 5000);
        Connect(Pair(6001), 5002);
        EXPECT_EQ(ready, (std::vector<uint16_t>{5000, 5002}));
        // Without DTLS there is no handshake to wait for, so no handler is registered.
        EXPECT_TRUE(dtls->handlers.empty());
    }
}

TEST_F(RtpMessageHandlerManagerTest, WithDtlsTheHandshakeOfComponentOneMakesItReady) {
    CreateManager();
    // Two media use DTLS, yet a single handler is registered, for the RTP component.
    dtls->promise->Resolve({false, true, true});
    ASSERT_EQ(dtls->components, std::vector<dtls::IceComponentId>{dtls::IceComponentId::kRtp}) << "registered once";
    const auto pair = Pair(6000);
    Connect(pair, 5000);
    EXPECT_TRUE(ready.empty());
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // A handshake over a pair that has no STUN connection can't be mapped to a socket, so it
        // raises a debug assertion and announces nothing.
        dtls->Complete(Pair(7000));
        EXPECT_EQ(expected.Count(), 1u) << "Unable to get stun connection for address pair";
    }
    EXPECT_TRUE(ready.empty());
    dtls->Complete(pair);
    EXPECT_EQ(ready, std::vector<uint16_t>{5000});
    // No second handshake is needed: after the first, a new connection is announced at once, as
    // without DTLS.
    Connect(Pair(6001), 5004);
    EXPECT_EQ(ready, (std::vector<uint16_t>{5000, 5004})) << "a handshake stays done";
}

TEST_F(RtpMessageHandlerManagerTest, AGoneManagerRegistersNothingAndRegistrationsReachTheHandler) {
    CreateManager();
    manager->RegisterFirstValidPacket(nullptr);
    EXPECT_EQ(handler->registrations, 1);
    const std::weak_ptr<RtpMessageHandlerManager> weak = manager;
    // The manager expires although the promise is still pending and the ready listener still
    // registered, so neither of them owns it.
    manager.reset();
    EXPECT_TRUE(weak.expired());
    dtls->promise->Resolve({true});
    EXPECT_TRUE(dtls->handlers.empty()) << "the continuation of a released manager registers nothing";
    // The released manager has also taken its own listener off the connection event.
    EXPECT_EQ(connections->newStunConnectionEvent->GetListenerCount(), 0u);
    // Built on the stack, this manager has no shared_ptr owner, and Initialize needs one to refer
    // to itself weakly. That is why the fixture goes through CreateRtpMessageHandlerManager.
    RtpMessageHandlerManager unowned(connections, dtls, std::make_shared<HandshakeStatus>(), handler, handler,
                                     services.eventHandlerFactory, logger);
    EXPECT_THROW(unowned.Initialize(), std::bad_weak_ptr);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
