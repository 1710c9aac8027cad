// Two ICE agents, each over the real receive side of its connection and our DTLS stack, on the
// in-memory loopback network: the media-stream builder reaches the receive side through the agent. The
// handshake-complete listeners fire once the STUN connection and the verified DTLS handshake are
// there, RTP that libsrtp protected with the sending side's keys reaches the stream added on the
// receiving side,
// and RTP of a pair without STUN connection is taken only while the switch is on.
#include "IceAgent.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Network/Endpoint.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/InputDropCounter.h"
#include "Common/Threading/FutureContinuation.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/ConnectionStreamRecorders.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/DtlsTestPeer.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Webrtc/IceAgentFactory.h"
#include "Webrtc/MessageHandlerManagersFactory.h"
#include "Webrtc/SocketRegistryFactory.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
namespace dtls = protocol::dtls;
namespace rtp = protocol::rtp;
using dtls::test::DtlsTestIdentities;

// In decimal this is 195939070, the number on the a=ssrc line that Description writes. The sending
// lambda builds its packets with the constant, so the two have to be changed together or the
// section would no longer name the stream's SSRC.
constexpr uint32_t kSsrc = 0x0badcafe;

// Builds the retriever from the context manager alone and ignores the media section it is handed.
// Keys named on an a=crypto line therefore never reach the retriever, and the handlers can decrypt
// only with what the DTLS handshake exported.
class HandshakeRetrievers final : public protocol::rtcp::IDtlsContextRetrieverFactory {
public:
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& manager,
        const std::shared_ptr<protocol::sdp::SdpMedia>&) const override {
        return std::make_shared<rtp::DtlsContextRetrieverFromManagers>(manager);
    }
};

// Writes a session with one secure PCMU section. An empty setup leaves the a=setup line out
// altogether instead of writing an empty one, which the role table needs for its row without a
// remote setup. Whatever is passed as extra goes in front of the rtpmap line and has to bring its
// own line ending. No fingerprint is written here; the tests hand fingerprints to the peers
// through Describe.
std::string Description(const std::string& setup, const std::string& extra = "") {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\n" +
           (setup.empty() ? std::string() : "a=setup:" + setup + "\r\n") + extra +
           "a=rtpmap:0 PCMU/8000\r\na=ssrc:195939070 cname:x\r\n";
}

// One connection: its DTLS end on the in-memory network, its STUN connections, the managers its socket
// registry would hold and its ICE agent, seen by the builder as its transport.
struct Side {
    Side(const dtls::test::DtlsTestServices& services, const std::shared_ptr<dtls::test::InMemoryNetwork>& network,
         uint16_t port, const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& identity,
         const std::shared_ptr<tavrin::test::ManualTimerFactory>& timers,
         const IMessageHandlerManagersFactory& managersFactory,
         const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeries,
         const protocol::sdp::test::SdpCodecTestSupport& sdp, const std::shared_ptr<logging::Logger>& logger)
        : peer(services, network, port, identity, timers),
          connections(std::make_shared<protocol::stun::StunConnectionCollection>(services.eventHandlerFactory)),
          managers(managersFactory.CreateManagers(connections, peer.contextManager, timers, timeSeries, logger)) {
        // The agent gets the same connection collection, context manager and connection handlers
        // that the managers were made with. This sharing is what lets a test raise an event on
        // connections, or finish a handshake on peer, and see the result through transport. Fields
        // not set here keep their defaults.
        IceAgent::Dependencies d;
        d.lineCodecs = sdp.factory.GetLineValueCodecFactory();
        d.builderUtilities = sdp.objects.utilities;
        d.eventHandlerFactory = services.eventHandlerFactory;
        d.stunConnectionCollection = connections;
        d.dtlsContextManager = peer.contextManager;
        d.logger = logger;
        d.connectionMessageHandlers = managers.connection;
        agent = IceAgent::CreateIceAgent(std::move(d));
        // The cast starts from the IIceAgent pointer, not from the concrete class, so it succeeds
        // only if the object behind that interface also implements the transport. A failed cast
        // leaves transport null, which the first test checks before it uses it.
        transport = std::dynamic_pointer_cast<IMediaStreamBuilderTransport>(std::shared_ptr<IIceAgent>(agent));
    }

    // What ICE leaves behind once its checks for the pair succeeded.
    void Connect(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                 const std::shared_ptr<const event::EventHandlerFactory>& events) {
        // Stands in for the outcome of a connectivity check: a host candidate seen from the
        // network, with empty credentials and no component ids. The parts that matter to the tests
        // are the socket id, which the listeners report, and the pair, by which later packets are
        // matched to this connection.
        const auto connection = std::make_shared<protocol::stun::StunConnection>(
            protocol::stun::StunMessageTime(),
            std::make_shared<protocol::stun::StunCandidate>(
                protocol::stun::StunCandidateOrigin::kNetwork, protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
                std::unordered_set<protocol::sdp::SdpCandidateAttributeComponentIdType>{},
                protocol::sdp::IceCredentials(), protocol::sdp::IceCredentials(), nullptr, 1),
            peer.socket->GetSocketId(), pair,
            protocol::stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), events);
        // ASSERT needs a function that returns void, and a failure here leaves Connect but not the
        // calling test, which then goes on without a connection.
        ASSERT_TRUE(connections->TryAddConnection(connection));
        // Raised by hand, and after the connection was added, so that a listener which looks into
        // the collection already finds it there.
        connections->newStunConnectionEvent->Trigger(connection, peer.socket);
    }
    // Hands a datagram straight to the RTP manager and goes round the in-memory network, so no
    // Pump is needed and the effect can be checked as soon as the call returns. The pair is the
    // caller's to choose, which lets a test present the same peer under an address that has no
    // STUN connection.
    void Receive(const std::vector<uint8_t>& bytes,
                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        memory::Buffer2 datagram = tavrin::crypto::test::MakeFragmented({bytes});
        managers.rtp->HandleMessage(memory::Buffer2View<uint8_t*>(datagram, 0, datagram.GetTotalSize()), peer.socket,
                                    pair);
    }

    // The order of these members matters, because C++ initialises them as declared: managers is
    // built from connections and from peer's context manager, so both have to stand before it. The
    // agent and transport are filled in afterwards, in the constructor's body.
    dtls::test::DtlsTestPeer peer;
    std::shared_ptr<protocol::stun::StunConnectionCollection> connections;
    IMessageHandlerManagersFactory::Managers managers;
    std::shared_ptr<IceAgent> agent;
    std::shared_ptr<IMediaStreamBuilderTransport> transport;
};

// Holds two sides on one network with shared timers, clock and factories. The sides are declared
// last since their constructors take nearly everything above them; being destroyed in reverse
// order, they also go before the services they use.
class IceAgentTransportTest : public ::testing::Test {
protected:
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    dtls::test::DtlsTestServices services_{clock_};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<dtls::test::InMemoryNetwork> network_ = std::make_shared<dtls::test::InMemoryNetwork>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Transport", boost::none, false);
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeries_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(
            clock_,
            std::make_shared<statistics::TimeSeriesRegistry>(
                services_.threading.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
                std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
                    services_.disposableFactory, services_.threading.dispatcherFactory)),
            "");
    // One factory serves both sides. Each Side asks it for managers over its own connections and
    // its own context manager, so a handshake finished on one side does not by itself make the
    // other side ready.
    MessageHandlerManagersFactory managersFactory_{
        rtp::ConnectionMessageHandlersFactory::Create(rtp::ConnectionMessageHandlersFactory::Services{
            std::make_shared<memory::BufferFactory>(), clock_, services_.futureFactory, services_.disposableFactory,
            services_.eventHandlerFactory, std::make_shared<statistics::PointFactory>(clock_),
            std::make_shared<HandshakeRetrievers>(),
            std::make_shared<rtp::ConnectionMessageHandlersFactory::RtpOriginStatisticsManager>(),
            std::make_shared<rtp::ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager>(), logger_})};
    // The port tells the sides apart in what the listeners report: an entry ending in 6000 came
    // from the receiver's socket, one ending in 5000 would have come from the sender's.
    Side sender_{services_,   network_, 5000,   DtlsTestIdentities::First(), timers_, managersFactory_,
                 timeSeries_, sdp_,     logger_};
    Side receiver_{services_,   network_, 6000,   DtlsTestIdentities::Second(), timers_, managersFactory_,
                   timeSeries_, sdp_,     logger_};
};

TEST_F(IceAgentTransportTest, ReceivedSrtpReachesTheAddedStreamOnceTheHandshakesAreDone) {
    ASSERT_NE(receiver_.transport, nullptr) << "the builder finds the transport on the agent";
    // Each side has its own description, and the two setup values fit together: the sender is
    // active and will open the handshake, the receiver is passive and waits for it.
    const auto senderSdp = sdp_.Read(Description("active"));
    const auto receiverSdp = sdp_.Read(Description("passive"));
    const auto media = receiverSdp->GetSdpMedias().front();
    // As the builder does: the contexts learn the local description, the connection its RTCP set-up.
    sender_.peer.contextManager->Initialize(sender_.transport->CreateDtlsSessionDescription(senderSdp));
    receiver_.peer.contextManager->Initialize(receiver_.transport->CreateDtlsSessionDescription(receiverSdp));
    // The first argument is the asking side's own section and the second the remote one, so the
    // receiver passes the same two sections the other way round and gets the opposite answer.
    EXPECT_TRUE(sender_.transport->IsDtlsActive(senderSdp->GetSdpMedias().front(), media));
    EXPECT_FALSE(receiver_.transport->IsDtlsActive(media, senderSdp->GetSdpMedias().front()));

    // Both listeners append to one list, so the comparison after the handshake checks their order
    // as well as their number. The list is declared before the registrations and thus outlives
    // them, which keeps the captured reference valid.
    std::vector<std::string> ready;
    const auto rtpReady = receiver_.transport->RegisterRtpHandshakeComplete([&ready](const network::SocketId& socket) {
        ready.push_back("rtp " + std::to_string(socket.GetPort().GetValue()));
    });
    const auto rtcpReady =
        receiver_.transport->RegisterRtcpHandshakeComplete([&ready](const network::SocketId& socket) {
            ready.push_back("rtcp " + std::to_string(socket.GetPort().GetValue()));
        });
    // Taken before there is any connection, so that the same future can be seen unfinished after
    // the STUN connection and finished after the handshake.
    const auto gate = receiver_.transport->CreateHandshakeStatusFuture(media);
    ASSERT_NE(gate, nullptr);
    receiver_.transport->InitializeRtcp(std::make_shared<rtp::RtpStatisticsKeyLookup>(),
                                        std::make_shared<protocol::rtcp::NtpTimeStampConverterCollection>(), senderSdp);
    // Retriever, stream and RTCP origin are all put in place before the first connection appears.
    // The packets sent further down then meet a receiving side that is completely set up, and a
    // missing payload cannot be blamed on a late registration.
    receiver_.transport->SetDtlsContextRetriever({media});
    const auto origin = std::make_shared<protocol::test::RecordingRtpOrigin>(3);
    // A single section plays all three media parts here, so payload type and SSRC need no
    // translation between them and the recorded payload can be compared directly with what was
    // sent.
    const auto registration = receiver_.transport->AddRtpStream(media, media, media, origin);
    std::unique_ptr<disposable::IDisposable> rtcpRegistration;
    ASSERT_TRUE(receiver_.transport->TryAddRtcpOrigin(std::make_shared<protocol::test::RecordingRtcpOrigin>(3), media,
                                                      &rtcpRegistration));

    // This pair is used twice: for the receiver's STUN connection now and for the first protected
    // packet later. It has to be the same in both places, because the receiver accepts a packet
    // when its pair has a connection.
    const auto fromSender = receiver_.peer.PairTo(sender_.peer);
    receiver_.Connect(fromSender, services_.eventHandlerFactory);
    sender_.Connect(sender_.peer.PairTo(receiver_.peer), services_.eventHandlerFactory);
    EXPECT_TRUE(ready.empty()) << "DTLS is still expected";
    // A wait of zero only polls. The test runs the whole exchange on its own thread, so a longer
    // wait could not bring the handshake any further.
    EXPECT_EQ(gate->WaitFor(0us), threading::FutureStatus::Timeout);

    // DTLS over the checked pair, with rtcp-mux: both components complete.
    sender_.peer.Describe(dtls::DtlsSetupRole::kActive, dtls::DtlsSetupRole::kPassive,
                          DtlsTestIdentities::FingerprintOf(*receiver_.peer.identity));
    // Each side is told the fingerprint of the other's certificate, and the roles are mirrored.
    // Describe takes the own role first and the remote role second.
    receiver_.peer.Describe(dtls::DtlsSetupRole::kPassive, dtls::DtlsSetupRole::kActive,
                            DtlsTestIdentities::FingerprintOf(*sender_.peer.identity));
    const auto inbound = receiver_.peer.Validate(sender_.peer);
    inbound->roundTripTime = 1000us;
    // Both components ride on the one pair. That is why a single handshake yields an RTP and an
    // RTCP entry in ready; with one id alone, the other component would have nothing to complete
    // on.
    inbound->componentIds = {dtls::IceComponentId::kRtp, dtls::IceComponentId::kRtcp};
    const auto outbound = sender_.peer.Validate(receiver_.peer);
    outbound->roundTripTime = 1000us;
    // Only the active side's connection is raised, as that side speaks first. Pump then carries
    // the messages between the two ends, and the results are looked at only after it has returned.
    sender_.peer.iceConnections->Raise(outbound, sender_.peer.socket);
    network_->Pump();
    ASSERT_EQ(receiver_.peer.completed.size(), 1u);
    EXPECT_EQ(ready, (std::vector<std::string>{"rtp 6000", "rtcp 6000"}));
    EXPECT_EQ(gate->WaitFor(0us), threading::FutureStatus::Ready);

    const rtp::DtlsContextRetrieverFromManagers senderKeys(sender_.peer.contextManager);
    std::vector<protocol::crypto::ProtectionProfileAndCryptoKey> keys;
    // The sender's local keys are the ones it protects with, so they must equal what the receiver
    // derived as the remote keys. Taking them from the sender's end makes the later decryption a
    // check that both ends agree.
    ASSERT_TRUE(senderKeys.TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType::Local, &keys));
    // libsrtp protects with the sender's exported master key and salt.
    const auto& key = *keys.front().cryptoKey;
    // libsrtp takes key and salt as one run of bytes with the salt directly behind the key. The
    // sizes are read from the exported key, not fixed here: a 16-byte key with a 14-byte salt
    // would give 30 bytes, with the salt starting at offset 16.
    std::vector<uint8_t> keyAndSalt(key.GetMasterKey().GetTotalSize() + key.GetMasterSalt().GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(key.GetMasterKey()), keyAndSalt.data(),
                                           0, key.GetMasterKey().GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(key.GetMasterSalt()),
                                           keyAndSalt.data() + key.GetMasterKey().GetTotalSize(), 0,
                                           key.GetMasterSalt().GetTotalSize());
    protocol::test::LibsrtpSession protector(false, keyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                             kSsrc);
    // Goes up with each packet, including those the receiver refuses, so that no later packet
    // repeats a number and gets rejected as a replay. The five packets of this test carry 100 to
    // 104, and the recorded payload count after them is 1, 1, 2, 3 and 3.
    uint16_t sequenceNumber = 100;
    const auto send = [&](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        auto packet = protocol::test::RtpTestPacket::Make(sequenceNumber++, kSsrc, 160);
        // Clears the marker bit and sets payload type 0, the one named on the section's m= line.
        // It has to happen before Protect, because the SRTP tag also covers the header.
        packet[1] = 0;  // PCMU
        receiver_.Receive(protector.Protect(packet), pair);
        // Skips the 12 bytes of the fixed RTP header and returns the plain media, which is what
        // the origin should hold once the packet was decrypted.
        return std::vector<uint8_t>(packet.begin() + 12, packet.end());
    };
    const auto sent = send(fromSender);
    ASSERT_EQ(origin->payloads.size(), 1u);
    const memory::Buffer2& samples = origin->payloads[0]->GetBuffer2();
    // The payload's buffer may consist of several pieces, so it is copied into one flat vector
    // before the comparison.
    std::vector<uint8_t> bytes(samples.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(samples), bytes.data(), 0, bytes.size());
    EXPECT_EQ(bytes, sent) << "decrypted with the handshake's keys";

    // The same peer from an address ICE never checked: only while the switch is on.
    const auto unchecked = std::make_shared<network::SenderReceiverSocketAddressPair>(
        std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 7000)),
        receiver_.peer.socket->GetLocalEndpoint());
    // Port 7000 belongs to no STUN connection. The packet is as well protected as the first one,
    // so the unchanged count shows that its address alone kept it out.
    send(unchecked);
    EXPECT_EQ(origin->payloads.size(), 1u);
    auto accepting = receiver_.transport->AcceptRtpWithoutStunConnection(media);
    // The switch is held by handles, and a clone counts as one of its own. Disposing the first
    // handle while the clone lives must leave the switch on, and disposing the clone as well turns
    // it off, so the last packet is dropped again.
    const auto clone = accepting->Clone();
    send(unchecked);
    EXPECT_EQ(origin->payloads.size(), 2u);
    accepting->Dispose();
    send(unchecked);
    EXPECT_EQ(origin->payloads.size(), 3u) << "a clone keeps the switch on";
    clone->Dispose();
    send(unchecked);
    EXPECT_EQ(origin->payloads.size(), 3u);
}

// Our offer names SDES keys beside its fingerprint, the answer only its fingerprint: the handlers expect
// no DTLS from the local description alone, yet readiness waits for a handshake that passed the check.
TEST_F(IceAgentTransportTest, AnOfferWithSdesKeysIsReadyOnlyAfterAVerifiedHandshake) {
    const std::string keys = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:4fl6DT4Bi+DWT6MsBt5BOQ7Gda1Jiv7rtpYLOqvm\r\n";
    struct Case {
        const char* name;
        bool senderFingerprint;
    };
    // The second case gives the receiver its own fingerprint as the sender's. The certificate that
    // the sender then shows cannot match it, while everything else stays the same as in the first
    // case.
    for (const auto& c : {Case{"the sender's fingerprint", true}, Case{"another fingerprint", false}}) {
        SCOPED_TRACE(c.name);
        // A new network and new sides for each case, so no handshake or connection is carried
        // over. The ports can repeat those of the fixture's sides because these live on a
        // different network.
        const auto network = std::make_shared<dtls::test::InMemoryNetwork>();
        Side sender(services_, network, 5000, DtlsTestIdentities::First(), timers_, managersFactory_, timeSeries_, sdp_,
                    logger_);
        Side receiver(services_, network, 6000, DtlsTestIdentities::Second(), timers_, managersFactory_, timeSeries_,
                      sdp_, logger_);
        // The receiver made the offer and the sender answers it. With actpass offered and active
        // answered, the sender opens the handshake and the receiver ends up passive, as Describe
        // states further down.
        const auto offer = sdp_.Read(Description("actpass", keys));
        const auto answer = sdp_.Read(Description("active"));
        ASSERT_TRUE(offer && answer);
        const auto media = offer->GetSdpMedias().front();
        receiver.peer.contextManager->Initialize(receiver.transport->CreateDtlsSessionDescription(offer));
        sender.peer.contextManager->Initialize(sender.transport->CreateDtlsSessionDescription(answer));
        // The context manager has just learned the local offer; here the agent learns the answer
        // too. This must come before the STUN connection: the offer names SDES keys, so without
        // the answer nothing would tell the receiver to wait for DTLS. The result is held until
        // the end of the case.
        const auto checks =
            receiver.agent->InitializeDtlsContextManager(receiver.transport->CreateDtlsSessionDescription(answer));

        std::vector<std::string> ready;
        const auto rtpReady = receiver.transport->RegisterRtpHandshakeComplete(
            [&ready](const network::SocketId&) { ready.push_back("rtp"); });
        const auto rtcpReady = receiver.transport->RegisterRtcpHandshakeComplete(
            [&ready](const network::SocketId&) { ready.push_back("rtcp"); });
        const auto gate = receiver.transport->CreateHandshakeStatusFuture(media);
        ASSERT_NE(gate, nullptr);
        receiver.Connect(receiver.peer.PairTo(sender.peer), services_.eventHandlerFactory);
        sender.Connect(sender.peer.PairTo(receiver.peer), services_.eventHandlerFactory);
        EXPECT_TRUE(ready.empty()) << "the answer asks for DTLS";
        EXPECT_EQ(gate->WaitFor(0us), threading::FutureStatus::Timeout);

        // The sender gets the right fingerprint in both cases, so a refusal can come only from the
        // receiver's check.
        sender.peer.Describe(dtls::DtlsSetupRole::kActive, dtls::DtlsSetupRole::kPassive,
                             DtlsTestIdentities::FingerprintOf(*receiver.peer.identity));
        receiver.peer.Describe(
            dtls::DtlsSetupRole::kPassive, dtls::DtlsSetupRole::kActive,
            DtlsTestIdentities::FingerprintOf(c.senderFingerprint ? *sender.peer.identity : *receiver.peer.identity));
        const auto inbound = receiver.peer.Validate(sender.peer);
        inbound->roundTripTime = 1000us;
        inbound->componentIds = {dtls::IceComponentId::kRtp, dtls::IceComponentId::kRtcp};
        const auto outbound = sender.peer.Validate(receiver.peer);
        outbound->roundTripTime = 1000us;
        const tavrin::test::ExpectedDebugAssertions assertions;
        // The counter runs on across cases and tests, so its value is noted before the handshake
        // and only the difference is judged.
        const uint64_t refusalsBefore = system::InputDropCounter::CountAll();
        sender.peer.iceConnections->Raise(outbound, sender.peer.socket);
        network->Pump();
        if (c.senderFingerprint) {
            EXPECT_EQ(assertions.Count(), 0u);
            EXPECT_EQ(system::InputDropCounter::CountAll(), refusalsBefore);
            EXPECT_EQ(ready, (std::vector<std::string>{"rtp", "rtcp"}));
            EXPECT_EQ(gate->WaitFor(0us), threading::FutureStatus::Ready);
        } else {
            // A lower bound is enough, since one refused handshake may be counted at more than one
            // place. What matters follows: no completed handshake, no listener called and a gate
            // that stays shut.
            EXPECT_GE(system::InputDropCounter::CountAll() - refusalsBefore, 1u) << "the handshake was refused";
            EXPECT_TRUE(receiver.peer.completed.empty());
            EXPECT_TRUE(ready.empty());
            EXPECT_EQ(gate->WaitFor(0us), threading::FutureStatus::Timeout);
        }
    }
}

// The section's gate lives as long as its future: a kept one opens on the STUN connection, a dropped one
// has left nothing that could still call.
TEST_F(IceAgentTransportTest, TheGateLivesWithItsFuture) {
    // A plain RTP/AVP section without setup or keys. No handshake is expected for it, so the STUN
    // connection alone can open the gate.
    const auto sdp = sdp_.Read(
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\n"
        "a=rtpmap:0 PCMU/8000\r\n");
    const auto media = sdp->GetSdpMedias().front();
    int keptCalls = 0;
    int droppedCalls = 0;
    const auto kept = receiver_.transport->CreateHandshakeStatusFuture(media);
    auto dropped = receiver_.transport->CreateHandshakeStatusFuture(media);
    const auto onKept = std::make_shared<threading::FutureContinuation>([&keptCalls] {
        ++keptCalls;
        return std::make_unique<disposable::NullDisposable>();
    });
    const auto onDropped = std::make_shared<threading::FutureContinuation>([&droppedCalls] {
        ++droppedCalls;
        return std::make_unique<disposable::NullDisposable>();
    });
    kept->AddContinuation(onKept);
    dropped->AddContinuation(onDropped);
    // The weak pointer shows whether the test held the last reference. Had the agent or one of its
    // handlers kept the future, it would not have expired after the reset, and the connection
    // event further down could still reach it.
    const std::weak_ptr<threading::IFuture<void>> watched = dropped;
    dropped.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(droppedCalls, 1) << "the dropped gate failed its waiters";

    // The description has to be known before the connection appears, because it decides whether
    // readiness also waits for DTLS.
    receiver_.peer.contextManager->Initialize(receiver_.transport->CreateDtlsSessionDescription(sdp));
    receiver_.Connect(receiver_.peer.PairTo(sender_.peer), services_.eventHandlerFactory);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_EQ(droppedCalls, 1);
    // Continuations run on failure as well, as the dropped gate showed, so the call count alone
    // does not prove success. Wait not throwing does.
    EXPECT_NO_THROW(kept->Wait());
}

// One row of the role table. Both strings are complete session descriptions, and active is the
// answer expected for the side that owns the local one.
struct RoleCase {
    const char* name;
    std::string local;
    std::string remote;
    bool active;
};

TEST_F(IceAgentTransportTest, TheActiveDtlsRoleFollowsTheSetupAttributes) {
    // The rows cover both ways to become active: being active against actpass, or having offered
    // actpass to a peer that answers passive. The last two rows show what overrides this. A local
    // active is not enough when the remote names no setup, and active against passive would be
    // true if the remote section did not also name SDES keys.
    const std::vector<RoleCase> cases = {
        {"active answers actpass", Description("active"), Description("actpass"), true},
        {"actpass offered, passive answered", Description("actpass"), Description("passive"), true},
        {"actpass offered, active answered", Description("actpass"), Description("active"), false},
        {"passive answers active", Description("passive"), Description("active"), false},
        {"no remote setup", Description("active"), Description(""), false},
        {"remote SDES keys", Description("active"),
         Description("passive",
                     "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:4fl6DT4Bi+DWT6MsBt5BOQ7Gda1Jiv7rtpYLOqvm\r\n"),
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto local = sdp_.Read(row.local);
        const auto remote = sdp_.Read(row.remote);
        ASSERT_NE(local, nullptr);
        ASSERT_NE(remote, nullptr);
        // No connection or handshake is set up for this test; the answer has to come from the two
        // sections alone.
        EXPECT_EQ(receiver_.transport->IsDtlsActive(local->GetSdpMedias().front(), remote->GetSdpMedias().front()),
                  row.active);
    }
}

// The agent factory hands each agent the handlers of the managers its socket registry was made with.
TEST_F(IceAgentTransportTest, AgentsOfTheFactoryReachTheirRegistrysHandlers) {
    const auto managersFactory = std::make_shared<MessageHandlerManagersFactory>(
        rtp::ConnectionMessageHandlersFactory::Create(rtp::ConnectionMessageHandlersFactory::Services{
            std::make_shared<memory::BufferFactory>(), clock_, services_.futureFactory, services_.disposableFactory,
            services_.eventHandlerFactory, std::make_shared<statistics::PointFactory>(clock_),
            std::make_shared<HandshakeRetrievers>(),
            std::make_shared<rtp::ConnectionMessageHandlersFactory::RtpOriginStatisticsManager>(),
            std::make_shared<rtp::ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager>(), logger_}));
    // Only the managers factory is given. The registry serves here as the carrier of the message
    // handlers, and the test opens no socket through it.
    const auto sockets = std::make_shared<SocketRegistryFactory>(nullptr, managersFactory, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr);
    const IceAgentFactory factory(nullptr, nullptr, sdp_.factory.GetLineValueCodecFactory(), sdp_.objects.utilities,
                                  sockets, services_.eventHandlerFactory);
    const auto connections = std::make_shared<protocol::stun::StunConnectionCollection>(services_.eventHandlerFactory);
    const auto contexts = services_.dtlsContextManagerFactory->CreateDtlsContextManager(nullptr, nullptr, logger_);
    // The agent must get the same connections and contexts that the test drives below, otherwise
    // neither the description nor the new connection would reach its handlers.
    const auto agent =
        factory.CreateIceAgent(nullptr, nullptr, connections, contexts, nullptr, nullptr, timeSeries_, logger_);
    const auto transport = std::dynamic_pointer_cast<IMediaStreamBuilderTransport>(agent);
    ASSERT_NE(transport, nullptr);
    std::vector<uint16_t> ready;
    const auto registration = transport->RegisterRtpHandshakeComplete(
        [&ready](const network::SocketId& socket) { ready.push_back(socket.GetPort().GetValue()); });
    // This notifier is null for an agent without handlers, as the last test shows, so a value here
    // proves that the agent found those of its registry.
    ASSERT_NE(transport->GetFirstValidPacketNotifier(), nullptr);
    // An unprotected section: the STUN connection alone makes the connection ready.
    const auto sdp = sdp_.Read(
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\n"
        "a=rtpmap:0 PCMU/8000\r\n");
    contexts->Initialize(transport->CreateDtlsSessionDescription(sdp));
    const auto connection = std::make_shared<protocol::stun::StunConnection>(
        protocol::stun::StunMessageTime(),
        std::make_shared<protocol::stun::StunCandidate>(
            protocol::stun::StunCandidateOrigin::kNetwork, protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
            std::unordered_set<protocol::sdp::SdpCandidateAttributeComponentIdType>{}, protocol::sdp::IceCredentials(),
            protocol::sdp::IceCredentials(), nullptr, 1),
        network::SocketId(network::ProtocolType::kUdp, network::Port(6100)), receiver_.peer.PairTo(sender_.peer),
        protocol::stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(),
        services_.eventHandlerFactory);
    ASSERT_TRUE(connections->TryAddConnection(connection));
    // The event carries no socket and the address pair belongs to the fixture's sides, so the
    // reported 6100 can come only from the connection's own socket id.
    connections->newStunConnectionEvent->Trigger(connection, nullptr);
    EXPECT_EQ(ready, std::vector<uint16_t>{6100});
}

// An agent whose socket registry has no message handlers answers with empty results.
TEST_F(IceAgentTransportTest, AnAgentWithoutHandlersDoesNothing) {
    // The connection handlers are left unset, and so are the connections, the context manager and
    // the logger. Creating the agent and calling it must work without them.
    IceAgent::Dependencies d;
    d.lineCodecs = sdp_.factory.GetLineValueCodecFactory();
    d.builderUtilities = sdp_.objects.utilities;
    d.eventHandlerFactory = services_.eventHandlerFactory;
    const std::shared_ptr<IMediaStreamBuilderTransport> transport = IceAgent::CreateIceAgent(std::move(d));
    const auto media = sdp_.Read(Description("passive"))->GetSdpMedias().front();
    EXPECT_EQ(transport->CreateHandshakeStatusFuture(media), nullptr);
    EXPECT_EQ(transport->GetFirstValidPacketNotifier(), nullptr);
    EXPECT_EQ(transport->AddRtpStream(media, media, media, std::make_shared<protocol::test::RecordingRtpOrigin>(1)),
              nullptr);
    std::unique_ptr<disposable::IDisposable> registration;
    EXPECT_FALSE(
        transport->TryAddRtcpOrigin(std::make_shared<protocol::test::RecordingRtcpOrigin>(1), media, &registration));
    // Unlike the calls above, a registration gives back an object even without handlers, so a
    // caller can hold it in the same way in both situations.
    EXPECT_NE(transport->RegisterRtpHandshakeComplete([](const network::SocketId&) {}), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
