// The assembly line of the send road as one stage, against the stages it joins (create, initialize,
// encrypt, serialize the header, tag, close) run one after the other: the same packets leave, byte
// for byte and field for field, libsrtp takes them, and the same ones are dropped with the same
// reports.
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"
#include "Rtp/EncryptingRtpStreamDestination.h"
#include "Rtp/HeaderSerializingRtpStreamDestination.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"
#include "Rtp/Parsing/RtpMessageWriter.h"
#include "Rtp/RedConversionFilter.h"
#include "Rtp/RtpAssemblyLineClosingFilter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPacketAssemblingFilter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using pipeline::rtp::RtpPayloadInfo;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;

// Goes into the packets made here and into each receiving session, which is opened for this one
// stream.
constexpr uint32_t kSsrc = 0x2a3b4c5d;
// The SHA1_80 profile that the key retriever offers below cuts the HMAC to 80 bits, hence ten
// bytes at the packet's end.
constexpr size_t kTagLength = 10;
// The type the conversions write for a wrapped packet. A packet that arrives with this type is
// already RED and is not wrapped again.
constexpr uint8_t kRedType = 120;

// Sixteen bytes of AES-128 key followed by fourteen of salt, the layout libsrtp expects. Both
// roads and the libsrtp receiver must be given the same bytes. The values wrap at 256: byte 27 is
// 0xfd and byte 28 is 0x04.
std::vector<uint8_t> KeyAndSalt() {
    std::vector<uint8_t> bytes(30);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(0x40 + 7 * i);
    }
    return bytes;
}

// Reads through a view, so a buffer in several fragments comes out as one run. The result is a
// copy and stays valid once the payload is changed or loses its data.
std::vector<uint8_t> BytesOf(const Payload& payload) {
    const memory::Buffer2& buffer = payload.GetBuffer2();
    std::vector<uint8_t> bytes(buffer.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(buffer), bytes.data(), 0, bytes.size());
    return bytes;
}

// The payload the send road carries for an RTP packet made by RtpTestPacket: the header fields in
// the payload and its info, and as data the whole packet or, as a subscription delivers it, what
// follows the fixed header and CSRCs.
std::shared_ptr<Payload> PayloadOf(const std::vector<uint8_t>& rtp, uint64_t extendedSequenceNumber, MediaType type,
                                   bool withHeader) {
    RtpPayloadInfo info;
    // The top bit of the second byte is the marker, so it is masked off the payload type.
    info.type = rtp[1] & 0x7f;
    info.contributingSrcCount = rtp[0] & 0x0f;
    for (size_t i = 0; i < info.contributingSrcCount; ++i) {
        // CSRCs are big-endian on the wire. The first byte is widened before the shift, because a
        // byte of 0x80 or more, promoted to int, would overflow when shifted by 24.
        info.contributingSrcs[i] = static_cast<uint32_t>(rtp[12 + 4 * i]) << 24 | rtp[13 + 4 * i] << 16 |
                                   rtp[14 + 4 * i] << 8 | rtp[15 + 4 * i];
    }
    // Fixed header and CSRCs without the extension: two sources give 12 + 8 = 20 bytes, the most,
    // fifteen, give 72.
    const size_t headerSize = 12 + 4 * info.contributingSrcCount;
    // Zero says that the data starts behind the fixed header and the CSRCs. The extension, if
    // there is one, is then the first thing in the data.
    info.headerSize = withHeader ? static_cast<uint32_t>(headerSize) : 0;
    // What is left of the full header length once the fixed part is taken off, so zero for a
    // packet without an extension.
    info.extensionHeaderSize =
        static_cast<uint32_t>(tavrin::protocol::test::RtpTestPacket::HeaderLength(rtp) - headerSize);
    const uint32_t timestamp = static_cast<uint32_t>(rtp[4]) << 24 | rtp[5] << 16 | rtp[6] << 8 | rtp[7];
    pipeline::PayloadBuilder builder;
    // The sequence number goes in at its full 64-bit width, roll-over count included, while the
    // packet's bytes hold only the low 16 bits.
    builder
        .WithMediaData(tavrin::protocol::test::BufferOf(
            withHeader ? rtp : std::vector<uint8_t>(rtp.begin() + static_cast<long>(headerSize), rtp.end())))
        .WithMediaType(type)
        .WithSequenceNumber(extendedSequenceNumber)
        .WithRtpTimeStamp(timestamp)
        .WithPayloadIdentifier(
            pipeline::PayloadIdentifier((uint64_t{0x77} << 32) | tavrin::protocol::test::RtpTestPacket::Ssrc(rtp)))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

// A test calls Reset first, which builds both roads, then Advance once for each packet, and only
// then sends equal payloads down each road to compare what comes out. The roll-over counter, the
// tag calculator and the header writer are shared by the two roads; the keychains are not.
class RtpPacketAssemblingFilterTest : public testing::Test {
protected:
    // Both roads over their own keychains of the same key, so that neither sees the other's state;
    // with RED, a conversion ahead of each: one that wraps, and one that leaves it to the line.
    void Reset(uint32_t rolloverCount, bool srtp, size_t additional, bool red = false) {
        // One counter serves both roads, so a single Advance moves them together and both protect
        // a packet under the same roll-over count.
        rolloverCounter_ = std::make_shared<RtpRolloverCounter>(rolloverCount);
        // Each call makes a new keychain, and this is called twice, once for each road. Without
        // SRTP it gives null, with which the assembler leaves the packet in clear. The starting
        // index is the roll-over count above 16 bits of sequence number: a count of 3 gives
        // 196608.
        const auto keychain = [&] {
            return srtp ? std::make_shared<RtpKeychain>(
                              std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_), retriever_,
                              RtpKeychain::kSupportedRtpKeyLabels, uint64_t{rolloverCount} << 16,
                              protocol::sdp::SdpMediaValueType::kVideo, logger_)
                        : nullptr;
        };
        const auto stagesKeychain = keychain();
        // Only types 96 and 97 are listed for wrapping, which is why the tests use 98 for a packet
        // that must pass unwrapped. The flag decides whether the filter wraps by itself or leaves
        // that to the assembly line.
        const auto conversion = [&](bool wrappedByLine) {
            return std::make_shared<RedConversionFilter>(
                std::unordered_set<sdp::SdpRtpPayloadType>{96, 97}, std::make_shared<fec::RedPayloadReader>(kRedType),
                std::make_shared<fec::RedPayloadWriter>(bufferFactory_), wrappedByLine);
        };
        // Reset runs again for each stream or case, so the stages of the run before must go first.
        stages_.clear();
        oneStage_.clear();
        std::shared_ptr<const RedConversionFilter> lineRed;
        if (red) {
            stages_.push_back(conversion(false));
            // The same filter object is placed ahead of the assembler and handed to it. The
            // assembler needs it to carry out the wrapping that this filter puts off, so two
            // separate instances would not be the same setup.
            const auto deferring = conversion(true);
            lineRed = deferring;
            oneStage_.push_back(deferring);
        }
        // The order matters from here on. The line must exist and hold the payload before it can
        // be encrypted, and the SRTP tag covers the header and the encrypted payload, so tagging
        // comes after both. The additional bytes are room kept for that tag.
        stages_.push_back(std::make_shared<RtpAssemblyLineCreatingFilter>(bufferFactory_, true, additional));
        stages_.push_back(std::make_shared<RtpAssemblyLineInitializingFilter>(
            RtpAssemblyLineInitializingFilter::CopyExtent::kThroughPayload, false, true, true, true, nullptr));
        if (srtp) {
            stages_.push_back(std::make_shared<EncryptingRtpStreamDestination>(
                nullptr, std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_), rolloverCounter_,
                bufferFactory_, stagesKeychain, logger_));
        }
        stages_.push_back(std::make_shared<HeaderSerializingRtpStreamDestination>(nullptr, writer_));
        if (srtp) {
            stages_.push_back(std::make_shared<AuthenticationTaggingRtpStreamDestination>(
                nullptr, tagCalculator_, rolloverCounter_, stagesKeychain, logger_));
        }
        stages_.push_back(std::make_shared<RtpAssemblyLineClosingFilter>());
        // Takes the same writer, tag calculator, counter and reserved size as the separate stages,
        // but a keychain of its own, so any difference in the output comes from the joined stage
        // itself.
        assembler_ = std::make_shared<RtpPacketAssemblingFilter>(
            bufferFactory_, additional, writer_, keychain(),
            std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_), tagCalculator_, rolloverCounter_, logger_,
            lineRed);
        oneStage_.push_back(assembler_);
    }

    using Stages = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<PayloadContainer&&>>>;

    // Through the stages one after the other; nothing when one of them dropped it.
    static std::optional<PayloadContainer> Through(const Stages& stages, const std::shared_ptr<Payload>& payload) {
        // Stays empty unless the last sink is reached, which is how a dropped packet shows.
        std::optional<PayloadContainer> out;
        // One sink for each stage plus a final one that stores the result. With two stages, sink 0
        // runs stage 0 into sink 1, sink 1 runs stage 1 into sink 2, and sink 2 fills the result.
        // The sinks refer to locals of this function, so the stages must pass packets on before
        // they return.
        std::vector<ContainerSink> sinks(stages.size() + 1);
        sinks.back() = ContainerSink([&out](PayloadContainer&& done) { out = std::move(done); });
        // The index is unsigned, so it is tested before it is lowered. For two stages the body
        // sees 1, then 0, and never goes below zero.
        for (size_t index = stages.size(); index-- > 0;) {
            sinks[index] = ContainerSink([&stages, &sinks, index](PayloadContainer&& container) {
                stages[index]->ApplyFilter(std::move(container), sinks[index + 1]);
            });
        }
        sinks.front()(PayloadContainer(payload));
        return out;
    }
    std::optional<PayloadContainer> ThroughStages(const std::shared_ptr<Payload>& payload) {
        return Through(stages_, payload);
    }
    std::optional<PayloadContainer> ThroughOneStage(const std::shared_ptr<Payload>& payload) {
        return Through(oneStage_, payload);
    }

    // The roll-over counter as its updating stage keeps it for each packet sent.
    void Advance(uint16_t sequenceNumber) {
        // Must run before the packet enters either road, since both read the count from this
        // counter. After 65535, a sequence number of 0 is estimated to belong to the next
        // roll-over, and the update makes that the current one.
        rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber,
                                                  rolloverCounter_->EstimateRolloverOffset(sequenceNumber));
    }

    // Members are initialized in the order they are declared, and the writer and the tag
    // calculator below are built from this factory, so it has to stay ahead of them.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RtpPacketAssemblingFilterTest", boost::none, false);
    // Offers one local key for the AES-128 SHA1_80 profile. Its succeeds flag can be turned off to
    // act out a connection whose keys are not there yet.
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> retriever_ = [] {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->candidates[protocol::crypto::CryptoType::Local] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(KeyAndSalt()), boost::none}};
        return retriever;
    }();
    const std::shared_ptr<const parsing::IRtpMessageWriter> writer_ =
        std::make_shared<parsing::RtpMessageWriter>(bufferFactory_, parsing::RtpHeaderExtensionWriter());
    const std::shared_ptr<RtpAuthenticationTagCalculator> tagCalculator_ =
        RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator();
    std::shared_ptr<RtpRolloverCounter> rolloverCounter_;
    Stages stages_;
    Stages oneStage_;
    // Also the last entry of the one-stage road. It is kept by its own type so that a test can ask
    // for its added size or call it directly.
    std::shared_ptr<RtpPacketAssemblingFilter> assembler_;
};

// Checks each packet twice: against the separate stages, field by field, and against libsrtp as an
// independent receiver. The second check would catch a mistake that both roads share.
TEST_F(RtpPacketAssemblingFilterTest, LeavesWhatTheStagesItJoinsLeaveAndLibsrtpTakesIt) {
    struct Stream {
        std::string name;
        bool srtp;
        uint32_t rolloverCount;
        uint16_t first;
        size_t count;
        uint8_t sources;
        bool extension;
        bool withHeader;
        MediaType type;
        bool red = false;
        uint8_t payloadType = 96;
    };
    // The starting numbers place the wrap inside several streams: 65533 with five packets runs
    // 65533, 65534, 65535, 0, 1. The RED rows with type 98, type 120 or SRTP-typed data are those
    // where the conversion must leave the packet alone.
    const Stream streams[] = {
        {"SRTP, media only, across the wrap", true, 0, 65533, 5, 0, false, false, MediaType::kRtp},
        {"SRTP, CSRCs and an extension in clear", true, 0, 7, 3, 2, true, false, MediaType::kRtp},
        {"SRTP, the whole packet as data, roll-over count 3", true, 3, 65534, 4, 1, true, true, MediaType::kRtp},
        {"SRTP, fifteen CSRCs", true, 0, 100, 2, 15, false, false, MediaType::kRtp},
        {"SRTP-typed data: tagged, not encrypted again", true, 0, 40, 2, 0, true, false, MediaType::kSrtp},
        {"RTP in clear", false, 0, 65535, 3, 1, true, false, MediaType::kRtp},
        {"RED, behind an extension", true, 0, 65534, 4, 0, true, false, MediaType::kRtp, true},
        {"RED, no extension, CSRCs", true, 0, 9, 3, 3, false, false, MediaType::kRtp, true},
        {"RED in clear", false, 0, 9, 3, 0, true, false, MediaType::kRtp, true},
        // The block goes at the extension's length from the data's start, here inside the header: a
        // packet no peer reads, the same either way.
        {"RED, the whole packet as data", true, 0, 9, 3, 1, true, true, MediaType::kRtp, true},
        {"RED, a type it does not wrap", true, 0, 9, 2, 0, true, false, MediaType::kRtp, true, 98},
        {"RED, already RED", true, 0, 9, 2, 0, true, false, MediaType::kRtp, true, kRedType},
        {"RED, SRTP-typed data", true, 0, 9, 2, 0, true, false, MediaType::kSrtp, true},
    };
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.name);
        Reset(stream.rolloverCount, stream.srtp, stream.srtp ? kTagLength : 0, stream.red);
        EXPECT_EQ(assembler_->GetPotentialSizeAddedToContainer(), stream.srtp ? kTagLength : 0u);
        // Begins at the stream's roll-over count, because the tag depends on it and a receiver
        // starting at zero would refuse packets sent under count 3. A new session for each stream
        // also keeps libsrtp's replay check from seeing repeated sequence numbers.
        tavrin::protocol::test::LibsrtpSession receiver(false, KeyAndSalt(),
                                                        tavrin::protocol::test::LibsrtpSession::Direction::Inbound,
                                                        kSsrc, stream.rolloverCount);
        // For count 3 and first number 65534 this is 196608 + 65534 = 262142. Two packets later it
        // is 262144, whose low 16 bits are 0 and whose count is 4.
        uint64_t extended = (uint64_t{stream.rolloverCount} << 16) + stream.first;
        for (size_t n = 0; n < stream.count; ++n, ++extended) {
            const auto sequenceNumber = static_cast<uint16_t>(extended);
            SCOPED_TRACE(sequenceNumber);
            // Empty, one-byte and longer payloads.
            std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(
                sequenceNumber, kSsrc, n == 0 ? 0 : 1 + n * 40, stream.sources, stream.extension);
            // Replaces the whole byte, so the marker bit is cleared along with setting the type.
            rtp[1] = stream.payloadType;
            Advance(sequenceNumber);
            const auto input = PayloadOf(rtp, extended, stream.type, stream.withHeader);
            const std::vector<uint8_t> handedIn = BytesOf(*input);
            // This road gets a payload built separately from the same bytes, so nothing a stage
            // does to its input can reach the other road.
            auto expected = ThroughStages(PayloadOf(rtp, extended, stream.type, stream.withHeader));
            auto sent = ThroughOneStage(input);
            ASSERT_TRUE(expected.has_value());
            ASSERT_TRUE(sent.has_value());
            ASSERT_NE(sent->payload, nullptr);
            // The line is closed: what leaves is a finished payload, with no assembly still open
            // beside it.
            EXPECT_FALSE(sent->assemblyLinePayload.has_value());
            const Payload& ours = *sent->payload;
            const Payload& theirs = *expected->payload;
            EXPECT_EQ(BytesOf(ours), BytesOf(theirs));
            // Whatever the fragments of the input, the packet leaves as one contiguous piece.
            EXPECT_EQ(ours.GetBuffer2().GetNumberOfFragments(), 1u);
            EXPECT_EQ(ours.GetMediaType(), theirs.GetMediaType());
            EXPECT_EQ(ours.GetPayloadInfo().GetMediaType(), theirs.GetPayloadInfo().GetMediaType());
            const RtpPayloadInfo& info = ours.GetPayloadInfo().GetRtpInfo();
            const RtpPayloadInfo& their = theirs.GetPayloadInfo().GetRtpInfo();
            EXPECT_EQ(info.type, their.type);
            EXPECT_EQ(info.headerSize, their.headerSize);
            EXPECT_EQ(info.extensionHeaderSize, their.extensionHeaderSize);
            EXPECT_EQ(info.footerSize, their.footerSize);
            EXPECT_EQ(info.padding, their.padding);
            EXPECT_EQ(info.contributingSrcCount, their.contributingSrcCount);
            EXPECT_EQ(info.contributingSrcs, their.contributingSrcs);
            EXPECT_EQ(ours.GetSequenceNumber(), extended);
            EXPECT_EQ(ours.GetRtpTimeStamp(), theirs.GetRtpTimeStamp());
            EXPECT_EQ(ours.GetPayloadIdentifier(), theirs.GetPayloadIdentifier());
            // Built in its own line: what was handed in keeps its bytes.
            EXPECT_EQ(BytesOf(*input), handedIn);
            std::vector<uint8_t> packet = BytesOf(ours);
            // All three conditions are needed: the stream has a conversion, the data is still
            // plain RTP, and the type is one the conversion lists. Of the types used here, only 96
            // is listed.
            const bool wrapped = stream.red && stream.type == MediaType::kRtp && stream.payloadType == 96;
            EXPECT_EQ(info.type, wrapped ? kRedType : stream.payloadType);
            if (!stream.srtp) {
                // A RED packet with a single block gains one byte, the block header, so it is
                // longer than the source and cannot equal it.
                EXPECT_EQ(packet.size(), rtp.size() + (wrapped ? 1 : 0));
                EXPECT_EQ(packet == rtp, !wrapped);
            } else if (stream.type == MediaType::kRtp && !(wrapped && stream.withHeader)) {
                // Forty-one payload bytes behind a bare 12-byte header make 53, and 63 with the
                // tag, or 64 when wrapped. SRTP-typed data does not get here: it was tagged
                // without being encrypted, so decrypting it would not give back the source.
                ASSERT_EQ(packet.size(), rtp.size() + (wrapped ? 1 : 0) + kTagLength);
                // Works in place: it checks the tag, decrypts and cuts the tag off, which is why
                // the vector can then be compared with the source packet.
                ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok);
                EXPECT_EQ(packet == rtp, !wrapped);
            }
        }
    }
}

// A packet the stages behind let go of is the payload the next one is built in: each leaves with
// its own bytes and fields, none of the one before, and one still held elsewhere is never changed.
TEST_F(RtpPacketAssemblingFilterTest, APacketLetGoIsReusedForTheNextAndOneStillHeldIsLeftAsItIs) {
    struct Packet {
        bool kept;  // held by the sink after it returns
        bool marker;
        bool traceFlag;
        size_t length;
        MediaType type;
    };
    // Long and short, marked and unmarked, traced and untraced packets follow one another, so that
    // anything left over from the packet before would show. Kept packets stand before both kept
    // and released ones, so reuse has to stop and start again.
    const Packet packets[] = {
        {false, true, true, 40, MediaType::kRtp},   {false, false, false, 0, MediaType::kRtp},
        {true, true, false, 120, MediaType::kRtp},  {false, false, true, 7, MediaType::kSrtp},
        {true, false, false, 60, MediaType::kRtp},  {true, true, true, 33, MediaType::kRtp},
        {false, false, false, 90, MediaType::kRtp}, {false, true, false, 1, MediaType::kRtp},
    };
    Reset(0, true, kTagLength);
    // One session takes the whole run, since the sequence numbers go on from packet to packet and
    // cross the wrap at the third.
    tavrin::protocol::test::LibsrtpSession receiver(
        false, KeyAndSalt(), tavrin::protocol::test::LibsrtpSession::Direction::Inbound, kSsrc, 0);
    struct Held {
        std::shared_ptr<Payload> payload;
        std::vector<uint8_t> bytes;
        uint64_t sequenceNumber;
    };
    std::vector<Held> held;
    // A bare pointer, used only to compare identity. A shared pointer here would itself hold the
    // payload and so prevent the reuse being tested.
    const Payload* previous = nullptr;
    // Starts as true so that the first packet, which has no predecessor, is expected to differ
    // from the null pointer above.
    bool previousKept = true;
    uint64_t extended = 65534;
    for (const Packet& packet : packets) {
        const auto sequenceNumber = static_cast<uint16_t>(extended);
        SCOPED_TRACE(sequenceNumber);
        const std::vector<uint8_t> rtp =
            tavrin::protocol::test::RtpTestPacket::Make(sequenceNumber, kSsrc, packet.length, 0, true);
        Advance(sequenceNumber);
        // Called twice for each packet, giving each road its own input with equal fields. Duration
        // and local time differ between packets, so a value carried over from an earlier one
        // cannot pass unnoticed.
        const auto make = [&] {
            pipeline::PayloadBuilder builder(PayloadOf(rtp, extended, packet.type, false));
            builder.WithMarker(packet.marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
                .WithTraceFlag(packet.traceFlag)
                .WithDuration(Payload::Duration(static_cast<int64_t>(packet.length)))
                .WithLocalTimeStamp(Payload::TimeStamp(static_cast<int64_t>(extended)));
            return builder.BuildPayloadWithMoving();
        };
        const auto expected = ThroughStages(make());
        ASSERT_TRUE(expected.has_value());
        const Payload& theirs = *expected->payload;
        const Payload* sent = nullptr;
        std::vector<uint8_t> bytes;
        // Calls the assembler directly, because Through stores the outgoing container and would
        // keep each payload alive. The bytes are copied inside the sink, while the data is still
        // there.
        assembler_->ApplyFilter(PayloadContainer(make()), ContainerSink([&](PayloadContainer&& container) {
                                    sent = container.payload.get();
                                    bytes = BytesOf(*container.payload);
                                    if (packet.kept) {
                                        held.push_back({container.payload, bytes, extended});
                                    }
                                }));
        ASSERT_NE(sent, nullptr);
        // Packet 1 must come in the payload of packet 0, which was released. Packet 3 must not
        // come in that of packet 2, which is still held.
        EXPECT_EQ(sent == previous, !previousKept);
        EXPECT_EQ(bytes, BytesOf(theirs));
        // Let go here, the payload waits without its data.
        EXPECT_EQ(sent->HasMediaDataAsBuffer2(), packet.kept);
        // The fields can be compared only while the test holds the payload; for a released packet,
        // only the bytes copied in the sink are checked.
        if (packet.kept) {
            const Payload& ours = *held.back().payload;
            EXPECT_EQ(ours.GetMediaType(), theirs.GetMediaType());
            EXPECT_EQ(ours.GetPayloadInfo().GetMediaType(), theirs.GetPayloadInfo().GetMediaType());
            EXPECT_EQ(ours.GetPayloadInfo().GetRtpInfo().footerSize, theirs.GetPayloadInfo().GetRtpInfo().footerSize);
            EXPECT_EQ(ours.GetSequenceNumber(), extended);
            EXPECT_EQ(ours.GetMarker(), theirs.GetMarker());
            EXPECT_EQ(ours.GetTraceFlag(), packet.traceFlag);
            EXPECT_EQ(ours.GetDuration(), Payload::Duration(static_cast<int64_t>(packet.length)));
            EXPECT_EQ(ours.GetLocalTimeStamp(), Payload::TimeStamp(static_cast<int64_t>(extended)));
        }
        // SRTP-typed data is tagged but not encrypted here, so it is kept from the receiver. The
        // gap this leaves in the sequence does not stop libsrtp from taking later packets.
        if (packet.type == MediaType::kRtp) {
            std::vector<uint8_t> unprotected = bytes;
            ASSERT_EQ(receiver.Unprotect(&unprotected), srtp_err_status_ok);
            ASSERT_EQ(unprotected.size(), rtp.size());
            // The first two bytes are left out: the marker has its bit in the second one, and it
            // is set on the payload and not in the source packet.
            EXPECT_TRUE(std::equal(rtp.begin() + 2, rtp.end(), unprotected.begin() + 2));
        }
        previous = sent;
        previousKept = packet.kept;
        ++extended;
    }
    ASSERT_EQ(held.size(), 3u);
    // Checked after the whole run, when later packets have been built, so a held payload that was
    // wrongly reused would show the bytes or number of another packet.
    for (const Held& one : held) {
        EXPECT_EQ(BytesOf(*one.payload), one.bytes);
        EXPECT_EQ(one.payload->GetSequenceNumber(), one.sequenceNumber);
    }
}

// Data in an IBuffer is wrapped by the conversion itself, which fails on it as it did before the
// line took the wrapping over.
TEST_F(RtpPacketAssemblingFilterTest, RedDataInAnIBufferIsLeftToTheConversion) {
    Reset(0, true, kTagLength, true);
    const std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(5, kSsrc, 30);
    Advance(5);
    const auto buffer = std::make_shared<memory::BufferFactory>()->CreateBuffer(18, 18);
    // Takes the fields of an ordinary RTP payload and swaps its data for the IBuffer, so the kind
    // of data is what sets it apart from payloads the conversion accepts.
    const auto payloadWithIBuffer = [&] {
        pipeline::PayloadBuilder builder;
        builder.WithPayload(PayloadOf(rtp, 5, MediaType::kRtp, false), std::shared_ptr<const memory::IBuffer>(buffer));
        return builder.BuildPayloadWithMoving();
    };
    // Each road gets a new payload, and both must throw. In the one-stage road the conversion
    // stands first and must not leave this data to the assembler.
    EXPECT_ANY_THROW(ThroughStages(payloadWithIBuffer()));
    EXPECT_ANY_THROW(ThroughOneStage(payloadWithIBuffer()));
}

// Runs each case down both roads and expects the same outcome, the same number of debug assertions
// and, where one is named, the same warning.
TEST_F(RtpPacketAssemblingFilterTest, DropsWhatTheStagesDropWithTheirReports) {
    struct Case {
        std::string name;
        size_t payloadLength;
        bool keys;
        size_t additional;
        bool sent;
        size_t debugAssertions;
        const char* warning;
    };
    // The two lengths around 8192 pin the limit from both sides. In the last case 2036 payload
    // bytes and a 12-byte header fill the 2048-byte line exactly; with nothing reserved, the
    // ten-byte tag does not fit. That drop is told by a warning and not by a debug assertion.
    const Case cases[] = {
        {"payload of the scratch buffer's size", 8192, true, kTagLength, true, 0, nullptr},
        {"payload one byte beyond", 8193, true, kTagLength, false, 1, nullptr},
        {"no keys yet", 20, false, kTagLength, false, 1, nullptr},
        // Media-only data that fills a 2048-byte line with its header, no room reserved.
        {"no room for the tag", 2048 - 12, true, 0, false, 0,
         "No room for the [10]-byte SRTP tag on the assembly line; packet dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set ahead of Reset, so the keychains built there find the retriever already in the state
        // the case calls for.
        retriever_->succeeds = c.keys;
        const std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(9, kSsrc, c.payloadLength);
        for (const bool oneStage : {false, true}) {
            SCOPED_TRACE(oneStage ? "one stage" : "stages");
            // Rebuilt for each road, so the second run starts from the same counter and keychain
            // state as the first.
            Reset(0, true, c.additional);
            Advance(9);
            // The log sink and the assertion counter are created before the packet is sent and
            // live for one run, so a report from one road cannot count for the other.
            const tavrin::test::CapturingLogSink log;
            tavrin::test::ExpectedDebugAssertions expected;
            const auto payload = PayloadOf(rtp, 9, MediaType::kRtp, false);
            const auto out = oneStage ? ThroughOneStage(payload) : ThroughStages(payload);
            EXPECT_EQ(out.has_value(), c.sent);
            EXPECT_EQ(expected.Count(), c.debugAssertions);
            if (c.warning != nullptr) {
                EXPECT_TRUE(log.Contains(c.warning));
            }
        }
    }
    // The last case leaves the flag true already; setting it here keeps the part below independent
    // of the table's order.
    retriever_->succeeds = true;

    // What is not RTP passes as it came.
    Reset(0, true, kTagLength);
    // Only the media type is set, with no data and no RTP info, so the stage has to decide by the
    // type before it looks at anything else.
    pipeline::PayloadBuilder control;
    control.WithMediaType(MediaType::kControl);
    const auto payload = control.BuildPayloadWithMoving();
    const auto out = ThroughOneStage(payload);
    ASSERT_TRUE(out.has_value());
    // Compares pointers: the very same payload comes out, not a copy with equal contents.
    EXPECT_EQ(out->payload, payload);
    EXPECT_FALSE(out->assemblyLinePayload.has_value());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
