/*
 * Puts payloads back into sequence order through a worker that sends a successor at once, holds a
 * payload after a gap, and gives up on the gap when the hold duration runs out. Scripts of letter
 * and number pairs send payloads, move the test clock, make overdue calls or send controls, and
 * the output is collected as a string. Ordering depends on sequence numbers, while waiting depends
 * on an insertion time that a strategy takes from the payload or from the clock. Each test creates
 * its own worker, which must exist before a script runs.
 */
#include "OrderingPlaybackBufferWorker.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/CurrentTimePayloadInsertionTimeStampStrategy.h"
#include "Media/PresentationPayloadInsertionTimeStampStrategy.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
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

// Counts matching lines, so several matches within one line add one.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class OrderingPlaybackBufferWorkerTest : public testing::Test {
protected:
    // Media payloads are presented at the time they arrive, so that is their insertion time.
    std::shared_ptr<Payload> Media(uint64_t sequenceNumber) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(microseconds(clock_.Now()))
            .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
            .BuildPayload();
    }

    // The sequence number 0 is lower than those of the media around it, yet controls are expected
    // to come through. They are therefore not judged late by their number.
    std::shared_ptr<Payload> Control(pipeline::control::ControlPayloadType type) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kControl)
            .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
            .WithSequenceNumber(0)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type)))
            .BuildPayload();
    }

    void Process(const std::shared_ptr<Payload>& payload) {
        // Controls are written as c because their sequence number says nothing about order. The
        // sink may run later, when a held payload is released, and uses only members of the
        // fixture.
        worker_->ProcessIncomingPayload(payload, [this](const std::shared_ptr<Payload>& out) {
            out_ += (out_.empty() ? "" : " ") + (out->GetMediaType() == MediaType::kControl
                                                     ? std::string("c")
                                                     : std::to_string(out->GetSequenceNumber()));
        });
    }

    // A script of steps, each a letter and a number: "p" a payload, "a" advance the clock by the
    // number of milliseconds, "o" the consumer's overdue call, "f" FlushPackets, "c" another control.
    void Run(const std::vector<std::pair<char, int64_t>>& script) {
        // The number is ignored for o, f and c, where scripts pass 0.
        for (const auto& step : script) {
            switch (step.first) {
                case 'p':
                    Process(Media(static_cast<uint64_t>(step.second)));
                    break;
                case 'a':
                    clock_.Advance(microseconds(step.second * 1000));
                    break;
                case 'o':
                    worker_->SendOverduePayloads();
                    break;
                case 'f':
                    Process(Control(pipeline::control::ControlPayloadType::kFlushPackets));
                    break;
                case 'c':
                    Process(Control(pipeline::control::ControlPayloadType::kPlay));
                    break;
            }
        }
    }

    test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("OrderingTest", boost::none, false);
    // Left empty by the fixture, because the tests differ in strategy and in the source of the
    // hold duration.
    std::shared_ptr<OrderingPlaybackBufferWorker> worker_;
    std::string out_;
};

TEST_F(OrderingPlaybackBufferWorkerTest, ReorderLossAndDuplicates) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, int64_t>> script;
        const char* out;
        // How many payloads the script loses. The log is throttled, so the check below can tell
        // only none from some; the exact losses show in the output string.
        size_t dropped;  // "dropping payload" lines
    };
    // Hold duration 100 ms throughout.
    const std::vector<Case> cases = {
        {"in order", {{'p', 1}, {'p', 2}, {'p', 3}}, "1 2 3", 0},
        {"first payload goes at once, however high", {{'p', 50}, {'p', 51}}, "50 51", 0},
        {"1 3 2: the gap closes in one call", {{'p', 1}, {'p', 3}, {'p', 2}}, "1 2 3", 0},
        {"swapped pairs", {{'p', 1}, {'p', 3}, {'p', 2}, {'p', 5}, {'p', 4}}, "1 2 3 4 5", 0},
        {"a loss waits out the hold duration",
         {{'p', 1}, {'p', 3}, {'a', 100}, {'o', 0}, {'a', 1}, {'o', 0}, {'p', 2}, {'p', 4}},
         "1 3 4",
         1},
        {"an earlier-held successor takes its follower along",
         {{'p', 1}, {'p', 5}, {'a', 50}, {'p', 4}, {'a', 51}, {'o', 0}, {'p', 6}},
         "1 4 5 6",
         0},
        {"late and duplicate", {{'p', 1}, {'p', 3}, {'p', 3}, {'p', 1}, {'p', 0}, {'p', 2}}, "1 2 3", 3},
        // Held, a duplicate of the last one sent would play again once overdue.
        {"a duplicate of the payload just sent",
         {{'p', 1}, {'p', 2}, {'p', 2}, {'a', 101}, {'o', 0}, {'p', 3}},
         "1 2 3",
         1},
        {"a duplicate of the payload just sent, past the 16-bit wrap",
         {{'p', 65535}, {'p', 65536}, {'p', 65536}, {'a', 101}, {'o', 0}, {'p', 65537}},
         "65535 65536 65537",
         1},
        {"a duplicate of one sent before the 16-bit wrap",
         {{'p', 65534}, {'p', 65535}, {'p', 65536}, {'p', 65535}, {'p', 65534}, {'a', 101}, {'o', 0}, {'p', 65537}},
         "65534 65535 65536 65537",
         2},
        {"flush sends everything held before itself",
         {{'p', 1}, {'p', 4}, {'p', 3}, {'f', 0}, {'p', 2}, {'p', 5}},
         "1 3 4 c 5",
         1},
        {"another control overtakes held payloads", {{'p', 1}, {'p', 3}, {'c', 0}, {'p', 2}}, "1 c 2 3", 0},
        {"control first does not count as the first payload", {{'c', 0}, {'p', 9}, {'p', 10}}, "c 9 10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Advance(microseconds(3000000));  // past the drop line's throttle
        // A new worker has no last sent number, so the next case may start at a lower one without
        // being late.
        worker_ = std::make_shared<OrderingPlaybackBufferWorker>(
            clock_.TimeProvider(), std::make_shared<PresentationPayloadInsertionTimeStampStrategy>(), logger_);
        worker_->SetHoldDuration(microseconds(100000));
        out_.clear();
        // The log is shared by the cases, so only the growth during this script counts.
        const size_t dropped = CountLines(log_, "dropping payload because out of order or already in buffer");
        Run(c.script);
        EXPECT_EQ(out_, c.out);
        // Repeated drops within a case fall under the throttle. The late and duplicate case loses
        // three payloads but adds one line, hence the cap at 1.
        EXPECT_EQ(CountLines(log_, "dropping payload because out of order or already in buffer") - dropped,
                  std::min<size_t>(c.dropped, 1));
    }
}

TEST_F(OrderingPlaybackBufferWorkerTest, TimeUntilNextOverduePayloadFollowsTheHoldDuration) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    observable::ObservableFactory observables(std::make_shared<observable::ObservableUtilities>(disposables),
                                              disposables);
    // The hold duration comes from an observable here instead of SetHoldDuration, so it can change
    // while a payload is held.
    const auto hold = observables.CreateBehaviorSubject<microseconds, std::exception>(microseconds(40000));
    worker_ = std::make_shared<OrderingPlaybackBufferWorker>(
        clock_.TimeProvider(), std::make_shared<CurrentTimePayloadInsertionTimeStampStrategy>(clock_.TimeProvider()),
        logger_, hold);
    EXPECT_TRUE(worker_->ShouldScheduleOverDuePayloadDelegate());
    EXPECT_FALSE(worker_->GetTimeUntilNextOverduePayload());
    // Payload 1 goes at once, and 3 waits for the missing 2. After 10 of its 40 ms, 30 ms are
    // left.
    Run({{'p', 1}, {'p', 3}, {'a', 10}});
    EXPECT_EQ(worker_->GetTimeUntilNextOverduePayload().value_or(microseconds(0)).count(), 30000);
    hold->OnNext(microseconds(0));  // applies to the payload already held
    // With a hold of 0 the deadline was the insertion time, 10 ms ago. A negative result tells how
    // long the payload has been overdue.
    EXPECT_EQ(worker_->GetTimeUntilNextOverduePayload().value_or(microseconds(0)).count(), -10000);
    std::ostringstream text;
    worker_->Print(&text);
    // The payload counted is 3: it is overdue but has not been sent, because changing the hold
    // duration sends nothing by itself.
    EXPECT_EQ(text.str(), "OrderingPlaybackBufferWorker[holdDuration=0us, numPayloads=1, lastSentSeqNr=1]");
    // Hold duration 0: due only once the clock is strictly past the insertion time.
    Run({{'p', 5}, {'o', 0}});
    EXPECT_EQ(out_, "1 3");
    Run({{'a', 1}, {'o', 0}});
    EXPECT_EQ(out_, "1 3 5");
}

TEST_F(OrderingPlaybackBufferWorkerTest, PayloadWithoutInsertionTimeIsDropped) {
    worker_ = std::make_shared<OrderingPlaybackBufferWorker>(
        clock_.TimeProvider(), std::make_shared<PresentationPayloadInsertionTimeStampStrategy>(), logger_);
    worker_->SetHoldDuration(microseconds(100000));
    // Starts from a valid payload and changes only the time stamp's representation, so the missing
    // presentation time is the sole reason for the drop.
    pipeline::PayloadBuilder builder(Media(7));
    const auto capture =
        builder.WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture).BuildPayload();
    // Must be in place before the payload is processed, so that the assertions raised on the way
    // are collected and can be counted.
    tavrin::test::ExpectedDebugAssertions expected;
    Process(capture);
    // One drop raises two assertions, first for the time stamp that cannot be extracted and then
    // for the payload given up because of it. Each must appear exactly once.
    EXPECT_EQ(expected.CountContaining("Attempting to extract presentation timestamp from payload without one: "), 1u);
    EXPECT_EQ(expected.CountContaining("Unable to obtain insertion timestamp for payload, will drop: Payload "), 1u);
    // Still no first payload: a lower sequence number next is not late.
    Run({{'p', 3}, {'p', 4}});
    EXPECT_EQ(out_, "3 4");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
