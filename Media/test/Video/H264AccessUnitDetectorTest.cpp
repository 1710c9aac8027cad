/*
 * Tests a detector that tells whether the NAL unit just added begins an access unit, and a filter
 * that puts an access unit delimiter in front of payloads marked as the first of one. The detector
 * keeps state: parameter sets have to come before the slices that use them, and an answer depends
 * on the units added earlier, so units go in by stream order and the answer is read after each.
 * Hand-written sequences pin single rules; encoder streams are compared with ffmpeg's packets. The
 * filter tests use fixed metadata to show what is copied and what changes.
 */
#include "H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDelimiterInserterFilter.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::BitWriter;
using test::Bytes;
using test::SliceFields;
using test::SpsFields;

// A new detector knows no parameter sets and has no earlier unit to compare with. Its bit reader
// and Golomb reader share one decoder, so both skip emulation-prevention bytes in the same way.
std::shared_ptr<H264AccessUnitDetector> NewDetector() {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    return std::make_shared<H264AccessUnitDetector>(
        logger, std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                                      std::make_shared<GolombCodeReader>(logger, decoder)));
}

// Expects an RBSP that already has its emulation-prevention bytes. No start code is added, because
// the detector is given bare NAL units.
Bytes Nal(uint8_t header, const Bytes& rbsp) {
    Bytes nal{header};
    nal.insert(nal.end(), rbsp.begin(), rbsp.end());
    return nal;
}

// A unit to add and the answer expected straight after it.
struct Step {
    Bytes nal;
    bool first;
};

TEST(H264AccessUnitDetectorTest, FindsTheFirstNalUnitOfEachAccessUnit) {
    SpsFields frames;
    SpsFields fields;
    // A slice header carries field_pic_flag and bottom_field_flag only if frame_mbs_only_flag is 0
    // in its SPS, so the field slices below need an SPS of their own.
    fields.frameMbsOnly = false;
    const Bytes sps = Nal(0x67, test::WriteSps(frames).ToRbspWithEmulationPrevention());
    const Bytes fieldSps = Nal(0x67, test::WriteSps(fields).ToRbspWithEmulationPrevention());
    // PPS 0, which refers to SPS 0, with CAVLC coding and no extra picture order count fields in
    // the slice headers. Both SPS variants are used with this one PPS.
    const Bytes pps = Nal(0x68, BitWriter().Ue(0).Ue(0).Flag(false).Flag(false).ToRbspWithEmulationPrevention());
    const Bytes sei = {0x06, 0x05, 0x01, 0xAA, 0x80};
    const Bytes aud = {0x09, 0xF0};
    const Bytes filler = {0x0C, 0xFF, 0x80};
    // Header 0x65 is nal_ref_idc 3 with type 5. Slices that agree in frameNum and idrPicId belong
    // to one picture; firstMb may differ between them.
    const auto idr = [&](uint32_t frameNum, uint32_t idrPicId, uint32_t firstMb = 0) {
        SliceFields f;
        f.firstMb = firstMb;
        f.frameNum = frameNum;
        f.idrPicId = idrPicId;
        return Nal(0x65, test::WriteSlice(frames, false, H264NalUnitType::kCodedSliceIdr, f));
    };
    // The header is a parameter so that nal_ref_idc can vary while the type stays 1: 0x41, 0x21
    // and 0x01 carry 2, 1 and 0. Slice type 5 is a P slice in a picture of P slices.
    const auto slice = [&](uint8_t header, uint32_t frameNum, uint32_t pocLsb = 0) {
        SliceFields f;
        f.sliceType = 5;
        f.frameNum = frameNum;
        f.pocLsb = pocLsb;
        return Nal(header, test::WriteSlice(frames, false, H264NalUnitType::kCodedSliceNonIdr, f));
    };
    // The two fields of a frame share frame_num, so the bottom flag alone has to separate them.
    const auto field = [&](uint32_t frameNum, bool bottom) {
        SliceFields f;
        f.frameNum = frameNum;
        f.fieldPic = true;
        f.bottomField = bottom;
        return Nal(0x41, test::WriteSlice(fields, false, H264NalUnitType::kCodedSliceNonIdr, f));
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A slice begins an access unit when it differs from the previous slice in a field that
    // identifies the picture. In the first case the second IDR slice differs only in firstMb (40)
    // and stays, while the third has idrPicId 1 and begins a new one. For nal_ref_idc the value
    // counts only as zero or not: 2 then 1 is no change, 1 then 0 is. Units that are refused, such
    // as an empty one or a slice without parameter sets, do not use up the place of the first
    // unit.
    const Case cases[] = {
        {"parameter sets, SEI and an IDR picture of two slices, then another IDR picture",
         {{sps, true}, {pps, false}, {sei, false}, {idr(0, 0), false}, {idr(0, 0, 40), false}, {idr(0, 1), true}}},
        {"an SEI after a slice, then the next slice",
         {{sps, true}, {pps, false}, {idr(0, 0), false}, {sei, true}, {slice(0x41, 1), false}}},
        {"delimiters, parameter sets in a row",
         {{aud, true}, {aud, true}, {sps, false}, {sps, true}, {pps, false}, {pps, false}, {sps, true}}},
        {"a non-IDR slice then an IDR slice", {{sps, true}, {pps, false}, {slice(0x41, 1), false}, {idr(1, 0), true}}},
        {"nal_ref_idc 2 then 1, then 0",
         {{sps, true}, {pps, false}, {slice(0x41, 1), false}, {slice(0x21, 1), false}, {slice(0x01, 1), true}}},
        {"a new frame_num, a new order count",
         {{sps, true}, {pps, false}, {slice(0x41, 1, 2), false}, {slice(0x41, 2, 2), true}, {slice(0x41, 2, 4), true}}},
        {"two top-field slices, then the bottom field",
         {{fieldSps, true}, {pps, false}, {field(3, false), false}, {field(3, false), false}, {field(3, true), true}}},
        {"filler data cannot begin an access unit",
         {{sps, true}, {pps, false}, {idr(0, 0), false}, {filler, false}, {slice(0x41, 1), false}}},
        {"the first NAL unit accepted begins one, whatever its type", {{filler, true}, {filler, false}}},
        {"a slice without its parameter sets is not accepted", {{idr(0, 0), false}, {sps, true}}},
        {"a header with forbidden_zero_bit set keeps the state",
         {{sps, true}, {pps, false}, {idr(0, 0), false}, {Bytes{0xE5, 0x88}, false}, {idr(0, 0, 8), false}}},
        {"an empty NAL unit", {{Bytes{}, false}, {sps, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // State must not carry over between cases, as parameter sets left from one would make the
        // slices of the next acceptable.
        const auto detector = NewDetector();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // For the empty unit, data() may be a null pointer, passed with size 0.
            detector->AddNalUnit(c.steps[i].nal.data(), c.steps[i].nal.size());
            EXPECT_EQ(detector->IsFirstNalUnitInAccessUnit(), c.steps[i].first) << "NAL unit " << i;
        }
    }
}

TEST(H264AccessUnitDetectorTest, LogsUnreadableAndUnrecognizedNalUnits) {
    const auto detector = NewDetector();
    const tavrin::test::CapturingLogSink lines;
    // The top bit of 0x80 is forbidden_zero_bit. The log line is expected to show the whole unit
    // in hex, not just its header.
    const Bytes bad = {0x80, 0x1F, 0xA0};
    detector->AddNalUnit(bad.data(), bad.size());
    EXPECT_TRUE(lines.Contains("forbidden_zero_bit is not zero in NAL unit: 80 1F A0"));
    const Bytes filler = {0x0C, 0xFF};
    const Bytes sei = {0x06, 0x05, 0x01, 0xAA, 0x80};
    detector->AddNalUnit(filler.data(), filler.size());
    detector->AddNalUnit(sei.data(), sei.size());
    // The filler was the first unit accepted and so began the access unit, which the SEI then
    // joins.
    EXPECT_FALSE(detector->IsFirstNalUnitInAccessUnit());
    EXPECT_TRUE(lines.Contains("Unrecognized NAL unit type [Filler data]"));
    // Ends right after profile_idc, so the parser runs out of data at the next field.
    const Bytes badSps = {0x67, 0x42};
    detector->AddNalUnit(badSps.data(), badSps.size());
    EXPECT_TRUE(lines.Contains("Error parsing SPS NAL unit: 67 42"));
}

// Access units found by the detector, each checked against ffmpeg's packets.
size_t CountAccessUnitsAsFfmpeg(const std::string& stream) {
    const auto traced = test::TraceWithFfmpeg(stream);
    const auto units = test::SplitAnnexB(stream);
    // An ASSERT cannot be used in a function that returns a value, so the loop below is also
    // bounded by both sizes.
    EXPECT_EQ(units.size(), traced.size());
    const auto detector = NewDetector();
    size_t accessUnits = 0;
    for (size_t i = 0; i < units.size() && i < traced.size(); ++i) {
        detector->AddNalUnit(units[i].data(), units[i].size());
        // A change of packet number marks a new access unit. The test for i == 0 comes first so
        // that traced[i - 1] is not read there.
        const bool first = i == 0 || traced[i].packet != traced[i - 1].packet;
        EXPECT_EQ(detector->IsFirstNalUnitInAccessUnit(), first) << "NAL unit " << i << " " << traced[i].heading;
        // Counts by ffmpeg's packets, not by the detector's answers, so a wrong answer fails the
        // expectation above and leaves the returned total unchanged.
        accessUnits += first ? 1 : 0;
    }
    return accessUnits;
}

// Access units as ffmpeg's own parser splits libx264 streams into packets.
TEST(H264AccessUnitDetectorTest, AgreesWithFfmpegOnTheAccessUnitsOfEncoderStreams) {
    // The position of the arguments matters: entry 1 is the source shown in the trace and entry 3
    // the frame count that is compared below. The options bring in several slices per picture,
    // B-frames, interlaced coding, frequent key frames and delimiters.
    const std::vector<std::vector<std::string>> encodings = {
        {"-i", "testsrc2=size=640x360:rate=30", "-frames:v", "10", "-c:v", "libx264", "-profile:v", "main", "-slices",
         "4", "-bf", "2", "-pix_fmt", "yuv420p"},
        {"-i", "testsrc=size=320x240:rate=25", "-frames:v", "8", "-c:v", "libx264", "-x264-params",
         "interlaced=1:slices=2:keyint=4", "-pix_fmt", "yuv420p"},
        {"-i", "testsrc=size=352x288:rate=25", "-frames:v", "8", "-c:v", "libx264", "-profile:v", "baseline",
         "-pix_fmt", "yuv420p", "-x264-params", "aud=1"},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding[1]);
        // One access unit is expected per frame, for the interlaced stream too. The count is
        // turned into text because encoding[3] is a command-line string.
        EXPECT_EQ(std::to_string(CountAccessUnitsAsFfmpeg(test::EncodeWithFfmpeg(encoding))), encoding[3]);
    }
    // And OpenH264's own streams: three slices per picture, an IDR picture every third frame.
    EXPECT_EQ(CountAccessUnitsAsFfmpeg(test::EncodeWithOpenH264(330, 250, 6, 3, 3)), 6u);
    EXPECT_EQ(CountAccessUnitsAsFfmpeg(test::EncodeWithOpenH264(176, 144, 5, 1, 0)), 5u);
}

class H264AccessUnitDelimiterInserterFilterTest : public testing::Test {
protected:
    // Sequence number, timestamp, frame number and dimensions are fixed, so the tests can tell
    // whether the filter carries them over to each output.
    std::shared_ptr<pipeline::Payload> Make(const Bytes& bytes, pipeline::video::VideoMediaMarker marker,
                                            pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kH264) {
        auto buffer = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->SetBytesAsIntegralType<uint8_t>(i, bytes[i]);
        }
        pipeline::video::VideoPayloadInfo info;
        info.marker = marker;
        info.frameNumber = 12;
        info.displayDimensions = {640, 360};
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(77)
            .WithRtpTimeStamp(9000)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The sink writes into a local vector by reference, so payloads are collected only while
    // ApplyFilter runs.
    std::vector<std::shared_ptr<pipeline::Payload>> Apply(const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        filter_->ApplyFilter(
            payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) { out.push_back(p); }));
        return out;
    }

    static Bytes BytesOf(const pipeline::Payload& payload) {
        Bytes bytes(payload.GetMediaData()->GetSize());
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = payload.GetMediaData()->GetUInt8(i);
        }
        return bytes;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<H264AccessUnitDelimiterInserterFilter> filter_ =
        std::make_shared<H264AccessUnitDelimiterInserterFilter>(bufferFactory_);
};

TEST_F(H264AccessUnitDelimiterInserterFilterTest, PutsADelimiterWithTheMarkInFrontOfTheFirstNalUnit) {
    using pipeline::video::VideoMediaMarker;
    struct Case {
        uint8_t header;
        VideoMediaMarker marker;
        Bytes delimiter;
        VideoMediaMarker after;
    };
    // Combines the first-payload and key-frame bits; the enumeration is used as a set of flags.
    const auto both = static_cast<VideoMediaMarker>(3);
    // The delimiter takes nal_ref_idc from the unit it precedes and has type 9: 0x41 & 0x60 is
    // 0x40, and with 9 that gives 0x49. In 0xF0 the first three bits are primary_pic_type 7, which
    // allows any slice type, and the next is the stop bit.
    const Case cases[] = {
        {0x65, VideoMediaMarker::kFirstPayloadInAccessUnit, {0x69, 0xF0}, VideoMediaMarker::kNone},
        {0x41, VideoMediaMarker::kFirstPayloadInAccessUnit, {0x49, 0xF0}, VideoMediaMarker::kNone},
        {0x06, VideoMediaMarker::kFirstPayloadInAccessUnit, {0x09, 0xF0}, VideoMediaMarker::kNone},
        {0x67, both, {0x69, 0xF0}, VideoMediaMarker::kKeyFrame},
    };
    for (const auto& c : cases) {
        const Bytes nal = {c.header, 0x88, 0x84};
        const auto out = Apply(Make(nal, c.marker));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(BytesOf(*out[0]), c.delimiter);
        // The delimiter now comes first, so it keeps the full marker, while the original unit
        // loses the first-payload bit and keeps the key-frame bit if it had one.
        EXPECT_EQ(out[0]->GetPayloadInfo().GetVideoInfo().marker, c.marker);
        EXPECT_EQ(BytesOf(*out[1]), nal);
        EXPECT_EQ(out[1]->GetPayloadInfo().GetVideoInfo().marker, c.after);
        // Both outputs keep the input's sequence number; the filter does not renumber.
        for (const auto& p : out) {
            EXPECT_EQ(p->GetSequenceNumber(), 77u);
            EXPECT_EQ(p->GetRtpTimeStamp(), 9000u);
            EXPECT_EQ(p->GetPayloadInfo().GetVideoInfo().frameNumber, 12);
            EXPECT_EQ(p->GetPayloadInfo().GetVideoInfo().displayDimensions.width, 640u);
        }
    }
    // Without the mark, or of another protocol: unchanged.
    for (const auto& payload :
         {Make({0x65, 0x88}, VideoMediaMarker::kKeyFrame),
          Make({0x65, 0x88}, VideoMediaMarker::kFirstPayloadInAccessUnit, pipeline::MediaProtocol::kH264AnnexB)}) {
        const auto out = Apply(payload);
        ASSERT_EQ(out.size(), 1u);
        // Comparing the pointers shows that the same payload object is passed on, not an equal
        // copy.
        EXPECT_EQ(out[0], payload);
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
