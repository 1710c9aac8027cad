/*
 * Checks the filters that fill in or clear payload durations and the strategies that detect a
 * duration. Small input records become payloads, pass through a filter one by one in order, and
 * are gathered by a collector whose contents are then compared. Detection works on the step
 * between the time stamps of neighbouring payloads, so the order of the inputs and their sequence
 * numbers decide the result.
 */
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadDurationInsertingFilter.h"
#include "Pipeline/PayloadDurationZeroingFilter.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/TrivialPayloadDurationDetectionStrategy.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;

// A plain aggregate, so the table can list payloads in braces. The values are matched by position:
// swapping two integer fields here would silently change the meaning of the cases.
struct In {
    MediaType type;
    MediaProtocol protocol;
    uint64_t sequenceNumber;
    int64_t timeStamp;
    int64_t duration;
    MediaMarker marker;
};

std::shared_ptr<Payload> Make(const In& in) {
    return PayloadBuilder()
        .WithMediaType(in.type)
        .WithMediaProtocol(in.protocol)
        .WithSequenceNumber(in.sequenceNumber)
        .WithTimeStamp(Payload::TimeStamp(in.timeStamp))
        .WithDuration(Payload::Duration(in.duration))
        .WithMarker(in.marker)
        .BuildPayload();
}

// The raw count of the "not set" duration, since the tables hold plain integers.
constexpr int64_t kUnset = Payload::kDurationNotSet.count();

TEST(PayloadDurationFiltersTest, InsertedDurationsPerPayload) {
    struct Case {
        const char* name;
        MediaType expected;
        std::vector<In> input;
        std::vector<int64_t> durations;
    };
    const auto audio = MediaType::kAudio;
    const auto rtp = MediaType::kRtp;
    const auto none = MediaMarker::kNone;
    const auto last = MediaMarker::kLastPacketInFrame;
    // In the first case the third payload carries duration 0 and still receives 40000 - 20000 =
    // 20000, so zero counts as missing. In the video case the step of 33333 appears at packet 12,
    // which is not the last of its frame and stays unset. Packet 13 has the same time stamp as 12
    // yet receives 33333, so the zero step within a frame does not replace the detected value.
    // Where a set duration feeds nothing, packet 2 has no known predecessor and keeps -1, and
    // packet 3 gets 30000 - 20000 = 10000.
    const std::vector<Case> cases = {
        {"consecutive numbers give the step from the predecessor",
         audio,
         {{audio, MediaProtocol::kOpus, 1, 0, kUnset, none},
          {audio, MediaProtocol::kOpus, 2, 20000, kUnset, none},
          {audio, MediaProtocol::kOpus, 3, 40000, 0, none}},
         {kUnset, 20000, 20000}},
        {"a gap detects nothing",
         audio,
         {{audio, MediaProtocol::kOpus, 1, 0, kUnset, none}, {audio, MediaProtocol::kOpus, 3, 40000, kUnset, none}},
         {kUnset, kUnset}},
        {"only the last packet of a video frame receives the duration",
         rtp,
         {{rtp, MediaProtocol::kH264, 10, 0, kUnset, none},
          {rtp, MediaProtocol::kH264, 11, 0, kUnset, last},
          {rtp, MediaProtocol::kH264, 12, 33333, kUnset, none},
          {rtp, MediaProtocol::kH264, 13, 33333, kUnset, last}},
         {kUnset, kUnset, kUnset, 33333}},
        {"audio RTP ignores the marker",
         rtp,
         {{rtp, MediaProtocol::kOpus, 1, 0, kUnset, none}, {rtp, MediaProtocol::kOpus, 2, 20000, kUnset, none}},
         {kUnset, 20000}},
        {"a set duration passes and feeds nothing; a negative one counts as missing",
         audio,
         {{audio, MediaProtocol::kOpus, 1, 0, 5000, none},
          {audio, MediaProtocol::kOpus, 2, 20000, -1, none},
          {audio, MediaProtocol::kOpus, 3, 30000, -1, none}},
         {5000, -1, 10000}},
        {"other media types pass untouched",
         audio,
         {{MediaType::kVideo, MediaProtocol::kVp8, 1, 0, kUnset, last},
          {MediaType::kVideo, MediaProtocol::kVp8, 2, 20000, kUnset, last}},
         {kUnset, kUnset}},
        {"an unset time stamp after a negative one detects nothing",
         audio,
         {{audio, MediaProtocol::kOpus, 1, -5, kUnset, none},
          {audio, MediaProtocol::kOpus, 2, Payload::kTimeStampNotSet.count(), kUnset, none}},
         {kUnset, kUnset}},
    };
    for (const auto& c : cases) {
        // Filter and strategy are new for each case, because the strategy remembers the preceding
        // payload and would otherwise compare across cases.
        PayloadDurationInsertingFilter filter(c.expected,
                                              std::make_shared<PredecessorBasedPayloadDurationDetectionStrategy>(),
                                              std::make_shared<PayloadFactory>());
        Collector out;
        for (const auto& in : c.input) {
            filter.ApplyFilter(Make(in), out.Sink());
        }
        std::vector<int64_t> durations;
        for (const auto& payload : out.Received()) {
            durations.push_back(payload->GetDuration().count());
        }
        // Comparing whole lists also proves that each input yields exactly one output and that the
        // order is kept.
        EXPECT_EQ(durations, c.durations) << c.name;
    }
}

TEST(PayloadDurationFiltersTest, ZeroingReplacesOnlyNonZeroDurations) {
    PayloadDurationZeroingFilter filter(std::make_shared<PayloadFactory>());
    EXPECT_EQ(test::Printed(filter), "PayloadDurationZeroingFilter[]");
    const auto zero = Make({MediaType::kVideo, MediaProtocol::kVp8, 1, 0, 0, MediaMarker::kNone});
    const auto unset = Make({MediaType::kVideo, MediaProtocol::kVp8, 2, 0, kUnset, MediaMarker::kNone});
    Collector out;
    filter.ApplyFilter(zero, out.Sink());
    filter.ApplyFilter(unset, out.Sink());
    // Pointer comparison: a payload whose duration is already 0 passes as the same object, while
    // the unset one is replaced by a new payload that keeps its sequence number.
    EXPECT_EQ(out.Received().at(0), zero);
    EXPECT_NE(out.Received().at(1), unset);
    EXPECT_EQ(out.Received().at(1)->GetDuration().count(), 0);
    EXPECT_EQ(out.Received().at(1)->GetSequenceNumber(), 2u);
    // Printing needs only the media type, so the filter can be made here without a strategy or a
    // factory.
    EXPECT_EQ(test::Printed(PayloadDurationInsertingFilter(MediaType::kRtp, nullptr, nullptr)),
              "PayloadDurationInsertingFilter[expectedMediaType=RTP]");
}

TEST(PayloadDurationFiltersTest, TrivialStrategyAdoptsEachDuration) {
    TrivialPayloadDurationDetectionStrategy strategy;
    EXPECT_FALSE(strategy.TryGetCurrentlyDetectedPayloadDuration().has_value());
    // A negative duration is adopted as it is; this strategy does not check the value. Before the
    // first update it reports nothing at all, which is different from a duration of 0.
    strategy.UpdateDuration(Make({MediaType::kAudio, MediaProtocol::kOpus, 1, 0, -7, MediaMarker::kNone}));
    EXPECT_EQ(strategy.TryGetCurrentlyDetectedPayloadDuration(), Payload::Duration(-7));
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
