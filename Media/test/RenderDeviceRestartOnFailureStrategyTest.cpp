/*
 * Drives the restart strategy on a manually advanced clock and checks which commands a failing
 * player receives, and when. One timer factory acts as dispatcher, timer source and the recording
 * device's clock, so a stamp such as "Stop@28" depends only on how far the test has advanced time.
 * Each reported failure gives a Stop stamped with the moment of the report, while the Play follows
 * five seconds after the latest report. The remaining tests take away the device, the strategy or
 * the dispatcher in turn.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Media/IRenderDevice.h"
#include "Media/RenderDeviceRestartOnFailureStrategy.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::seconds;

// Records the player commands it receives, as "Stop@<seconds>" on the test's clock.
class CommandRecordingDevice final : public IRenderDevice {
public:
    explicit CommandRecordingDevice(const tavrin::test::ManualTimerFactory& clock) : clock_(clock) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kControl);
        EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kUndefined);
        std::ostringstream text;
        // The cast to seconds truncates, so a command at 5.9 s would read "@5"; the tests advance
        // in whole seconds, which keeps the stamps exact.
        text << payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() << "@"
             << std::chrono::duration_cast<seconds>(clock_.Now()).count();
        commands.push_back(text.str());
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::string> commands;

private:
    const tavrin::test::ManualTimerFactory& clock_;
};

// Refuses every task, as a full queue set to fail on overflow does.
class RefusingDispatcher final : public threading::IDispatcher {
public:
    void Dispatch(std::function<void()>&&, const char*) override { TAVRIN_FAIL("Dispatcher queue is full"); }
    void Post(std::function<void()>&&, const char*) override { TAVRIN_FAIL("Dispatcher queue is full"); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "RefusingDispatcher[]"; }
};

class RenderDeviceRestartOnFailureStrategyTest : public testing::Test {
protected:
    // Only the dispatcher varies between tests. Timers come from timers_ in every case, even when
    // the dispatcher refuses its tasks.
    std::shared_ptr<RenderDeviceRestartOnFailureStrategy> Strategy(
        const std::shared_ptr<threading::IDispatcher>& dispatcher) const {
        return std::make_shared<RenderDeviceRestartOnFailureStrategy>(
            dispatcher, timers_, std::make_shared<environment::TimeProvider>(),
            std::make_shared<const pipeline::PayloadFactory>(),
            std::make_shared<logging::Logger>("RestartTest", boost::none, false));
    }

    // Declared before device_, which is built from *timers_ and keeps a reference to it. Members
    // are initialised in this order and destroyed in reverse.
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<CommandRecordingDevice> device_ = std::make_shared<CommandRecordingDevice>(*timers_);
};

TEST_F(RenderDeviceRestartOnFailureStrategyTest, AFailureStopsThePlayerAndPlaysItFiveSecondsAfterTheLastOne) {
    const auto strategy = Strategy(timers_);
    strategy->FailureOccurred(device_);
    timers_->AdvanceBy(seconds(5));
    EXPECT_EQ(device_->commands, (std::vector<std::string>{"Stop@0", "Play@5"}));
    // Nothing is left to run, so one failure gives one Play. The clock now stands at 25 s.
    EXPECT_EQ(timers_->AdvanceBy(seconds(20)), 0u);

    device_->commands.clear();
    strategy->FailureOccurred(device_);  // at 25 s
    timers_->AdvanceBy(seconds(3));
    strategy->FailureOccurred(device_);
    // The clock reaches 32 s, past the 30 s at which the first failure's Play was due. Its absence
    // shows that the failure at 28 s replaced it.
    timers_->AdvanceBy(seconds(4));
    EXPECT_EQ(device_->commands, (std::vector<std::string>{"Stop@25", "Stop@28"}));
    timers_->AdvanceBy(seconds(1));
    EXPECT_EQ(device_->commands, (std::vector<std::string>{"Stop@25", "Stop@28", "Play@33"}));
    // Three failures made three timers of five seconds each: a new failure creates a timer instead
    // of rearming the old one.
    EXPECT_EQ(timers_->GetCreatedTimers(),
              (std::vector<std::pair<std::chrono::microseconds, std::string>>(3, {seconds(5), ""})));
}

TEST_F(RenderDeviceRestartOnFailureStrategyTest, AGoneDeviceGetsNothingAndAGoneStrategyPlaysNothing) {
    const auto strategy = Strategy(timers_);
    strategy->FailureOccurred(std::weak_ptr<IRenderDevice>());
    EXPECT_EQ(timers_->AdvanceBy(seconds(5)), 1u);  // the timer still runs its course

    auto pending = Strategy(timers_);
    pending->FailureOccurred(device_);
    // Drops the only owner after the Stop was sent but before the Play is due.
    pending.reset();
    EXPECT_EQ(timers_->AdvanceBy(seconds(10)), 0u);
    // The first half of the test moved the clock to 5 s, hence the stamp.
    EXPECT_EQ(device_->commands, (std::vector<std::string>{"Stop@5"}));
}

TEST_F(RenderDeviceRestartOnFailureStrategyTest, ARefusedFailureIsLoggedAndNotThrownAtTheReporter) {
    const tavrin::test::CapturingLogSink sink;
    const auto strategy = Strategy(std::make_shared<RefusingDispatcher>());
    EXPECT_NO_THROW(strategy->FailureOccurred(device_));
    EXPECT_TRUE(sink.Contains("Dispatcher queue is full"));
    // Not even the Stop arrives, because it too goes through the dispatcher.
    EXPECT_TRUE(device_->commands.empty());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
