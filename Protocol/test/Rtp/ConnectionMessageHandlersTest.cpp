// One connection's receive side through its public face: an added RTP stream gets the packets of its
// SSRC from pairs with a STUN connection and none once removed; each section's gate opens on the STUN connection and,
// for a DTLS-protected section, on the verified handshake, and never on a refused one.
#include "ProtocolTest/ConnectionStreamRecorders.h"

#include "Common/Network/Endpoint.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using namespace std::chrono_literals;

// kSenderReport below spells this same value out as bytes, so the two must change together.
// Description follows by itself, since it writes the constant into its a=ssrc line, in decimal:
// 287454020.
constexpr uint32_t kConnectionMessageHandlersSsrc = 0x11223344;
// A sender report of that SSRC.
const std::vector<uint8_t> kSenderReport = {0x80, 0xc8, 0x00, 0x06, 0x11, 0x22, 0x33, 0x44, 0xe0, 0x20,
                                            0xa2, 0xa9, 0x52, 0xa5, 0x3f, 0xc0, 0x00, 0x01, 0x5f, 0x90,
                                            0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x12, 0x1d};

// Unprotected sections only: the receive road needs no keys.
class PlainRetrievers final : public rtcp::IDtlsContextRetrieverFactory {
public:
    // Both arguments are ignored and each call makes a new retriever, so no two calls share state.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>&, const std::shared_ptr<sdp::SdpMedia>&) const override {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }
};

// Only the profile differs from one description to the next. The setup and fingerprint lines are
// present for RTP/AVP too, so whether the tests treat the section as protected hangs on the
// profile alone. Payload type 0 in the m= line is the one Send puts into its packets.
std::string Description(const std::string& profile) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 " + profile +
           " 0\r\nc=IN IP4 0.0.0.0\r\na=setup:actpass\r\n"
           "a=fingerprint:sha-256 "
           "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89\r\n"
           "a=rtpmap:0 PCMU/8000\r\na=ssrc:" +
           std::to_string(kConnectionMessageHandlersSsrc) + " cname:x\r\n";
}

// The members are built in the order they are declared, and each initialiser uses the ones above
// it: clock feeds dtls, dtls feeds the collection, the context manager and the factory, and
// handlers comes last because it takes nearly all of them. Moving a member above one it uses would
// read an object that is not built yet. Destruction runs the other way, so the fixture lets go of
// handlers first.
class ConnectionMessageHandlersTest : public ::testing::Test {
protected:
    // The remote endpoint goes first and the local one, on port 5000, second. Each call makes a
    // new object even for the same port, so a test that compares pairs by pointer has to keep the
    // one it was given.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort) const {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), remotePort)),
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000)));
    }
    // Puts a STUN connection for the pair into the collection and then announces it. The handlers
    // hear of connections through the collection they were created with, so this acts on whatever
    // the connections member holds at the moment of the call.
    void Connect(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        const auto connection = std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(),
            std::make_shared<stun::StunCandidate>(stun::StunCandidateOrigin::kNetwork,
                                                  sdp::SdpCandidateAttributeCandidateType::kUnknown,
                                                  std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{},
                                                  sdp::IceCredentials(), sdp::IceCredentials(), nullptr, 1),
            network::SocketId(network::ProtocolType::kUdp, network::Port(5000)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), dtls.eventHandlerFactory);
        // A failed ASSERT returns from this helper only: the event below is then not triggered,
        // but the calling test runs on.
        ASSERT_TRUE(connections->TryAddConnection(connection));
        connections->newStunConnectionEvent->Trigger(connection, nullptr);
    }
    // The section's DTLS flags become known, as when the local description is set.
    std::shared_ptr<sdp::SdpMedia> Describe(const std::string& profile) {
        sdp = sdpSupport.Read(Description(profile));
        // Parsing and initialising happen in one go here. The tests that need something to happen
        // between the two steps do not call Describe but read the SDP and initialise contexts
        // themselves.
        contexts->Initialize(std::make_shared<dtls::SdpDtlsSessionDescription>(sdp));
        return sdp->GetSdpMedias().front();
    }
    // Feeds one RTP packet with 160 payload bytes, which is 20 ms of PCMU at 8000 Hz, into the
    // handlers as if it had arrived on the pair.
    void Send(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, uint16_t sequenceNumber) {
        auto bytes = tavrin::protocol::test::RtpTestPacket::Make(sequenceNumber, kConnectionMessageHandlersSsrc, 160);
        // The whole byte is overwritten, so the marker bit is cleared along with the payload type.
        bytes[1] = 0;  // PCMU
        memory::Buffer2 packet = tavrin::crypto::test::MakeFragmented({bytes});
        handlers->HandleRtpMessage(memory::Buffer2View<uint8_t*>(packet, 0, packet.GetTotalSize()), nullptr, pair);
    }

    // One settable clock is shared by the DTLS services, the factory and the statistics, so they
    // all see the same time.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    dtls::test::DtlsTestServices dtls{clock};
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Connection", boost::none, false);
    sdp::test::SdpCodecTestSupport sdpSupport;
    std::shared_ptr<sdp::Sdp> sdp;
    std::shared_ptr<stun::StunConnectionCollection> connections =
        std::make_shared<stun::StunConnectionCollection>(dtls.eventHandlerFactory);
    std::shared_ptr<dtls::IDtlsContextManager> contexts =
        dtls.dtlsContextManagerFactory->CreateDtlsContextManager(nullptr, nullptr, logger);
    std::shared_ptr<const ConnectionMessageHandlersFactory> factory =
        ConnectionMessageHandlersFactory::Create(ConnectionMessageHandlersFactory::Services{
            std::make_shared<memory::BufferFactory>(), clock, dtls.futureFactory, dtls.disposableFactory,
            dtls.eventHandlerFactory, std::make_shared<statistics::PointFactory>(clock),
            std::make_shared<PlainRetrievers>(),
            std::make_shared<ConnectionMessageHandlersFactory::RtpOriginStatisticsManager>(),
            std::make_shared<ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager>(), logger});
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeries =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(
            clock,
            std::make_shared<statistics::TimeSeriesRegistry>(
                dtls.threading.dispatcherFactory->CreateCallingThreadDispatcher(), dtls.disposableFactory,
                std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
                    dtls.disposableFactory, dtls.threading.dispatcherFactory)),
            "");
    // Bound to the collection and the context manager above. Replacing either of those members
    // later does not reach this object, so handlers has to be created anew with them.
    std::shared_ptr<IConnectionMessageHandlers> handlers =
        factory->CreateConnectionMessageHandlers(connections, contexts, nullptr, timeSeries, logger);
};

TEST_F(ConnectionMessageHandlersTest, AnAddedStreamGetsItsPacketsAndNoneOnceRemoved) {
    std::vector<uint16_t> ready;
    // The callback writes into ready by reference. The vector is declared first so that the
    // registration, destroyed in reverse order, goes before it; the same holds for firstValid and
    // notified.
    const auto readiness = handlers->RegisterRtpHandshakeComplete(
        [&ready](const network::SocketId& socket) { ready.push_back(socket.GetPort().GetValue()); });
    std::vector<uint32_t> firstValid;
    const auto notified = handlers->GetFirstValidPacketNotifier()->RegisterFirstValidPacket(
        [&firstValid](const StreamIdentifier&, const RtpMessageHandlerSourceKey& key,
                      const std::shared_ptr<network::ISocketReaderWriter>&,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const size_t&,
                      const std::shared_ptr<pipeline::Payload>&) {
            firstValid.push_back(*key.Ssrc);
            return true;
        });
    const auto media = Describe("RTP/AVP");
    const auto known = Pair(6000);
    Connect(known);
    // 5000 is the local port from the socket id that Connect builds, not the remote port 6000 of
    // the pair.
    EXPECT_EQ(ready, std::vector<uint16_t>{5000}) << "no DTLS expected: the STUN connection makes it ready";

    // This test feeds in a sender report further down, so the RTCP side is set up before any
    // stream or origin is added. DatagramsWaitForTheDescription handles no report and does without
    // this call.
    handlers->InitializeRtcp(std::make_shared<RtpStatisticsKeyLookup>(),
                             std::make_shared<rtcp::NtpTimeStampConverterCollection>(),
                             std::make_shared<sdp::SdpToolVersionHelper>(sdp::SdpAccessHelper::ToolVersions{}));
    handlers->SetDtlsContextRetriever({media});
    const auto origin = std::make_shared<tavrin::protocol::test::RecordingRtpOrigin>(7);
    // The description has a single section, which fills all three media parameters.
    auto registration = handlers->AddRtpStream(media, media, media, origin);
    const auto rtcpOrigin = std::make_shared<tavrin::protocol::test::RecordingRtcpOrigin>(7);
    std::unique_ptr<disposable::IDisposable> rtcpRegistration;
    ASSERT_TRUE(handlers->TryAddRtcpOrigin(rtcpOrigin, media, &rtcpRegistration));
    Send(known, 1);
    // A second packet from the same source is what gives the check on firstValid its meaning: two
    // packets are delivered, yet one announcement is expected.
    Send(known, 2);
    ASSERT_EQ(origin->payloads.size(), 2u);
    // The mask keeps the 16 bits that an RTP header carries, so the check holds whatever the
    // payload's number has above them.
    EXPECT_EQ(origin->payloads[0]->GetSequenceNumber() & 0xFFFF, 1u);
    EXPECT_EQ(origin->payloads[1]->GetSequenceNumber() & 0xFFFF, 2u);
    EXPECT_EQ(firstValid, std::vector<uint32_t>{kConnectionMessageHandlersSsrc}) << "announced once per source";
    // The RTCP side learnt the stream's SSRC from that first packet.
    memory::Buffer2 report = tavrin::crypto::test::MakeFragmented({kSenderReport});
    handlers->HandleRtcpMessage(memory::Buffer2View<const uint8_t*>(report), known);
    EXPECT_EQ(rtcpOrigin->senderReports, std::vector<uint32_t>{kConnectionMessageHandlersSsrc});

    registration->Dispose();
    {
        // Covers the packet that no longer has a stream. The number of assertions is not checked
        // here, only that the origin still holds its two payloads afterwards.
        tavrin::test::ExpectedDebugAssertions unregistered;
        Send(known, 7);
    }
    EXPECT_EQ(origin->payloads.size(), 2u);
}

// Runs the usual order backwards: stream, RTCP origin and STUN connection are all in place before
// contexts is initialised. That leaves the missing description as the one thing holding packet 1
// back.
TEST_F(ConnectionMessageHandlersTest, DatagramsWaitForTheDescription) {
    const auto origin = std::make_shared<tavrin::protocol::test::RecordingRtpOrigin>(7);
    sdp = sdpSupport.Read(Description("RTP/AVP"));
    const auto media = sdp->GetSdpMedias().front();
    handlers->SetDtlsContextRetriever({media});
    const auto registration = handlers->AddRtpStream(media, media, media, origin);
    const auto rtcpOrigin = std::make_shared<tavrin::protocol::test::RecordingRtcpOrigin>(7);
    std::unique_ptr<disposable::IDisposable> rtcpRegistration;
    ASSERT_TRUE(handlers->TryAddRtcpOrigin(rtcpOrigin, media, &rtcpRegistration));
    const auto known = Pair(6000);
    Connect(known);
    {
        tavrin::test::ExpectedDebugAssertions early;
        Send(known, 1);
        // One packet sent too early raises exactly one debug assertion.
        EXPECT_EQ(early.Count(), 1u);
    }
    EXPECT_TRUE(origin->payloads.empty());
    contexts->Initialize(std::make_shared<dtls::SdpDtlsSessionDescription>(sdp));
    Send(known, 2);
    // One payload, not two: packet 1 was dropped rather than queued, so initialising the contexts
    // does not bring it back.
    ASSERT_EQ(origin->payloads.size(), 1u);
    EXPECT_EQ(origin->payloads[0]->GetSequenceNumber() & 0xFFFF, 2u);
}

// The steps a gate can see. The loop below turns them into Connect, AddContext and
// ReportHandshakeFailure, all on the same pair.
enum class Event { kStun, kVerifiedHandshake, kRefusedHandshake };

struct GateCase {
    const char* name;
    const char* profile;
    // Played in this order, so the same two events can be listed both ways round.
    std::vector<Event> events;
    // When false, the row also expects the future to fail once the gate is destroyed.
    bool opens;
};

TEST_F(ConnectionMessageHandlersTest, TheGateOpensOnceEveryExpectedHandshakeIsDoneAndNeverOnARefusedOne) {
    const std::vector<GateCase> cases = {
        {"unprotected: the STUN connection", "RTP/AVP", {Event::kStun}, true},
        {"protected: STUN alone", "UDP/TLS/RTP/SAVPF", {Event::kStun}, false},
        {"protected: STUN then verified DTLS", "UDP/TLS/RTP/SAVPF", {Event::kStun, Event::kVerifiedHandshake}, true},
        {"protected: verified DTLS then STUN", "UDP/TLS/RTP/SAVPF", {Event::kVerifiedHandshake, Event::kStun}, true},
        {"protected: refused fingerprint", "UDP/TLS/RTP/SAVPF", {Event::kStun, Event::kRefusedHandshake}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own collection, context manager and handlers, so a connection or
        // handshake from the row before cannot open this one's gate. The handlers come last
        // because they are built from the other two.
        connections = std::make_shared<stun::StunConnectionCollection>(dtls.eventHandlerFactory);
        contexts = dtls.dtlsContextManagerFactory->CreateDtlsContextManager(nullptr, nullptr, logger);
        handlers = factory->CreateConnectionMessageHandlers(connections, contexts, nullptr, timeSeries, logger);
        sdp = sdpSupport.Read(Description(row.profile));
        const auto media = sdp->GetSdpMedias().front();
        // The gate is created before the contexts are initialised and before any event, so it has
        // to learn of everything as it happens. It is not const because rows that stay shut reset
        // it at the end.
        auto gate = handlers->CreateHandshakeStatusFuture(media);
        const auto opened = gate->GetHandshakeCompleteFuture();
        contexts->Initialize(std::make_shared<dtls::SdpDtlsSessionDescription>(sdp));
        const auto pair = Pair(6000);
        // Holds what AddContext returns until the row ends, so that it is not destroyed before the
        // gate is checked.
        std::vector<std::unique_ptr<disposable::IDisposable>> kept;
        for (const Event event : row.events) {
            if (event == Event::kStun) {
                Connect(pair);
            } else if (event == Event::kVerifiedHandshake) {
                // Both pointers are null: for this test, a context added for the pair is all that
                // a verified handshake amounts to.
                kept.push_back(contexts->AddContext(pair, nullptr, nullptr, {}, ""));
            } else {
                tavrin::test::ExpectedDebugAssertions reported;
                contexts->ReportHandshakeFailure(pair, "Fingerprint from dtls handshake [x] does not match");
            }
        }
        // A wait of zero only polls, so the gate must have opened by the time the last event
        // returned. The check is fatal, which keeps Get below from blocking on a future that is
        // not ready.
        ASSERT_EQ(opened->WaitFor(0us) == threading::FutureStatus::Ready, row.opens);
        if (row.opens) {
            // Compared by pointer: the future yields the very pair the events used, not an equal
            // copy.
            EXPECT_EQ(opened->Get().get(), pair.get());
            continue;
        }
        // A gate dropped unopened fails whoever waits on it.
        gate.reset();
        // Ready now means failed: the future holds an exception instead of a pair, and Get throws
        // it.
        ASSERT_EQ(opened->WaitFor(0us), threading::FutureStatus::Ready);
        EXPECT_THROW(opened->Get(), std::future_error);
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
