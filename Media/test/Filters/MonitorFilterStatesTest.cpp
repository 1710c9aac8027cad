/*
 * Drives the monitor states and the control packet filter directly, with a settable clock and no
 * waiting, so that times come out exact. A state has to be activated before use; until then it
 * asserts and does nothing. The missing state counts down from its activation or the last media
 * payload and leaves it to the caller to call HandleTimeout, whereas the new state raises its
 * event from ProcessPayload and has no time-out. The factory is given the test's clock, so
 * advancing that clock moves the missing state's time.
 */
#include "NotifyOnControlPacketFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/IMonitorFilterState.h"
#include "Media/MonitorFilterStateFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tavrin {
namespace media {
namespace {

using pipeline::test::MakeControl;
using pipeline::test::MakeVideo;
using std::chrono::microseconds;

// The time until the next time-out in microseconds, or "none".
std::string Until(const IMonitorFilterState& state) {
    const auto time = state.GetTimeUntilNextTimeout();
    return time ? std::to_string(time->count()) : "none";
}

class MonitorFilterStatesTest : public testing::Test {
protected:
    // The handler writes through the pointer, so the counter must outlive the registration;
    // counting ends when the returned registration is disposed of.
    std::unique_ptr<disposable::IDisposable> Count(IMonitorFilterState& state, int* count) {
        return state.RegisterHandler([count] {
            ++*count;
            return true;
        });
    }

    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    MonitorFilterStateFactory factory_{eventHandlerFactory_, clock_};
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> waitTime_ =
        observableFactory_->CreateBehaviorSubject<microseconds, std::exception>();
};

TEST_F(MonitorFilterStatesTest, AnInactiveStateReportsEveryCallAndDoesNothing) {
    const auto missing = factory_.CreateNotifyOnMissingMediaPayloadState(waitTime_);
    const auto fresh = factory_.CreateNotifyOnNewMediaPayloadState();
    int events = 0;
    const auto registrations = std::make_pair(Count(*missing, &events), Count(*fresh, &events));
    // Collects the assertions that the calls below raise, so it has to exist before them.
    tavrin::test::ExpectedDebugAssertions assertions;
    missing->ProcessPayload(MakeVideo(1));
    missing->HandleTimeout();
    EXPECT_EQ(Until(*missing), "none");
    fresh->ProcessPayload(MakeVideo(1));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(assertions.CountContaining("function [ProcessPayload] of state [NotifyOnMissingMediaPayloadState["
                                         "WaitTime=0us]] is called when the state is inactive"),
              1u);
    EXPECT_EQ(assertions.CountContaining("function [HandleTimeout] of state [NotifyOnMissingMediaPayloadState"), 1u);
    EXPECT_EQ(assertions.CountContaining("function [GetTimeUntilNextTimeout] of state [NotifyOnMissing"), 1u);
    EXPECT_EQ(assertions.CountContaining("function [ProcessPayload] of state [NotifyOnNewMediaPayloadState]"), 1u);
}

TEST_F(MonitorFilterStatesTest, TheMissingStateCountsFromTheLastMediaPayload) {
    waitTime_->OnNext(microseconds(2000000));
    const auto missing = factory_.CreateNotifyOnMissingMediaPayloadState(waitTime_);
    EXPECT_EQ(pipeline::test::Printed(*missing), "NotifyOnMissingMediaPayloadState[WaitTime=2000000us]");
    missing->Deactivate();  // never activated: returns at once
    // Time passing before activation must not count. Measured from its creation the state would
    // now be 3 s overdue, -3000000, but it still has its full 2000000.
    clock_->Advance(microseconds(5000000));
    missing->Activate();
    missing->Activate();
    ASSERT_TRUE(missing->IsActive());
    EXPECT_EQ(Until(*missing), "2000000") << "counted from the activation";
    clock_->Advance(microseconds(1500000));
    missing->ProcessPayload(MakeControl(1));
    EXPECT_EQ(Until(*missing), "500000") << "a control payload does not count";
    missing->ProcessPayload(MakeVideo(2));
    EXPECT_EQ(Until(*missing), "2000000");
    // 2.5 s after the last frame with a wait of 2 s leaves 2000000 - 2500000 = -500000: an overdue
    // time-out shows as a negative time and is not cut off at zero.
    clock_->Advance(microseconds(2500000));
    EXPECT_EQ(Until(*missing), "-500000");

    int events = 0;
    auto registration = Count(*missing, &events);
    // Both calls raise the event, and the state stays active and overdue. Reporting a silence just
    // once is therefore up to the code that calls HandleTimeout.
    missing->HandleTimeout();
    missing->HandleTimeout();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(Until(*missing), "-500000") << "a time-out does not restart the count";
    registration->Dispose();
    missing->HandleTimeout();
    EXPECT_EQ(events, 2);

    missing->Deactivate();
    missing->Deactivate();
    EXPECT_FALSE(missing->IsActive());
}

TEST_F(MonitorFilterStatesTest, TheNewStateRaisesItsEventForEveryMediaPayload) {
    const auto fresh = factory_.CreateNotifyOnNewMediaPayloadState();
    int events = 0;
    const auto registration = Count(*fresh, &events);
    fresh->Activate();
    // Three video payloads give three events, and the control payload and the time-out add none.
    // The state does not stop after its first event, so a caller that wants a single report has to
    // stop feeding it.
    for (const auto& payload : {MakeVideo(1), MakeControl(2), MakeVideo(3), MakeVideo(4)}) {
        fresh->ProcessPayload(payload);
    }
    fresh->HandleTimeout();
    EXPECT_EQ(events, 3);
    EXPECT_EQ(Until(*fresh), "none");
    EXPECT_EQ(pipeline::test::Printed(*fresh), "NotifyOnNewMediaPayloadState");
}

TEST_F(MonitorFilterStatesTest, NotifyOnControlPacketRaisesItsEventForTheWatchedType) {
    const auto logger = std::make_shared<logging::Logger>("MonitorTest", boost::none, false);
    NotifyOnControlPacketFilter filter(pipeline::control::ControlPayloadType::kCloseOpenHandles, eventHandlerFactory_,
                                       logger);
    // The printed name differs from the class name, and this check pins the printed one.
    EXPECT_EQ(pipeline::test::Printed(filter), "NotifyOnLastPacketFilter[PayloadType=CloseOpenHandles]");
    int events = 0;
    const auto registration = filter.GetEvent()->AddListener(
        [&events] {
            ++events;
            return true;
        },
        "count");
    tavrin::test::CapturingLogSink log;
    std::vector<std::shared_ptr<pipeline::Payload>> passed;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) { passed.push_back(out); });
    // Payloads 1 and 4 carry the watched type, hence two events and two log lines. Payload 3 is a
    // control payload of another type and raises no event, just like the video, and the sink gets
    // all four in their order.
    const std::vector<std::shared_ptr<pipeline::Payload>> input = {
        MakeControl(1, pipeline::control::ControlPayloadType::kCloseOpenHandles), MakeVideo(2),
        MakeControl(3, pipeline::control::ControlPayloadType::kEndOfStream),
        MakeControl(4, pipeline::control::ControlPayloadType::kCloseOpenHandles)};
    for (const auto& payload : input) {
        filter.ApplyFilter(payload, sink);
    }
    EXPECT_EQ(passed, input);
    EXPECT_EQ(events, 2);
    size_t lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.message.rfind("[CloseOpenHandles] control packet received. Full payload [", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lines, 2u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
