/*
 * Checks when the buffer size managers admit a message, what text they give on refusal and how
 * removal frees room. RunSteps plays a table of offers and removals against one manager, and
 * mirrors the admitted messages so that it can hand the oldest back. The tables cover a bound on
 * the time span of the queued payloads and a bound on the sum of their durations, which may also
 * come from an observable. The last test exercises TimeDifferenceCalculator directly, including
 * its refusal to erase from an empty state. Times are microseconds throughout, and the expected
 * refusal texts quote the computed value as well as the bound.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/Threading/AlwaysAllowingBufferSizeManager.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "Threading/TimeDifferenceCalculator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {
namespace {

using std::chrono::microseconds;
using Message = ProducerConsumerThreadFilterMessage;

// The sink is a default one and the second member is null, since these tests vary nothing but the
// payload's media type, time stamp and duration.
Message MakeMessage(int64_t timeStamp, int64_t duration, MediaType type = MediaType::kVideo) {
    PayloadBuilder builder;
    auto payload = builder.WithMediaType(type)
                       .WithTimeStamp(microseconds(timeStamp))
                       .WithDuration(microseconds(duration))
                       .BuildPayload();
    return Message{PayloadWithSinkFactory().CreatePayloadWithSink(payload, tavrin::pipeline::test::SharedSink()),
                   nullptr};
}

// One step against a manager: offer a message (TS, Dur) and expect admission or a refusal text, or
// remove the oldest admitted messages.
struct Step {
    // kRemoveOldest reads none of the other fields, and its rows fill them with zeros.
    // kOfferControl differs from kOffer in the media type alone.
    enum Kind { kOffer, kRemoveOldest, kOfferControl } kind;
    int64_t timeStamp;
    int64_t duration;
    bool admitted;
    std::string reason;
};

// An admitting CanBufferMessage already counts the message in the manager; there is no separate
// call to add it. What is still queued when this function returns therefore stays counted in the
// manager, although the local mirror is gone.
void RunSteps(IProducerConsumerThreadFilterBufferSizeManager* manager, const std::vector<Step>& steps) {
    std::vector<Message> queued;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (step.kind == Step::kRemoveOldest) {
            // A removal without an admitted message would be a mistake in the table; the assertion
            // leaves the function before front() is called on an empty vector.
            ASSERT_FALSE(queued.empty());
            manager->OnMessagesRemovedFromBuffer({queued.front()});
            queued.erase(queued.begin());
            continue;
        }
        // New for each step, so an expected empty reason also proves that an admitted message
        // wrote nothing.
        std::ostringstream reason;
        const Message message = MakeMessage(step.timeStamp, step.duration,
                                            step.kind == Step::kOfferControl ? MediaType::kControl : MediaType::kVideo);
        EXPECT_EQ(manager->CanBufferMessage(message, &reason), step.admitted);
        EXPECT_EQ(reason.str(), step.reason);
        // The mirror follows the table rather than the returned value, so later removals still
        // hand back the message the table means.
        if (step.admitted) {
            queued.push_back(message);
        }
    }
}

// The span runs from the earliest start to the latest end, where an end is time stamp plus
// duration. The bound is inclusive, and an empty queue admits a payload of any length. A refused
// payload leaves the span as it was, which is why a narrower offer can succeed right after a
// refusal.
TEST(BufferSizeManagersTest, TimeDifferenceBoundsTheSpanOfTheQueuedPayloads) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // With 1000000+20000 queued, a start at 400000 gives 1020000-400000=620000 and is refused,
    // while 600000 gives 420000 and fits. In the oldest-first case the entry at 500000 leaves and
    // 100000 stays, so 700000 gives 600000; dropping the smallest time instead would have given
    // 200000 and admitted it. In the control case the two removals take one video and the control
    // payload, so the video at 1480000 must still count: 2000000-1480000=520000. If the control
    // removal had erased an entry, the queue would be empty and the last offer admitted.
    const std::vector<Case> cases = {
        {"a lone payload longer than the bound is admitted; the next waits for its removal",
         {{Step::kOffer, 0, 600000, true, ""},
          {Step::kOffer, 600000, 20000, false,
           "Time difference [620000us] is greater than max time difference duration [500000us]"},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 600000, 20000, true, ""}}},
        {"a span exactly at the bound is admitted, one microsecond more is not",
         {{Step::kOffer, 0, 100000, true, ""},
          {Step::kOffer, 400000, 100000, true, ""},
          {Step::kOffer, 400000, 100001, false,
           "Time difference [500001us] is greater than max time difference duration [500000us]"}}},
        {"an earlier time stamp widens the span from below",
         {{Step::kOffer, 1000000, 20000, true, ""},
          {Step::kOffer, 400000, 20000, false,
           "Time difference [620000us] is greater than max time difference duration [500000us]"},
          {Step::kOffer, 600000, 20000, true, ""}}},
        {"the oldest entry leaves first whatever its times",
         {{Step::kOffer, 500000, 0, true, ""},
          {Step::kOffer, 100000, 0, true, ""},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 550000, 0, true, ""},
          {Step::kOffer, 700000, 0, false,
           "Time difference [600000us] is greater than max time difference duration [500000us]"}}},
        {"an unset duration spans the time stamp alone, so payloads without one queue by their time stamps",
         {{Step::kOffer, 0, Payload::kDurationNotSet.count(), true, ""},
          {Step::kOffer, 300000, Payload::kDurationNotSet.count(), true, ""},
          {Step::kOffer, 500000, Payload::kDurationNotSet.count(), true, ""},
          {Step::kOffer, 500001, Payload::kDurationNotSet.count(), false,
           "Time difference [500001us] is greater than max time difference duration [500000us]"}}},
        {"an unset time stamp (an end of stream) is queued without widening the span or being counted out",
         {{Step::kOffer, 0, 20000, true, ""},
          {Step::kOffer, Payload::kTimeStampNotSet.count(), 20000, true, ""},
          {Step::kOffer, 480000, 20000, true, ""},
          {Step::kOffer, 480001, 20000, false,
           "Time difference [500001us] is greater than max time difference duration [500000us]"},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 960000, 20000, true, ""},
          {Step::kOffer, 960001, 20000, false,
           "Time difference [500001us] is greater than max time difference duration [500000us]"}}},
        {"a control payload takes no part whatever its time stamp, nor when it leaves",
         {{Step::kOffer, 1000000, 20000, true, ""},
          {Step::kOfferControl, 0, 0, true, ""},
          {Step::kOffer, 1480000, 20000, true, ""},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 1980000, 20000, false,
           "Time difference [520000us] is greater than max time difference duration [500000us]"}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Made anew for each case with the same bound of 500000us, which the numbers in the rows
        // are built around.
        MaxTimeDifferenceBasedBufferSizeManager manager(microseconds(500000));
        RunSteps(&manager, testCase.steps);
    }
}

TEST(BufferSizeManagersTest, TotalDurationBoundsTheSumOfTheQueuedDurations) {
    struct Case {
        const char* name;
        int64_t maximum;
        std::vector<Step> steps;
    };
    // Refused durations are not added: after 40000+40000 the third 40000 would make 120000, yet
    // 20000 still fits because the sum is 80000 and reaches exactly 100000. In the unset case,
    // adding 1 reports the largest int64_t value instead of wrapping to a negative sum that would
    // pass the check. Once that payload is removed the sum is back to 0, so 100000 fits, and a
    // further duration of 0 keeps the sum at the bound.
    const std::vector<Case> cases = {
        {"the sum may reach the bound but not pass it",
         100000,
         {{Step::kOffer, 0, 40000, true, ""},
          {Step::kOffer, 0, 40000, true, ""},
          {Step::kOffer, 0, 40000, false,
           "Estimated total duration [120000us] would exceed max total duration [100000us]"},
          {Step::kOffer, 0, 20000, true, ""}}},
        {"removal frees room",
         100000,
         {{Step::kOffer, 0, 60000, true, ""},
          {Step::kOffer, 0, 60000, false,
           "Estimated total duration [120000us] would exceed max total duration [100000us]"},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 0, 60000, true, ""}}},
        {"an empty queue admits any one payload, even with a bound of 0",
         0,
         {{Step::kOffer, 0, 40000, true, ""},
          {Step::kOffer, 0, 1, false, "Estimated total duration [40001us] would exceed max total duration [0us]"}}},
        {"an unset duration neither wraps the total nor stays counted after removal",
         100000,
         {{Step::kOffer, 0, Payload::kDurationNotSet.count(), true, ""},
          {Step::kOffer, 0, 1, false,
           "Estimated total duration [9223372036854775807us] would exceed max total duration [100000us]"},
          {Step::kRemoveOldest, 0, 0, false, ""},
          {Step::kOffer, 0, 100000, true, ""},
          {Step::kOffer, 0, 0, true, ""}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TotalDurationBasedBufferSizeManager manager(microseconds(testCase.maximum));
        RunSteps(&manager, testCase.steps);
    }
}

TEST(BufferSizeManagersTest, TotalDurationFollowsAnObservableBound) {
    auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    observable::ObservableFactory factory(std::make_shared<observable::ObservableUtilities>(disposableFactory),
                                          disposableFactory);
    auto subject = factory.CreateSubject<microseconds, std::exception>();
    auto manager = std::make_unique<TotalDurationBasedBufferSizeManager>(subject);
    EXPECT_EQ(test::Printed(*manager), "TotalDurationBasedBufferSizeManager[maxTotalDuration=0us]");
    // Until the first value the bound is 0: one payload at a time.
    RunSteps(manager.get(), {{Step::kOffer, 0, 10000, true, ""},
                             {Step::kOffer, 0, 10000, false,
                              "Estimated total duration [20000us] would exceed max total duration [0us]"}});

    // The new bound applies to the existing manager at once and leaves the durations it has
    // already counted in place.
    subject->OnNext(microseconds(50000));
    EXPECT_EQ(test::Printed(*manager), "TotalDurationBasedBufferSizeManager[maxTotalDuration=50000us]");
    std::ostringstream reason;
    // The 10000 admitted by RunSteps is still counted, so 40000 brings the sum to exactly 50000
    // and fits. The next 10000 would make 60000 and is refused, although 40000+10000 alone would
    // have fitted.
    EXPECT_TRUE(manager->CanBufferMessage(MakeMessage(0, 40000), &reason));
    EXPECT_FALSE(manager->CanBufferMessage(MakeMessage(0, 10000), &reason));

    // Values after the manager is gone reach nothing.
    manager.reset();
    subject->OnNext(microseconds(1));
}

TEST(BufferSizeManagersTest, PrintersAndTheUnboundedManager) {
    AlwaysAllowingBufferSizeManager always;
    std::ostringstream reason;
    // An unset duration is no obstacle here, and the reason stays empty.
    EXPECT_TRUE(always.CanBufferMessage(MakeMessage(0, Payload::kDurationNotSet.count()), &reason));
    EXPECT_EQ(reason.str(), "");
    EXPECT_EQ(test::Printed(always), "AlwaysAllowingBufferSizeManager[]");
    EXPECT_EQ(test::Printed(MaxTimeDifferenceBasedBufferSizeManager(microseconds(500000))),
              "MaxTimeDifferenceBasedBufferSizeManager[maxTimeDiff=500000us]");
    EXPECT_EQ(test::Printed(TotalDurationBasedBufferSizeManager(microseconds(100000))),
              "TotalDurationBasedBufferSizeManager[maxTotalDuration=100000us]");
}

// The entries are 100-200, 50-60 and 100-300, so the span is 300-50=250. Erasing goes by order of
// insertion: without the first entry it is still 250, without the second it is 300-100=200. The
// start 100 occurs twice on purpose, since erasing the first entry must leave the third one's
// equal start in place.
TEST(TimeDifferenceCalculatorTest, SpanAndOldestFirstRemoval) {
    using TimePoint = TimeDifferenceCalculator::TimePoint;
    TimeDifferenceCalculator calculator;
    EXPECT_EQ(calculator.GetTimeDifference(), microseconds(0));
    calculator.AddEntry(TimePoint(microseconds(100)), TimePoint(microseconds(200)));
    calculator.AddEntry(TimePoint(microseconds(50)), TimePoint(microseconds(60)));
    calculator.AddEntry(TimePoint(microseconds(100)), TimePoint(microseconds(300)));
    EXPECT_EQ(calculator.GetTimeDifference(), microseconds(250));
    calculator.EraseOldestEntry();
    EXPECT_EQ(calculator.GetTimeDifference(), microseconds(250));
    calculator.EraseOldestEntry();
    EXPECT_EQ(calculator.GetTimeDifference(), microseconds(200));
    calculator.EraseOldestEntry();
    EXPECT_EQ(calculator.GetTimeDifference(), microseconds(0));
    try {
        calculator.EraseOldestEntry();
        // FAIL returns from the test rather than throwing, so the handler below does not see it.
        FAIL() << "no exception";
    } catch (const system::TavrinException& e) {
        // Searches for the text instead of comparing the whole message, which leaves room for
        // anything what() puts around it.
        EXPECT_NE(std::string(e.what()).find("Programming error: This method should never be called with an empty "
                                             "stack. Check logic in TryAddIfResultingTimeDifferenceIsWithinBounds"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
