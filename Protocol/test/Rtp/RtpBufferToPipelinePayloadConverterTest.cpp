/*
 * Feeds hand-written RTP and SRTP packets through RtpBufferToPipelinePayloadConverter and checks
 * either the payload it stamps or the refusal it reports. A packet is spelled in hex, filled up
 * with payload bytes and passed to TryBuildMessage with a payload type table, a DTLS context
 * retriever that decides between RTP and SRTP, and a source to name in warnings. The converter has
 * one entry for a Buffer2 datagram and one for an IBuffer, and the last tests hold both to the
 * same results. Drops are read from a static counter, so tests compare its value before and after
 * a call.
 */
#include "Common/System/InputDropCounter.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using tavrin::crypto::test::FromHex;

// The converter puts this text in brackets into its warnings, so the refusal tests can look for
// "[test source]".
struct NamedSource : system::IPrintable {
    void Print(std::ostream* stream) const override { *stream << "test source"; }
};

// gtest builds a new fixture for each test, so the tables and retrievers start afresh, but the
// throttle flag is static and has to be put back by hand.
class RtpBufferToPipelinePayloadConverterTest : public ::testing::Test {
protected:
    // Exchanging the flag turns throttling off and yields the old value in one step, which the
    // destructor needs. The members are already built when the body runs, so it can fill the
    // retrievers and the table.
    RtpBufferToPipelinePayloadConverterTest() : throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {
        // A retriever that isn't enabled makes the converter treat the packet as plain RTP, with
        // no authentication tag to cut off.
        plain_->enabled = false;
        auto profile = std::make_shared<protocol::crypto::SrtpProtectionProfile>();
        // The converter takes the SRTP footer size from the verified remote profile, so the SRTP
        // cases expect a footer of 10 bytes.
        profile->AuthenticationTagLength = 10;
        srtp_->verified[protocol::crypto::CryptoType::Remote].protectionProfile = profile;
        Declare(96, "VP8", MediaProtocol::kVp8, sdp::SdpMediaValueType::kVideo);
        Declare(97, "H264", MediaProtocol::kH264, sdp::SdpMediaValueType::kVideo);
        Declare(98, "VP9", MediaProtocol::kVp9, sdp::SdpMediaValueType::kVideo);
        Declare(101, "telephone-event", MediaProtocol::kTelephoneEvent, sdp::SdpMediaValueType::kAudio);
        Declare(111, "opus", MediaProtocol::kOpus, sdp::SdpMediaValueType::kAudio);
        Declare(0, "PCMU", MediaProtocol::kPcmu, sdp::SdpMediaValueType::kAudio);
        // The rtx type has no protocol of its own, so its duration can come only from its being
        // declared as video.
        Declare(100, "rtx", MediaProtocol::kUndefined, sdp::SdpMediaValueType::kVideo);
    }

    // Adds or overwrites one row of the table that stands in for the negotiated SDP. The clock
    // rate is 90000 for audio too, and the audio cases still expect 66666 as their duration.
    void Declare(uint8_t payloadType, const std::string& name, MediaProtocol protocol, sdp::SdpMediaValueType type) {
        payloadTypes_[payloadType] = {
            type, std::make_shared<sdp::SdpRtpMapAttributeValue>(payloadType, name, protocol, 90000, boost::none)};
    }

    // Without this, tests that run later in the same process would inherit the unthrottled
    // setting.
    ~RtpBufferToPipelinePayloadConverterTest() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // The member hides the namespace function of the same name inside the fixture, hence the
    // qualified call.
    static memory::Buffer2 BufferOf(const std::vector<uint8_t>& bytes) {
        return tavrin::protocol::test::BufferOf(bytes);
    }

    // Wraps the bytes in a new Buffer2 for each call and so takes the in-place path. The IBuffer
    // path has to be called on converter_ directly.
    bool Build(const std::vector<uint8_t>& bytes,
               const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever>& retriever,
               std::shared_ptr<pipeline::Payload>* payload) {
        return converter_.TryBuildMessage(BufferOf(bytes), payloadTypes_, retriever, source_, payload);
    }

    // A packet of the given first bytes (header, CSRCs, extension) and `payload` bytes of 0x5a.
    static std::vector<uint8_t> Packet(const std::string& headerHex, size_t payloadLength) {
        // The spaces in the hex strings only separate the 32-bit words of the header for the
        // reader.
        std::vector<uint8_t> bytes = FromHex(headerHex);
        // For SRTP cases the filler also plays the authentication tag. The converter measures the
        // tag without checking it, so 0x5a bytes will do.
        bytes.insert(bytes.end(), payloadLength, 0x5a);
        return bytes;
    }

    // Holds the throttle setting found at construction until the destructor writes it back.
    const bool throttled_;
    // The fixed time shows up as the local timestamp of the payloads, which makes that field
    // comparable to a constant.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const parsing::RtpMessageReaderFactory readers_;
    // Members are built in declaration order, and this one uses readers_, clock_ and
    // bufferFactory_, so they have to stay above it.
    RtpBufferToPipelinePayloadConverter converter_{
        std::make_shared<parsing::RtpHeaderReader>(), readers_.CreateRtpReader(),
        std::make_shared<RtpMessageToPipelinePayloadConverter>(clock_), bufferFactory_};
    const std::shared_ptr<const system::IPrintable> source_ = std::make_shared<NamedSource>();
    // Used for plain RTP once the constructor has disabled it; srtp_ stays enabled and carries a
    // verified profile.
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> srtp_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    // Maps a payload type to its media value type and rtpmap. A packet whose type has no row here
    // is refused.
    PayloadTypeToMediaValueTypeAndRtpMap payloadTypes_;
};

// Each row gives a packet and the values that depend on it; values shared by all rows, such as
// sequence number and timestamp, are written straight into the checks.
TEST_F(RtpBufferToPipelinePayloadConverterTest, StampsThePayloadFromThePacket) {
    struct Case {
        std::string name;
        std::string header;
        size_t payloadLength;
        bool secure;
        MediaType type;
        int64_t duration;
        // Fixed header plus CSRC list, without the extension: 12 bytes, and 4 more for each CSRC,
        // so three CSRCs give 12 + 3 * 4 = 24.
        uint32_t headerSize;
        // Counts the extension's own 4-byte header as well as its words, so bede0002 gives 4 + 2 *
        // 4 = 12 and bede0001 gives 8.
        uint32_t extensionSize;
        // The bytes after the media payload. In the SRTP row the 110 bytes after the header are
        // 100 of payload and 10 of tag.
        uint32_t footerSize;
        pipeline::MediaMarker marker;
        pipeline::ExtendedMediaMarker extendedMarker;
        uint8_t csrcCount;
    };
    // In the first byte, 80 is version 2, the low four bits count the CSRCs and 0x10 announces an
    // extension. In the second, the top bit is the marker and the rest the payload type: e1 is
    // marker plus 97. After bede, an element starts with its id in the high four bits and its
    // length minus one in the low four, so 8004 is element 8 with the one-byte value 4, read as
    // kPostRoll.
    const std::vector<Case> cases = {
        {"VP8 without CSRCs or extension", "80600102 00000bb8 11223344", 1188, false, MediaType::kRtp, 40000, 12, 0, 0,
         pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 0},
        {"marker bit, H264", "80e10102 00000bb8 11223344", 100, false, MediaType::kRtp, 40000, 12, 0, 0,
         pipeline::MediaMarker::kLastPacketInFrame, pipeline::ExtendedMediaMarker::kNone, 0},
        {"opus", "806f0102 00000bb8 11223344", 60, false, MediaType::kRtp, 66666, 12, 0, 0,
         pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 0},
        {"PCMU", "80000102 00000bb8 11223344", 160, false, MediaType::kRtp, 66666, 12, 0, 0,
         pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 0},
        {"three CSRCs", "83600102 00000bb8 11223344 00000001 00000002 00000003", 10, false, MediaType::kRtp, 40000, 24,
         0, 0, pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 3},
        {"extension of two words", "90600102 00000bb8 11223344 bede0002 10aa2011 22000000", 10, false, MediaType::kRtp,
         40000, 12, 12, 0, pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 0},
        {"extended marker 1", "90600102 00000bb8 11223344 bede0001 80010000", 10, false, MediaType::kRtp, 40000, 12, 8,
         0, pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kLastPacketInSegment, 0},
        {"extended marker 4 after another element", "90600102 00000bb8 11223344 bede0001 10aa8004", 10, false,
         MediaType::kRtp, 40000, 12, 8, 0, pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kPostRoll, 0},
        {"only the first element 8 counts", "90600102 00000bb8 11223344 bede0001 80028004", 10, false, MediaType::kRtp,
         40000, 12, 8, 0, pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kPreRoll, 0},
        {"SRTP with a 10-byte tag", "80600102 00000bb8 11223344", 110, true, MediaType::kSrtp, 40000, 12, 0, 10,
         pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Packet(c.header, c.payloadLength);
        std::shared_ptr<pipeline::Payload> payload;
        // Dereferencing the payload below needs a successful build, so a failure has to end the
        // test here.
        ASSERT_TRUE(Build(bytes, c.secure ? srtp_ : plain_, &payload));
        EXPECT_EQ(payload->GetMediaType(), c.type);
        // The payload carries the same protocol whichever codec the table declares; here the codec
        // shows only in the duration.
        EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kTavrin);
        EXPECT_EQ(payload->GetDuration().count(), c.duration);
        EXPECT_EQ(payload->GetSequenceNumber(), 0x0102u);
        // The header's timestamp word 00000bb8 is 3000.
        EXPECT_EQ(payload->GetRtpTimeStamp(), 3000u);
        // The SSRC in the third header word becomes the payload identifier.
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), 0x11223344u);
        EXPECT_EQ(payload->GetLocalTimeStamp().count(), 5000000);
        // A lone packet starts its own segment, so both times come from the one clock reading.
        EXPECT_EQ(payload->GetSegmentStartTimeStamp(), payload->GetLocalTimeStamp());
        EXPECT_EQ(payload->GetTimeStamp(), pipeline::Payload::kTimeStampNotSet);
        EXPECT_EQ(payload->GetMarker(), c.marker);
        EXPECT_EQ(payload->GetExtendedMarker(), c.extendedMarker);
        // The payload keeps the whole packet, header and tag included; the sizes in the RTP info
        // tell where the media lies within it.
        EXPECT_EQ(payload->GetBuffer2().GetTotalSize(), bytes.size());
        const auto& info = payload->GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(payload->GetPayloadInfo().GetMediaType(), c.type);
        // The mask removes the marker bit that shares this byte: e1 becomes 0x61, which is 97.
        EXPECT_EQ(info.type, bytes[1] & 0x7f);
        EXPECT_EQ(info.headerSize, c.headerSize);
        EXPECT_EQ(info.extensionHeaderSize, c.extensionSize);
        EXPECT_EQ(info.footerSize, c.footerSize);
        EXPECT_EQ(info.contributingSrcCount, c.csrcCount);
        // The CSRC row lists 1, 2 and 3 in that order, so this also checks byte order and
        // position.
        for (uint8_t index = 0; index < c.csrcCount; ++index) {
            EXPECT_EQ(info.contributingSrcs[index], index + 1u);
        }
    }
}

TEST_F(RtpBufferToPipelinePayloadConverterTest, SharesTheDatagramInsteadOfCopyingIt) {
    memory::Buffer2 datagram = BufferOf(Packet("80600102 00000bb8 11223344", 1188));
    // The address has to be read before the move below, because the datagram can't be relied on
    // afterwards.
    const uint8_t* bytes = datagram.GetFragment(0).GetBytes();
    std::shared_ptr<pipeline::Payload> payload;
    ASSERT_TRUE(converter_.TryBuildMessage(std::move(datagram), payloadTypes_, plain_, source_, &payload));
    // An equal address proves that the payload refers to the received memory; a copy would pass
    // every size check but fail here.
    EXPECT_EQ(payload->GetBuffer2().GetFragment(0).GetBytes(), bytes);
    EXPECT_FALSE(payload->HasMediaDataAsIBuffer());
}

// The second header bytes 62, 64 and 65 are payload types 98, 100 and 101. The first two are
// declared as video and get 40000, the last as audio and gets 66666.
TEST_F(RtpBufferToPipelinePayloadConverterTest, ProtocolsOutsideTheTableGetADefaultDuration) {
    // VP9, rtx and telephone-event have no duration of their own; none of them may throw on the strand.
    const struct {
        std::string header;
        int64_t duration;
    } cases[] = {{"80620001 00000000 00000001", 40000},
                 {"80640001 00000000 00000001", 40000},
                 {"80650001 00000000 00000001", 66666}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::shared_ptr<pipeline::Payload> payload;
        ASSERT_TRUE(Build(Packet(c.header, 20), plain_, &payload));
        EXPECT_EQ(payload->GetDuration().count(), c.duration);
    }
}

// A bad marker value costs only the marker: the packet is still built, and one warning tells of
// it.
TEST_F(RtpBufferToPipelinePayloadConverterTest, InvalidExtendedMarkersStampNone) {
    // All three are element 8 with a one-byte value: 3, 9 and 255. None of them maps to a marker,
    // even though 3 lies between the accepted values 2 and 4.
    for (const std::string element : {"8003", "8009", "80ff"}) {
        SCOPED_TRACE(element);
        tavrin::test::CapturedWarnings warnings;
        std::shared_ptr<pipeline::Payload> payload;
        // Two zero bytes pad the element to the one word that bede0001 announces; without them the
        // extension would take in payload bytes.
        ASSERT_TRUE(Build(Packet("90600102 00000bb8 11223344 bede0001 " + element + "0000", 10), plain_, &payload));
        EXPECT_EQ(payload->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kNone);
        EXPECT_EQ(warnings.Count("ExtendedMediaMarker"), 1u);
    }
}

// The rows fail at successive stages: reading the fixed header, framing the whole message, and
// finding the payload type in the table.
TEST_F(RtpBufferToPipelinePayloadConverterTest, RefusesWhatIsNoUsableRtpPacket) {
    // The first row is one byte short of the 12-byte header. The second announces three CSRCs but
    // holds one, 16 bytes where 24 are needed. The third announces 4 extension words, 16 bytes,
    // and holds 4 bytes. The last is well formed, but its type 0x13 is 19, which has no row in the
    // table.
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string warning;
    } cases[] = {
        {"11 bytes", FromHex("80600102 00000bb8 112233"), "Unable to read Rtp Header from [test source]"},
        {"CSRCs past the end", FromHex("83600102 00000bb8 11223344 00000001"),
         "Unable to read Rtp Message from [test source]"},
        {"extension past the end", FromHex("90600102 00000bb8 11223344 bede0004 10aa0000"),
         "Unable to read Rtp Message from [test source]"},
        {"payload type not declared", Packet("80130102 00000bb8 11223344", 10),
         "Received an RTP Packet from [test source] with a Payload Type [19] that isn't registered in our SDP."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows expect the same text, so a repeated warning must not be held back.
        const tavrin::test::UnthrottledWarnings unthrottled;
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions expected;
        // Counting all drop reasons together, not just one, also catches a packet that two layers
        // each count.
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        std::shared_ptr<pipeline::Payload> payload;
        EXPECT_FALSE(Build(c.bytes, plain_, &payload));
        // A refusal must leave the caller's pointer as it was.
        EXPECT_EQ(payload, nullptr);
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 1u) << "counted once";
        EXPECT_TRUE(sink.Contains(c.warning));
    }
}

TEST_F(RtpBufferToPipelinePayloadConverterTest, TheIBufferFormBuildsTheSamePayload) {
    const std::vector<uint8_t> bytes = Packet("90e00102 00000bb8 11223344 bede0001 80010000", 30);
    // The IBuffer entry takes one contiguous buffer, so the packet is copied into it first.
    const auto contiguous = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
    contiguous->CopyDataToBuffer(0, bytes.data(), bytes.size());
    std::shared_ptr<pipeline::Payload> payload;
    ASSERT_TRUE(converter_.TryBuildMessage(std::shared_ptr<const memory::IBuffer>(contiguous), payloadTypes_, plain_,
                                           source_, &payload));
    EXPECT_EQ(payload->GetBuffer2().GetTotalSize(), bytes.size());
    EXPECT_EQ(payload->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
    // One extension word and its 4-byte header make 8, the same as on the Buffer2 path.
    EXPECT_EQ(payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 8u);
    // The second byte e0 is the marker bit plus payload type 96.
    EXPECT_EQ(payload->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);

    // Placed after the successful build so that the sink and the drop count see just the refused
    // packet.
    const tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink sink;
    const uint64_t dropsBefore = system::InputDropCounter::CountAll();
    // The header reader counts the drop, then the converter names the source.
    const auto shortBuffer = bufferFactory_->CreateBuffer(8, 8);
    EXPECT_FALSE(converter_.TryBuildMessage(std::shared_ptr<const memory::IBuffer>(shortBuffer), payloadTypes_, plain_,
                                            source_, &payload));
    EXPECT_EQ((system::InputDropCounter::CountAll() - dropsBefore), 1u);
    EXPECT_TRUE(
        sink.Contains("Unable to read Rtp Header from [test source]. Potentially this isn't a rtp message: 00 "
                      "00 00 00 00 00 00 00"));
}

// The datagram is framed in place; the IBuffer form cuts it into a message first. Both stamp the
// same payload and refuse the same packets, each refusal counted once.
TEST_F(RtpBufferToPipelinePayloadConverterTest, FramingInPlaceStampsWhatTheMessageFormStamps) {
    // Plain padding is counted by the last byte: 03 in the first row drops three bytes, while 09
    // exceeds the 4 bytes there are and is refused. The SRTP row with the padding bit is built
    // although the byte before its tag is 0x5a, or 90, so that byte isn't taken as a padding
    // count. A 10-byte tag alone is an empty but valid payload; 9 bytes can't hold the tag. The
    // last extension announces 12 bytes and has 8, which is refused for a profile other than bede
    // too.
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        bool secure;
        bool built;
    } cases[] = {
        {"padded", FromHex("a0600102 00000bb8 11223344 5a5a5a5a 5a000003"), false, true},
        {"CSRCs, extension and marker",
         Packet("92e10102 00000bb8 11223344 00000007 00000009 bede0002 10aa8002 00000000", 40), false, true},
        {"SRTP with extension", Packet("90600102 00000bb8 11223344 bede0001 80040000", 30), true, true},
        {"SRTP with CSRCs and padding bit", Packet("a1600102 00000bb8 11223344 00000005", 20), true, true},
        {"SRTP tag only", Packet("80600102 00000bb8 11223344", 10), true, true},
        {"SRTP shorter than its tag", Packet("80600102 00000bb8 11223344", 9), true, false},
        {"padding longer than the payload", FromHex("a0600102 00000bb8 11223344 5a000009"), false, false},
        {"version 1", Packet("40600102 00000bb8 11223344", 10), false, false},
        {"opaque extension past the end", Packet("90600102 00000bb8 11223344 12340003", 8), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tavrin::test::UnthrottledWarnings unthrottled;
        tavrin::test::CapturingLogSink sink;
        const auto retriever = c.secure ? srtp_ : plain_;
        const auto contiguous = bufferFactory_->CreateBuffer(c.bytes.size(), c.bytes.size());
        contiguous->CopyDataToBuffer(0, c.bytes.data(), c.bytes.size());
        uint64_t drops = system::InputDropCounter::CountAll();
        std::shared_ptr<pipeline::Payload> cut;
        ASSERT_EQ(converter_.TryBuildMessage(std::shared_ptr<const memory::IBuffer>(contiguous), payloadTypes_,
                                             retriever, source_, &cut),
                  c.built);
        // Taken before the second build, so that each path's drops are measured apart.
        const uint64_t cutDrops = system::InputDropCounter::CountAll() - drops;
        drops = system::InputDropCounter::CountAll();
        std::shared_ptr<pipeline::Payload> framed;
        ASSERT_EQ(Build(c.bytes, retriever, &framed), c.built);
        // Equal counts show that neither path skips or doubles a drop; the next check fixes the
        // number itself at none or one.
        EXPECT_EQ(system::InputDropCounter::CountAll() - drops, cutDrops);
        EXPECT_EQ(cutDrops, c.built ? 0u : 1u);
        // A refused packet leaves no payload to compare, so the field checks below would
        // dereference null.
        if (!c.built) {
            EXPECT_EQ(framed, nullptr);
            continue;
        }
        EXPECT_EQ(framed->GetMediaType(), cut->GetMediaType());
        EXPECT_EQ(framed->GetDuration(), cut->GetDuration());
        EXPECT_EQ(framed->GetSequenceNumber(), cut->GetSequenceNumber());
        EXPECT_EQ(framed->GetRtpTimeStamp(), cut->GetRtpTimeStamp());
        EXPECT_EQ(framed->GetPayloadIdentifier().GetValue(), cut->GetPayloadIdentifier().GetValue());
        EXPECT_EQ(framed->GetMarker(), cut->GetMarker());
        EXPECT_EQ(framed->GetExtendedMarker(), cut->GetExtendedMarker());
        EXPECT_EQ(framed->GetBuffer2().GetTotalSize(), c.bytes.size());
        const auto& framedInfo = framed->GetPayloadInfo().GetRtpInfo();
        const auto& cutInfo = cut->GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(framedInfo.type, cutInfo.type);
        EXPECT_EQ(framedInfo.padding, cutInfo.padding);
        EXPECT_EQ(framedInfo.headerSize, cutInfo.headerSize);
        EXPECT_EQ(framedInfo.extensionHeaderSize, cutInfo.extensionHeaderSize);
        EXPECT_EQ(framedInfo.footerSize, cutInfo.footerSize);
        // The loop below indexes both lists by one count, so a mismatch has to stop the test
        // first.
        ASSERT_EQ(framedInfo.contributingSrcCount, cutInfo.contributingSrcCount);
        for (uint8_t index = 0; index < cutInfo.contributingSrcCount; ++index) {
            EXPECT_EQ(framedInfo.contributingSrcs[index], cutInfo.contributingSrcs[index]);
        }
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
