/*
 * Drives RtpMessageHandler with complete RTP datagrams and checks where they end up. Real readers
 * and converters parse each datagram, the payload type gives the media type, and the SSRC picks a
 * source, or a wildcard if the media declared no SSRC. The source factory is a fake whose
 * pipelines record their payloads, while the first valid packet of a source is reported to the
 * fixture's event list. A retriever has to be set before packets arrive, and a stream stays
 * registered as long as the disposable returned for it.
 */
#include "Common/System/InputDropCounter.h"
#include "Rtp/RtpMessageHandler.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ScopedLogThrottleClock.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/SrtpTestSender.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychainFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Payloads = std::vector<std::shared_ptr<pipeline::Payload>>;
using tavrin::protocol::test::RtpTestPacket;

// The end of the route: a payload found here has passed the handler's parsing, lookup and, for
// SRTP, authentication.
class RecordingPipeline : public RtpMessageSourceAndSdps::PipelineType {
public:
    // Stores the payload before running the callback, so a callback that removes the source still
    // leaves the packet recorded.
    void ApplyFilters(const std::shared_ptr<pipeline::Payload>& payload) override {
        payloads.push_back(payload);
        if (onPayload) {
            onPayload();
        }
    }
    Payloads payloads;
    // Runs after each payload, as a stage that acts on the handler would.
    std::function<void()> onPayload;
};

class FakeMessageSource : public IRtpMessageSourceWithFeedback {
public:
    explicit FakeMessageSource(uint32_t id) : id_(id) {}
    void Print(std::ostream* stream) const override { *stream << "FakeMessageSource"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>&) override {}
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    // The number given at construction comes back as the stream of a first packet event, which
    // ties the event to its registration.
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(id_); }

private:
    const uint32_t id_;
};

// Records one pipeline per source; SRTP sources get a real keychain setter.
class FakeSourceFactory : public IRtpStreamSourceFactory {
public:
    // Fills the pipeline in each case and the keychain setter only for an enabled retriever. The
    // last output parameter stays untouched.
    void CreateRtpStreamSourcePipeline(const StreamIdentifier&, pipeline::MediaType mediaType,
                                       const std::shared_ptr<network::ITimerFactory>&,
                                       const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever,
                                       const std::shared_ptr<IRtpMessageSourceWithFeedback>&,
                                       const std::shared_ptr<sdp::SdpMedia>&, const std::shared_ptr<sdp::SdpMedia>&,
                                       const std::shared_ptr<sdp::SdpMedia>&,
                                       const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>&,
                                       const std::shared_ptr<logging::Logger>& logger,
                                       std::shared_ptr<RtpMessageSourceAndSdps::PipelineType>* pipeline,
                                       std::shared_ptr<RtpKeychainSetter>* keychainSetter,
                                       std::unique_ptr<disposable::IDisposable>*) const override {
        auto recording = std::make_shared<RecordingPipeline>();
        pipelines.push_back(recording);
        mediaTypes.push_back(mediaType);
        *pipeline = recording;
        // With a disabled retriever the setter stays null and packets travel as plain RTP.
        // Otherwise the setter gets a real tag verifier, so forged packets fail on actual
        // cryptography and not on a scripted answer.
        if (retriever->IsEnabled()) {
            const auto bufferFactory = std::make_shared<memory::BufferFactory>();
            *keychainSetter = std::make_shared<RtpKeychainSetter>(
                retriever,
                std::make_shared<RtpAuthenticationTagVerifier>(
                    std::make_shared<RtpRolloverCounter>(),
                    RtpAuthenticationTagCalculatorFactory(bufferFactory).CreateRtpAuthenticationTagCalculator(),
                    bufferFactory),
                std::make_shared<RtpKeychainProvider>(),
                std::make_shared<RtpKeychainFactory>(
                    std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory)),
                logger);
        }
    }

    // Mutable because the interface declares the creating method const. Both lists grow together,
    // so equal positions describe the same source, in the order of creation.
    mutable std::vector<std::shared_ptr<RecordingPipeline>> pipelines;
    mutable std::vector<pipeline::MediaType> mediaTypes;
};

// Three ssrc lines but two distinct SSRCs, so this media yields two sources: 1111 first, then
// 2222.
const std::string kAudioWithSsrcs =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\n"
    "a=ssrc:1111 cname:a\r\na=ssrc:1111 msid:s t\r\na=ssrc:2222 cname:a\r\n";
// The same audio media without SSRCs, which registers one wildcard source.
const std::string kAudioWithoutSsrcs =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\n";
// Payload type 96 collides with the audio texts above, while 97 belongs to video alone.
const std::string kVideoWithoutSsrcs =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:97 H264/90000\r\n";

// Sixteen bytes of AES-128 key followed by fourteen bytes of salt.
const std::vector<uint8_t> kKeyAndSalt(30, 7);

class RtpMessageHandlerTest : public ::testing::Test {
protected:
    // Throttling of debug assertions is switched off for the test, since the tests count them and
    // a held back one would be missed. The flag is shared by the process, so the old value is kept
    // for the destructor.
    RtpMessageHandlerTest() : throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {
        handler_->SetDtlsContextRetriever(plain_);
        // Clearing the flag after handing the retriever over is early enough, because IsEnabled is
        // asked when a stream is added.
        plain_->enabled = false;
        const auto profile = protocol::crypto::kSrtpAes128CmSha1_80;
        // Received packets are protected with the peer's key, hence the remote list.
        srtp_->candidates[protocol::crypto::CryptoType::Remote].push_back(
            {profile, tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt), {}});
        // The callback writes to events_ through this, so the registration is held as the last
        // member and is destroyed before the list.
        firstValidPackets_ = handler_->RegisterFirstValidPacket(
            [this](const StreamIdentifier& id, const RtpMessageHandlerSourceKey& key,
                   const std::shared_ptr<network::ISocketReaderWriter>&,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const size_t& mediaIndex,
                   const std::shared_ptr<pipeline::Payload>& payload) {
                EXPECT_NE(payload, nullptr);
                events_.push_back({id.GetValue(), key, mediaIndex});
                return true;
            });
    }

    ~RtpMessageHandlerTest() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // Parses the text and returns its first media section; each text above has exactly one.
    std::shared_ptr<sdp::SdpMedia> Media(const std::string& text) {
        const auto sdp = sdpSupport_.Read(text);
        EXPECT_NE(sdp, nullptr);
        return sdp->GetSdpMedias().front();
    }

    // One media section serves as all three descriptions. The caller must keep the result, because
    // destroying it removes the stream again.
    std::unique_ptr<disposable::IDisposable> Add(const std::string& text, uint32_t streamId) {
        const auto media = Media(text);
        return handler_->AddIStream(media, media, media, std::make_shared<FakeMessageSource>(streamId));
    }

    // An RTP packet of the payload type.
    static std::vector<uint8_t> Packet(uint32_t ssrc, uint16_t sequenceNumber, uint8_t payloadType = 96) {
        auto bytes = RtpTestPacket::Make(sequenceNumber, ssrc, 40);
        // The second header byte holds the marker bit and the 7-bit payload type, so storing 96
        // also clears the marker.
        bytes[1] = payloadType;
        return bytes;
    }

    // Builds a fresh buffer per call, so one byte vector can be sent more than once.
    void Receive(const std::vector<uint8_t>& bytes) {
        handler_->HandleMessage(tavrin::protocol::test::BufferOf(bytes), socket_, addressPair_);
    }

    struct Event {
        uint32_t stream;
        RtpMessageHandlerSourceKey key;
        size_t mediaIndex;
    };

    const bool throttled_;
    sdp::test::SdpCodecTestSupport sdpSupport_;
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const parsing::RtpMessageReaderFactory readers_;
    const std::shared_ptr<FakeSourceFactory> sourceFactory_ = std::make_shared<FakeSourceFactory>();
    // Must stay below the clock, the buffer factory, the readers and the source factory, which its
    // initializer uses.
    const std::shared_ptr<RtpMessageHandler> handler_ = std::make_shared<RtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
        nullptr, sourceFactory_, bufferFactory_, std::make_shared<disposable::DisposableFactory>(),
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()),
        std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{},
        std::make_shared<logging::Logger>("RtpMessageHandlerTest", boost::none, false));
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> srtp_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<stun::test::IceUdpTestSocket> socket_ = std::make_shared<stun::test::IceUdpTestSocket>();
    // Sender and receiver are the same endpoint, as these tests tell sources apart by SSRC and not
    // by address.
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(socket_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    std::vector<Event> events_;
    std::unique_ptr<disposable::IDisposable> firstValidPackets_;
};

TEST_F(RtpMessageHandlerTest, RoutesEachSsrcToItsOwnPipelineAndAnnouncesItsFirstPacketOnce) {
    const auto registration = Add(kAudioWithSsrcs, 7);
    ASSERT_EQ(sourceFactory_->pipelines.size(), 2u);
    EXPECT_EQ(sourceFactory_->mediaTypes[0], pipeline::MediaType::kAudio);
    // The two sources take turns, so a handler that kept using the previous packet's source would
    // mix up the sequence numbers.
    const struct {
        uint32_t ssrc;
        uint16_t sequenceNumber;
    } packets[] = {{1111, 1}, {2222, 50}, {1111, 2}, {2222, 51}, {1111, 3}};
    for (const auto& p : packets) {
        Receive(Packet(p.ssrc, p.sequenceNumber));
    }
    // Grouped by the SSRC that each payload carries, so the check doesn't depend on which pipeline
    // belongs to which source.
    std::map<uint32_t, std::vector<uint64_t>> routed;
    for (const auto& pipeline : sourceFactory_->pipelines) {
        for (const auto& payload : pipeline->payloads) {
            routed[static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue())].push_back(
                payload->GetSequenceNumber());
        }
    }
    EXPECT_EQ(routed[1111], (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(routed[2222], (std::vector<uint64_t>{50, 51}));
    // Five packets give two events, one per SSRC, in order of first arrival.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].stream, 7u);
    EXPECT_EQ(events_[0].key, RtpMessageHandlerSourceKey(1111u, sdp::SdpMediaValueType::kAudio));
    EXPECT_EQ(events_[1].key, RtpMessageHandlerSourceKey(2222u, sdp::SdpMediaValueType::kAudio));
    EXPECT_EQ(handler_->GetReceivedRtpPacketCount(), 5u);
}

// Counted, never timed: per packet in steady state the only allocation is the payload handed on
// (none when a freed payload's storage is at hand); the header and the message are read on the stack.
TEST_F(RtpMessageHandlerTest, APacketInSteadyStateAllocatesOnlyItsPayload) {
    const auto registration = Add(kAudioWithSsrcs, 7);
    ASSERT_EQ(sourceFactory_->pipelines.size(), 2u);
    constexpr uint16_t kPackets = 100;
    // The datagrams are built before counting starts, so their own allocations stay out of the
    // result. Numbers 0 to 100 make 101 of them: one to warm up and 100 to measure.
    std::vector<memory::Buffer2> datagrams;
    for (uint16_t n = 0; n <= kPackets; ++n) {
        datagrams.push_back(tavrin::protocol::test::BufferOf(Packet(1111, n)));
    }
    auto& payloads = sourceFactory_->pipelines[0]->payloads;
    // Without the reservation the recording vector would grow during the measured loop and its
    // allocations would be charged to the handler.
    payloads.reserve(kPackets + 1);
    // The first packet of a source is announced and remembered.
    handler_->HandleMessage(std::move(datagrams[0]), socket_, addressPair_);
    const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
    for (uint16_t n = 1; n <= kPackets; ++n) {
        handler_->HandleMessage(std::move(datagrams[n]), socket_, addressPair_);
    }
    // At most one allocation for each of the 100 measured packets; the count may be lower when
    // payload storage is reused.
    EXPECT_LE(tavrin::test::CountedAllocations::OnThisThread() - before, kPackets);
    ASSERT_EQ(payloads.size(), kPackets + 1u);
    EXPECT_EQ(payloads.back()->GetSequenceNumber(), kPackets);
}

// The traffic line counts the packets received: the first one's line passes, the packets within
// 2 s log nothing, and the line of the next one after them notes how many were held back.
TEST_F(RtpMessageHandlerTest, LogsTheTrafficLineAtMostOnceInTwoSecondsAndNotesTheLinesHeldBack) {
    // Installed ahead of the first packet, so that the throttle measures the whole interval with
    // this clock.
    tavrin::test::ScopedLogThrottleClock logClock;
    const auto registration = Add(kAudioWithSsrcs, 7);
    tavrin::test::CapturingLogSink log;
    Receive(Packet(1111, 1));
    logClock.Advance(std::chrono::seconds(1));
    Receive(Packet(1111, 2));
    Receive(Packet(2222, 3));
    // Exactly two seconds after the first line, which is enough for the next one to pass.
    logClock.Advance(std::chrono::seconds(1));
    Receive(Packet(1111, 4));
    std::vector<std::string> traffic;
    for (const auto& line : log.Lines()) {
        // Other log lines, such as those about first packets, are left out of the count.
        if (line.message.find("Rtp Packets have been received") != std::string::npos) {
            traffic.push_back(line.message);
        }
    }
    ASSERT_EQ(traffic.size(), 2u);
    // Searching backwards from position 0 matches at the start or not at all, so this is a prefix
    // test.
    EXPECT_EQ(traffic[0].rfind("<<< [1] Rtp Packets have been received from address pair [", 0), 0u) << traffic[0];
    EXPECT_EQ(traffic[1].rfind("<<< [4] Rtp Packets have been received from address pair [", 0), 0u) << traffic[1];
    // The packets at one second were the second and third, hence two lines held back and a total
    // of 4 in the line that passes.
    EXPECT_NE(traffic[1].find(" -- dropped [2] such message(s) in the past [2s]"), std::string::npos) << traffic[1];
}

// A packet of the previous packet's source skips the lookups; whatever changes the sources in between
// (here the source's own pipeline, and a new registration) is seen by the next packet.
TEST_F(RtpMessageHandlerTest, APacketAfterItsSourceChangedIsRoutedAnew) {
    auto audio = Add(kAudioWithSsrcs, 7);
    ASSERT_EQ(sourceFactory_->pipelines.size(), 2u);
    // Keeps the old pipeline at hand, to show later that it gets nothing more.
    const auto first = sourceFactory_->pipelines[0];
    Receive(Packet(1111, 1));
    // The second packet in a row from 1111 takes the short path, so there is a remembered source
    // to go stale.
    Receive(Packet(1111, 2));
    // Removes the registration from inside the delivery of a packet. The handler has to finish
    // that call although the source it is working with has just been unregistered.
    first->onPayload = [&audio] { audio.reset(); };
    Receive(Packet(1111, 3));
    EXPECT_EQ(first->payloads.size(), 3u);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        // If the handler trusted the remembered source, this packet would still reach the old
        // pipeline instead of being dropped.
        Receive(Packet(1111, 4));
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 1u) << "its payload type went with it";
    }
    audio = Add(kAudioWithSsrcs, 8);
    // The new registration adds pipelines 2 and 3, for 1111 and 2222; the old two remain in the
    // factory's record.
    ASSERT_EQ(sourceFactory_->pipelines.size(), 4u);
    Receive(Packet(1111, 5));
    Receive(Packet(2222, 6));
    Receive(Packet(1111, 7));
    EXPECT_EQ(first->payloads.size(), 3u);
    ASSERT_EQ(sourceFactory_->pipelines[2]->payloads.size(), 2u);
    EXPECT_EQ(sourceFactory_->pipelines[2]->payloads.back()->GetSequenceNumber(), 7u);
    EXPECT_EQ(sourceFactory_->pipelines[3]->payloads.size(), 1u);
    // Seven packets were sent, but the one without a registered payload type is not counted as
    // received.
    EXPECT_EQ(handler_->GetReceivedRtpPacketCount(), 6u);
}

TEST_F(RtpMessageHandlerTest, AWildcardSourceIsClaimedByTheFirstSsrc) {
    const auto registration = Add(kAudioWithoutSsrcs, 7);
    ASSERT_EQ(sourceFactory_->pipelines.size(), 1u);
    Receive(Packet(3333, 1));
    // Dropped, because a wildcard takes one SSRC and 3333 already has it.
    Receive(Packet(4444, 1));  // neither its own source nor a wildcard any more
    Receive(Packet(3333, 2));
    EXPECT_EQ(sourceFactory_->pipelines[0]->payloads.size(), 2u);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].key, RtpMessageHandlerSourceKey(3333u, sdp::SdpMediaValueType::kAudio));

    // Removing the wildcard removes the source that claimed it and the payload types.
    registration->Dispose();
    tavrin::test::ExpectedDebugAssertions expected;
    const uint64_t dropsBefore = system::InputDropCounter::CountAll();
    Receive(Packet(3333, 3));
    EXPECT_EQ(sourceFactory_->pipelines[0]->payloads.size(), 2u);
    EXPECT_EQ((system::InputDropCounter::CountAll() - dropsBefore), 1u);  // the payload type is no longer registered
}

TEST_F(RtpMessageHandlerTest, OnlyAnAuthenticatedPacketClaimsAProtectedWildcard) {
    // Replaces the plain retriever before the stream is added, because the keychain setter is
    // created, or not, at that moment.
    handler_->SetDtlsContextRetriever(srtp_);
    const auto registration = Add(kAudioWithoutSsrcs, 7);
    tavrin::protocol::test::SrtpTestSender peer(protocol::crypto::kSrtpAes128CmSha1_80,
                                                tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt));
    // Same profile but another master key, so its tags can't verify against the peer's key.
    tavrin::protocol::test::SrtpTestSender spoofer(protocol::crypto::kSrtpAes128CmSha1_80,
                                                   tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, 9)));
    {
        tavrin::test::CapturingLogSink sink;
        // The forged packet arrives first, while the wildcard is still free. If it were allowed to
        // claim it, the real peer would be shut out.
        Receive(spoofer.Protect(Packet(6666, 10)));
        EXPECT_TRUE(sink.Contains("Rtp Keychain was not set"));
    }
    EXPECT_TRUE(events_.empty());
    Receive(peer.Protect(Packet(5555, 1)));
    // With the wildcard taken, the forged SSRC has no source left to go to.
    Receive(spoofer.Protect(Packet(6666, 11)));
    Receive(peer.Protect(Packet(5555, 2)));
    const auto& payloads = sourceFactory_->pipelines.at(0)->payloads;
    ASSERT_EQ(payloads.size(), 2u);
    for (const auto& payload : payloads) {
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), 5555u);
        // Authentication does not decrypt: the payload is passed on as SRTP with its tag still
        // attached.
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kSrtp);
        // The 80-bit authentication tag takes up 10 bytes at the end of the packet.
        EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().footerSize, 10u);
    }
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].key, RtpMessageHandlerSourceKey(5555u, sdp::SdpMediaValueType::kAudio));
}

TEST_F(RtpMessageHandlerTest, DropsWhatItCannotRouteWithoutThrowing) {
    // Wired like the fixture's handler, but without a retriever being set. A packet that comes
    // this early is logged and dropped, and no exception reaches the socket's caller.
    auto unwired = std::make_shared<RtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
        nullptr, sourceFactory_, bufferFactory_, std::make_shared<disposable::DisposableFactory>(),
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()),
        std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{},
        std::make_shared<logging::Logger>("RtpMessageHandlerTest", boost::none, false));
    {
        tavrin::test::CapturingLogSink sink;
        EXPECT_NO_THROW(
            unwired->HandleMessage(tavrin::protocol::test::BufferOf(Packet(1111, 1)), socket_, addressPair_));
        EXPECT_TRUE(sink.Contains("dtlsContextRetriever_ was not set"));
    }

    const auto registration = Add(kAudioWithSsrcs, 7);
    {
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions expected;
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        // Payload type 100 appears in none of the descriptions, so the lookup ends before the SSRC
        // matters, although 1111 is a known one.
        Receive(Packet(1111, 1, 100));
        EXPECT_TRUE(sink.Contains("Received an RTP Packet with a Payload Type [100] that isn't registered in our SDP"));
        // The header reader counts a short datagram; the converter names its source.
        Receive(std::vector<uint8_t>(11, 0x80));
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 2u);
    }
    {
        tavrin::test::CapturingLogSink sink;
        // Read by category here, since the total would not show that the unknown SSRC was the
        // reason.
        const uint64_t before = system::InputDropCounter::CountOf("rtp-unknown-ssrc");
        Receive(Packet(9999, 1));
        EXPECT_TRUE(sink.Contains("Unable to get an RTP payload pipeline for rtp packet with header"));
        EXPECT_EQ(system::InputDropCounter::CountOf("rtp-unknown-ssrc") - before, 1u) << "an SSRC no stream declares";
    }
    for (const auto& pipeline : sourceFactory_->pipelines) {
        EXPECT_TRUE(pipeline->payloads.empty());
    }
    EXPECT_TRUE(events_.empty());
}

TEST_F(RtpMessageHandlerTest, RegistrationsComeAndGoWithTheirDisposables) {
    auto audio = Add(kAudioWithSsrcs, 7);
    // The same key again fails and leaves the first registration working.
    EXPECT_THROW(Add(kAudioWithSsrcs, 8), system::TavrinException);
    Receive(Packet(1111, 1));
    EXPECT_EQ(sourceFactory_->pipelines[0]->payloads.size(), 1u);

    // A video stream declaring 96 too: reported, 96 stays audio.
    std::unique_ptr<disposable::IDisposable> video;
    {
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions expected;
        // The conflict over 96 is reported, but the stream is still added, and its other payload
        // type works at the end of this test.
        video = Add(kVideoWithoutSsrcs, 9);
        EXPECT_EQ(expected.Count(), 1u);
        EXPECT_TRUE(
            sink.Contains("Rtp payload type [96] is mapped to conflicting sdp media types [video] and [audio]."));
    }
    Receive(Packet(1111, 2));
    EXPECT_EQ(sourceFactory_->pipelines[0]->payloads.size(), 2u);

    audio->Dispose();
    {
        tavrin::test::ExpectedDebugAssertions expected;
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        // The video stream declared 96 as well, but it does not inherit the type when audio
        // leaves, so the packet is dropped.
        Receive(Packet(1111, 3));  // 96 went with the audio sources
        EXPECT_EQ((system::InputDropCounter::CountAll() - dropsBefore), 1u);
    }
    // Added again: its packets flow, its first packet is not announced again.
    audio = Add(kAudioWithSsrcs, 7);
    Receive(Packet(1111, 4));
    // Counting from the end finds the newest registration, however many pipelines earlier attempts
    // created: the last is for 2222, the one before it for 1111.
    EXPECT_EQ(sourceFactory_->pipelines.back()->payloads.size(), 0u);
    EXPECT_EQ(sourceFactory_->pipelines[sourceFactory_->pipelines.size() - 2]->payloads.size(), 1u);
    // The handler remembers announced sources beyond their removal, so the event from the very
    // first packet remains the sole one.
    EXPECT_EQ(events_.size(), 1u);
    // H264 (97) is video's alone and reaches the video wildcard.
    Receive(Packet(4242, 1, 97));
    EXPECT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_.back().key, RtpMessageHandlerSourceKey(4242u, sdp::SdpMediaValueType::kVideo));
}

TEST_F(RtpMessageHandlerTest, RemovingAWildcardBesideSsrcSourcesReportsInsteadOfThrowing) {
    const auto withSsrcs = Add(kAudioWithSsrcs, 7);
    // The wildcard has a key of its own, so it can be added beside the SSRC sources although the
    // media type and payload type are the same.
    auto wildcard = Add(kAudioWithoutSsrcs, 8);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // The removal runs inside a destructor, where an escaping exception would end the process,
        // so the trouble has to be reported as a debug assertion.
        EXPECT_NO_THROW(wildcard.reset());  // a destroyed disposable runs the removal
        EXPECT_EQ(expected.Count(), 1u);
    }
    // Payload type 96 was declared by both streams. Removing the wildcard must not take it away
    // from the SSRC sources, or this packet would be dropped.
    Receive(Packet(1111, 1));
    EXPECT_EQ(sourceFactory_->pipelines[0]->payloads.size(), 1u) << "the SSRC sources and their types stay";
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
