/*
 * Drives a filter that joins separate runs of media time stamps into one continuous line, adding
 * an offset to each run and emitting a control payload where a run starts. A run ends when time
 * goes backwards or when a start is forced; the next one then begins one positive step after the
 * last output. The fixture applies payloads to a single filter and flattens what the collector
 * received into strings, so each test compares one ordered list. State carries over from call to
 * call, which makes the order of the Apply calls part of each test.
 */
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/TimeStampSequencesSplicingFilter.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::MakeControl;

// The stream that filter_ is built for. MakeMedia and Apply default to it, so a test has to pass
// another identifier to get a payload the filter leaves alone.
constexpr uint64_t kSsrc = 1234;

std::shared_ptr<Payload> MakeMedia(uint64_t sequenceNumber, int64_t ts, uint64_t identifier = kSsrc) {
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithTimeStamp(std::chrono::microseconds(ts))
        .WithPayloadIdentifier(PayloadIdentifier(identifier))
        .BuildPayload();
}

class TimeStampSplicingTest : public ::testing::Test {
protected:
    // "start" for a TimeStampSequenceStart, the media time stamp for media, "control#N" for others.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> out;
        for (const auto& payload : collector_.Received()) {
            // Media is sorted out first because the control info below is read only for control
            // payloads.
            if (payload->GetMediaType() != MediaType::kControl) {
                out.push_back(std::to_string(payload->GetTimeStamp().count()));
            } else if (payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                       control::ControlPayloadType::kTimeStampSequenceStart) {
                out.push_back("start");
            } else {
                out.push_back("control#" + std::to_string(payload->GetSequenceNumber()));
            }
        }
        return out;
    }
    void Apply(uint64_t sequenceNumber, int64_t ts, uint64_t identifier = kSsrc) {
        filter_.ApplyFilter(MakeMedia(sequenceNumber, ts, identifier), collector_.Sink());
    }
    std::string Printed() const {
        std::ostringstream printed;
        printed << filter_;
        return printed.str();
    }

    // Must stay declared before filter_, whose initializer passes it to the control packet
    // factory.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    TimeStampSequencesSplicingFilter filter_{
        std::make_shared<PayloadFactory>(),
        std::make_shared<ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                               std::make_shared<PayloadFactory>(), clock_),
        std::make_shared<logging::Logger>("SplicingTest", boost::none, false), PayloadIdentifier(kSsrc), true};
    Collector collector_;
};

TEST_F(TimeStampSplicingTest, RunsContinueOneStepAfterThePreviousRun) {
    Apply(1, 1000000);
    Apply(2, 1033333);
    Apply(3, 100000);  // breaks the run
    Apply(4, 133333);
    // The last step was 1033333 - 1000000 = 33333, so the second run starts at 1033333 + 33333 =
    // 1066666. That makes the offset 1066666 - 100000 = 966666, and 133333 becomes 1099999.
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"start", "1000000", "1033333", "start", "1066666", "1099999"}));
    EXPECT_EQ(Printed(),
              "TimeStampSequencesSplicingFilter[lastTimeStampPositiveDelta=33333us, timeStampOffset=966666us, "
              "lastMediaTimestamp=@133333us, enableThreadAsserter=1]");
}

TEST_F(TimeStampSplicingTest, SteadyRunOnlyGetsOneStartAndEqualStampsKeepTheDelta) {
    Apply(1, 0);
    Apply(2, 40000);
    // A step of 0 is neither a break nor a new delta: no start is emitted and the remembered 40000
    // stays.
    Apply(3, 40000);
    Apply(4, 80000);
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"start", "0", "40000", "40000", "80000"}));
    EXPECT_EQ(Printed(),
              "TimeStampSequencesSplicingFilter[lastTimeStampPositiveDelta=40000us, timeStampOffset=0us, "
              "lastMediaTimestamp=@80000us, enableThreadAsserter=1]");
}

TEST_F(TimeStampSplicingTest, ForcedStartSplicesEvenGoingForwards) {
    filter_.ForceTimeStampSequenceStartOnNextPayload();
    Apply(1, 1000000);  // forced before the first payload: adjustment 0
    Apply(2, 1033333);
    filter_.ForceTimeStampSequenceStartOnNextPayload();
    // Time moves forwards here, so only the forced start causes the splice: the output is 1033333
    // + 33333 = 1066666, for an offset of -3933334.
    Apply(3, 5000000);
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"start", "1000000", "1033333", "start", "1066666"}));
}

TEST_F(TimeStampSplicingTest, ForeignOrOutOfOrderPayloadsPassUnchanged) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    filter_.ForceTimeStampSequenceStartOnNextPayload();
    Apply(1, 100, 999);  // another stream: untouched, does not consume the forced start
    Apply(3, 200);
    Apply(5, 300);  // gap: passed unchanged until 4 arrives
    Apply(6, 400);
    filter_.ApplyFilter(MakeControl(77), collector_.Sink());
    // This is the number expected after 3, so it is compared with 200, not with the 300 and 400
    // that passed during the gap. Time therefore does not go backwards and no second start
    // appears.
    Apply(4, 250);
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"100", "start", "200", "300", "400", "control#77", "250"}));
}

TEST_F(TimeStampSplicingTest, ForcingFromAnotherThreadIsConsumedOnce) {
    Apply(1, 1000);
    std::thread forcing([this] { filter_.ForceTimeStampSequenceStartOnNextPayload(); });
    // Joining first guarantees that the request is in place before the next payload is applied.
    forcing.join();
    // The remembered step is still 0, so 2000 maps to 1000 + 0 and the offset becomes -1000. The
    // request is then used up: 3000 comes out as 2000 with no further start.
    Apply(2, 2000);
    Apply(3, 3000);
    // No positive step seen yet: the new run starts where the last one stood.
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"start", "1000", "start", "1000", "2000"}));
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
