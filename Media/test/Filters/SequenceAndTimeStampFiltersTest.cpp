/*
 * Checks two filters that look at the sequence numbers and times of passing payloads. The first
 * compares each media payload with the one before it and logs jumps, leaving the payload itself
 * untouched; its messages go through a throttle that its instances share. The second rewrites time
 * stamps after a change of source so that they continue from the last payload. Both remember
 * earlier payloads, so the tests feed whole sequences and use a new filter for each case. Time for
 * the throttle comes from the fixture's clock.
 */
#include "FilterTestClock.h"
#include "SequenceNumberDiscontinuityLoggingFilter.h"
#include "SetNewTimeStampFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using std::chrono::microseconds;

// The tests fill this by position, so {1, 0, 100} means sequence number 1, time stamp 0 and RTP
// time stamp 100. Changing the order of the members would silently change the cases. Times are in
// microseconds, and members left out keep the values given here.
struct Fields {
    uint64_t sequenceNumber = 1;
    int64_t timeStamp = 0;
    uint64_t rtpTimeStamp = 0;
    int64_t localTimeStamp = 0;
    int64_t duration = 0;
};

std::shared_ptr<Payload> SequenceAndTimeStampFiltersMake(const Fields& fields) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithSequenceNumber(fields.sequenceNumber)
        .WithTimeStamp(microseconds(fields.timeStamp))
        .WithRtpTimeStamp(fields.rtpTimeStamp)
        .WithLocalTimeStamp(microseconds(fields.localTimeStamp))
        .WithDuration(microseconds(fields.duration))
        .BuildPayload();
}

// A function and not a shared payload, so each use gets a new object. The probe is expected to
// ignore this payload, while the time stamp filter takes it as the sign of a switch.
const auto kFastestSourceChanged = [] {
    return pipeline::test::MakeControl(0, pipeline::control::ControlPayloadType::kFastestSourceChanged);
};

class SequenceAndTimeStampFiltersTest : public testing::Test {
protected:
    // The probe's messages for the payloads (nullptr: a control payload), each step past the throttles.
    std::vector<std::string> Probe(const std::vector<std::shared_ptr<Payload>>& payloads) {
        // A new probe for each call starts without a previous payload, so cases cannot influence
        // each other.
        SequenceNumberDiscontinuityLoggingFilter probe("Before video encoder pipeline", logger_);
        tavrin::test::CapturingLogSink log;
        for (const auto& payload : payloads) {
            size_t passed = 0;
            probe.ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow out) {
                                  // The same payload counts 1 and a different one 100, so a sum of
                                  // 1 proves in one number that exactly the given object came out,
                                  // once.
                                  passed += out == payload ? 1 : 100;
                              }));
            EXPECT_EQ(passed, 1u);
            // Without this step a second message of the same kind would be held back, and the case
            // would see too few lines.
            clock_.Advance(std::chrono::seconds(3));
        }
        std::vector<std::string> messages;
        for (const auto& line : log.Lines()) {
            // Keeps the lines that begin with the probe's name. The prefix is 32 characters long:
            // 29 for the name, two brackets and a space. A different name above needs a different
            // number in the substr call.
            if (line.message.rfind("[Before video encoder pipeline] ", 0) == 0) {
                messages.push_back(line.message.substr(32));
            }
        }
        return messages;
    }

    test::FilterTestClock clock_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("ProbeTest", boost::none, false);
};

TEST_F(SequenceAndTimeStampFiltersTest, ProbeReportsDiscontinuitiesAndLargeGaps) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Payload>> payloads;
        std::vector<std::string> expected;
    };
    // The first payload has no predecessor, so nothing is compared for it, not even its own
    // duration: two long durations give one message. Going back is treated differently by field:
    // media time may drop by 50 s unnoticed, but RTP time is reported for a step from 100 to 99.
    // The jumps ahead are 10000001 us, one microsecond more than ten seconds.
    const std::vector<Case> cases = {
        {"in order",
         {SequenceAndTimeStampFiltersMake({5}), SequenceAndTimeStampFiltersMake({6}),
          SequenceAndTimeStampFiltersMake({7})},
         {}},
        {"a gap",
         {SequenceAndTimeStampFiltersMake({5}), SequenceAndTimeStampFiltersMake({6}),
          SequenceAndTimeStampFiltersMake({8})},
         {"sequence number discontinuity: previous [6] current [8]"}},
        {"a repeat",
         {SequenceAndTimeStampFiltersMake({5}), SequenceAndTimeStampFiltersMake({5})},
         {"sequence number discontinuity: previous [5] current [5]"}},
        {"a control payload between is ignored",
         {SequenceAndTimeStampFiltersMake({5}), kFastestSourceChanged(), SequenceAndTimeStampFiltersMake({6})},
         {}},
        {"media time going back",
         {SequenceAndTimeStampFiltersMake({1, 50000000}), SequenceAndTimeStampFiltersMake({2, 0})},
         {}},
        {"media time jumping ahead",
         {SequenceAndTimeStampFiltersMake({1, 0}), SequenceAndTimeStampFiltersMake({2, 10000001})},
         {"large timestamp gap: previous [@0us] current [@10000001us]"}},
        {"RTP time going back by one",
         {SequenceAndTimeStampFiltersMake({1, 0, 100}), SequenceAndTimeStampFiltersMake({2, 0, 99})},
         {"large RTP timestamp gap: previous [100] current [99]"}},
        {"RTP time 900000 ahead",
         {SequenceAndTimeStampFiltersMake({1, 0, 0}), SequenceAndTimeStampFiltersMake({2, 0, 900000})},
         {}},
        {"local time jumping ahead",
         {SequenceAndTimeStampFiltersMake({1, 0, 0, 0}), SequenceAndTimeStampFiltersMake({2, 0, 0, 10000001})},
         {"large local timestamp gap: previous [@0us] current [@10000001us]"}},
        {"a long first duration is not checked",
         {SequenceAndTimeStampFiltersMake({1, 0, 0, 0, 20000000}),
          SequenceAndTimeStampFiltersMake({2, 0, 0, 0, 20000000})},
         {"large duration: [20000000us]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Probe(c.payloads), c.expected) << c.name;
    }
}

// Both probes see a jump from 1 to 3 at the same time. The first writes it, and the second is held
// back although it is another object with another name. Two seconds later the first probe reports
// 3 to 9 and adds the count 1, which stands for the message of the second probe.
TEST_F(SequenceAndTimeStampFiltersTest, ProbesShareOneThrottlePerMessage) {
    tavrin::test::CapturingLogSink log;
    SequenceNumberDiscontinuityLoggingFilter first("After fragmentizer", logger_);
    SequenceNumberDiscontinuityLoggingFilter second("After color space conversion", logger_);
    const pipeline::SharedPayloadSinkHandler ignore([](pipeline::SharedPayloadFlow) {});
    for (auto* probe : {&first, &second}) {
        probe->ApplyFilter(SequenceAndTimeStampFiltersMake({1}), ignore);
        probe->ApplyFilter(SequenceAndTimeStampFiltersMake({3}), ignore);
    }
    clock_.Advance(std::chrono::seconds(2));
    first.ApplyFilter(SequenceAndTimeStampFiltersMake({9}), ignore);
    std::vector<std::string> messages;
    for (const auto& line : log.Lines()) {
        if (line.message.find("sequence number discontinuity") != std::string::npos) {
            messages.push_back(line.message);
        }
    }
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "[After fragmentizer] sequence number discontinuity: previous [1] current [3]",
                            "[After fragmentizer] sequence number discontinuity: previous [3] current [9] -- dropped "
                            "[1] such message(s) in the past [2s]"}));
    EXPECT_EQ(pipeline::test::Printed(first), "SequenceNumberDiscontinuityLogger[lastSequenceNumber=9]");
    // Before any payload there is no last sequence number, which is printed as N/A and not as 0, a
    // possible number.
    EXPECT_EQ(pipeline::test::Printed(SequenceNumberDiscontinuityLoggingFilter("x", logger_)),
              "SequenceNumberDiscontinuityLogger[lastSequenceNumber=N/A]");
}

TEST_F(SequenceAndTimeStampFiltersTest, NewTimeStampsFollowTheLastPayloadAcrossASwitch) {
    struct Case {
        const char* name;
        // Media payloads as (time stamp, local time stamp); a negative time stamp stands for a switch.
        std::vector<std::pair<int64_t, int64_t>> input;
        std::vector<int64_t> expected;
    };
    // In the second case 5020000 - 5000000 = 20000 us of local time passed, so the first payload
    // after the switch gets 1000000 + 20000 = 1020000. That is a shift of 980000, which the next
    // payload keeps: 60000 + 980000 = 1040000. If local time went back, nothing is added, so the
    // output does not fall behind the last one. Without a switch, stamps pass as they are, even
    // when they decrease, as 20 to 15 does.
    const std::vector<Case> cases = {
        {"no switch", {{10, 0}, {20, 5}, {15, 9}}, {10, 20, 15}},
        {"a switch shifts by the local time elapsed",
         {{1000000, 5000000}, {-1, 0}, {40000, 5020000}, {60000, 5040000}},
         {1000000, 1020000, 1040000}},
        {"local time going back keeps the previous output",
         {{1000000, 5000000}, {-1, 0}, {40000, 4000000}},
         {1000000, 1000000}},
        {"a switch before any media changes nothing", {{-1, 0}, {40000, 1}, {50000, 2}}, {40000, 50000}},
        {"two switches back to back apply once",
         {{100, 1000}, {-1, 0}, {-1, 0}, {10, 1010}, {20, 1020}},
         {100, 110, 120}},
    };
    for (const auto& c : cases) {
        // The filter remembers the last payload and the current shift, so each case needs its own.
        SetNewTimeStampFilter filter(std::make_shared<pipeline::PayloadBuilder>());
        std::vector<int64_t> output;
        const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) {
            // Control payloads are left out of the comparison, so the expected lists hold one
            // entry per media payload.
            if (out->GetMediaType() != MediaType::kControl) {
                output.push_back(out->GetTimeStamp().count());
            }
        });
        uint64_t sequenceNumber = 0;
        for (const auto& [timeStamp, localTimeStamp] : c.input) {
            // A negative first value sends the control payload and ignores the second value. The
            // sequence number is raised in the other branch alone, so media payloads are numbered
            // without gaps across a switch.
            filter.ApplyFilter(timeStamp < 0
                                   ? kFastestSourceChanged()
                                   : SequenceAndTimeStampFiltersMake({++sequenceNumber, timeStamp, 0, localTimeStamp}),
                               sink);
        }
        EXPECT_EQ(output, c.expected) << c.name;
    }
    EXPECT_EQ(pipeline::test::Printed(SetNewTimeStampFilter(std::make_shared<pipeline::PayloadBuilder>())),
              "SetNewTimeStampFilter[]");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
