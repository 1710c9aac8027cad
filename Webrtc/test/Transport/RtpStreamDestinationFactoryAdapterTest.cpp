// The builder's RTP destination factory over the real send pipelines: a subscription's payloads reach
// the socket as RTP with the local SSRC of their own stream SSRC; a secure section sends nothing in
// the clear before its keys exist.
#include "Webrtc/RtpStreamDestinationFactoryAdapter.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace webrtc {
namespace {

// Keeps what would have gone out instead of sending it. Each write adds one entry to sockets and
// one to writes, so the same index in both belongs to the same packet. The completion callback is
// not called, and functions given to Dispatch are not run.
class RecordingSocketManager final : public network::ISocketManager {
public:
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId& socketId, const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        memory::Buffer2&& data, WriteCompletionType&&) override {
        sockets.push_back(socketId);
        writes.push_back(tavrin::crypto::test::BytesOf(data));
        // The optional holds a value, namely a null pointer, which is different from an empty
        // optional. Nothing is sent through it, as the packet has already been recorded.
        return std::shared_ptr<network::ISocketReaderWriter>();
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    std::vector<network::SocketId> sockets;
    std::vector<std::vector<uint8_t>> writes;
};

// A connection that looks answered without any STUN exchange: it reports a round trip time and a
// last pong. The selection strategy can then choose it for sending, although no peer exists in
// these tests.
class AnsweredStunConnection final : public protocol::stun::StunConnection {
public:
    using StunConnection::StunConnection;
    bool TryGetWeightedRtt(protocol::stun::StunMessageDuration* rtt) const override {
        *rtt = protocol::stun::StunMessageDuration(20000);
        return true;
    }
    // The pong counts as received at creation, and the fixture takes that moment from the same
    // clock the strategy uses, so the answer is fresh when a test begins.
    protocol::stun::StunMessageTime GetLastIncomingPongTime() const override { return GetCreationTime(); }
};

// A subscription as the router sees it: the handlers it registered, called by the test.
class FakeDestination final : public protocol::rtp::IRtpMessageDestination {
public:
    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::InternalDelegateType& listener,
        std::string&&) override {
        // A later registration replaces the earlier one, so after a second Route the test speaks
        // to the newest router. The returned disposable does nothing and the handler stays set
        // when a router is gone; a test therefore has to keep its router alive while it calls rtp.
        rtp = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest&) override {}
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const event::EventHandler<const protocol::rtp::ResendPacketRequest&>::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::InternalDelegateType rtp;
};

constexpr uint32_t kStreamSsrcs[] = {0x01020304, 0x05060708};
// Paired by index with the stream SSRCs: a payload published for 0x01020304 has to leave as
// 0x2a3b4c5d, and one for 0x05060708 as 0x6e7f8091. No value occurs in both lists, so a missing
// translation shows at once.
constexpr uint32_t kLocalSsrcs[] = {0x2a3b4c5d, 0x6e7f8091};
const network::SocketId kSocket(network::ProtocolType::kUdp, network::Port(5000));

// Makes a payload that can be recognised after sending: its last media byte is the low byte of the
// sequence number. The timestamp grows by 90 for each number, one millisecond at 90 kHz, so number
// 10 gets 900. Payload type 100 is the stream's and differs from the 96 of the local section,
// which makes the rewriting visible.
std::shared_ptr<pipeline::Payload> Published(uint32_t streamSsrc, uint16_t sequenceNumber) {
    const std::vector<uint8_t> media = {1, 2, 3, static_cast<uint8_t>(sequenceNumber)};
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 100;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(tavrin::crypto::test::MakeFragmented({media}))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(90u * sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(streamSsrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayloadWithMoving();
}

// Reads bytes 8 to 11 in network order, so 2a 3b 4c 5d gives 0x2a3b4c5d. The casts come before the
// shifts because a byte of 0x80 or more shifted by 24 would not fit an int. It works on SRTP
// packets too, since SRTP leaves the header readable. The packet must have at least 12 bytes.
uint32_t SsrcOf(const std::vector<uint8_t>& packet) {
    return (uint32_t(packet[8]) << 24) | (uint32_t(packet[9]) << 16) | (uint32_t(packet[10]) << 8) | packet[11];
}

class RtpStreamDestinationFactoryAdapterTest : public ::testing::Test {
protected:
    RtpStreamDestinationFactoryAdapterTest() {
        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
        const auto candidate = std::make_shared<protocol::stun::StunCandidate>(
            protocol::stun::StunCandidateOrigin::kNetwork, protocol::sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<protocol::sdp::SdpCandidateAttributeComponentIdType>{}, protocol::sdp::IceCredentials(),
            protocol::sdp::IceCredentials(), nullptr, 1);
        // The strategy was built over this same collection, so adding the connection here is
        // enough for it to be found. The pair is given from the receiving point of view, with the
        // remote end first. EXPECT is used because ASSERT cannot return from a constructor.
        EXPECT_TRUE(connections_->TryAddConnection(std::make_shared<AnsweredStunConnection>(
            time_->GetSteadyClockTimePoint(), candidate, kSocket,
            std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local),
            protocol::stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(),
            eventHandlerFactory_)));
    }

    // The profile decides whether the section is plain (RTP/AVPF) or secure (UDP/TLS/RTP/SAVPF).
    // The payload type appears on both the m= and the rtpmap line. Extra lines are appended at the
    // end and need their own line endings.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& profile, uint8_t type,
                                                   const std::string& extraLines = "") {
        const std::string pt = std::to_string(type);
        const auto sdp =
            sdpSupport_.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=video 9 " + profile + " " + pt +
                             "\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:" + pt + " VP8/90000\r\n" + extraLines);
        EXPECT_NE(sdp, nullptr);
        return sdp->GetSdpMedias().front();
    }

    // Both SSRCs' pipelines behind one subscription router.
    std::unique_ptr<disposable::IDisposable> Route(
        const std::string& localProfile, const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtls,
        const std::string& localExtraLines = "", const std::string& remoteExtraLines = "",
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& series = nullptr) {
        // The stream's section keeps type 100 and the secure profile whatever is asked for; the
        // requested profile applies to the local and remote sections. Those two differ only in
        // their extra lines, which is how a test gives a key to one side alone.
        const auto streamMedia = Media("UDP/TLS/RTP/SAVPF", 100);
        const auto localMedia = Media(localProfile, 96, localExtraLines);
        const auto remoteMedia = Media(localProfile, 96, remoteExtraLines);
        IRtpStreamDestinationFactory::PipelineMap pipelines;
        for (size_t index = 0; index < 2; ++index) {
            // The map's key is the stream SSRC, the same value that Published puts into the
            // payload identifier, so the router can find the pipeline for a payload. The local
            // SSRC goes into the pipeline itself.
            pipelines[kStreamSsrcs[index]] = adapter_.CreateSocketEndingRtpStreamDestinationPipeline(
                protocol::rtp::SubscriptionStreamIdentifier(3), kStreamSsrcs[index], kLocalSsrcs[index], streamMedia,
                localMedia, remoteMedia, nullptr, sockets_, strategy_, {}, series, dtls, logger_);
            EXPECT_NE(pipelines[kStreamSsrcs[index]], nullptr);
        }
        // The fixture goes on owning the sections after this method returns, until the next Route
        // replaces them.
        media_ = {streamMedia, localMedia, remoteMedia};
        return adapter_.CreateStreamSubscriptionToRtpPipelinesAdapter(destination_, std::move(pipelines));
    }

    protocol::sdp::test::SdpCodecTestSupport sdpSupport_;
    tavrin::test::ThreadingTestServices threading_;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    const std::shared_ptr<environment::ITimeProvider> time_ = std::make_shared<environment::TimeProvider>();
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    // The members are initialised in this order: the strategy needs the clock, the logger and the
    // connections, and the adapter needs the buffer factory, so each stands below what it uses.
    const std::shared_ptr<protocol::stun::StunConnectionCollection> connections_ =
        std::make_shared<protocol::stun::StunConnectionCollection>(eventHandlerFactory_);
    const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy> strategy_ =
        std::make_shared<protocol::stun::ActiveStunConnectionSelectionStrategy>(
            time_, std::make_shared<protocol::stun::StunConnectionPriorityCalculator>(logger_), connections_, logger_);
    const std::shared_ptr<RecordingSocketManager> sockets_ = std::make_shared<RecordingSocketManager>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const RtpStreamDestinationFactoryAdapter adapter_{protocol::rtp::RtpSendPipelineFactory::Create(
        bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), time_,
        std::make_shared<protocol::rtp::RtpSendPipelineFactory::StatisticsManager>(), logger_)};
    const std::shared_ptr<FakeDestination> destination_ = std::make_shared<FakeDestination>();
    std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> media_;
};

TEST_F(RtpStreamDestinationFactoryAdapterTest, PayloadsLeaveOnTheSocketWithTheLocalSsrcOfTheirStream) {
    // A plain profile gets by without a DTLS context manager. The same null with a secure profile
    // makes the creation of a pipeline throw, as a later test shows.
    const auto router = Route("RTP/AVPF", nullptr);
    ASSERT_TRUE(destination_->rtp);
    // Interleaved, to catch a router that sends everything down one pipeline.
    const std::vector<size_t> order = {1, 0, 0, 1};
    for (size_t index = 0; index < order.size(); ++index) {
        // Sequence numbers run from 10 to 13 over both streams. Index 0 publishes number 10 on the
        // second stream, so the first packet written must carry 0x6e7f8091.
        EXPECT_TRUE(destination_->rtp(Published(kStreamSsrcs[order[index]], static_cast<uint16_t>(index + 10))));
    }
    ASSERT_EQ(sockets_->writes.size(), order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& packet = sockets_->writes[index];
        ASSERT_EQ(packet.size(), 12u + 4u);  // header and media, no tag
        // RTP version 2 with no padding, no header extension and no contributing sources, which is
        // why the header is exactly 12 bytes long.
        EXPECT_EQ(packet[0], 0x80);
        EXPECT_EQ(packet[1] & 0x7f, 96);  // the local payload type
        EXPECT_EQ((packet[2] << 8) | packet[3], static_cast<int>(index + 10));
        EXPECT_EQ(SsrcOf(packet), kLocalSsrcs[order[index]]);
        EXPECT_EQ(packet.back(), static_cast<uint8_t>(index + 10));
        EXPECT_EQ(sockets_->sockets[index], kSocket);
    }
}

// What a connection's send pipelines count goes into that connection's own registry, under its namespace:
// the registry its thread alone uses, shared with no other connection.
TEST_F(RtpStreamDestinationFactoryAdapterTest, SentBytesAreCountedInTheConnectionsOwnRegistry) {
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        threading_.dispatcherFactory->CreateCallingThreadDispatcher(), threading_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                                  threading_.dispatcherFactory));
    // The namespace "7" becomes the first part of each lookup key below. The series factory and
    // the test share one registry object, so what the pipeline counts can be looked up directly.
    const auto series = std::make_shared<const RtpTimeSeriesBuilderFactory>(
        std::make_shared<const statistics::TimeSeriesBuilderFactory>(time_, registry, "7"), registry);
    const auto router = Route("RTP/AVPF", nullptr, "", "", series);
    ASSERT_TRUE(destination_->rtp);
    EXPECT_TRUE(destination_->rtp(Published(kStreamSsrcs[0], 1)));
    ASSERT_EQ(sockets_->writes.size(), 1u);
    size_t found = 0;
    // The test leaves open whether the bytes are booked under the stream's SSRC or the local one,
    // so it tries both keys, 7/16909060 and 7/708529245. Exactly one must exist: none would mean
    // nothing was counted here, two that it was counted twice.
    for (const uint32_t ssrc : {kStreamSsrcs[0], kLocalSsrcs[0]}) {
        std::shared_ptr<statistics::ITimeSeries> sent;
        found += registry->TryGetTimeSeries(
                     statistics::TimeSeriesLookupKey("7/" + std::to_string(ssrc), "RtpBytesSent"), &sent)
                     ? 1
                     : 0;
    }
    EXPECT_EQ(found, 1u);
}

TEST_F(RtpStreamDestinationFactoryAdapterTest, SecureSectionSendsNothingWithoutFinishedHandshake) {
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(threading_.futureFactory);
    const auto router = Route("UDP/TLS/RTP/SAVPF", dtls);
    ASSERT_TRUE(destination_->rtp);
    {
        // Lives in a scope of its own, so that it counts only assertions raised while the payload
        // passes through the pipeline. A payload that got as far as the protection stages without
        // keys would show up here.
        tavrin::test::ExpectedDebugAssertions expected;
        destination_->rtp(Published(kStreamSsrcs[0], 1));
        EXPECT_EQ(expected.Count(), 0u) << "dropped for want of keys ahead of the protection stages";
    }
    EXPECT_TRUE(sockets_->writes.empty());
}

// Inline keys of a=crypto lines, base64 of 16 bytes of master key and 14 of salt.
std::string InlineKey(const std::vector<uint8_t>& keyAndSalt, int tag = 1) {
    std::string text;
    const memory::Buffer2 buffer = protocol::test::BufferOf(keyAndSalt);
    tavrin::crypto::Base64Codec(std::make_shared<memory::BufferFactory>())
        .Base64Encode(memory::Buffer2View<const uint8_t*>(buffer), &text);
    return "a=crypto:" + std::to_string(tag) + " AES_CM_128_HMAC_SHA1_80 inline:" + text + "\r\n";
}

// Gives each seed its own key, different in every byte. With seed 3 the bytes begin 0x03, 0x14,
// 0x25; from index 16 on the value exceeds a byte and the cast keeps the low part, so 0x113
// becomes 0x13.
std::vector<uint8_t> KeyAndSalt(uint8_t seed) {
    std::vector<uint8_t> keyAndSalt(30);
    for (size_t index = 0; index < keyAndSalt.size(); ++index) {
        keyAndSalt[index] = static_cast<uint8_t>(0x11 * index + seed);
    }
    return keyAndSalt;
}

// SDES: when both sections name a key, the local section's protects what leaves, from the first
// packet, with no DTLS context involved; libsrtp, given that key, takes every packet.
TEST_F(RtpStreamDestinationFactoryAdapterTest, SectionsThatBothNameKeysSendSrtpWithTheLocalKey) {
    const auto localKey = KeyAndSalt(3);
    // The remote section names one key, or, as an offer may, two.
    for (const auto& remoteLines : {InlineKey(KeyAndSalt(7)), InlineKey(KeyAndSalt(7)) + InlineKey(KeyAndSalt(9), 2)}) {
        SCOPED_TRACE(remoteLines);
        // The socket manager belongs to the fixture and outlives the pass, so its packets are
        // removed here; otherwise the second pass would count six of them.
        sockets_->writes.clear();
        const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(threading_.futureFactory);
        const auto router = Route("UDP/TLS/RTP/SAVPF", dtls, InlineKey(localKey), remoteLines);
        ASSERT_TRUE(destination_->rtp);
        for (uint16_t sequenceNumber = 1; sequenceNumber <= 3; ++sequenceNumber) {
            destination_->rtp(Published(kStreamSsrcs[0], sequenceNumber));
        }
        ASSERT_EQ(sockets_->writes.size(), 3u);
        // One session takes all three packets in order, as a real receiver would, so its replay
        // and index state is exercised as well. Each pass needs a new one because the sequence
        // numbers start at 1 again.
        protocol::test::LibsrtpSession receiver(false, localKey, protocol::test::LibsrtpSession::Direction::Inbound,
                                                kLocalSsrcs[0]);
        for (size_t index = 0; index < sockets_->writes.size(); ++index) {
            SCOPED_TRACE(index);
            // A copy, because Unprotect changes the packet in place and takes the tag off. Only
            // after that is the last byte the media byte that holds the sequence number.
            auto packet = sockets_->writes[index];
            EXPECT_EQ(SsrcOf(packet), kLocalSsrcs[0]);
            ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok);
            EXPECT_EQ(packet.back(), static_cast<uint8_t>(index + 1));
        }
        // The fake counts how often it is asked for a context. Zero shows that the keys came from
        // the sections, not from a handshake that happened to be ready.
        EXPECT_EQ(dtls->contextQuestions, 0);
    }
}

// A peer that answered an a=crypto offer with DTLS alone gets the handshake's keys: nothing leaves
// before the handshake, and the offer's key is never used.
TEST_F(RtpStreamDestinationFactoryAdapterTest, KeyNamedOnlyLocallyWaitsForTheHandshake) {
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(threading_.futureFactory);
    // The remote lines are left at their empty default, so only the local section names a key.
    const auto router = Route("UDP/TLS/RTP/SAVPF", dtls, InlineKey(KeyAndSalt(3)));
    ASSERT_TRUE(destination_->rtp);
    destination_->rtp(Published(kStreamSsrcs[0], 1));
    EXPECT_TRUE(sockets_->writes.empty());
    // Silence alone could have other reasons. That the context manager was asked shows the
    // pipeline turned to the handshake for its keys and did not fall back on the local one.
    EXPECT_GT(dtls->contextQuestions, 0);
}

TEST_F(RtpStreamDestinationFactoryAdapterTest, SecureSectionWithoutDtlsContextManagerIsRefused) {
    const auto streamMedia = Media("UDP/TLS/RTP/SAVPF", 100);
    const auto localMedia = Media("UDP/TLS/RTP/SAVPF", 96);
    // The refusal comes when the pipeline is created, before any payload exists, so a secure
    // section cannot end up with a pipeline that has no source of keys.
    EXPECT_ANY_THROW(adapter_.CreateSocketEndingRtpStreamDestinationPipeline(
        protocol::rtp::SubscriptionStreamIdentifier(3), kStreamSsrcs[0], kLocalSsrcs[0], streamMedia, localMedia,
        localMedia, nullptr, sockets_, strategy_, {}, nullptr, nullptr, logger_));
}

// An in-process stream source, as a stream-ending pipeline's end: what reaches it.
class RecordingMessageSource final : public protocol::rtp::IRtpMessageSource {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingMessageSource"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

// A stream-ending pipeline serializes plain RTP under the local SSRC and payload type for an in-process
// source, never SRTP even for a secure section, and writes nothing to a socket; a source that is gone
// stops nothing.
TEST_F(RtpStreamDestinationFactoryAdapterTest, AStreamEndingPipelineHandsPlainSerializedRtpToItsSource) {
    auto source = std::make_shared<RecordingMessageSource>();
    const auto streamMedia = Media("UDP/TLS/RTP/SAVPF", 100);
    const auto localMedia = Media("UDP/TLS/RTP/SAVPF", 96);
    // The text 16909060 is the first stream SSRC, 0x01020304, in decimal. No socket manager,
    // strategy or context manager is passed, as this kind of pipeline ends in the source.
    const auto pipeline = adapter_.CreateStreamEndingRtpStreamDestinationPipeline(
        source, protocol::rtp::SubscriptionStreamIdentifier(3), kStreamSsrcs[0], kLocalSsrcs[0], streamMedia,
        localMedia, localMedia, nullptr, "16909060", logger_);
    ASSERT_NE(pipeline, nullptr);
    for (uint16_t sequenceNumber = 10; sequenceNumber < 13; ++sequenceNumber) {
        // The payload is put into the pipeline directly, with no router in between, so the caller
        // picks the pipeline that matches the SSRC.
        pipeline->ApplyFilters(pipeline::PayloadContainer(Published(kStreamSsrcs[0], sequenceNumber)));
    }
    EXPECT_TRUE(sockets_->writes.empty());
    ASSERT_EQ(source->payloads.size(), 3u);
    for (size_t index = 0; index < source->payloads.size(); ++index) {
        const auto bytes = tavrin::crypto::test::BytesOf(source->payloads[index]->GetBuffer2());
        ASSERT_EQ(bytes.size(), 12u + 4u) << "header and media, no authentication tag";
        EXPECT_EQ(bytes[0], 0x80);
        EXPECT_EQ(bytes[1] & 0x7f, 96);
        EXPECT_EQ(SsrcOf(bytes), kLocalSsrcs[0]);
        EXPECT_EQ(bytes[15], static_cast<uint8_t>(10 + index)) << "the media unchanged";
    }
    // The recorded payloads go with the source, so nothing is left to compare after this. The last
    // call only has to return without throwing or touching the destroyed source.
    source.reset();
    pipeline->ApplyFilters(pipeline::PayloadContainer(Published(kStreamSsrcs[0], 13)));
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
