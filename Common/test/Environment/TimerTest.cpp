/*
 * Runs timers from a TimerFactory against a real IoService served by two threads, and checks when
 * their handlers run, in which state, and what ends them. The fixture starts the loop threads
 * before each test and joins them after it. Handlers run on those threads, so tests pass results
 * back through EventCounter or atomics and wait on them from the test thread. RunOn serves as a
 * barrier: once its function has run on a timer's strand, earlier work there is done. Checks that
 * something does not happen rely on short sleeps.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/StrandFactory.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace environment {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Upper bound for a wait, not a delay: a passing wait returns as soon as its count is reached, and
// a failing one ends with false instead of hanging the test.
constexpr auto kWaitLimit = 10s;

// Counts events and lets the test wait for a number of them.
class EventCounter {
public:
    void Add() {
        std::lock_guard<std::mutex> lock(mutex_);
        times_.push_back(Clock::now());
        condition_.notify_all();
    }
    // Returns true once at least this many events were recorded, so it also passes when there were
    // more. Tests that need an exact number follow it with a pause and a check of Count().
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, kWaitLimit, [&] { return times_.size() >= count; });
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_.size();
    }
    // Returns a copy, so the caller can walk the times without the lock while handlers may still
    // add to the original.
    std::vector<Clock::time_point> Times() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<Clock::time_point> times_;
};

class TimerTest : public ::testing::Test {
protected:
    static constexpr size_t kLoopThreads = 2;

    // The work object exists before the threads start, so that Run has something to hold it open
    // while no timer is armed yet.
    void SetUp() override {
        ioService_ = std::make_shared<IoService>(kLoopThreads, true);
        work_ = std::make_shared<Work>(ioService_);
        for (size_t i = 0; i < kLoopThreads; ++i) {
            threads_.emplace_back([this] { ioService_->Run(); });
        }
        factory_ =
            std::make_shared<TimerFactory>(std::make_shared<threading::StrandFactory>(
                                               nullptr, std::make_shared<logging::Logger>("Timer", boost::none, false)),
                                           nullptr, std::make_shared<disposable::DisposableFactory>());
    }

    // The work object has to go before the joins, or the threads could stay in Run and the joins
    // would not return. Joining here also keeps the threads from outliving the fixture, whose
    // pointer they captured.
    void TearDown() override {
        work_.reset();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    // Runs the function on the timer's strand and waits for it.
    void RunOn(ITimer& timer, const std::function<void()>& function) {
        // The promise and the function are used by reference from the strand, which works because
        // this call blocks until set_value. Two rules follow: do not call it from the timer's own
        // strand, where it would wait for itself, and do not pass a function that throws, because
        // set_value would then be skipped.
        std::promise<void> done;
        timer.Post(
            [&] {
                function();
                done.set_value();
            },
            "test");
        done.get_future().get();
    }

    std::shared_ptr<IoService> ioService_;
    std::shared_ptr<Work> work_;
    std::vector<std::thread> threads_;
    std::shared_ptr<TimerFactory> factory_;
};

std::string PrintOf(const system::IPrintable& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

TEST_F(TimerTest, NewTimerIsStoppedAndPrints) {
    // The odd 2500us shows that printing cuts down to whole milliseconds: it appears as 2ms, while
    // 1s appears as 1000ms.
    auto timer = factory_->CreateTimer(ioService_, 2500us, 1s, "keep-alive");
    EventCounter stopped;
    timer->RegisterStoppedHandler([&](const std::shared_ptr<ITimer>&) { stopped.Add(); });
    EXPECT_TRUE(timer->IsStopped());
    timer->Stop();
    // Lets the strand run past the Stop before the count is read, so a stopped handler queued by
    // mistake would be seen.
    RunOn(*timer, [] {});
    EXPECT_EQ(stopped.Count(), 0u);
    EXPECT_EQ(PrintOf(*timer),
              "Timer[InitialTimeout=2ms, RepeatTimeout=1000ms, Status=stopped, Description=keep-alive]");
    auto unnamed = factory_->CreateTimer(ioService_, 10s, "");
    unnamed->RegisterTimeoutHandler([](const std::shared_ptr<ITimer>&) {});
    unnamed->Start();
    RunOn(*unnamed, [] {});
    const auto printed = PrintOf(*unnamed);
    // The remaining time differs from run to run, so only the start of the text is compared: rfind
    // with position 0 can match nowhere but at the beginning.
    EXPECT_EQ(printed.rfind("Timer[InitialTimeout=10000ms, ExpiresIn=", 0), 0u) << printed;
    EXPECT_EQ(printed.find("Description"), std::string::npos);
    EXPECT_EQ(timer->Unwrap(), timer);
    // Each of the two timers has an id of its own, although both run on the same IoService, whose
    // id is the underlying one.
    EXPECT_NE(timer->GetDispatcherId(), unnamed->GetDispatcherId());
    EXPECT_EQ(timer->GetUnderlyingDispatcherId(), ioService_->GetDispatcherId());
}

TEST_F(TimerTest, OneShotFiresOnceStoppedInsideHandlerAndCanStartAgainFromIt) {
    auto timer = factory_->CreateTimer(ioService_, 2ms, "one-shot");
    EventCounter fired;
    std::atomic<bool> stoppedInsideHandler{false};
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>& self) {
        // Stored before Add, so the value is in place when WaitFor(2) wakes the test thread. The
        // timer already counts as stopped here, which is what lets the Start below arm it again.
        stoppedInsideHandler = self->IsStopped();
        fired.Add();
        if (fired.Count() == 1) {
            self->Start();
        }
    });
    timer->Start();
    timer->Start();  // already armed: no second arm
    ASSERT_TRUE(fired.WaitFor(2));
    // The second firing does not call Start. A third one, from a double arm or an unwanted repeat,
    // would be due after 2ms and so show up within this pause.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(fired.Count(), 2u);
    EXPECT_TRUE(stoppedInsideHandler);
    EXPECT_TRUE(timer->IsStopped());
}

TEST_F(TimerTest, PeriodicIntervalCountsFromHandlerEndAndStopInsideHandlerEndsIt) {
    constexpr auto kHandlerTime = 10ms;
    constexpr auto kInterval = 20ms;
    auto timer = factory_->CreateTimer(ioService_, 1ms, kInterval, "periodic");
    EventCounter fired;
    EventCounter stopped;
    std::atomic<bool> stoppedBeforeStopReturned{false};
    timer->RegisterStoppedHandler([&](const std::shared_ptr<ITimer>&) { stopped.Add(); });
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>& self) {
        fired.Add();
        if (fired.Count() == 3) {
            self->Stop();
            // Stop is called on the strand here, and the stopped handler is expected to have run
            // by the time it returns. A handler that was merely queued would leave the count at 0.
            stoppedBeforeStopReturned = stopped.Count() == 1;
            return;
        }
        std::this_thread::sleep_for(kHandlerTime);
    });
    timer->Start();
    ASSERT_TRUE(fired.WaitFor(3));
    // 60ms does two jobs: a fourth firing would be due within it, and the third handler, which
    // wakes the wait above before it calls Stop, gets time to finish.
    std::this_thread::sleep_for(kInterval * 3);
    EXPECT_EQ(fired.Count(), 3u);
    EXPECT_TRUE(stoppedBeforeStopReturned);
    EXPECT_TRUE(timer->IsStopped());
    const auto times = fired.Times();
    for (size_t i = 1; i < times.size(); ++i) {
        // Each time is taken at the start of a handler, so the gap is 10ms of handler plus 20ms of
        // interval, at least 29ms with the 1ms tolerance. An interval counted from the handler's
        // start would give gaps of about 20ms and fail.
        EXPECT_GE(times[i] - times[i - 1], kHandlerTime + kInterval - 1ms);
    }
}

TEST_F(TimerTest, StopBeforeExpiryCallsOnlyTheStoppedHandler) {
    // Far enough ahead that a loaded machine cannot reach the expiry before the stop.
    auto timer = factory_->CreateTimer(ioService_, 10s, "stopped early");
    EventCounter fired;
    EventCounter stopped;
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>&) { fired.Add(); });
    timer->RegisterStoppedHandler([&](const std::shared_ptr<ITimer>&) { stopped.Add(); });
    timer->Start();
    EXPECT_FALSE(timer->IsStopped());
    timer->Stop();
    // The second Stop finds the timer already stopped and must not call the stopped handler again,
    // hence the count of exactly 1 below.
    timer->Stop();
    EXPECT_TRUE(timer->IsStopped());
    ASSERT_TRUE(stopped.WaitFor(1));
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(fired.Count(), 0u);
    EXPECT_EQ(stopped.Count(), 1u);
}

TEST_F(TimerTest, RestartCancelsPendingWaitWithoutHandlerAndAlsoRestartsStoppedTimer) {
    constexpr auto kTimeout = 2s;
    auto timer = factory_->CreateTimer(ioService_, kTimeout, "restarted");
    EventCounter fired;
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>&) { fired.Add(); });
    const auto start = Clock::now();
    timer->Start();
    // Restarting faster than the time-out keeps pushing the expiry out, for longer than one time-out.
    // The time-out is long enough that a loaded machine's scheduling gaps between restarts stay below it.
    auto lastRestart = start;
    // Runs for at least 2400ms. A timer that kept its first expiry would fire at about 2000ms and
    // break the zero count after the loop.
    while (lastRestart - start < kTimeout + 400ms) {
        lastRestart = Clock::now();
        timer->Restart();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(fired.Count(), 0u);
    ASSERT_TRUE(fired.WaitFor(1));
    // Taken before the last restart, so the expiry cannot come earlier however late the loop thread ran.
    EXPECT_GE(fired.Times()[0] - lastRestart, kTimeout);
    EXPECT_TRUE(timer->IsStopped());
    timer->SetInitialTimeout(1ms);
    timer->Restart();
    EXPECT_FALSE(timer->IsStopped());
    ASSERT_TRUE(fired.WaitFor(2));
}

TEST_F(TimerTest, StopAndRestartRacingTheExpiryNeverCallAStoppedTimer) {
    for (int round = 0; round < 50; ++round) {
        auto timer = factory_->CreateTimer(ioService_, 1ms, "race");
        std::atomic<int> firedWhileStopped{0};
        std::atomic<bool> stopTookEffect{false};
        timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>&) {
            if (stopTookEffect) {
                ++firedWhileStopped;
            }
        });
        timer->Start();
        // Moves the Stop from 0us to 980us after Start in steps of 20us, so that over the 50
        // rounds it comes ever closer to the 1ms expiry.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
        timer->Stop();
        // An expiry that was already calling its handler when Stop came may finish; the stop has
        // taken effect once the strand has run past it, and from then on no handler may start.
        RunOn(*timer, [] {});
        stopTookEffect = true;
        // Longer than the 1ms time-out, so an expiry that survived the Stop would call the handler
        // now, with the flag set, and be counted.
        std::this_thread::sleep_for(2ms);
        EXPECT_EQ(firedWhileStopped, 0) << "round " << round;
    }
}

TEST_F(TimerTest, RepeatIntervalSetBeforeExpiryMakesOneShotPeriodic) {
    auto timer = factory_->CreateTimer(ioService_, 1ms, "becomes periodic");
    EventCounter fired;
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>& self) {
        fired.Add();
        if (fired.Count() == 3) {
            self->Stop();
        }
    });
    // The timer was created without a repeat interval. Setting one before Start is what makes a
    // second and third firing possible.
    timer->SetRepeatInterval(1ms);
    timer->Start();
    ASSERT_TRUE(fired.WaitFor(3));
    // The third handler may still be running: let it finish before the counter goes.
    RunOn(*timer, [] {});
}

TEST_F(TimerTest, ReleasingArmedTimerRunsNoHandlerAndDisposesItsDisposables) {
    // Far enough ahead that a loaded machine cannot reach the expiry before the release.
    auto timer = factory_->CreateTimer(ioService_, 10s, "released");
    EventCounter fired;
    bool disposed = false;
    timer->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>&) { fired.Add(); });
    timer->AddDisposable(disposable::DisposableFactory().CreateAnyDisposable([&] { disposed = true; }));
    timer->Start();
    // Lets whatever Start placed on the strand run first, so the timer is released while its wait
    // is pending.
    RunOn(*timer, [] {});
    timer.reset();
    // Read directly after the reset and from a plain bool, so the test's pointer has to be the
    // last owner: a pending wait must not keep the timer alive.
    EXPECT_TRUE(disposed);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(fired.Count(), 0u);
}

TEST_F(TimerTest, MissingTimeoutHandlerFailsTheCheckWithoutEndingTheLoop) {
    // Created before the timer starts, so that it is in place when the failure is logged from a
    // loop thread.
    tavrin::test::CapturingLogSink sink;
    auto timer = factory_->CreateTimer(ioService_, 1ms, "no handler");
    timer->Start();
    tavrin::test::WaitUntil([&] { return sink.Contains("Exception escaped a handler"); });
    EXPECT_TRUE(sink.Contains("Timeout handler needs to not be null"));
    EXPECT_TRUE(sink.Contains("Exception escaped a handler"));
    // The loop still serves other timers.
    auto other = factory_->CreateTimer(ioService_, 1ms, "other");
    EventCounter fired;
    other->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>&) { fired.Add(); });
    other->Start();
    EXPECT_TRUE(fired.WaitFor(1));
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
