// The end of a send pipeline on the network: RTCP goes to the active STUN connection's socket and
// address pair, then on down the pipeline; without a connection it is dropped; other media passes.
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Rtcp/SocketSendingRtcpDestination.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;

// Runs a SocketSendingRtcpDestination against a fake socket manager that records writes instead of
// touching the network. The fixture puts a real ActiveStunConnectionProvider over a
// StunConnectionCollection that starts empty, so a test chooses between "connected" and "not
// connected" by calling Connect before Send or leaving it out. Connect adds one connection and
// makes the provider select it. Send then pushes a payload through the filter and returns what
// reached the sink, while the recorded writes show what would have gone to the network. Each test
// compares these two outputs.
class FakeSocketManager final : public network::ISocketManager {
public:
    struct Write {
        network::SocketId socketId;
        std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair;
        std::vector<uint8_t> bytes;
    };
    // Connect names its socket by SocketId alone and registers none, so there is no handle to give
    // back.
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId& socketId, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        memory::Buffer2&& data, WriteCompletionType&& /*handler*/) override {
        // The bytes are copied out, so a record stays readable after the moved-in buffer is gone.
        // The address pair is kept as the same shared pointer, which lets a test compare it by
        // identity.
        writes.push_back({socketId, addressPair, BytesOf(data)});
        // The completion handler is not run, so the destination has to pass the payload on without
        // waiting for the write to complete.
        return std::nullopt;
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    std::vector<Write> writes;
};

// A connection that was answered just now with a measured round trip, so the strategy picks it.
class AnsweredStunConnection final : public stun::StunConnection {
public:
    using StunConnection::StunConnection;
    // A fixed round trip makes the connection count as measured although no STUN request was ever
    // answered.
    bool TryGetWeightedRtt(stun::StunMessageDuration* rtt) const override {
        *rtt = stun::StunMessageDuration(20000);
        return true;
    }
    // Connect creates the connection with the clock's current time, so the last answer is as old
    // as the connection itself: no time has passed as long as the test leaves the clock alone.
    stun::StunMessageTime GetLastIncomingPongTime() const override { return GetCreationTime(); }
};

class SocketSendingRtcpDestinationTest : public ::testing::Test {
protected:
    std::shared_ptr<pipeline::Payload> Payload(pipeline::MediaType type, const std::string& hex) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaData(tavrin::crypto::test::MakeFragmented({FromHex(hex)}))
            .BuildPayload();
    }
    // An empty result means the payload was dropped. The sink writes into a local vector by
    // reference, so the filter has to call it before ApplyFilter returns.
    std::vector<std::shared_ptr<pipeline::Payload>> Send(const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> passed;
        destination->ApplyFilter(
            payload, RtcpPayloadSink([&](const std::shared_ptr<pipeline::Payload>& out) { passed.push_back(out); }));
        return passed;
    }
    // Has to run before Send in a test that expects a write. It returns void because the ASSERT_
    // macros need that.
    void Connect() {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
        // The remote endpoint (port 6000) goes first and the local one (port 5000) second. The
        // pair is kept in the fixture so that a test can check that this very object reaches the
        // socket manager.
        pair = std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        // The socket id repeats the local endpoint's port, 5000; the first test expects the write
        // under this id.
        ASSERT_TRUE(connections->TryAddConnection(std::make_shared<AnsweredStunConnection>(
            clock->GetSteadyClockTimePoint(), candidate,
            network::SocketId(network::ProtocolType::kUdp, network::Port(5000)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), eventHandlerFactory)));
        // Makes the provider choose from the collection now, so a connection that is not picked
        // fails here and not later as a missing write.
        ASSERT_TRUE(provider->TrySetActiveStunConnection(nullptr));
    }

    // Members are initialized in the order they are declared, and later ones take earlier ones as
    // arguments: provider needs clock, connections and logger, and destination needs sockets and
    // provider. Moving one above what it uses would hand over an empty pointer.
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("SocketSendingTest", boost::none, false);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    // Shared with the selection strategy, so a connection that Connect adds later is visible to
    // the provider already built.
    std::shared_ptr<stun::StunConnectionCollection> connections =
        std::make_shared<stun::StunConnectionCollection>(eventHandlerFactory);
    std::shared_ptr<stun::ActiveStunConnectionProvider> provider = std::make_shared<stun::ActiveStunConnectionProvider>(
        sdp::SdpCandidateAttributeComponentIdType(2),
        std::make_shared<stun::ActiveStunConnectionSelectionStrategy>(
            clock, std::make_shared<stun::StunConnectionPriorityCalculator>(logger), connections, logger),
        logger);
    std::shared_ptr<FakeSocketManager> sockets = std::make_shared<FakeSocketManager>();
    std::shared_ptr<SocketSendingRtcpDestination> destination =
        std::make_shared<SocketSendingRtcpDestination>(sockets, provider, logger);
    // Null until Connect has run.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair;
};

TEST_F(SocketSendingRtcpDestinationTest, WritesRtcpToTheActiveConnectionAndPassesItOn) {
    Connect();
    for (const auto type : {pipeline::MediaType::kRtcp, pipeline::MediaType::kSrtcp}) {
        const auto payload = Payload(type, "80c90001 11223344");
        const auto passed = Send(payload);
        ASSERT_EQ(passed.size(), 1u);
        // Compares pointers: the payload object itself is passed on, not a rebuilt copy.
        EXPECT_EQ(passed[0], payload) << "the same payload goes on";
    }
    // One write for each of the two media types, in the order sent: index 0 is RTCP, index 1 is
    // SRTCP.
    ASSERT_EQ(sockets->writes.size(), 2u);
    EXPECT_EQ(sockets->writes[0].socketId, network::SocketId(network::ProtocolType::kUdp, network::Port(5000)));
    EXPECT_EQ(sockets->writes[0].addressPair, pair);
    EXPECT_EQ(sockets->writes[1].bytes, FromHex("80c90001 11223344"));
}

TEST_F(SocketSendingRtcpDestinationTest, DropsRtcpWithoutAConnectionAndPassesOtherMedia) {
    {
        // The drop is expected to raise one debug assertion. The block ends the object's scope
        // before the other media are sent.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_TRUE(Send(Payload(pipeline::MediaType::kRtcp, "80c90001 11223344")).empty());
        EXPECT_EQ(expected.Count(), 1u);
    }
    // These types need no connection, and a single byte is enough because the payload is not
    // treated as RTCP.
    for (const auto type : {pipeline::MediaType::kRtp, pipeline::MediaType::kControl}) {
        EXPECT_EQ(Send(Payload(type, "00")).size(), 1u);
    }
    // Covers both halves: neither the dropped RTCP nor the passed media reached a socket.
    EXPECT_TRUE(sockets->writes.empty());
    std::ostringstream printed;
    // The text includes the provider's state, and N/A depends on no connection having been
    // selected, so this check belongs in a test that does not call Connect.
    destination->Print(&printed);
    EXPECT_EQ(printed.str(),
              "SocketSendingRtcpDestination[ActiveStunConnectionProvider=ActiveStunConnectionProvider["
              "lastActiveStunConnection_=N/A]]");
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
