// The socket-ending send pipeline: payloads of a subscription leave as RTP or SRTP packets that
// libsrtp takes, with the negotiated payload type and SSRC; nothing leaves without a connection; the
// pipeline watches its thread and logs its media.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/CountedAllocations.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/PayloadLookbackCacheFilter.h"
#include "Rtp/RtpStreamDestinationFactory.h"
#include "Rtp/SocketSendingRtpStreamDestination.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

#include <thread>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using tavrin::crypto::test::BytesOf;

// Stands in for the network and stores each datagram in three parallel vectors: the same index
// gives its socket, its bytes and the buffer itself. Two switches change the behaviour: `keeps`
// turns off the storing, and `knowsSocket` makes a write report that no socket took it.
class FakeSocketManager final : public network::ISocketManager {
public:
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId& socketId, const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        memory::Buffer2&& data, WriteCompletionType&&) override {
        // Counted before either switch is looked at, so it covers datagrams that are not kept as
        // well.
        ++written;
        if (!keeps) {
            return std::shared_ptr<network::ISocketReaderWriter>();  // sent, and the datagram let go
        }
        sockets.push_back(socketId);
        // The bytes are read out before the buffer is moved from on the next line.
        writes.push_back(BytesOf(data));
        buffers.push_back(std::move(data));
        if (!knowsSocket) {
            // An empty optional means that no socket took the data. It differs from the null
            // pointer inside a filled optional below, which stands for a write that went out.
            return std::nullopt;
        }
        return std::shared_ptr<network::ISocketReaderWriter>();
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    bool knowsSocket = true;
    // Turned off for the allocation test: the growing vectors would allocate, and kept buffers
    // could not be used again.
    bool keeps = true;
    uint64_t written = 0;
    std::vector<network::SocketId> sockets;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<memory::Buffer2> buffers;
};

// A connection that looks answered without any STUN exchange: it reports a fixed round trip, and a
// last pong at its own creation time. While the clock is not moved that pong does not age, so the
// selection strategy can pick the connection.
class AnsweredStunConnection final : public stun::StunConnection {
public:
    using StunConnection::StunConnection;
    bool TryGetWeightedRtt(stun::StunMessageDuration* rtt) const override {
        *rtt = stun::StunMessageDuration(20000);
        return true;
    }
    stun::StunMessageTime GetLastIncomingPongTime() const override { return GetCreationTime(); }
};

constexpr uint32_t kStreamSsrc = 0x01020304;
// Differs from the stream's SSRC in each of its bytes, so a packet that kept the origin's SSRC
// would fail the comparison.
constexpr uint32_t kOutgoingSsrc = 0x2a3b4c5d;
// 30 bytes: a 16-byte master key followed by a 14-byte master salt, the lengths of the AES-128
// counter mode suite used here. The libsrtp sessions get the same bytes.
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

// Puts the session-level lines in front of a media section, so the tests spell out nothing but the
// section.
std::string Sdp(const std::string& media) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + media;
}

class RtpStreamDestinationPipelineTest : public ::testing::Test {
protected:
    RtpStreamDestinationPipelineTest() {
        // Sets the two retrievers apart: with plain_ the packets leave as RTP, with srtp_ they are
        // protected under kKeyAndSalt. The key goes in as the local one, the side that protects
        // what is sent.
        plain_->enabled = false;
        srtp_->candidates[protocol::crypto::CryptoType::Local].push_back(
            {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt), {}});
    }

    std::shared_ptr<sdp::SdpMedia> Media(const std::string& media) {
        const auto sdp = sdpSupport_.Read(Sdp(media));
        EXPECT_NE(sdp, nullptr);
        sdps_.push_back(sdp);  // a section reaches its session's lines through its parent
        return sdp->GetSdpMedias().front();
    }

    // Adds the one connection to the collection the strategy reads. Tests call it at different
    // moments, because a pipeline built earlier must notice the connection too.
    void Connect() {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
        const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(),
            sdp::IceCredentials(), nullptr, 1);
        // UDP port 5000 is the socket the written datagrams must name.
        ASSERT_TRUE(connections_->TryAddConnection(std::make_shared<AnsweredStunConnection>(
            clock_->GetSteadyClockTimePoint(), candidate,
            network::SocketId(network::ProtocolType::kUdp, network::Port(5000)), pair,
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), eventHandlerFactory_)));
    }

    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> Build(
        const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever>& retriever) {
        return Build(retriever, streamMedia_, localMedia_);
    }

    // Builds a pipeline for subscription stream 3, the identifier under which its statistics are
    // found. The stream's media gives the origin's payload types and the local media the
    // negotiated ones. The result comes back through the out parameter.
    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> Build(
        const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever>& retriever,
        const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia) {
        std::shared_ptr<RtpStreamDestinationFactory::Pipeline> pipeline;
        factory_.CreateSocketEndingRtpStreamDestinationPipeline(
            SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kStreamSsrc), parsing::RtpSsrc(kOutgoingSsrc),
            streamMedia, localMedia, localMedia, nullptr, sockets_, strategy_, {}, nullptr, retriever, logger_,
            &pipeline);
        return pipeline;
    }

    // A payload as a receive pipeline publishes it: header stripped, media bytes only.
    static std::shared_ptr<pipeline::Payload> Published(uint16_t sequenceNumber, size_t length, bool marker) {
        // 3000 units per sequence number make each payload a frame of its own, a thirtieth of a
        // second apart at 90 kHz. The other overload lets several payloads share a time stamp.
        return Published(sequenceNumber, length, marker, 3000u * sequenceNumber);
    }

    static std::shared_ptr<pipeline::Payload> Published(uint16_t sequenceNumber, size_t length, bool marker,
                                                        uint32_t rtpTimeStamp) {
        std::vector<uint8_t> media(length);
        for (size_t index = 0; index < length; ++index) {
            // The bytes depend on the sequence number as well as the position, so swapped payloads
            // are noticed. Expected and the IBuffer test repeat this formula, so all three must
            // change together.
            media[index] = static_cast<uint8_t>(index * 7 + sequenceNumber);
        }
        pipeline::rtp::RtpPayloadInfo info;
        info.type = 100;  // the origin's VP8
        pipeline::PayloadBuilder builder;
        // The sequence number given is an extended one, of which the low 16 bits go on the wire:
        // 65536 + 65534 = 131070 leaves as 65534.
        builder.WithMediaData(tavrin::protocol::test::BufferOf(media))
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(65536u + sequenceNumber)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithMarker(marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kStreamSsrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
        return builder.BuildPayloadWithMoving();
    }

    // The RTP packet the peer must see: negotiated payload type 96 and the outgoing SSRC.
    static std::vector<uint8_t> Expected(uint16_t sequenceNumber, size_t length, bool marker) {
        // Version 2 with no padding, extension or contributing sources is 0x80. The marker is the
        // top bit of the second byte: sequence number 65535 with the marker starts 0x80, 0xe0,
        // 0xff, 0xff.
        std::vector<uint8_t> packet = {0x80, static_cast<uint8_t>((marker ? 0x80 : 0) | 96),
                                       static_cast<uint8_t>(sequenceNumber >> 8), static_cast<uint8_t>(sequenceNumber)};
        // The same rule as in the three-argument Published, so payloads with a time stamp of their
        // own cannot be compared with this packet.
        const uint32_t timestamp = 3000u * sequenceNumber;
        for (const uint32_t word : {timestamp, kOutgoingSsrc}) {
            // Highest byte first, the network order: for 65535 the time stamp 196605000 becomes
            // 0x0b, 0xb7, 0xf4, 0x48.
            for (int shift = 24; shift >= 0; shift -= 8) {
                packet.push_back(static_cast<uint8_t>(word >> shift));
            }
        }
        for (size_t index = 0; index < length; ++index) {
            packet.push_back(static_cast<uint8_t>(index * 7 + sequenceNumber));
        }
        return packet;
    }

    sdp::test::SdpCodecTestSupport sdpSupport_;
    // Must be declared, like the parser above it, before streamMedia_ and localMedia_. Members are
    // initialized in order of declaration, and the initializers of those two call Media(), which
    // parses with one and appends to the other.
    std::vector<std::shared_ptr<sdp::Sdp>> sdps_;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    // Shared with the strategy below, so a connection added by Connect is seen by pipelines that
    // already exist.
    const std::shared_ptr<stun::StunConnectionCollection> connections_ =
        std::make_shared<stun::StunConnectionCollection>(eventHandlerFactory_);
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy> strategy_ =
        std::make_shared<stun::ActiveStunConnectionSelectionStrategy>(
            clock_, std::make_shared<stun::StunConnectionPriorityCalculator>(logger_), connections_, logger_);
    const std::shared_ptr<FakeSocketManager> sockets_ = std::make_shared<FakeSocketManager>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<RtpStreamDestinationFactory::StatisticsManager> statistics_ =
        std::make_shared<RtpStreamDestinationFactory::StatisticsManager>();
    const std::shared_ptr<statistics::PointFactory> points_ = std::make_shared<statistics::PointFactory>(clock_);
    // Built from members declared above it; moving it up would pass pointers that are not yet
    // initialized.
    const RtpStreamDestinationFactory factory_{
        bufferFactory_,
        std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_),
        statistics_,
        clock_,
        std::make_shared<disposable::DisposableFactory>(),
        points_,
        nullptr,
        std::make_shared<ByteCountStatisticUpdatingRtpStreamSourceFactory>(points_),
        std::make_shared<FrameCountingFilterFactory>(clock_,
                                                     std::make_shared<pipeline::FrameTrackingUtilities>(points_)),
        logger_};
    // Payload type 100 here against 96 in the local media: a packet sent without the rewrite would
    // carry the wrong type.
    const std::shared_ptr<sdp::SdpMedia> streamMedia_ =
        Media("m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 VP8/90000\r\n");
    const std::shared_ptr<sdp::SdpMedia> localMedia_ =
        Media("m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n");
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> srtp_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
};

struct Row {
    uint16_t sequenceNumber;
    size_t length;
    bool marker;
};
// Four packets in sending order that cross the 16-bit wrap from 65535 to 0. Between them they
// cover a large payload, an empty one and a single byte, each marker value twice.
const std::vector<Row> kRows = {{65534, 1200, false}, {65535, 0, true}, {0, 1, false}, {1, 300, true}};

TEST_F(RtpStreamDestinationPipelineTest, PlainPacketsLeaveWithTheNegotiatedTypeAndSsrc) {
    Connect();
    const auto pipeline = Build(plain_);
    for (const Row& row : kRows) {
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(row.sequenceNumber, row.length, row.marker)));
    }
    ASSERT_EQ(sockets_->writes.size(), kRows.size());
    for (size_t index = 0; index < kRows.size(); ++index) {
        SCOPED_TRACE(index);
        // Compares the whole packet, header and media bytes together.
        EXPECT_EQ(sockets_->writes[index],
                  Expected(kRows[index].sequenceNumber, kRows[index].length, kRows[index].marker));
        EXPECT_EQ(sockets_->sockets[index], network::SocketId(network::ProtocolType::kUdp, network::Port(5000)));
        // One contiguous buffer: the assembly line, with nothing joined or copied after it.
        EXPECT_EQ(sockets_->buffers[index].GetNumberOfFragments(), 1u);
    }
    std::shared_ptr<RtpStatistics> statistics;
    // Outgoing statistics are filed under the SSRC on the wire, not under the origin's.
    ASSERT_TRUE(statistics_->TryGetStatistics(
        StatisticsType::Outgoing, {SubscriptionStreamIdentifier(3), parsing::RtpSsrc(kOutgoingSsrc)}, &statistics));
    std::shared_ptr<RtpStatisticsRecord> record;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->packetCount, kRows.size());
    // 1501 octets: media bytes alone, without the 12 bytes of header that each packet gained.
    EXPECT_EQ(record->octetCount, 1200u + 0 + 1 + 300);
}

TEST_F(RtpStreamDestinationPipelineTest, SrtpPacketsAreTakenByLibsrtp) {
    Connect();
    const auto pipeline = Build(srtp_);
    for (const Row& row : kRows) {
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(row.sequenceNumber, row.length, row.marker)));
    }
    ASSERT_EQ(sockets_->writes.size(), kRows.size());
    // One session takes all four packets in order, because it works out the rollover from the
    // sequence numbers it has seen before.
    tavrin::protocol::test::LibsrtpSession receiver(
        false, kKeyAndSalt, tavrin::protocol::test::LibsrtpSession::Direction::Inbound, kOutgoingSsrc);
    for (size_t index = 0; index < kRows.size(); ++index) {
        SCOPED_TRACE(index);
        // A copy, since Unprotect decrypts in place and takes the tag off the end.
        std::vector<uint8_t> packet = sockets_->writes[index];
        // Counter mode keeps the payload's length, so the growth is the 10 bytes of the 80-bit
        // tag. The marker does not change the size and is left out here.
        EXPECT_EQ(packet.size(), Expected(kRows[index].sequenceNumber, kRows[index].length, false).size() + 10);
        ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok);
        EXPECT_EQ(packet, Expected(kRows[index].sequenceNumber, kRows[index].length, kRows[index].marker));
    }
    EXPECT_EQ(receiver.GetRolloverCount(), 1u) << "the wrap at 0 reached the SRTP index";
}

// Byte for byte what libsrtp makes of the same RTP packets under the same key: header, ciphertext
// and tag, across the wrap of the sequence number, for an empty and a one-byte payload too.
TEST_F(RtpStreamDestinationPipelineTest, SrtpPacketsAreTheBytesLibsrtpProtectsThemInto) {
    Connect();
    const auto pipeline = Build(srtp_);
    for (const Row& row : kRows) {
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(row.sequenceNumber, row.length, row.marker)));
    }
    ASSERT_EQ(sockets_->writes.size(), kRows.size());
    // Protects the expected plain packets in the same order and across the same wrap, which keeps
    // its rollover count in step with the pipeline's.
    tavrin::protocol::test::LibsrtpSession sender(
        false, kKeyAndSalt, tavrin::protocol::test::LibsrtpSession::Direction::Outbound, kOutgoingSsrc);
    for (size_t index = 0; index < kRows.size(); ++index) {
        SCOPED_TRACE(index);
        const Row& row = kRows[index];
        EXPECT_EQ(sockets_->writes[index], sender.Protect(Expected(row.sequenceNumber, row.length, row.marker)));
    }
}

// A request to resend packet 7 is a control payload with no media and no RTP info. Each stage has
// to let it by without treating it as a packet, with encryption and without, and the end must not
// write it to the socket.
TEST_F(RtpStreamDestinationPipelineTest, AResendRequestPassesEveryStageWithoutLeaving) {
    Connect();
    for (const auto& retriever : {plain_, srtp_}) {
        const auto pipeline = Build(retriever);
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kControl)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                pipeline::control::ControlPayloadType::kRequestPacket, uint64_t{7})));
        EXPECT_NO_THROW(pipeline->ApplyFilters(pipeline::PayloadContainer(builder.BuildPayloadWithMoving())));
    }
    EXPECT_TRUE(sockets_->writes.empty());
}

// Counted, never timed: once a stream runs, a payload crosses the whole SRTP send road to the socket
// without one heap allocation (payloads, the assembly line and statistics records are all reused).
TEST_F(RtpStreamDestinationPipelineTest, SrtpInSteadyStateCrossesTheRoadWithoutAllocating) {
    struct Kind {
        std::string name;
        std::string stream;
        std::string local;
        size_t length;
    };
    const std::vector<Kind> kinds = {
        {"audio", "m=audio 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 opus/48000/2\r\n",
         "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\n", 80},
        {"video", "m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 VP8/90000\r\n",
         "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n", 1200},
    };
    Connect();
    // The fake then lets each datagram go at once and stores nothing, so its own vectors add no
    // allocations to the count.
    sockets_->keeps = false;
    // Past the lookback cache's length, so that each packet sent lets the oldest one go.
    constexpr uint16_t kWarmUp = PayloadLookbackCacheFilter::kCacheSize + 200;
    constexpr uint16_t kCounted = 300;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto pipeline = Build(srtp_, Media(kind.stream), Media(kind.local));
        std::vector<std::shared_ptr<pipeline::Payload>> payloads;
        // Built ahead, because building a payload allocates. Every fourth one carries the marker,
        // so the work done at the end of a frame is part of what is counted.
        for (uint16_t n = 0; n < kWarmUp + kCounted; ++n) {
            payloads.push_back(Published(n, kind.length, n % 4 == 3));
        }
        const uint64_t writtenBefore = sockets_->written;
        // The clock stands still: the connection's one answer keeps it active.
        const auto send = [&](uint16_t n) {
            // Moves the test's own reference into the pipeline. Were it kept here, the payload
            // could not be released for reuse when the pipeline lets it go.
            pipeline->ApplyFilters(pipeline::PayloadContainer(std::move(payloads[n])));
        };
        for (uint16_t n = 0; n < kWarmUp; ++n) {
            send(n);
        }
        // Read after the warm-up, so that pools, caches and first-time set-up are already paid
        // for. The count is that of this thread, on which the whole pipeline runs.
        const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
        for (uint16_t n = kWarmUp; n < kWarmUp + kCounted; ++n) {
            send(n);
        }
        EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - before, 0u);
        // Makes the zero above mean something: each payload reached the socket, so none was saved
        // from allocating by being dropped early.
        EXPECT_EQ(sockets_->written - writtenBefore, kWarmUp + kCounted);
    }
}

// A payload that finds no connection is dropped, not queued: once connected, the second payload is
// the only one written. The same pipeline goes on working, without being built anew.
TEST_F(RtpStreamDestinationPipelineTest, NothingLeavesWithoutAnActiveConnection) {
    const auto pipeline = Build(plain_);
    pipeline->ApplyFilters(pipeline::PayloadContainer(Published(1, 100, false)));
    EXPECT_TRUE(sockets_->writes.empty());
    Connect();
    pipeline->ApplyFilters(pipeline::PayloadContainer(Published(2, 100, false)));
    EXPECT_EQ(sockets_->writes.size(), 1u);
}

// Runs the sending stage alone, in three states: no active connection chosen, a write that goes
// out, and a write that no socket takes. It shows which of them reach the next stage and which
// count as sent.
TEST_F(RtpStreamDestinationPipelineTest, APacketNoSocketTookIsNotCountedAsSent) {
    Connect();
    // Connect has already added a connection, but the provider has no active one until it is told
    // to choose below.
    const auto provider = std::make_shared<stun::ActiveStunConnectionProvider>(
        sdp::SdpCandidateAttributeComponentIdType(1), strategy_, logger_);
    const auto destination = std::make_shared<SocketSendingRtpStreamDestination>(sockets_, provider, logger_);
    std::vector<std::shared_ptr<pipeline::Payload>> passed;
    const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&> sink(
        [&passed](pipeline::PayloadContainer&& container) { passed.push_back(container.payload); });
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // With no active connection the payload stops here: one debug assertion is raised and
        // nothing reaches the sink.
        destination->ApplyFilter(pipeline::PayloadContainer(Published(1, 10, false)), sink);
        EXPECT_EQ(expected.Count(), 1u) << "no active connection yet";
    }
    EXPECT_TRUE(passed.empty());
    ASSERT_TRUE(provider->TrySetActiveStunConnection(nullptr));
    destination->ApplyFilter(pipeline::PayloadContainer(Published(2, 10, false)), sink);
    EXPECT_EQ(destination->GetSentPacketCount(), 1u);
    sockets_->knowsSocket = false;
    // The write is attempted and the fake answers with an empty optional, so the sent count stays
    // at 1.
    destination->ApplyFilter(pipeline::PayloadContainer(Published(3, 10, false)), sink);
    EXPECT_EQ(destination->GetSentPacketCount(), 1u);
    // Payloads 2 and 3 went on to the sink, while payload 1 never did.
    EXPECT_EQ(passed.size(), 2u) << "handed on either way";
}

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t CountLinesWith(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST_F(RtpStreamDestinationPipelineTest, EachKindLogsItsPayloadsAndVideoItsFullFrames) {
    // One row per media kind: the text that marks its payload line, and how many lines each step
    // must log.
    struct Case {
        const char* media;
        const char* payloadLine;
        // Video logs a payload only at a frame's end; audio logs any.
        size_t linesForAMidFramePayload;
        size_t fullFrameLines;
    };
    const Case cases[] = {
        {"m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 VP8/90000\r\n",
         "destination video pipeline", 0, 1},
        {"m=audio 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:100 opus/48000/2\r\n",
         "destination audio pipeline", 1, 0},
    };
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payloadLine);
        // A fresh sink for each kind, so the lines of the first do not count for the second.
        const tavrin::test::CapturingLogSink log;
        const auto media = Media(c.media);
        // The same section serves as stream and local media, since payload types do not matter to
        // the log.
        const auto pipeline = Build(plain_, media, media);
        // Payload 1 has no marker, so it stands in the middle of a frame: audio logs it at once,
        // video waits.
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(1, 100, false, 9000)));
        EXPECT_EQ(CountLinesWith(log, c.payloadLine), c.linesForAMidFramePayload);
        // Three payloads of one frame, closed by the next frame's first.
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(2, 100, false, 9000)));
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(3, 100, true, 9000)));
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(4, 100, false, 12000)));
        // Still one line for both kinds. Video wrote its line at payload 3, the first with the
        // marker; audio had written its own at payload 1 and, with the clock unmoved, adds none.
        EXPECT_EQ(CountLinesWith(log, c.payloadLine), 1u) << "one line per 30 s";
        // Payloads 1 to 3 share time stamp 9000, and payload 4 at 12000 shows that the frame is
        // complete, so the line counts 3 payloads. Audio has no such line.
        EXPECT_EQ(CountLinesWith(log, "> [3] payloads in ["), c.fullFrameLines);
        EXPECT_EQ(CountLinesWith(log, "for [RtpStreamDestinationFactory] SSRC ["), c.fullFrameLines);
        EXPECT_EQ(sockets_->writes.size(), 4u) << "logging holds nothing back";
        // The next kind expects 4 writes again.
        sockets_->writes.clear();
    }
}

// The pipeline belongs to the thread that feeds it. A payload from another thread raises a debug
// assertion but is still sent.
TEST_F(RtpStreamDestinationPipelineTest, ASecondThreadFeedingThePipelineIsReportedAndItsPacketStillLeaves) {
    Connect();
    const auto pipeline = Build(plain_);
    // The first payload, fed from the test's own thread, is the one that ties the pipeline to it.
    pipeline->ApplyFilters(pipeline::PayloadContainer(Published(1, 100, false)));
    {
        const tavrin::test::ExpectedDebugAssertions expected;
        // Joined at once, so the two threads never run in the pipeline together. What is reported
        // is the change of thread, not a race.
        std::thread([&pipeline] {
            pipeline->ApplyFilters(pipeline::PayloadContainer(Published(2, 100, false)));
        }).join();
        // The pipeline's own watch, beside those of stages that watch their own state.
        EXPECT_EQ(expected.CountContaining("[rtp, destination]: process payload ["), 1u);
    }
    EXPECT_EQ(sockets_->writes.size(), 2u);
}

// An encoder's packetizer hands its packets over with their bytes in an IBuffer: they leave like any
// other, whether or not header-extension stages (which rewrite the packet) run on the way.
TEST_F(RtpStreamDestinationPipelineTest, PacketsWhoseBytesAreAnIBufferLeaveWithOrWithoutHeaderExtensions) {
    const std::string video = "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n";
    const struct {
        const char* name;
        std::string extensions;
    } cases[] = {
        {"no extension", ""},
        {"abs-send-time", "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"},
    };
    Connect();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        sockets_->writes.clear();
        sockets_->sockets.clear();
        sockets_->buffers.clear();
        // The extension is negotiated in the local media alone; the stream's media stays the same
        // in both cases.
        const auto pipeline = Build(plain_, streamMedia_, Media(video + entry.extensions));
        for (const Row& row : kRows) {
            // One row has length 0, so an empty buffer takes this path as well.
            const auto buffer = bufferFactory_->CreateBuffer(row.length, row.length);
            for (size_t index = 0; index < row.length; ++index) {
                buffer->SetUInt8(index, static_cast<uint8_t>(index * 7 + row.sequenceNumber));
            }
            // Built with no media bytes: it lends its sequence number, time stamp, marker and
            // payload info, while the bytes come from the buffer.
            const auto published = Published(row.sequenceNumber, 0, row.marker);
            pipeline::PayloadBuilder builder;
            builder.WithPayload(published, std::shared_ptr<const memory::IBuffer>(buffer));
            pipeline->ApplyFilters(pipeline::PayloadContainer(builder.BuildPayloadWithMoving()));
        }
        ASSERT_EQ(sockets_->writes.size(), kRows.size());
        for (size_t index = 0; index < kRows.size(); ++index) {
            SCOPED_TRACE(index);
            const auto expected = Expected(kRows[index].sequenceNumber, kRows[index].length, kRows[index].marker);
            const auto& written = sockets_->writes[index];
            if (entry.extensions.empty()) {
                EXPECT_EQ(written, expected);
                // Without an extension the packet must match in full, and the offsets checked
                // below would not apply.
                continue;
            }
            // The header with its extension bit, the 8-byte one-byte-form block, then the media bytes.
            ASSERT_EQ(written.size(), expected.size() + 8);
            // 0x80 becomes 0x90: the same version with the extension bit set.
            EXPECT_EQ(written[0], expected[0] | 0x10);
            EXPECT_EQ(std::vector<uint8_t>(written.begin() + 1, written.begin() + 12),
                      std::vector<uint8_t>(expected.begin() + 1, expected.begin() + 12));
            // 0xbede marks the one-byte form, and the length 1 counts the 32-bit words that
            // follow.
            EXPECT_EQ(std::vector<uint8_t>(written.begin() + 12, written.begin() + 16),
                      (std::vector<uint8_t>{0xbe, 0xde, 0x00, 0x01}));
            // The high half is the id 3 from the extmap line, the low half the length less one: 2
            // for three bytes.
            EXPECT_EQ(written[16], 0x32) << "abs-send-time, id 3, three bytes";
            // Bytes 17 to 19 hold the send time and are not compared. The media starts at 12 + 8 =
            // 20 and must be unchanged.
            EXPECT_EQ(std::vector<uint8_t>(written.begin() + 20, written.end()),
                      std::vector<uint8_t>(expected.begin() + 12, expected.end()));
        }
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
