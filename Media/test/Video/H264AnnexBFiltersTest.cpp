/*
 * Tests the two filters that convert between bare H.264 NAL units and Annex B data with start
 * codes. The depackager splits one payload into a payload per NAL unit and numbers its outputs
 * itself, so its state runs from call to call; the packager puts a start code in front of one unit
 * and keeps its sequence number. Payloads of other kinds have to pass both unchanged. A libx264
 * stream is finally sent through packager and depackager in turn, and ffprobe reads the packaged
 * bytes as an independent check.
 */
#include "H264TestStreams.h"

#include "Media/Video/H264AnnexBDepackagerFilter.h"
#include "Media/Video/H264AnnexBPackagerFilter.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::Bytes;

// Copies the data out byte by byte, so payloads can be compared by content whatever buffer holds
// them.
Bytes BytesOf(const pipeline::Payload& payload) {
    Bytes bytes(payload.GetMediaData()->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = payload.GetMediaData()->GetUInt8(i);
    }
    return bytes;
}

// GoogleTest builds a new fixture for each test, so the depackager's output numbers start again at
// 1 every time.
class H264AnnexBFiltersTest : public testing::Test {
protected:
    // Takes the filter as a plain pointer to the common interface, so one helper serves both
    // filters; the fixture keeps ownership. Outputs are collected during the call, in the order in
    // which they are sent.
    std::vector<std::shared_ptr<pipeline::Payload>> Apply(pipeline::ISharedPayloadFilter* filter,
                                                          const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        filter->ApplyFilter(
            payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) { out.push_back(p); }));
        return out;
    }

    // Builds on the helper's payload, whose frame number is 4, and sets the marker and timestamp
    // on top, so that the test can follow these values into each output.
    std::shared_ptr<pipeline::Payload> AnnexB(const Bytes& bytes, uint64_t sequenceNumber,
                                              pipeline::MediaMarker marker = pipeline::MediaMarker::kNone) {
        auto payload = test::MakeVideoPayload(bytes, 1, 4, pipeline::MediaProtocol::kH264AnnexB, sequenceNumber);
        pipeline::PayloadBuilder builder(payload);
        return builder.WithMarker(marker).WithRtpTimeStamp(3000).BuildPayload();
    }

    std::shared_ptr<pipeline::Payload> Control(pipeline::control::ControlPayloadType type) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kControl)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type)))
            .BuildPayload();
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<H264AnnexBDepackagerFilter> depackager_ = std::make_shared<H264AnnexBDepackagerFilter>(
        bufferFactory_, payloadFactory_, std::make_shared<H264AnnexBParsingIteratorFactory>(bufferFactory_),
        std::make_shared<logging::Logger>("Test", boost::none, false));
    const std::shared_ptr<H264AnnexBPackagerFilter> packager_ =
        std::make_shared<H264AnnexBPackagerFilter>(bufferFactory_, payloadFactory_);
};

TEST_F(H264AnnexBFiltersTest, DepackagesOneNalUnitPerPayloadNumberedWithGaps) {
    // Holds a four-byte start code and two three-byte ones, so both forms have to be recognised.
    // The units between them are 2, 2 and 3 bytes long.
    const Bytes unit = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88, 0x84};
    auto out = Apply(depackager_.get(), AnnexB(unit, 10, pipeline::MediaMarker::kLastPacketInFrame));
    ASSERT_EQ(out.size(), 3u);
    const Bytes expected[] = {{0x67, 0x42}, {0x68, 0xCE}, {0x65, 0x88, 0x84}};
    // The end-of-frame marker belongs on the last unit alone; on an earlier one, a receiver would
    // take the frame as complete too soon.
    const pipeline::MediaMarker markers[] = {pipeline::MediaMarker::kNone, pipeline::MediaMarker::kNone,
                                             pipeline::MediaMarker::kLastPacketInFrame};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(BytesOf(*out[i]), expected[i]);
        // Output numbers do not follow the input's number 10: they count units from 1.
        EXPECT_EQ(out[i]->GetSequenceNumber(), i + 1);
        EXPECT_EQ(out[i]->GetMarker(), markers[i]);
        EXPECT_EQ(out[i]->GetMediaProtocol(), pipeline::MediaProtocol::kH264);
        EXPECT_EQ(out[i]->GetRtpTimeStamp(), 3000u);
        EXPECT_EQ(out[i]->GetPayloadInfo().GetVideoInfo().frameNumber, 4);
    }
    // The next input continues; a gap in the input, or a sequence start, leaves one in the output.
    EXPECT_EQ(Apply(depackager_.get(), AnnexB(unit, 11))[0]->GetSequenceNumber(), 4u);
    // Input 12 is missing. The previous call used 4 to 6, so 7 is left out and this one uses 8 to
    // 10, which lets later stages see the loss.
    EXPECT_EQ(Apply(depackager_.get(), AnnexB(unit, 13))[0]->GetSequenceNumber(), 8u);
    const auto start = Control(pipeline::control::ControlPayloadType::kTimeStampSequenceStart);
    ASSERT_EQ(Apply(depackager_.get(), start), std::vector<std::shared_ptr<pipeline::Payload>>{start});
    // Input 14 follows 13 directly, so the jump from 10 to 12 comes from the control payload
    // alone.
    out = Apply(depackager_.get(), AnnexB(unit, 14));
    EXPECT_EQ(out[0]->GetSequenceNumber(), 12u);
    EXPECT_EQ(out[0]->GetMarker(), pipeline::MediaMarker::kNone);
    // No start code: nothing, but it still counts as the last input.
    EXPECT_TRUE(Apply(depackager_.get(), AnnexB({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 15)).empty());
    // The last outputs were 12 to 14. Had input 15 not been remembered, 16 would look like a gap
    // and this number would be 16 instead of 15.
    EXPECT_EQ(Apply(depackager_.get(), AnnexB(unit, 16))[0]->GetSequenceNumber(), 15u);
    std::ostringstream printed;
    depackager_->Print(&printed);
    // Prints the next number to be given out: the call above used 15 to 17.
    EXPECT_EQ(printed.str(), "H264AnnexBDepackagerFilter[sequenceNumber=[18]]");
}

// The NAL units of an access unit handed over go on handed over; those of one others may read do not.
TEST_F(H264AnnexBFiltersTest, TheUnitsOfAHandedOverAccessUnitGoOnHandedOver) {
    const Bytes unit = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88, 0x84};
    for (const bool handedOver : {true, false}) {
        const auto input = AnnexB(unit, 10, pipeline::MediaMarker::kLastPacketInFrame);
        if (handedOver) {
            // Has to come before the filter runs, since the outputs take their state from the
            // input at that moment.
            pipeline::PayloadRewriter::HandOver(input);
        }
        const auto out = Apply(depackager_.get(), input);
        ASSERT_EQ(out.size(), 3u);
        for (const auto& payload : out) {
            // Even when the input may be rewritten, the outputs are separate payloads, and the
            // input still reads as Annex B afterwards.
            EXPECT_NE(payload, input);
            EXPECT_EQ(pipeline::PayloadRewriter::CanRewrite(payload), handedOver);
        }
        EXPECT_EQ(input->GetMediaProtocol(), pipeline::MediaProtocol::kH264AnnexB);
    }
}

TEST_F(H264AnnexBFiltersTest, OtherPayloadsPassBothFiltersUnchanged) {
    pipeline::PayloadBuilder audio;
    // The audio payload is built without media data, so the filters have to decide by media type
    // and protocol before they touch a buffer.
    const std::vector<std::shared_ptr<pipeline::Payload>> others = {
        Control(pipeline::control::ControlPayloadType::kRequestKeyFrame),
        audio.WithMediaType(pipeline::MediaType::kAudio).BuildPayload(),
        test::MakeVideoPayload({1, 2, 3}, 0, -1, pipeline::MediaProtocol::kVp8)};
    for (const auto& payload : others) {
        EXPECT_EQ(Apply(depackager_.get(), payload), std::vector<std::shared_ptr<pipeline::Payload>>{payload});
        EXPECT_EQ(Apply(packager_.get(), payload), std::vector<std::shared_ptr<pipeline::Payload>>{payload});
    }
    const auto annexB = AnnexB({0, 0, 1, 0x65, 0x88}, 1);
    // Data that already has start codes must not be given a second one.
    EXPECT_EQ(Apply(packager_.get(), annexB), std::vector<std::shared_ptr<pipeline::Payload>>{annexB});
}

// The packager's output, read back by the depackager and by ffprobe, gives the NAL units of a libx264 stream.
TEST_F(H264AnnexBFiltersTest, PackagingAndDepackagingALibx264StreamGivesItsNalUnitsBack) {
    const std::string stream = test::EncodeWithFfmpeg({"-i", "testsrc=size=320x240:rate=25", "-frames:v", "6", "-c:v",
                                                       "libx264", "-slices", "2", "-pix_fmt", "yuv420p"});
    const auto units = test::SplitAnnexB(stream);
    // Six frames of two slices each, plus parameter sets, should give more than this. The check
    // keeps the comparison below from passing on a nearly empty stream.
    ASSERT_GT(units.size(), 8u);
    std::string packaged;
    std::vector<Bytes> back;
    for (size_t i = 0; i < units.size(); ++i) {
        const auto out =
            Apply(packager_.get(), test::MakeVideoPayload(units[i], 0, -1, pipeline::MediaProtocol::kH264, i));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->GetMediaProtocol(), pipeline::MediaProtocol::kH264AnnexB);
        EXPECT_EQ(out[0]->GetSequenceNumber(), i);
        const Bytes bytes = BytesOf(*out[0]);
        ASSERT_EQ(bytes.size(), units[i].size() + 4);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 1}));
        packaged.append(bytes.begin(), bytes.end());
        // The packager's output goes straight into the depackager, with sequence numbers that rise
        // by one. Everything it returns is collected, so a unit lost or split in two would show up
        // in the comparison with units.
        for (const auto& nal : Apply(depackager_.get(), out[0])) {
            back.push_back(BytesOf(*nal));
        }
    }
    EXPECT_EQ(back, units);
    // With -count_frames ffprobe decodes the whole stream, so the last number is the count of
    // frames read and not a value from a header.
    const auto probe =
        tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-i", "-", "-count_frames",
                                            "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0"},
                                           packaged);
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    // Cuts the newlines at the end. If the output were empty, find_last_not_of would give npos,
    // and npos + 1 wraps to 0, which leaves an empty string to compare.
    EXPECT_EQ(probe.output.substr(0, probe.output.find_last_not_of("\n") + 1), "320,240,6");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
