/*
 * Feeds payloads with chosen frame numbers and key-frame markers to the gap detector and writes
 * down, as a string of letters, what reaches the sink. The detector is stateful: it remembers the
 * last frame number and whether a gap is open, so the order of payloads decides each result.
 * Hand-made sequences cover the numbering rules, the printed state and the log limits. The last
 * test takes its numbers from encoded streams through the video info reader, whose output becomes
 * the marker and frame number of each payload.
 */
#include "H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264GapDetector.h"
#include "Media/Video/H264VideoInfoReader.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

// One payload in, what came out: 'P' passed, 'R' a key-frame request.
class H264GapDetectorTest : public testing::Test {
protected:
    // Passing is judged by identity, so a copy of the payload would show as '?'. The lambda
    // appends to a local by reference, which works because the sink is called before ApplyFilter
    // returns; an empty result means that nothing came out.
    std::string Apply(const std::shared_ptr<pipeline::Payload>& payload) {
        std::string out;
        detector_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) {
                                   if (p == payload) {
                                       out += 'P';
                                   } else if (p->GetMediaType() == pipeline::MediaType::kControl &&
                                              p->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                                                  pipeline::control::ControlPayloadType::kRequiresKeyFrame) {
                                       out += 'R';
                                   } else {
                                       out += '?';
                                   }
                               }));
        return out;
    }

    // Frame numbers, -1 for none; "K" before a number marks a key frame.
    std::string Run(const std::vector<std::string>& steps) {
        std::string out;
        for (const auto& step : steps) {
            // "K-1" gives a key frame with number -1, and "4" an ordinary payload with number 4.
            // The space added after each step keeps the outputs of neighbouring steps apart.
            const bool key = step[0] == 'K';
            const int64_t number = std::stoll(key ? step.substr(1) : step);
            out += Apply(test::MakeVideoPayload({0x41, 0x9A}, key ? 1 : 0, number)) + " ";
        }
        return out;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPackets_ =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                         std::make_shared<tavrin::test::SettableTimeProvider>());
    // Not const, because tests replace it to start again from the fresh state.
    std::shared_ptr<H264GapDetector> detector_ = std::make_shared<H264GapDetector>(
        controlPackets_, std::make_shared<logging::Logger>("Test", boost::none, false));
};

TEST_F(H264GapDetectorTest, DropsEverythingAfterAGapUntilAKeyFrame) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string out;
    };
    // The next number must equal the last one, be one higher, or be 0. From the fresh state, where
    // the last number is -1, 0 is next but 5 is a gap. After 2, the number 4 opens a gap; then 5
    // is dropped although it follows 4, and so is a payload without a number, until the key frame
    // closes the gap.
    const Case cases[] = {
        {"a clean stream", {"K-1", "-1", "0", "1", "2", "2", "3"}, "P P P P P P P "},
        {"a first number other than 0", {"5", "6", "K-1", "0"}, "R R P P "},
        {"a first number of 0", {"0", "1"}, "P P "},
        {"a skipped number", {"K-1", "0", "1", "2", "4", "5", "-1", "K-1", "0"}, "P P P P R R R P P "},
        {"going back", {"K-1", "0", "1", "2", "1"}, "P P P P R "},
        {"wrapping to 0", {"K-1", "0", "1", "0", "1"}, "P P P P P "},
    };
    for (const auto& c : cases) {
        // A gap left open by one case would otherwise drop the first payloads of the next.
        detector_ = std::make_shared<H264GapDetector>(controlPackets_,
                                                      std::make_shared<logging::Logger>("Test", boost::none, false));
        EXPECT_EQ(Run(c.steps), c.out) << c.name;
    }
}

TEST_F(H264GapDetectorTest, OtherPayloadsPassInBothStatesAndPrintTheState) {
    std::ostringstream fresh;
    detector_->Print(&fresh);
    EXPECT_EQ(fresh.str(), "H264GapDetector[lastFrameNumber=-1,isGapDetected=0]");
    const auto audio = [] {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kAudio).BuildPayload();
    };
    // Number 9 would be a gap for a plain H.264 payload, but Annex B payloads pass by without
    // being judged. The state printed at the end still has 3 as its last number, so the 9 isn't
    // recorded either, while the dropped 3 is.
    const auto annexB = test::MakeVideoPayload({0, 0, 1, 0x41}, 0, 9, pipeline::MediaProtocol::kH264AnnexB);
    EXPECT_EQ(Apply(audio()), "P");
    EXPECT_EQ(Apply(annexB), "P");
    EXPECT_EQ(Run({"K-1", "0", "1", "3"}), "P P P R ");
    EXPECT_EQ(Apply(audio()), "P");
    EXPECT_EQ(Apply(annexB), "P");
    std::ostringstream gap;
    detector_->Print(&gap);
    EXPECT_EQ(gap.str(), "H264GapDetector[lastFrameNumber=3,isGapDetected=1]");
}

TEST_F(H264GapDetectorTest, WritesEachLineAtMostOnceInFiveSecondsButRequestsForEveryDrop) {
    // The sink must exist before the first payload, or the gap line would be written before
    // anything captures it.
    const tavrin::test::CapturingLogSink lines;
    EXPECT_EQ(Run({"K-1", "0", "2"}), "P P R ");
    std::string drops;
    for (int i = 0; i < 10; ++i) {
        // Numbers 3 to 12 follow each other, yet each one is dropped and answered with its own
        // request, because only a key frame ends the gap.
        drops += Apply(test::MakeVideoPayload({0x41}, 0, 3 + i));
    }
    EXPECT_EQ(drops, "RRRRRRRRRR");
    size_t gapLines = 0;
    size_t awaitingLines = 0;
    for (const auto& line : lines.Lines()) {
        gapLines += line.message.find(
                        "A gap is detected: the current frame number [2] isn't next. The last frame "
                        "number is [0]") != std::string::npos;
        awaitingLines += line.message.find("Awaiting key frame due to previous frame gap.") != std::string::npos;
    }
    // Only an upper bound is checked, so the test also holds when the time limit keeps a line back
    // altogether.
    EXPECT_LE(gapLines, 1u);
    EXPECT_LE(awaitingLines, 1u);
}

// libx264 streams with B pictures and IDR pictures, their video info read by our reader: nothing is
// dropped; once a reference picture is lost, everything up to the next IDR picture is.
TEST_F(H264GapDetectorTest, PassesWholeEncoderStreamsAndDropsUpToTheNextKeyFrameAfterALoss) {
    const std::string stream =
        test::EncodeWithFfmpeg({"-i", "testsrc2=size=320x240:rate=25", "-frames:v", "20", "-c:v", "libx264",
                                "-profile:v", "main", "-bf", "2", "-g", "8", "-pix_fmt", "yuv420p"});
    const auto units = test::SplitAnnexB(stream);
    const auto run = [&](bool loseOne) {
        const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
        // Each call builds a parser with its own readers, so the video info reader and the access
        // unit detector share none. Within one parser the bit reader and the Golomb reader use the
        // same skipping decoder.
        const auto parser = [&logger] {
            const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
            return std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                                         std::make_shared<GolombCodeReader>(logger, decoder));
        };
        H264VideoInfoReader reader(logger, parser(), std::make_shared<H264AccessUnitDetector>(logger, parser()));
        detector_ = std::make_shared<H264GapDetector>(controlPackets_, logger);
        std::string out;
        int referenceSlices = 0;
        bool lost = false;
        for (const auto& unit : units) {
            pipeline::video::VideoPayloadInfo info;
            // The info is read before the unit may be thrown away, so the reader follows the whole
            // stream. Only the detector misses the unit, and the gap it sees comes from the frame
            // number that never reached it.
            EXPECT_TRUE(reader.TryGetVideoInfo(unit.data(), unit.size(), &info));
            // The second non-IDR reference slice goes missing.
            const bool reference = (unit[0] & 0x1F) == 1 && (unit[0] & 0x60) != 0;
            if (loseOne && reference && ++referenceSlices == 2) {
                lost = true;
                continue;
            }
            const bool sequenceParameterSet = (unit[0] & 0x1F) == 7;
            const std::string result =
                Apply(test::MakeVideoPayload(unit, static_cast<uint8_t>(info.marker), info.frameNumber));
            // The bar goes in before the result of the first parameter set after the loss, so that
            // payload already belongs to the part that must pass.
            if (lost && sequenceParameterSet && out.find('|') == std::string::npos) {
                out += '|';
            }
            out += result.empty() ? "-" : result;
        }
        // Without this check a stream with fewer than two such slices would make the lossy run
        // test nothing.
        EXPECT_TRUE(lost || !loseOne);
        return out;
    };
    const std::string clean = run(false);
    EXPECT_EQ(clean.find_first_not_of('P'), std::string::npos) << clean;
    // After the loss: every payload up to the next SPS is dropped with a request, then all pass again.
    const std::string lossy = run(true);
    const size_t firstRequest = lossy.find('R');
    const size_t recovery = lossy.find('|');
    // Both positions must be found before the string is cut, since substr throws when it starts at
    // npos.
    ASSERT_NE(firstRequest, std::string::npos) << lossy;
    ASSERT_NE(recovery, std::string::npos) << lossy;
    // Payloads between the lost unit and the first request may still pass; from the first request
    // up to the bar each one must give exactly 'R'.
    EXPECT_EQ(lossy.substr(0, firstRequest).find_first_not_of('P'), std::string::npos) << lossy;
    EXPECT_EQ(lossy.substr(firstRequest, recovery - firstRequest).find_first_not_of('R'), std::string::npos) << lossy;
    EXPECT_EQ(lossy.find_first_not_of('P', recovery + 1), std::string::npos) << lossy;
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
