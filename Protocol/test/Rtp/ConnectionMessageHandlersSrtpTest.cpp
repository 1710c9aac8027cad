// Two ends of a real DTLS-SRTP handshake (our DTLS stack on both sides, in memory): the receiving
// connection's gate opens and its handshake-complete listener fires once the handshake verified, and
// SRTP protected with the sender's exported keys reaches the receiver's stream decrypted. With a
// fingerprint that does not match, nothing opens and nothing is received.
#include "ProtocolTest/ConnectionStreamRecorders.h"
#include "ProtocolTest/DtlsTestPeer.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using namespace std::chrono_literals;
using dtls::test::DtlsTestIdentities;

// The same number as 195939070 in the a=ssrc line of the description below. If one changes, so
// must the other, for that line is what announces the sender's SSRC to the receiving section.
constexpr uint32_t kSsrc = 0x0badcafe;

// Protected sections take their keys from the connection's handshakes.
class HandshakeRetrievers final : public rtcp::IDtlsContextRetrieverFactory {
public:
    // The media section is ignored: every section that asks gets a retriever over the same
    // manager, and so the keys of the same handshakes.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& manager,
        const std::shared_ptr<sdp::SdpMedia>&) const override {
        return std::make_shared<DtlsContextRetrieverFromManagers>(manager);
    }
};

// A single audio section with a protected profile. It maps payload type 0 to PCMU, and the test
// packets have to carry that type.
const char* const kDescription =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\n"
    "a=rtpmap:0 PCMU/8000\r\na=ssrc:195939070 cname:x\r\n";

// The name becomes the suffix of the test's name, so it may contain letters and digits only.
struct FingerprintCase {
    const char* name;
    bool matching;
};

class ConnectionMessageHandlersSrtpTest : public ::testing::TestWithParam<FingerprintCase> {
protected:
    // One end's receive side, as its socket registry would make it.
    struct Receiver {
        std::shared_ptr<stun::StunConnectionCollection> connections;
        std::shared_ptr<IConnectionMessageHandlers> handlers;
    };

    // Builds the receive side on the peer's own context manager, so the handlers see the
    // handshakes that this peer carries out. The collection is returned too, because Connect has
    // to add to the very one the handlers were given.
    Receiver MakeReceiver(const dtls::test::DtlsTestPeer& peer) {
        Receiver receiver;
        receiver.connections = std::make_shared<stun::StunConnectionCollection>(services_.eventHandlerFactory);
        receiver.handlers = factory_->CreateConnectionMessageHandlers(receiver.connections, peer.contextManager,
                                                                      timers_, timeSeries_, logger_);
        peer.contextManager->Initialize(std::make_shared<dtls::SdpDtlsSessionDescription>(sdp_));
        return receiver;
    }
    // Adds a ready-made connection without any STUN exchange and raises the new-connection event
    // by hand. The ASSERT leaves just this function when it fails, not the calling test.
    void Connect(const Receiver& receiver, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // Port 6000 is the receiver's own port, and the readiness listener is later expected to
        // report exactly this one.
        const auto connection = std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(),
            std::make_shared<stun::StunCandidate>(stun::StunCandidateOrigin::kNetwork,
                                                  sdp::SdpCandidateAttributeCandidateType::kUnknown,
                                                  std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{},
                                                  sdp::IceCredentials(), sdp::IceCredentials(), nullptr, 1),
            network::SocketId(network::ProtocolType::kUdp, network::Port(6000)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), services_.eventHandlerFactory);
        ASSERT_TRUE(receiver.connections->TryAddConnection(connection));
        receiver.connections->newStunConnectionEvent->Trigger(connection, nullptr);
    }

    // The initializers below build on one another: services_ takes the clock, the peers take the
    // services, the network and the timers, and the factory takes the clock, services and logger.
    // The order of declaration is the order of construction, so it must be kept.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    dtls::test::DtlsTestServices services_{clock_};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<dtls::test::InMemoryNetwork> network_ = std::make_shared<dtls::test::InMemoryNetwork>();
    // Both ends share the network and the timers but have their own port and identity; the
    // fingerprints compared in the test are taken from these identities.
    dtls::test::DtlsTestPeer sender_{services_, network_, 5000, DtlsTestIdentities::First(), timers_};
    dtls::test::DtlsTestPeer receiver_{services_, network_, 6000, DtlsTestIdentities::Second(), timers_};
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Srtp", boost::none, false);
    sdp::test::SdpCodecTestSupport sdpSupport_;
    // Parsed once and shared: the section given to the handlers is the same object that the
    // context manager's session description was made from.
    std::shared_ptr<sdp::Sdp> sdp_ = sdpSupport_.Read(kDescription);
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeries_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(
            clock_,
            std::make_shared<statistics::TimeSeriesRegistry>(
                services_.threading.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
                std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
                    services_.disposableFactory, services_.threading.dispatcherFactory)),
            "");
    // HandshakeRetrievers is what ties the handlers to real DTLS keys.
    std::shared_ptr<const ConnectionMessageHandlersFactory> factory_ =
        ConnectionMessageHandlersFactory::Create(ConnectionMessageHandlersFactory::Services{
            std::make_shared<memory::BufferFactory>(), clock_, services_.futureFactory, services_.disposableFactory,
            services_.eventHandlerFactory, std::make_shared<statistics::PointFactory>(clock_),
            std::make_shared<HandshakeRetrievers>(),
            std::make_shared<ConnectionMessageHandlersFactory::RtpOriginStatisticsManager>(),
            std::make_shared<ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager>(), logger_});
};

TEST_P(ConnectionMessageHandlersSrtpTest, SrtpFlowsOnlyAfterAVerifiedHandshake) {
    // The refused handshake is reported.
    std::optional<tavrin::test::ExpectedDebugAssertions> refusal;
    if (!GetParam().matching) {
        refusal.emplace();
    }
    const Receiver receiver = MakeReceiver(receiver_);
    const auto media = sdp_->GetSdpMedias().front();
    // Requested before any connection exists, so the gate can be watched from closed to open.
    auto gate = receiver.handlers->CreateHandshakeStatusFuture(media);
    std::vector<uint16_t> ready;
    // The listener writes to ready by reference and the returned registration is held in a local
    // declared after it, so it is released before the vector goes away.
    const auto readiness = receiver.handlers->RegisterRtpHandshakeComplete(
        [&ready](const network::SocketId& socket) { ready.push_back(socket.GetPort().GetValue()); });
    // The section gets its source of keys before its stream and its RTCP origin are added.
    receiver.handlers->SetDtlsContextRetriever({media});
    const auto origin = std::make_shared<tavrin::protocol::test::RecordingRtpOrigin>(3);
    const auto registration = receiver.handlers->AddRtpStream(media, media, media, origin);
    std::unique_ptr<disposable::IDisposable> rtcpRegistration;
    ASSERT_TRUE(receiver.handlers->TryAddRtcpOrigin(std::make_shared<tavrin::protocol::test::RecordingRtcpOrigin>(3),
                                                    media, &rtcpRegistration));

    // The address pair as the receiver sees it. The connection and, later, each SRTP datagram use
    // this same pair, so that the packets belong to the connection whose handshake gave the keys.
    const auto fromSender = receiver_.PairTo(sender_);
    Connect(receiver, fromSender);
    // Having a connection is not enough to report readiness for a protected section.
    EXPECT_TRUE(ready.empty()) << "the DTLS handshake is still expected";

    // The sender takes the active role, which in DTLS makes it the client. It is told the
    // receiver's true fingerprint in both cases, so a mismatch can arise on the receiving side
    // alone.
    sender_.Describe(dtls::DtlsSetupRole::kActive, dtls::DtlsSetupRole::kPassive,
                     DtlsTestIdentities::FingerprintOf(*receiver_.identity));
    // In the tampered case the receiver is told its own fingerprint in place of the sender's. The
    // certificate that the sender presents then does not match what was announced.
    receiver_.Describe(
        dtls::DtlsSetupRole::kPassive, dtls::DtlsSetupRole::kActive,
        DtlsTestIdentities::FingerprintOf(GetParam().matching ? *sender_.identity : *receiver_.identity));
    // ICE measured the round trip, as a verified connection has.
    receiver_.Validate(sender_)->roundTripTime = 1000us;
    const auto connection = sender_.Validate(receiver_);
    connection->roundTripTime = 1000us;
    // Raising the validated connection on the active side sets off the handshake, and Pump then
    // delivers the datagrams between the two ends. The descriptions and the validation must be in
    // place by then.
    sender_.iceConnections->Raise(connection, sender_.socket);
    network_->Pump();

    // A wait of zero only polls. The handshake has run by now, so a gate that is not ready counts
    // as closed and the tampered case does not hang.
    const bool opened = gate->GetHandshakeCompleteFuture()->WaitFor(0us) == threading::FutureStatus::Ready;
    EXPECT_EQ(opened, GetParam().matching);
    // Exactly one report, with the port of the connection from Connect; after a refused handshake
    // there is none.
    EXPECT_EQ(ready, GetParam().matching ? std::vector<uint16_t>{6000} : std::vector<uint16_t>{});
    EXPECT_EQ(receiver_.completed.size(), GetParam().matching ? 1u : 0u);

    // The sender protects with the keys of its own handshake, if it has any.
    const DtlsContextRetrieverFromManagers senderKeys(sender_.contextManager);
    std::vector<protocol::crypto::ProtectionProfileAndCryptoKey> candidates;
    // The sender accepted the receiver's fingerprint in either case, so a refusal by the receiver
    // does not settle whether the sender has keys. Without keys the tampered case ends here; with
    // them it goes on to send packets that must not be received.
    if (!senderKeys.TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType::Local, &candidates)) {
        ASSERT_FALSE(GetParam().matching) << "a verified handshake exports keys";
        EXPECT_TRUE(origin->payloads.empty());
        return;
    }
    // The sender protects with its local keys, which are the remote keys from the receiver's point
    // of view.
    tavrin::protocol::test::SrtpTestSender protector(candidates.front().protectionProfile,
                                                     candidates.front().cryptoKey);
    std::vector<std::vector<uint8_t>> plain;
    for (uint16_t sequenceNumber = 100; sequenceNumber < 103; ++sequenceNumber) {
        auto packet = tavrin::protocol::test::RtpTestPacket::Make(sequenceNumber, kSsrc, 160);
        // This byte holds the marker bit and the payload type. It has to be set before the packet
        // is protected, because the SRTP tag covers the header and a later change would make
        // verification fail.
        packet[1] = 0;  // PCMU
        plain.push_back(packet);
        memory::Buffer2 datagram = tavrin::crypto::test::MakeFragmented({protector.Protect(packet)});
        // The view points into a datagram that ends with this round of the loop, while the
        // payloads are read after the loop. Whatever reaches the origin must therefore not depend
        // on the datagram's memory.
        receiver.handlers->HandleRtpMessage(memory::Buffer2View<uint8_t*>(datagram, 0, datagram.GetTotalSize()),
                                            nullptr, fromSender);
    }
    if (!GetParam().matching) {
        EXPECT_TRUE(origin->payloads.empty()) << "no keys from a refused peer";
        return;
    }
    // Stops the test on a wrong count, since the loop below uses the same index for both lists.
    ASSERT_EQ(origin->payloads.size(), plain.size());
    for (size_t index = 0; index < plain.size(); ++index) {
        const memory::Buffer2& samples = origin->payloads[index]->GetBuffer2();
        std::vector<uint8_t> bytes(samples.GetTotalSize());
        // The samples may lie in several fragments, so they are copied into one vector before the
        // comparison.
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(samples), bytes.data(), 0,
                                               bytes.size());
        // The first 12 bytes are the RTP header, which the stream's payload no longer contains;
        // the tag is gone as well, or the lengths would differ.
        EXPECT_EQ(bytes, std::vector<uint8_t>(plain[index].begin() + 12, plain[index].end())) << index;
    }
}

// The same test body runs for both cases, and the generator turns each case's name into a readable
// test name instead of an index.
INSTANTIATE_TEST_SUITE_P(Fingerprints, ConnectionMessageHandlersSrtpTest,
                         ::testing::Values(FingerprintCase{"Matching", true}, FingerprintCase{"Tampered", false}),
                         [](const ::testing::TestParamInfo<FingerprintCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
