// The entry of received RTCP: nothing passes before the description is known, then only datagrams
// of address pairs with a STUN connection; the ready event follows the expected handshakes.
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
#include "Rtcp/RtcpMessageHandlerManager.h"
#include "Rtcp/RtcpMessageHandlerManagerFactory.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <set>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using View = memory::Buffer2View<const uint8_t*>;

using tavrin::protocol::test::FakeDtlsContextManager;

// Keeps the expected and the finished handshake types as two sets and takes readiness to be their
// equality. The sets are public so that a test can read what the manager registered, for example
// that nothing was expected after a failed description.
class FakeHandshakeStatus final : public IHandshakeStatus {
public:
    void AddExpectedHandshake(rtp::HandshakeType type) override {
        expected.insert(type);
        // Expecting a type again undoes its completion, so it has to be signalled once more before
        // the two sets can be equal.
        done.erase(type);
    }
    bool SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType type) override {
        // An unexpected type is turned away before it is stored. Inside done it would be an
        // element that expected lacks, and the comparison below would stay false even after the
        // expected handshakes had finished.
        if (expected.count(type) == 0) {
            return false;
        }
        done.insert(type);
        // With two expected types the first signal gives false and the second true. A repeated
        // signal leaves the set as it is and gives true again, which is how a later socket becomes
        // ready without a new DTLS handshake.
        return done == expected;
    }
    std::set<rtp::HandshakeType> expected;
    std::set<rtp::HandshakeType> done;
};

// Records what the manager lets through. Both overloads store the pair, but the sizes come from
// the view overload alone, so the two vectors match by index as long as just that overload is
// used.
class RecordingMessageHandler final : public IRtcpMessageHandler {
public:
    void HandleMessage(const std::shared_ptr<const memory::IBuffer>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override {
        pairs.push_back(pair);
    }
    void HandleMessage(const View& datagram,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override {
        pairs.push_back(pair);
        sizes.push_back(datagram.GetSize());
    }
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
    std::vector<size_t> sizes;
};

class RtcpMessageHandlerManagerTest : public ::testing::Test {
protected:
    // The remote port tells the pairs of a test apart, while the local endpoint stays at loopback
    // port 5000. Two calls with one port give two distinct objects, so a test that compares
    // pointers, as with known, has to keep the pair it made.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort) {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), remotePort));
        return std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
    }
    // A STUN connection over the pair, on the local socket of the given port, announced as new.
    std::shared_ptr<stun::StunConnection> Connect(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                                  uint16_t socketPort) {
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        // The socket port is given separately from the pair's local endpoint. Connect(Pair(6001),
        // 5002) therefore has local port 5000 in the pair and 5002 in the socket identifier, and
        // 5002 is what the ready event is expected to report.
        const auto connection = std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(), candidate,
            network::SocketId(network::ProtocolType::kUdp, network::Port(socketPort)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), services.eventHandlerFactory);
        // The connection enters the collection before the event is raised, so a listener that
        // looks up the pair while handling the event can find it. A refused insertion fails the
        // test here instead of showing up later as an absent event.
        EXPECT_TRUE(connections->TryAddConnection(connection));
        connections->newStunConnectionEvent->Trigger(connection, nullptr);
        return connection;
    }
    void Handle(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // An RTCP header of type 201 with length field 1, which means (1 + 1) * 4 = 8 bytes, the
        // size the first test expects the handler to see. The buffer lives just for this call, so
        // the recorder keeps the size and not the view.
        const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({{0x80, 0xc9, 0x00, 0x01, 1, 2, 3, 4}});
        manager->HandleMessage(View(buffer), pair);
    }
    // Builds the manager from whatever dtls and handshakes the fixture holds at that moment. A
    // test that wants fresh fakes has to replace them first, and one that wants an already known
    // description resolves the promise before this call.
    void CreateManager() {
        manager = RtcpMessageHandlerManager::CreateRtcpMessageHandlerManager(connections, dtls, handshakes, handler,
                                                                             services.eventHandlerFactory, logger);
        registration = manager->GetReadyToReceiveRtcpPacketsEventHandler()->AddListener(
            [this](const network::SocketId& socket) {
                ready.push_back(socket.GetPort().GetValue());
                return true;
            },
            "");
    }

    // Declared first because members are initialized in declaration order and the collection and
    // the DTLS fake below take their factories from it.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("RtcpManagerTest", boost::none, false);
    std::shared_ptr<stun::StunConnectionCollection> connections =
        std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
    std::shared_ptr<FakeDtlsContextManager> dtls = std::make_shared<FakeDtlsContextManager>(services.futureFactory);
    std::shared_ptr<FakeHandshakeStatus> handshakes = std::make_shared<FakeHandshakeStatus>();
    std::shared_ptr<RecordingMessageHandler> handler = std::make_shared<RecordingMessageHandler>();
    std::shared_ptr<RtcpMessageHandlerManager> manager;
    std::unique_ptr<disposable::IDisposable> registration;
    // Socket ports in the order in which the ready event fired, repeats included, so a second
    // event for one socket would show up in the comparisons.
    std::vector<uint16_t> ready;
};

TEST_F(RtcpMessageHandlerManagerTest, DropsEverythingUntilTheDescriptionIsKnownThenForwardsPairsWithAStunConnection) {
    CreateManager();
    const auto known = Pair(6000);
    // The STUN connection exists before the first datagram, so the unknown description is the one
    // reason left for the drop that follows.
    Connect(known, 5000);
    {
        // The early drop raises a debug assertion, which this scope expects. It closes before the
        // description is given, so an assertion after that is not covered by it.
        tavrin::test::ExpectedDebugAssertions expected;
        Handle(known);
        EXPECT_GE(expected.Count(), 1u);
    }
    EXPECT_TRUE(handler->pairs.empty());
    dtls->promise->Resolve({false, false});
    Handle(known);
    // Neither of the next two pairs has a STUN connection, so both datagrams are dropped. The
    // check below sets an upper bound of one warning for the two drops, because the second falls
    // within the throttle time.
    tavrin::test::CapturedWarnings warnings;
    Handle(Pair(6001));
    Handle(Pair(6002));
    ASSERT_EQ(handler->pairs.size(), 1u);
    EXPECT_EQ(handler->pairs[0], known);
    EXPECT_EQ(handler->sizes, std::vector<size_t>{8});
    EXPECT_LE(warnings.Count("A Stun Connection doesn't exist for this address pair ["), 1u) << "2 s throttle";
    EXPECT_TRUE(dtls->handlers.empty()) << "no media section expects DTLS";
}

TEST_F(RtcpMessageHandlerManagerTest, WithoutDtlsEveryNewStunConnectionMakesTheSocketReady) {
    // Resolved before the manager exists, so this also covers a manager that starts with a
    // finished future. With one section without DTLS, STUN is the sole expected handshake and both
    // connections complete it at once.
    dtls->promise->Resolve({false});
    CreateManager();
    Connect(Pair(6000), 5000);
    Connect(Pair(6001), 5002);
    EXPECT_EQ(ready, (std::vector<uint16_t>{5000, 5002}));
}

TEST_F(RtcpMessageHandlerManagerTest, WithDtlsTheHandshakeOfTheRtcpComponentMakesItReady) {
    CreateManager();
    dtls->promise->Resolve({false, true, true});
    // Two of the three sections want DTLS, yet a single handler for the RTCP component is
    // registered.
    ASSERT_EQ(dtls->components, std::vector<dtls::IceComponentId>{dtls::IceComponentId::kRtcp}) << "registered once";
    const auto pair = Pair(6000);
    Connect(pair, 5000);
    // STUN is finished and DTLS is still pending, so the sets differ and no event is raised.
    EXPECT_TRUE(ready.empty());
    tavrin::test::CapturedWarnings warnings;
    // This DTLS handshake completes on a pair without a STUN connection. There is no socket to
    // announce, so the manager warns and the ready event does not fire.
    dtls->Complete(Pair(7000));
    EXPECT_TRUE(ready.empty());
    EXPECT_TRUE(warnings.Contains("] Unable to get stun connection for address pair ["));
    dtls->Complete(pair);
    EXPECT_EQ(ready, std::vector<uint16_t>{5000});
    // Both types are already done, so the new connection's STUN signal alone makes socket 5004
    // ready.
    Connect(Pair(6001), 5004);
    EXPECT_EQ(ready, (std::vector<uint16_t>{5000, 5004})) << "a handshake stays done";
}

TEST_F(RtcpMessageHandlerManagerTest, AFailedDescriptionOrAGoneManagerRegistersNothing) {
    CreateManager();
    dtls->promise->Fail("no description");
    EXPECT_TRUE(handshakes->expected.empty());
    {
        // The failed description leaves the manager in its dropping state, with the same kind of
        // assertion as an unknown one. The scope tolerates it without checking the count.
        tavrin::test::ExpectedDebugAssertions expected;
        Handle(Pair(6000));
    }
    EXPECT_TRUE(handler->pairs.empty());

    // The first promise has already failed and cannot be resolved as well, so the second half
    // starts from new fakes and a new manager.
    dtls = std::make_shared<FakeDtlsContextManager>(services.futureFactory);
    handshakes = std::make_shared<FakeHandshakeStatus>();
    CreateManager();
    // The manager goes before the promise is resolved. A continuation that kept it alive would
    // register its handshakes in the new fake, and the check below would see them.
    manager.reset();
    dtls->promise->Resolve({true});
    EXPECT_TRUE(handshakes->expected.empty()) << "the continuation of a released manager never runs";
    // An object on the stack has no owning shared_ptr. Initialize needs one, and reports its
    // absence with std::bad_weak_ptr.
    RtcpMessageHandlerManager unowned(connections, dtls, handshakes, handler, services.eventHandlerFactory, logger);
    EXPECT_THROW(unowned.Initialize(), std::bad_weak_ptr);
}

TEST_F(RtcpMessageHandlerManagerTest, EachFactoryMadeManagerWaitsForItsOwnHandshakes) {
    const RtcpMessageHandlerManagerFactory factory(services.eventHandlerFactory);
    // The listener writes through a raw pointer, so the port vector has to outlive the
    // registration. Both vectors are declared before the registrations and are therefore destroyed
    // after them.
    const auto listen = [](const std::shared_ptr<RtcpMessageHandlerManager>& made, std::vector<uint16_t>* ports) {
        return made->GetReadyToReceiveRtcpPacketsEventHandler()->AddListener(
            [ports](const network::SocketId& socket) {
                ports->push_back(socket.GetPort().GetValue());
                return true;
            },
            "");
    };
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    const auto firstManager = factory.CreateRtcpMessageHandlerManager(connections, dtls, handler, logger);
    const auto firstRegistration = listen(firstManager, &first);
    dtls->promise->Resolve({true});
    const auto pair = Pair(6000);
    Connect(pair, 5000);
    EXPECT_TRUE(first.empty()) << "DTLS is expected too";
    dtls->Complete(pair);
    EXPECT_EQ(first, std::vector<uint16_t>{5000});

    // The description is already resolved here, and the first manager has finished both
    // handshakes. A status shared between the managers would let one change what the other waits
    // for.
    const auto secondManager = factory.CreateRtcpMessageHandlerManager(connections, dtls, handler, logger);
    const auto secondRegistration = listen(secondManager, &second);
    const auto later = Pair(6001);
    // One connection event reaches both managers with different results. The first has DTLS behind
    // it and announces 5002 immediately, while the second has just STUN done and stays silent
    // until DTLS completes for this pair.
    Connect(later, 5002);
    EXPECT_EQ(first, (std::vector<uint16_t>{5000, 5002})) << "the second manager's expectations are its own";
    EXPECT_TRUE(second.empty());
    dtls->Complete(later);
    EXPECT_EQ(second, std::vector<uint16_t>{5002});
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
