// Fragment markers of received coded-video RTP packets: first (2, 6 for a key frame), last (1), both
// or neither, by the payload formats of RFC 7741 (VP8), the VP9 draft's B and E bits and RFC 6184
// (H.264); and the packets that pass unmarked or are dropped.
#include "Video/FragmentMarkerGeneratorFilter.h"

#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/FragmentMarkerGeneratorFilterFactory.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "MediaTest/InputDropsSince.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Fec/FecOptions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using NullConverters =
    generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                            meta::TypeList<>, meta::TypeList<>>;

constexpr uint8_t kVp8Type = 96;
constexpr uint8_t kVp9Type = 98;
constexpr uint8_t kH264Type = 102;
constexpr uint8_t kOpusType = 111;
// RED and ULPFEC are left out of kPayloadTypes, so a filter can learn of these two types only from
// its FEC options.
constexpr uint8_t kRedType = 116;
constexpr uint8_t kUlpFecType = 117;

// Opus is listed although it is audio: a mapped type for which there is no fragment analyzer must
// be treated like an unknown one.
const FragmentMarkerGeneratorFilter::PayloadTypes kPayloadTypes{{kVp8Type, MediaProtocol::kVp8},
                                                                {kVp9Type, MediaProtocol::kVp9},
                                                                {kH264Type, MediaProtocol::kH264},
                                                                {kOpusType, MediaProtocol::kOpus}};

// An RTP packet: a 12-byte header, `extension` bytes of header extension, then the RTP payload.
std::shared_ptr<Payload> RtpPacket(uint8_t type, const std::vector<uint8_t>& rtpPayload, bool marker = false,
                                   size_t extension = 0, uint8_t fragMarker = 0) {
    // Fixed header in network order: version 2 without extension, marker bit and payload type,
    // sequence number 0x1234, time stamp 0x0bb8 = 3000, then a four-byte SSRC.
    std::vector<uint8_t> bytes{
        0x80, static_cast<uint8_t>((marker ? 0x80 : 0) | type), 0x12, 0x34, 0, 0, 0x0b, 0xb8, 0xde, 0xad, 0xbe, 0xef};
    // The extension size includes its own 4-byte header, so it has to be 0 or a multiple of four.
    // A value from 1 to 3 would make `extension - 4` wrap around.
    if (extension != 0) {
        bytes[0] |= 0x10;
        // The length field counts 32-bit words behind the extension header: 8 bytes of extension
        // give length 1 and four zero bytes of padding.
        bytes.insert(bytes.end(), {0xbe, 0xde, 0x00, static_cast<uint8_t>((extension - 4) / 4)});
        bytes.insert(bytes.end(), extension - 4, 0x00);
    }
    bytes.insert(bytes.end(), rtpPayload.begin(), rtpPayload.end());
    // The payload info describes the same layout as the bytes and must agree with them: with an
    // extension of 8, the RTP payload begins at byte 12 + 8 = 20.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = type;
    info.headerSize = 12;
    info.extensionHeaderSize = static_cast<uint32_t>(extension);
    pipeline::PayloadBuilder builder;
    // The protocol stays undefined, so the codec has to come from the payload type. The marker is
    // set twice, as the header bit above and as the payload's own marker, and both must say the
    // same.
    return builder.WithMediaType(MediaType::kRtp)
        .WithMediaProtocol(MediaProtocol::kUndefined)
        .WithSequenceNumber(0x1234)
        .WithMarker(marker ? MediaMarker::kLastPacketInFrame : MediaMarker::kNone)
        .WithMediaData(test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, MediaType::kRtp))
        .WithFragMarker(fragMarker)
        .BuildPayload();
}

// Holds the factories and logger the tests share. Filters are created inside the tests, so no
// filter outlives the test that uses it.
class FragmentMarkerGeneratorFilterTest : public ::testing::Test {
protected:
    // The payloads the filter passes on.
    std::vector<std::shared_ptr<Payload>> Apply(pipeline::ISharedPayloadFilter& filter,
                                                const std::shared_ptr<Payload>& payload) {
        // The callback writes to this local by reference, which works because the filter is
        // expected to call it before ApplyFilter returns. An empty result means the payload was
        // dropped.
        std::vector<std::shared_ptr<Payload>> passed;
        filter.ApplyFilter(payload, [&passed](const std::shared_ptr<Payload>& out) { passed.push_back(out); });
        return passed;
    }

    // Each call creates a new filter. FEC options are fixed at creation, so a test that varies
    // them needs one filter per setting.
    std::shared_ptr<pipeline::ISharedPayloadFilter> Filter(
        const boost::optional<protocol::rtp::fec::FecOptions>& fec = boost::none) const {
        return factory_.CreateFragmentMarkerGeneratorFilter(kPayloadTypes, fec, logger_);
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Marker", boost::none, false);
    // Built from the two factories above, so it must stay declared after them; members are
    // initialized in declaration order.
    const FragmentMarkerGeneratorFilterFactory factory_{bufferFactory_, payloadFactory_};
};

TEST_F(FragmentMarkerGeneratorFilterTest, EachCodecsFirstLastAndKeyFramePacketsGetTheirMarker) {
    const struct Case {
        const char* name;
        uint8_t type;
        // Starts at the payload descriptor, behind the RTP header. In the picture id row, 0x90
        // announces an extension byte, 0x80 in it a picture id, and the top bit of 0x81 a two-byte
        // id. The VP8 frame header is therefore the fifth byte, 0x50, whose lowest bit is 0: a key
        // frame.
        std::vector<uint8_t> rtpPayload;
        bool marker;
        size_t extension;
        // The values add up from 1 for the last packet, 2 for the first and 4 for a key frame, so
        // 7 is a whole key frame in one packet. The H.264 IDR rows show no 4: an IDR slice alone
        // gives 3, and the FU-A start of one (0x85: start bit, type 5) gives 2.
        uint8_t expected;
    } cases[] = {
        // VP8: S bit with partition 0 starts a frame, the RTP marker ends it, P = 0 is a key frame.
        {"VP8 whole key frame", kVp8Type, {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a}, true, 0, 7},
        {"VP8 first of a key frame", kVp8Type, {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a}, false, 0, 6},
        {"VP8 first of an inter frame", kVp8Type, {0x10, 0x51, 0x01, 0x00}, false, 0, 2},
        {"VP8 whole inter frame", kVp8Type, {0x10, 0x51, 0x01, 0x00}, true, 0, 3},
        {"VP8 key frame behind a picture id", kVp8Type, {0x90, 0x80, 0x81, 0x23, 0x50, 0x01, 0x00}, false, 0, 6},
        {"VP8 later partition start", kVp8Type, {0x11, 0x50, 0x01}, false, 0, 0},
        {"VP8 middle", kVp8Type, {0x00, 0xaa, 0xbb}, false, 0, 0},
        {"VP8 last", kVp8Type, {0x00, 0xaa, 0xbb}, true, 0, 1},
        {"VP8 behind a header extension", kVp8Type, {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a}, true, 8, 7},
        // VP9: B begins and E ends a frame.
        {"VP9 middle", kVp9Type, {0x00, 0xaa}, false, 0, 0},
        {"VP9 last", kVp9Type, {0x04, 0xaa}, true, 0, 1},
        {"VP9 first of an inter frame", kVp9Type, {0x08, 0x86, 0x00, 0x40}, false, 0, 2},
        // H.264: single NAL units and STAP-A are whole; FU-A carries S and E; only a sequence
        // parameter set starts a key frame.
        {"H.264 sequence parameter set", kH264Type, {0x67, 0x42, 0xc0, 0x1e}, false, 0, 7},
        {"H.264 single IDR slice", kH264Type, {0x65, 0x88, 0x84}, true, 0, 3},
        {"H.264 single inter slice", kH264Type, {0x41, 0x9a, 0x02}, true, 0, 3},
        {"H.264 STAP-A with parameter sets",
         kH264Type,
         {0x78, 0x00, 0x04, 0x67, 0x42, 0xc0, 0x1e, 0x00, 0x02, 0x68, 0xce},
         false,
         0,
         7},
        {"H.264 FU-A start", kH264Type, {0x7c, 0x85, 0x88, 0x84}, false, 0, 2},
        {"H.264 FU-A middle", kH264Type, {0x7c, 0x05, 0x11}, false, 0, 0},
        {"H.264 FU-A end", kH264Type, {0x7c, 0x45, 0x11}, true, 0, 1},
    };
    // One filter takes every row, so the analyzer has to be picked packet by packet from the
    // payload type, and no row may depend on the one before.
    const auto filter = Filter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packet = RtpPacket(c.type, c.rtpPayload, c.marker, c.extension);
        const auto passed = Apply(*filter, packet);
        // A fatal check, because the lines below index the first element; an empty result would
        // otherwise be read out of bounds.
        ASSERT_EQ(passed.size(), 1u);
        // Compared as int, since a failing comparison of uint8_t values would be printed as
        // characters.
        EXPECT_EQ(static_cast<int>(passed[0]->GetFragMarker()), static_cast<int>(c.expected));
        // Everything else is the packet's own.
        EXPECT_EQ(passed[0]->GetMediaData(), packet->GetMediaData());
        EXPECT_EQ(passed[0]->GetSequenceNumber(), packet->GetSequenceNumber());
        EXPECT_EQ(passed[0]->GetMarker(), packet->GetMarker());
        EXPECT_EQ(passed[0]->GetPayloadInfo().GetRtpInfo().type, c.type);
        // A packet already marked so passes as it is.
        const auto marked = RtpPacket(c.type, c.rtpPayload, c.marker, c.extension, c.expected);
        const auto again = Apply(*filter, marked);
        ASSERT_EQ(again.size(), 1u);
        // Shared pointers compare by address, so this demands the very same payload and not an
        // equal copy. For rows that expect 0, it also shows that a middle packet passes without
        // being rebuilt.
        EXPECT_EQ(again[0], marked);
    }
}

TEST_F(FragmentMarkerGeneratorFilterTest, PacketsItCannotMarkPassUnchangedOrAreDropped) {
    protocol::rtp::fec::FecOptions fec;
    fec.redPayloadType = kRedType;
    fec.fecPayloadType = kUlpFecType;
    pipeline::PayloadBuilder control;
    const std::shared_ptr<Payload> controlPayload =
        control.WithMediaType(MediaType::kControl).WithMediaProtocol(MediaProtocol::kUndefined).BuildPayload();
    // One RED byte naming the block's payload type, its top bit clear because no other block
    // follows, then the ten bytes of a ULPFEC header.
    const std::vector<uint8_t> redOfUlpFec{kUlpFecType, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // This payload has a valid type and header size but no buffer, so the missing data is the only
    // thing that can stop it.
    pipeline::rtp::RtpPayloadInfo bare;
    bare.type = kVp8Type;
    bare.headerSize = 12;
    pipeline::PayloadBuilder withoutData;
    const std::shared_ptr<Payload> dataless = withoutData.WithMediaType(MediaType::kRtp)
                                                  .WithPayloadInfo(pipeline::PayloadInfo(bare, MediaType::kRtp))
                                                  .BuildPayload();

    const struct Case {
        const char* name;
        std::shared_ptr<Payload> payload;
        boost::optional<protocol::rtp::fec::FecOptions> fec;
        bool passes;
        // A part of the message, so rows need not spell out how a payload prints. It is looked for
        // in the log when a reason is given, otherwise among the debug assertions; empty rows
        // expect neither an assertion nor a counted drop.
        std::string warning;
        // The reason a packet from the network is counted under; an assertion when null and warned.
        const char* reason;
    } cases[] = {
        {"control payload", controlPayload, boost::none, true, "", nullptr},
        {"FEC inside RED, with FEC options", RtpPacket(kRedType, redOfUlpFec), fec, true, "", nullptr},
        {"the same without FEC options", RtpPacket(kRedType, redOfUlpFec), boost::none, true,
         "Unsupported rtpPayloadType [116], for payload [", "rtp-unsupported-payload-type"},
        {"unknown payload type", RtpPacket(100, {0x10, 0x50}), fec, true, "Unsupported rtpPayloadType [100]",
         "rtp-unsupported-payload-type"},
        {"audio payload type", RtpPacket(kOpusType, {0xfc, 0xff}), boost::none, true,
         "Unsupported rtpPayloadType [111]", "rtp-unsupported-payload-type"},
        {"no data", dataless, boost::none, false, "] must have a buffer", nullptr},
        {"header only", RtpPacket(kVp8Type, {}), boost::none, false, "] must have a payload: ", "rtp-without-payload"},
        {"header and extension only", RtpPacket(kH264Type, {}, false, 8), boost::none, false,
         "] must have a payload: 90 66 12 34", "rtp-without-payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These three watchers have to exist before the filter runs: one collects debug
        // assertions, one is the baseline the drop counters are compared with, and one captures
        // the log lines.
        tavrin::test::ExpectedDebugAssertions expected;
        const tavrin::test::InputDropsSince drops;
        tavrin::test::CapturingLogSink log;
        const auto filter = Filter(c.fec);
        const auto passed = Apply(*filter, c.payload);
        if (c.passes) {
            ASSERT_EQ(passed.size(), 1u);
            // Compares addresses, so an unmarked packet has to leave as the object that came in.
            EXPECT_EQ(passed[0], c.payload);
        } else {
            EXPECT_TRUE(passed.empty());
        }
        if (c.reason != nullptr) {
            EXPECT_EQ(expected.Count(), 0u) << "remote input asserts nothing";
            // Exactly one counter may move, and by one. It also moves for unsupported payload
            // types, although those packets are passed on.
            EXPECT_EQ(drops.Moved(), (std::map<std::string, uint64_t>{{c.reason, 1}}));
            size_t lines = 0;
            // For the row with header and extension only, the message has to show the packet's
            // first bytes: 0x80 | 0x10 = 90, type 102 = 66, then the sequence number 12 34.
            for (const auto& line : log.Lines()) {
                lines += line.message.find(c.warning) != std::string::npos ? 1 : 0;
            }
            EXPECT_EQ(lines, 1u);
        } else if (c.warning.empty()) {
            EXPECT_EQ(expected.Count(), 0u);
            EXPECT_TRUE(drops.Moved().empty());
        } else {
            // A payload without a buffer cannot come from the network, so it is reported by an
            // assertion instead of a counter and a log line.
            EXPECT_EQ(expected.CountContaining(c.warning), 1u);
        }
    }

    // One byte beyond the header and extension is a payload to read.
    const auto filter = Filter();
    // The packet has 21 bytes, of which 20 are header and extension. The remaining 0x67 is a NAL
    // unit of type 7, a sequence parameter set, which is enough to be marked as a whole key frame.
    const auto passed = Apply(*filter, RtpPacket(kH264Type, {0x67}, false, 8));
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]->GetFragMarker(), 7);
}

TEST_F(FragmentMarkerGeneratorFilterTest, UnreadablePacketsPassWithAThrottledWarning) {
    tavrin::test::CapturingLogSink log;
    const tavrin::test::InputDropsSince drops;
    const auto filter = Filter();
    // NAL unit type 30 is none of the packetization modes.
    const auto unreadable = RtpPacket(kH264Type, {0x1e, 0x00});
    // Repeating the packet separates the two reports: the counter has to move each time, while the
    // log may get a single line.
    for (int i = 0; i < 3; ++i) {
        const auto passed = Apply(*filter, unreadable);
        ASSERT_EQ(passed.size(), 1u);
        EXPECT_EQ(passed[0], unreadable);
    }
    // Counted by message text, because other lines may be logged during the same run.
    size_t warnings = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("failed to TryReadFragmentFlagsOfUnit() for payload [") != std::string::npos) {
            ++warnings;
            EXPECT_EQ(line.level, static_cast<int>(logging::LogLevel::Warn));
            EXPECT_NE(line.message.find("with media protocol [H264]"), std::string::npos) << line.message;
        }
    }
    EXPECT_EQ(drops.Moved(), (std::map<std::string, uint64_t>{{"rtp-unreadable-fragment-flags", 3}}))
        << "each one counted, whether its line is written or not";
    // The throttle is the process's: a repeated run may find it closed.
    static bool ranBefore = false;
    // With the tests repeated in one process, a later run can start while the throttle is still
    // closed and see no line at all. The static flag survives between runs, so only the first one
    // demands exactly one.
    if (!ranBefore) {
        EXPECT_EQ(warnings, 1u);
    } else {
        EXPECT_LE(warnings, 1u);
    }
    ranBefore = true;
}

TEST_F(FragmentMarkerGeneratorFilterTest, FactoriesGiveEachFilterItsAnalyzersAndTheCodecFactorySharesItsOwn) {
    // The factory returns the filter interface; the cast reaches the concrete type, the one that
    // gives access to the analyzers.
    const auto first = std::dynamic_pointer_cast<FragmentMarkerGeneratorFilter>(Filter());
    const auto second = std::dynamic_pointer_cast<FragmentMarkerGeneratorFilter>(Filter());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Compares the containers by address: two filters made directly by this factory must not share
    // one, even though their contents correspond.
    EXPECT_NE(first->GetFragmentAnalyzers(), second->GetFragmentAnalyzers());
    // Four payload types are configured but there are only three analyzers, since Opus has none.
    EXPECT_EQ(first->GetFragmentAnalyzers()->size(), 3u);
    std::ostringstream printed;
    first->Print(&printed);
    EXPECT_EQ(printed.str(), "FragmentMarkerGeneratorFilter[]");

    const auto time = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The null arguments are collaborators that creating a fragment marker filter does not need. A
    // test that creates other filters from this factory may have to supply them.
    const CodecFiltersFactory codecs(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(time), time,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time), nullptr,
        std::make_shared<NullConverters>(), nullptr, nullptr, nullptr, logger_);
    const auto one = std::dynamic_pointer_cast<FragmentMarkerGeneratorFilter>(
        codecs.CreateFragmentMarkerGeneratorFilter(kPayloadTypes, boost::none));
    const auto two = std::dynamic_pointer_cast<FragmentMarkerGeneratorFilter>(
        codecs.CreateFragmentMarkerGeneratorFilter(kPayloadTypes, boost::none));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    // Here the opposite holds: the filters are separate objects, but both use the one set of
    // analyzers owned by the codec factory.
    EXPECT_EQ(one->GetFragmentAnalyzers(), codecs.GetFragmentAnalyzers());
    EXPECT_EQ(two->GetFragmentAnalyzers(), codecs.GetFragmentAnalyzers());
    // Checks that a filter with shared analyzers still marks packets, here a whole VP8 key frame.
    const auto passed = Apply(*one, RtpPacket(kVp8Type, {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a}, true));
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]->GetFragMarker(), 7);

    // The filter keeps its own copy of the payload types.
    auto types = kPayloadTypes;
    const auto filter = factory_.CreateFragmentMarkerGeneratorFilter(types, boost::none, logger_);
    // If the filter kept only a reference, type 96 would now be unknown and the packet would pass
    // with marker 0 instead of 1.
    types.clear();
    const auto marked = Apply(*filter, RtpPacket(kVp8Type, {0x00, 0xaa}, true));
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]->GetFragMarker(), 1);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
