/*
 * Runs hand-made packet sequences through the RTP timestamp detector and the filter built on it,
 * and compares verdicts, printouts and log lines with literal text. A detector carries state from
 * packet to packet: the last valid payload is the reference for the next slope (timestamp change
 * divided by sequence number change), and a window of recent slopes supplies the median a new
 * slope is judged against. Packet order therefore matters, and independent sequences need separate
 * detectors. The second test puts a sink behind the filter and moves a test clock to see the
 * rejection messages throttled.
 */
#include "FilterTestClock.h"
#include "PayloadWithInvalidRtpTimeStampRejectingFilter.h"
#include "SequenceNumberBasedInvalidRtpTimeStampDetector.h"

#include "CommonTest/CapturingLogSink.h"
#include "PipelineTest/TestPayloads.h"

#include "Media/InvalidRtpTimeStampDetectorFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;

std::shared_ptr<Payload> Packet(uint64_t sequenceNumber, uint64_t rtpTimeStamp,
                                MediaProtocol protocol = MediaProtocol::kOpus) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kAudio)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .BuildPayload();
}

// The verdicts as "+" (valid) and "-" (invalid), one per packet.
std::string Judge(IInvalidRtpTimeStampDetector& detector, const std::vector<std::shared_ptr<Payload>>& packets) {
    std::string verdicts;
    for (const auto& packet : packets) {
        verdicts += detector.IsRtpTimeStampValid(packet) ? "+" : "-";
    }
    return verdicts;
}

// Packet i gets sequence number first + i and timestamp rtp + i * slope. Steady(4, 4, 480, 3360)
// gives packets 4 to 7 with timestamps 3360, 3840, 4320 and 4800.
std::vector<std::shared_ptr<Payload>> Steady(uint64_t first, size_t count, uint64_t slope, uint64_t rtp = 0) {
    std::vector<std::shared_ptr<Payload>> packets;
    for (size_t i = 0; i < count; ++i) {
        packets.push_back(Packet(first + i, rtp + i * slope));
    }
    return packets;
}

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(InvalidRtpTimeStampRejectionTest, JudgesSlopesAgainstTheWindowMedian) {
    struct Case {
        const char* name;
        size_t window;
        std::vector<std::shared_ptr<Payload>> packets;
        const char* expected;
    };
    // Jump case: packet 110 has slope 50000 against 960 and is rejected, so 109 at 8640 stays the
    // reference, and 111 at 10560 gives 1920 / 2 = 960. Permanent change: rejected slopes still
    // enter the window of three, so packet 4 faces 960, 960, 480 and fails, while packet 5 faces
    // 960, 480, 480 and passes. Even window: slope 200 joins 100 and the upper median 200 accepts
    // it; the next slope, 100, meets the same median and fails.
    const std::vector<Case> cases = {
        {"steady audio", 10, Steady(100, 12, 960), "++++++++++++"},
        {"other protocols and control are not judged",
         10,
         {Packet(1, 0), Packet(1, 5, MediaProtocol::kTavrin), Packet(1, 7, MediaProtocol::kPcm), Packet(2, 960)},
         "++++"},
        {"one jump ahead, then the next regular packet two steps from the reference", 10,
         Join(Steady(100, 10, 960), {Packet(110, 9 * 960 + 50000), Packet(111, 11 * 960)}), "++++++++++-+"},
        {"a repeated sequence number", 10, {Packet(5, 0), Packet(6, 960), Packet(6, 1920), Packet(7, 1920)}, "++-+"},
        {"an older packet is invalid", 10, Join(Steady(100, 5, 960), {Packet(103, 960)}), "+++++-"},
        {"a permanent change passes once it is the median", 3,
         Join(Steady(0, 4, 960), Steady(4, 4, 480, 3 * 960 + 480)), "++++-+++"},
        {"an even window takes the upper median",
         2,
         {Packet(0, 0), Packet(1, 100), Packet(2, 300), Packet(3, 400)},
         "+++-"},
    };
    for (const auto& c : cases) {
        SequenceNumberBasedInvalidRtpTimeStampDetector detector(MediaProtocol::kOpus, c.window);
        EXPECT_EQ(Judge(detector, c.packets), c.expected) << c.name;
    }
}

TEST(InvalidRtpTimeStampRejectionTest, PrintoutsAndTheRejectingFilter) {
    test::FilterTestClock clock;
    const auto detector =
        InvalidRtpTimeStampDetectorFactory().CreateSequenceNumberBasedDetector(MediaProtocol::kOpus, 10);
    EXPECT_EQ(pipeline::test::Printed(*detector), "SequenceNumberBasedInvalidRtpTimeStampDetector[]");
    PayloadWithInvalidRtpTimeStampRejectingFilter filter(
        detector, std::make_shared<logging::Logger>("RtpTimeStampTest", boost::none, false));
    tavrin::test::CapturingLogSink log;
    std::vector<std::shared_ptr<Payload>> passed;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) { passed.push_back(out); });
    const auto first = Packet(1, 0);
    filter.ApplyFilter(first, sink);
    EXPECT_EQ(pipeline::test::Printed(*detector),
              "SequenceNumberBasedInvalidRtpTimeStampDetector[LastValidPayload=" + pipeline::test::Short(*first) + "]");
    // Slope 960 is accepted; the three repeats that follow are rejected for their sequence number.
    // The first is logged, the second is suppressed, and the third, after the clock has moved, is
    // logged with the count of one suppressed message.
    filter.ApplyFilter(Packet(2, 960), sink);
    filter.ApplyFilter(Packet(2, 960), sink);
    filter.ApplyFilter(Packet(2, 960), sink);
    clock.Advance(std::chrono::seconds(2));
    filter.ApplyFilter(Packet(2, 960), sink);
    EXPECT_EQ(passed.size(), 2u);
    // Repeats leave no slope behind: three zero slopes beside the one 960 would have turned the
    // median to 0.
    EXPECT_NE(pipeline::test::Printed(filter).find(", MedianRtpSlope=960]"), std::string::npos);

    std::vector<std::string> rejected;
    for (const auto& line : log.Lines()) {
        if (line.message.find("because its RTP timestamp is likely invalid") != std::string::npos) {
            rejected.push_back(line.message);
        }
    }
    ASSERT_EQ(rejected.size(), 2u);
    EXPECT_EQ(rejected[0].rfind("[PayloadWithInvalidRtpTimeStampRejectingFilter[InvalidRtpTimeStampDetector="
                                "SequenceNumberBasedInvalidRtpTimeStampDetector[LastValidPayload=",
                                0),
              0u)
        << rejected[0];
    EXPECT_NE(rejected[1].find("likely invalid -- dropped [1] such message(s) in the past [2s]"), std::string::npos)
        << rejected[1];
}

}  // namespace
}  // namespace media
}  // namespace tavrin
