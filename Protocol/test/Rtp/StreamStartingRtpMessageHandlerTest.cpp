/*
 * Feeds serialized RTP packets into one handler and checks what reaches a recording origin. The
 * fixture turns SDP text into the media descriptions that a registration takes, and puts the real
 * reader, converter and stream source factory behind the handler, with fakes for the origin, the
 * clock and the DTLS contexts. Packets enter through HandleRtpData, and what survives parsing,
 * routing and decryption ends in Origin::payloads, so the size of that vector is the main
 * evidence. A stream has to be registered before its packets are sent, and disposing of the
 * registration ends their delivery.
 */
#include "Common/System/InputDropCounter.h"
// Carried RTP of slave connections: registered per payload type under the SDP's SSRC, each packet to
// the receive pipeline of its SSRC and media type; a protected stream keyed from its first packet.
#include "Rtp/StreamStartingRtpMessageHandler.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using tavrin::protocol::test::RtpTestPacket;

// 30 bytes are the 16-byte key and the 14-byte salt of AES-128 counter mode SRTP, one after the
// other. The fake retriever and the sending peer both use this value, so that both sides derive
// the same session keys.
const std::vector<uint8_t> kKeyAndSalt(30, 0x3c);

// The end of the receive path. It keeps the payloads in order of arrival and ignores NACKs and
// new-frame notices, which these tests do not look at.
class Origin : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "Origin"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(4); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

class Retrievers : public IDtlsContextRetrieverSource {
public:
    // Makes a new retriever per call and reads the secure flag at that moment, so a test has to
    // set the flag before it registers a stream.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<sdp::SdpMedia>&) const override {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = secure;
        // The remote candidate is present even when the stream is unprotected; the enabled flag
        // alone separates the two cases.
        retriever->candidates[protocol::crypto::CryptoType::Remote].push_back(
            {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(kKeyAndSalt), {}});
        return retriever;
    }
    bool secure = false;
};

class StreamStartingRtpMessageHandlerTest : public ::testing::Test {
protected:
    // Reads the old value of the process-wide flag and clears it in one step. The destructor puts
    // the old value back, so the setting does not leak into other tests.
    StreamStartingRtpMessageHandlerTest() : throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~StreamStartingRtpMessageHandlerTest() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // Puts the session lines that SDP requires in front of the given media lines and returns the
    // first media of the result.
    std::shared_ptr<sdp::SdpMedia> Media(const std::string& lines) {
        const auto sdp = support_.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + lines);
        EXPECT_NE(sdp, nullptr);
        sdps_.push_back(sdp);  // a media holds its description weakly
        return sdp->GetSdpMedias().front();
    }

    // Takes the bytes by value, so the edit stays local. The second RTP byte holds the marker in
    // its top bit and the payload type in the low seven: type 97 (0x61) with the marker set gives
    // 0xe1.
    void Receive(std::vector<uint8_t> bytes, uint8_t payloadType) {
        bytes[1] = static_cast<uint8_t>((bytes[1] & 0x80) | payloadType);
        handler_->HandleRtpData(
            std::make_shared<memory::Buffer2IBufferAdapter>(tavrin::protocol::test::BufferOf(bytes)));
    }

    const bool throttled_;
    sdp::test::SdpCodecTestSupport support_;
    std::vector<std::shared_ptr<sdp::Sdp>> sdps_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const parsing::RtpMessageReaderFactory readers_;
    const std::shared_ptr<Retrievers> retrievers_ = std::make_shared<Retrievers>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RTP", boost::none, false);
    // Built from the members above, and members are initialized in the order of their declaration,
    // so the factories, clock, retrievers and logger must stay declared before it.
    const std::shared_ptr<StreamStartingRtpMessageHandler> handler_ = std::make_shared<StreamStartingRtpMessageHandler>(
        std::make_shared<RtpBufferToPipelinePayloadConverter>(
            std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
            std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_),
        retrievers_, nullptr,
        std::make_shared<RtpStreamSourceFactory>(
            bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), clock_,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
            std::make_shared<RtpStreamSourceFactory::StatisticsManager>(), logger_),
        std::make_shared<disposable::DisposableFactory>(), logger_);
    const std::shared_ptr<Origin> origin_ = std::make_shared<Origin>();
    // Three payload types on one media line and no SSRC; a test that needs one appends an a=ssrc
    // line.
    const std::string stream_ =
        "m=video 9 UDP/TLS/RTP/SAVPF 96 97 98\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n"
        "a=rtpmap:97 H264/90000\r\na=rtpmap:98 red/90000\r\n";
};

TEST_F(StreamStartingRtpMessageHandlerTest, EveryPayloadTypeOfTheStreamReachesThePipelineOfItsSsrc) {
    const auto stream = Media(stream_);
    const auto remote = Media(stream_ + "a=ssrc:1000 cname:a\r\n");  // the local media names none
    std::unique_ptr<disposable::IDisposable> registration;
    // The remote description is the one that names SSRC 1000, so that is where the SSRC has to be
    // taken from here.
    ASSERT_TRUE(handler_->TryAddIStream(stream, stream, remote, origin_, &registration));
    Receive(RtpTestPacket::Make(1, 1000, 50), 96);
    Receive(RtpTestPacket::Make(2, 1000, 50), 97);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // The counter is read as a difference, because it is shared by the process and may already
        // hold drops from earlier tests.
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        Receive(RtpTestPacket::Make(3, 2000, 50), 96);   // no pipeline for SSRC 2000
        Receive(RtpTestPacket::Make(4, 1000, 50), 100);  // no retriever for 100
        EXPECT_EQ((system::InputDropCounter::CountAll() - dropsBefore), 2u);
    }
    // The two dropped packets added nothing. Types 96 and 97 arrived at the same origin, in the
    // order sent.
    ASSERT_EQ(origin_->payloads.size(), 2u);
    EXPECT_EQ(origin_->payloads[1]->GetPayloadInfo().GetRtpInfo().type, 97u);

    // The same payload types again: refused, the first registration keeps working.
    std::unique_ptr<disposable::IDisposable> again;
    // A second handle is used, so the first registration can still be disposed of below.
    EXPECT_THROW(handler_->TryAddIStream(stream, stream, remote, origin_, &again), system::TavrinException);
    Receive(RtpTestPacket::Make(5, 1000, 50), 97);
    EXPECT_EQ(origin_->payloads.size(), 3u);

    // From here the same SSRC and payload type that worked before count as one drop, and the
    // origin stays at three payloads.
    registration->Dispose();
    {
        tavrin::test::ExpectedDebugAssertions expected;
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        Receive(RtpTestPacket::Make(6, 1000, 50), 96);
        EXPECT_EQ((system::InputDropCounter::CountAll() - dropsBefore), 1u);
    }
    EXPECT_EQ(origin_->payloads.size(), 3u);
}

TEST_F(StreamStartingRtpMessageHandlerTest, AStreamWithoutSsrcIsNotRegistered) {
    const auto stream = Media(stream_);
    std::unique_ptr<disposable::IDisposable> registration;
    tavrin::test::ExpectedDebugAssertions expected;
    // The same media serves as all three descriptions, so no SSRC can be found in any of them. The
    // refusal is a false return with one debug assertion, not an exception, and the handle stays
    // null.
    EXPECT_FALSE(handler_->TryAddIStream(stream, stream, stream, origin_, &registration));
    EXPECT_EQ(registration, nullptr);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST_F(StreamStartingRtpMessageHandlerTest, AProtectedSlaveStreamGetsItsKeychainFromItsFirstPacket) {
    retrievers_->secure = true;
    const auto stream = Media(stream_ + "a=ssrc:1000 cname:a\r\n");
    std::unique_ptr<disposable::IDisposable> registration;
    ASSERT_TRUE(handler_->TryAddIStream(stream, stream, stream, origin_, &registration));
    // An independent libsrtp sender with the shared key, so the handler has to decrypt real SRTP
    // and not its own output.
    tavrin::protocol::test::LibsrtpSession peer(false, kKeyAndSalt,
                                                tavrin::protocol::test::LibsrtpSession::Direction::Outbound, 1000);
    for (uint16_t sequenceNumber = 10; sequenceNumber < 14; ++sequenceNumber) {
        auto rtp = RtpTestPacket::Make(sequenceNumber, 1000, 80);
        // Set before Protect, since the authentication tag covers the header. Receive writes this
        // byte too, but would do so after protection and make authentication fail, so the packets
        // go to the handler directly.
        rtp[1] = 97;
        handler_->HandleRtpData(
            std::make_shared<memory::Buffer2IBufferAdapter>(tavrin::protocol::test::BufferOf(peer.Protect(rtp))));
    }
    // Four sent and four received: the first packet, which brings about the keying, is itself
    // delivered and not lost.
    ASSERT_EQ(origin_->payloads.size(), 4u) << "keyed, authenticated and decrypted";
    for (const auto& payload : origin_->payloads) {
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        // The suite appends a 10-byte authentication tag; a tag left in place would make this 90.
        EXPECT_EQ(payload->GetBuffer2().GetTotalSize(), 80u);
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
