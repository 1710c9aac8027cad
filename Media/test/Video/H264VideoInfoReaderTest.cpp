/*
 * Reads video information from single H.264 NAL units and compares it with hand-made streams and
 * with the output of ffprobe and ffmpeg. A reader remembers parameter sets and its place in the
 * access unit, so units must go to one reader in stream order and each test sequence starts with a
 * new one. The helpers write the bytes, wrap them in a pointer and build the reader. The last test
 * runs the external tools, so it needs ffmpeg with libx264 and ffprobe.
 */
#include "H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264VideoInfoReader.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/IBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::VideoMediaMarker;
using pipeline::video::VideoPayloadInfo;
using test::BitWriter;
using test::Bytes;
using test::SliceFields;
using test::SpsFields;

// The bit reader and the Golomb code reader are given the same decoder, so both skip emulation
// prevention bytes in the same way.
std::shared_ptr<H264BitStreamParser> NewParser(const std::shared_ptr<logging::Logger>& logger) {
    const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    return std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                                 std::make_shared<GolombCodeReader>(logger, decoder));
}

// The access unit detector gets a parser of its own, so the reader and the detector do not disturb
// each other's parsing.
std::shared_ptr<H264VideoInfoReader> NewReader() {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    return std::make_shared<H264VideoInfoReader>(logger, NewParser(logger),
                                                 std::make_shared<H264AccessUnitDetector>(logger, NewParser(logger)));
}

std::shared_ptr<const memory::DirectPointer> PointerTo(const Bytes& bytes) {
    // The array deleter is required because the pointer type names a single byte. The extra byte
    // lies outside the size given below, and the copy is skipped for empty input, whose data() may
    // be null.
    std::shared_ptr<uint8_t> block(new uint8_t[bytes.size() + 1], std::default_delete<uint8_t[]>());
    if (!bytes.empty()) {
        std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    return std::make_shared<memory::DirectPointer>(block, 0, bytes.size());
}

// Adds just the header byte; the payload must already contain its emulation prevention bytes.
Bytes Nal(uint8_t header, const Bytes& rbsp) {
    Bytes nal{header};
    nal.insert(nal.end(), rbsp.begin(), rbsp.end());
    return nal;
}

Bytes Sps(const SpsFields& fields) {
    return Nal(0x67, test::WriteSps(fields).ToRbspWithEmulationPrevention());
}

struct Expected {
    uint64_t width;
    uint64_t height;
    // Compared as a number: 1 stands for a key frame, 2 for the first unit of an access unit, 3
    // for both and 0 for neither.
    uint8_t marker;
    // Stays -1 for units that carry no frame number.
    int64_t frameNumber;
};

TEST(H264VideoInfoReaderTest, GivesThePictureSizeInForceTheMarkersAndTheFrameNumber) {
    SpsFields hd;
    // 120 macroblocks of 16 give a width of 1920 and 68 give a height of 1088. The bottom crop of
    // 4 units of 2 rows takes off 8, which leaves 1080.
    hd.widthMbsMinus1 = 119;
    hd.heightMapUnitsMinus1 = 67;
    hd.cropping = true;
    hd.crop = {0, 0, 0, 4};
    SpsFields interlaced;
    interlaced.id = 1;
    interlaced.widthMbsMinus1 = 119;
    // With field coding a map unit counts twice: 34 * 16 * 2 is 1088. A crop unit is then 4 rows
    // high, so 2 units remove the same 8 rows.
    interlaced.heightMapUnitsMinus1 = 33;
    interlaced.frameMbsOnly = false;
    interlaced.cropping = true;
    interlaced.crop = {0, 0, 0, 2};
    SpsFields leftCrop = hd;
    leftCrop.id = 2;
    // 8 units of 2 columns cut on the left turn 1920 into 1904, a width that tells this set from
    // the first.
    leftCrop.crop = {8, 0, 0, 4};
    // The first number is the set's own id and the second the SPS it refers to, here 0.
    const Bytes pps = Nal(0x68, BitWriter().Ue(0).Ue(0).Flag(false).Flag(false).ToRbspWithEmulationPrevention());
    // Refers to SPS 9, which no case sends.
    const Bytes ppsOfUnknownSps =
        Nal(0x68, BitWriter().Ue(1).Ue(9).Flag(false).Flag(false).ToRbspWithEmulationPrevention());
    SliceFields sliceFields;
    sliceFields.sliceType = 5;
    sliceFields.frameNum = 6;
    const Bytes slice = Nal(0x41, test::WriteSlice(hd, false, H264NalUnitType::kCodedSliceNonIdr, sliceFields));
    const Bytes sei = {0x06, 0x05, 0x01, 0xAA, 0x80};
    const Bytes aud = {0x09, 0xF0};
    // Ends after three bytes, too early for a size to be read.
    const Bytes brokenSps = {0x67, 0x42, 0x00};
    struct Case {
        const char* name;
        std::vector<std::pair<Bytes, Expected>> steps;
    };
    // In the last case the SPS with width 1904 arrived most recently, but the slice leads through
    // PPS 0 to SPS 0 and so reports 1920 again. In the case without parameter sets the delimiter
    // after the SEI opens another access unit, so both units have marker 2.
    const Case cases[] = {
        {"1080p",
         {{Sps(hd), {1920, 1080, 3, -1}},
          {pps, {1920, 1080, 0, -1}},
          {sei, {1920, 1080, 0, -1}},
          {slice, {1920, 1080, 0, 6}}}},
        {"fields", {{Sps(interlaced), {1920, 1080, 3, -1}}}},
        {"left crop", {{Sps(leftCrop), {1904, 1080, 3, -1}}}},
        {"nothing before the parameter sets", {{sei, {0, 0, 2, -1}}, {aud, {0, 0, 2, -1}}}},
        {"a broken SPS keeps the last size and is still a key frame",
         {{Sps(hd), {1920, 1080, 3, -1}}, {brokenSps, {1920, 1080, 3, -1}}}},
        {"a PPS of an unknown SPS keeps the last size",
         {{Sps(leftCrop), {1904, 1080, 3, -1}}, {ppsOfUnknownSps, {1904, 1080, 0, -1}}}},
        {"a slice names the set that gives its size",
         {{Sps(hd), {1920, 1080, 3, -1}},
          {pps, {1920, 1080, 0, -1}},
          {Sps(leftCrop), {1904, 1080, 3, -1}},
          {slice, {1920, 1080, 0, 6}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = NewReader();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Fresh for each step, so an expected value cannot be left over from the unit before.
            VideoPayloadInfo info;
            ASSERT_TRUE(reader->TryGetVideoInfo(PointerTo(c.steps[i].first), &info)) << i;
            const Expected& e = c.steps[i].second;
            EXPECT_EQ(info.displayDimensions.width, e.width) << i;
            EXPECT_EQ(info.displayDimensions.height, e.height) << i;
            // The storage size is the cropped size as well, not the full macroblock area such as
            // 1920x1088.
            EXPECT_EQ(info.storageDimensions, info.displayDimensions) << i;
            EXPECT_EQ(static_cast<int>(info.marker), e.marker) << i;
            EXPECT_EQ(info.frameNumber, e.frameNumber) << i;
            EXPECT_EQ(info.sourceDeviceFacingMode, pipeline::SourceDeviceFacingMode::kUndefined);
            // This also holds for the case written with frameMbsOnly false.
            EXPECT_EQ(info.interlacingMode, pipeline::video::InterlacingMode::kProgressive);
        }
    }
}

TEST(H264VideoInfoReaderTest, RefusesUnreadableHeadersAndLeavesTheInfo) {
    const auto reader = NewReader();
    EXPECT_TRUE(reader->IsSupported(pipeline::MediaProtocol::kH264));
    EXPECT_FALSE(reader->IsSupported(pipeline::MediaProtocol::kVp8));
    // The reader takes single units without start codes, so the Annex B form is not accepted.
    EXPECT_FALSE(reader->IsSupported(pipeline::MediaProtocol::kH264AnnexB));
    VideoPayloadInfo info;
    // Values that differ from the defaults, so that a partly written or reset info would be
    // noticed after the failures.
    info.frameNumber = 42;
    info.marker = VideoMediaMarker::kKeyFrame;
    const tavrin::test::CapturingLogSink lines;
    // 0x85 has the top bit of the header set, which makes the header invalid. Empty input is
    // refused as well.
    EXPECT_FALSE(reader->TryGetVideoInfo(PointerTo({0x85, 0x00}), &info));
    EXPECT_TRUE(lines.Contains("Errors during sequence NAL unit header parsing"));
    EXPECT_FALSE(reader->TryGetVideoInfo(PointerTo({}), &info));
    EXPECT_EQ(info.frameNumber, 42);
    EXPECT_EQ(info.marker, VideoMediaMarker::kKeyFrame);
}

// Sizes as ffprobe reports them, key frames at every SPS, frame numbers as ffmpeg's trace shows them.
TEST(H264VideoInfoReaderTest, AgreesWithFfprobeOnLibx264Streams) {
    // Sizes such as 322x242 and 178x98 are not multiples of 16, so they come out right only if the
    // crop is applied: 322 is coded as 336 columns. The other streams add repeated key frames, a
    // large picture and interlaced coding.
    const std::vector<std::vector<std::string>> encodings = {
        {"-i", "testsrc=size=322x242:rate=25", "-frames:v", "6", "-c:v", "libx264", "-profile:v", "high", "-g", "3",
         "-pix_fmt", "yuv420p"},
        {"-i", "testsrc2=size=1920x1080:rate=30", "-frames:v", "3", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p"},
        {"-i", "testsrc=size=720x576:rate=25", "-frames:v", "4", "-c:v", "libx264", "-x264-params", "interlaced=1",
         "-pix_fmt", "yuv420p"},
        // Crop units are those of 4:2:0, the only format the pipelines carry, so the comparison stays there.
        {"-i", "testsrc=size=178x98:rate=25", "-frames:v", "4", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding[1]);
        const std::string stream = test::EncodeWithFfmpeg(encoding);
        const auto probe =
            tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-i", "-", "-show_entries",
                                                "stream=width,height", "-of", "csv=p=0"},
                                               stream);
        ASSERT_EQ(probe.exitCode, 0) << probe.errors;
        const size_t comma = probe.output.find(',');
        ASSERT_NE(comma, std::string::npos) << probe.output;
        const uint64_t width = std::stoull(probe.output.substr(0, comma));
        // The conversion stops at the line end, so text after the height does no harm.
        const uint64_t height = std::stoull(probe.output.substr(comma + 1));
        const auto traced = test::TraceWithFfmpeg(stream);
        const auto units = test::SplitAnnexB(stream);
        // Units and trace entries are matched by index below, which means something only if both
        // lists have the same length.
        ASSERT_EQ(units.size(), traced.size());
        const auto reader = NewReader();
        for (size_t i = 0; i < units.size(); ++i) {
            VideoPayloadInfo info;
            ASSERT_TRUE(reader->TryGetVideoInfo(PointerTo(units[i]), &info));
            EXPECT_EQ(info.displayDimensions.width, width) << i;
            EXPECT_EQ(info.displayDimensions.height, height) << i;
            const auto marker = static_cast<uint8_t>(info.marker);
            EXPECT_EQ((marker & 1) != 0, traced[i].heading == "Sequence Parameter Set") << i;
            // A new packet in the trace stands for a new access unit. The test for i == 0 comes
            // first and keeps the index i - 1 valid.
            EXPECT_EQ((marker & 2) != 0, i == 0 || traced[i].packet != traced[i - 1].packet) << i;
            EXPECT_EQ(info.frameNumber, traced[i].Has("frame_num") ? traced[i].Get("frame_num") : -1) << i;
        }
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
