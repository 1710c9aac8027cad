/*
 * Checks which time stamps make the continuity filter warn, and that it passes payloads on whether
 * it warns or not. Steps become payloads through Make and go one by one into a filter that
 * remembers the stamps of the current access unit, so their order matters. The first test counts
 * the warnings raised, and the second reads the remembered stamps through Print.
 */
#include "H264TestStreams.h"

#include "Media/Video/H264TimestampsContinuityLoggingFilter.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

// In the rows below marker 2 opens an access unit, while 0, 1 and 3 belong to the one already
// open.
struct Step {
    uint8_t marker;
    int64_t mediaMicroseconds;
    uint64_t rtp;
};

// Rebuilds a ready-made video payload with the stamps of the step. The two media bytes are the
// same for each step, as the rows vary only markers and stamps.
std::shared_ptr<pipeline::Payload> Make(const Step& step, pipeline::MediaProtocol protocol) {
    pipeline::PayloadBuilder builder(test::MakeVideoPayload({0x41, 0x9A}, step.marker, -1, protocol));
    return builder.WithTimeStamp(std::chrono::microseconds(step.mediaMicroseconds))
        .WithRtpTimeStamp(step.rtp)
        .BuildPayload();
}

TEST(H264TimestampsContinuityLoggingFilterTest, WarnsOnTimeStampsThatBreakAccessUnits) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* warning;  // nullptr: none
    };
    // Stamps are compared with the access unit before when a unit opens, and with its first
    // payload inside it. In the repeated media row RTP moves from 0 to 3000 while media stays at
    // 0, giving one warning; the third step moves media to 1 and adds none. In the first row the
    // stamps run backwards without a warning, because no access unit is open yet.
    const Case cases[] = {
        {"payloads before the first access unit are not compared", {{0, 50, 9}, {1, 10, 2}, {2, 0, 0}}, nullptr},
        {"three clean access units",
         {{2, 0, 0}, {0, 0, 0}, {2, 33333, 3000}, {1, 33333, 3000}, {2, 66666, 6000}, {3, 66666, 6000}},
         nullptr},
        {"a repeated media time stamp",
         {{2, 0, 0}, {2, 0, 3000}, {2, 1, 6000}},
         "Non-sequential MediaTimeStamp is found in payload ["},
        {"a repeated RTP time stamp", {{2, 0, 10}, {2, 5, 10}}, "Non-sequential RtpTimeStamp is found in payload ["},
        {"another media time stamp inside an access unit",
         {{2, 0, 0}, {0, 7, 0}},
         "] is not equal to MediaTimeStamp [@0us] of the first payload of the current access unit"},
        {"another RTP time stamp inside an access unit",
         {{2, 0, 90}, {3, 0, 91}},
         "] is not equal to RtpTimeStamp [90] of the first payload of the current access unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh filter for each row, since stamps remembered from the previous row would be
        // compared with the first step of this one.
        const auto filter = std::make_shared<H264TimestampsContinuityLoggingFilter>(
            std::make_shared<logging::Logger>("Test", boost::none, false));
        const tavrin::test::ExpectedDebugAssertions warnings;
        for (const auto& step : c.steps) {
            const auto payload = Make(step, pipeline::MediaProtocol::kH264);
            size_t passed = 0;
            filter->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) {
                                    EXPECT_EQ(p, payload);
                                    ++passed;
                                }));
            // Checked after each step, so a payload that causes a warning must still reach the
            // sink exactly once.
            EXPECT_EQ(passed, 1u);
        }
        if (c.warning == nullptr) {
            EXPECT_EQ(warnings.Count(), 0u);
        } else {
            // The total and the matching count are both 1, so the expected warning came and no
            // other did.
            EXPECT_EQ(warnings.Count(), 1u);
            EXPECT_EQ(warnings.CountContaining(c.warning), 1u);
        }
    }
}

TEST(H264TimestampsContinuityLoggingFilterTest, PrintsTheStoredTimeStampsAndIgnoresOtherProtocols) {
    H264TimestampsContinuityLoggingFilter filter(std::make_shared<logging::Logger>("Test", boost::none, false));
    std::ostringstream fresh;
    filter.Print(&fresh);
    // Before any access unit both stamps print as N/A. The match is exact, including the missing
    // separator between the two fields.
    EXPECT_EQ(fresh.str(),
              "H264TimestampsContinuityLoggingFilter[lastAccessUnitMediaTimestamp=N/AlastAccessUnitRtpTimestamp=N/A]");
    const pipeline::SharedPayloadSinkHandler sink([](pipeline::SharedPayloadFlow) {});
    filter.ApplyFilter(Make({2, 100, 9000}, pipeline::MediaProtocol::kH264AnnexB), sink);
    filter.ApplyFilter(Make({2, 33333, 3000}, pipeline::MediaProtocol::kH264), sink);
    std::ostringstream stored;
    filter.Print(&stored);
    // The stamps shown are those of the kH264 payload, 33333 microseconds and 3000.
    EXPECT_EQ(
        stored.str(),
        "H264TimestampsContinuityLoggingFilter[lastAccessUnitMediaTimestamp=@33333uslastAccessUnitRtpTimestamp=3000]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
