/*
 * Exercises the primitives with which threads wait for, exclude or measure one another: a
 * semaphore, a latch, a spin lock, a start/stop guard and a workload meter. Tests that depend on
 * an order between threads poll a state the object exposes, such as the latch count or IsStarting,
 * before they go on, and join their threads before they read the final results. The guard tests
 * count how often the passed function ran and throw from it to see which state is left behind. The
 * meter gets its windows by hand, so its loads follow from fixed numbers.
 */
#include "Common/Threading/Latch.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/Semaphore.h"
#include "Common/Threading/SpinLock.h"
#include "Common/Threading/WorkloadMeter.h"

#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

using std::chrono::microseconds;

// A wait passes only while the count is above zero. From -1 the first signal gives 0, so the timed
// wait fails; the second gives 1, which the next wait takes back to 0.
TEST(SemaphoreTest, NegativeCountNeedsSeveralSignals) {
    Semaphore semaphore(-1);
    semaphore.Signal();
    EXPECT_FALSE(semaphore.WaitForMicroseconds(microseconds(1000)));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForMicroseconds(microseconds(0))) << "a zero time-out takes a present permit";
    EXPECT_FALSE(semaphore.WaitForMicroseconds(microseconds(0))) << "and did decrement";
}

TEST(SemaphoreTest, WaitersPassOnceEveryThreadHasSignalled) {
    constexpr int kThreads = 3;
    // Starts at 1 - 3 = -2, so all three signals are needed to reach 1. That is a single permit,
    // which Wait uses up, and the zero time-out at the end finds none.
    Semaphore semaphore(1 - kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&semaphore] { semaphore.Signal(); });
    }
    semaphore.Wait();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(semaphore.WaitForMicroseconds(microseconds(0)));
}

TEST(LatchTest, ArrivalsWaitForEachOtherAndAnOpenLatchWaitsForNone) {
    threading::Latch latch;
    latch.CountDownAndWait();  // never armed: passes
    // Three arrivals are expected: the two threads below and the test thread.
    latch.Reset(3);
    std::atomic<int> through{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&] {
            latch.CountDownAndWait();
            ++through;
        });
    }
    // Waits until both threads have counted down, from 3 to 1. Without this, through could be 0
    // merely because they had not arrived yet.
    while (latch.GetCount() != 1) {
        std::this_thread::yield();
    }
    EXPECT_EQ(through.load(), 0);
    // The third arrival takes the count to 0, which releases the two blocked threads and lets this
    // call pass as well.
    latch.CountDownAndWait();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(through.load(), 2);
    EXPECT_EQ(latch.GetCount(), 0u);
    latch.CountDownAndWait();  // released: passes
}

// More threads than the test's processors contend for the lock, so waiters also reach the yielding path; a
// count updated under it loses no step.
TEST(SpinLockTest, ExcludesEveryOtherHolderAndTryLockFailsWhileHeld) {
    threading::SpinLock lock;
    ASSERT_TRUE(lock.try_lock());
    // The lock is not recursive: even the thread that holds it is refused.
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();

    constexpr int kSpinLockThreads = 8;
    constexpr int kSpinLockSteps = 20000;
    // Not atomic, so two holders at once could lose an increment and leave the total below 8 *
    // 20000 = 160000.
    int64_t count = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kSpinLockThreads; ++thread) {
        threads.emplace_back([&] {
            for (int step = 0; step < kSpinLockSteps; ++step) {
                const std::lock_guard<threading::SpinLock> held(lock);
                count = count + 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(count, int64_t{kSpinLockThreads} * kSpinLockSteps);
    // Succeeds only if the last holder has released the lock.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(SafeStartStopTest, StartAndStopAlternate) {
    SafeStartStop guard;
    int starts = 0;
    int stops = 0;
    guard.GuardedStop([&] { ++stops; });
    guard.GuardedStopAndWait([&] { ++stops; });
    EXPECT_EQ(stops, 0) << "a new guard is stopped";

    // Only the first of these calls finds the guard stopped. The others return without running
    // their function, and the waiting form has no running start to wait for.
    guard.GuardedStart([&] { ++starts; });
    guard.GuardedStart([&] { ++starts; });
    guard.GuardedStartAndWait([&] { ++starts; });
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(guard.IsStarted());

    guard.GuardedStop([&] { ++stops; });
    guard.GuardedStop([&] { ++stops; });
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(guard.IsStarted());

    guard.GuardedStart([&] { ++starts; });
    EXPECT_EQ(starts, 2) << "a stopped guard can be started again";
}

// The guard claims the start before it calls the function and gives the claim back when the
// function throws, while the exception still reaches the caller. Stopping mirrors this: a failed
// stop leaves the guard started, so the next stop runs its function.
TEST(SafeStartStopTest, FailedStartUndoesItsClaim) {
    SafeStartStop guard;
    EXPECT_THROW(guard.GuardedStart([] { throw std::runtime_error("start failed"); }), std::runtime_error);
    EXPECT_FALSE(guard.IsStarted());
    EXPECT_FALSE(guard.IsStarting());
    int starts = 0;
    guard.GuardedStart([&] { ++starts; });
    EXPECT_EQ(starts, 1) << "the object can be started after a failed start";

    EXPECT_THROW(guard.GuardedStop([] { throw std::runtime_error("stop failed"); }), std::runtime_error);
    EXPECT_TRUE(guard.IsStarted());
    int stops = 0;
    guard.GuardedStop([&] { ++stops; });
    EXPECT_EQ(stops, 1);
}

TEST(SafeStartStopTest, WaitingStartReturnsWhenTheRunningStartCompletesOrFails) {
    for (const bool fails : {false, true}) {
        SafeStartStop guard;
        std::atomic<bool> release{false};
        std::thread starter([&] {
            try {
                // Holds the guard in its starting state until release is set, then completes the
                // start or fails it, depending on the round.
                guard.GuardedStartAndWait([&] {
                    while (!release) {
                        std::this_thread::yield();
                    }
                    if (fails) {
                        throw std::runtime_error("failed");
                    }
                });
            } catch (const std::runtime_error&) {
            }
        });
        // The waiter may be created only once the start is claimed. Otherwise it could claim the
        // start itself and run its function while release is still false.
        while (!guard.IsStarting()) {
            std::this_thread::yield();
        }
        std::atomic<bool> waiterReturned{false};
        std::atomic<bool> waiterRan{false};
        std::thread waiter([&] {
            guard.GuardedStartAndWait([&] {
                // Only a waiter that came after the failed start gave up its claim may start itself.
                EXPECT_TRUE(fails && release) << "a claimed start runs its work once";
                waiterRan = true;
            });
            waiterReturned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // While the first start runs, a second one cannot return, however late it arrived.
        EXPECT_FALSE(waiterReturned);
        release = true;
        starter.join();
        waiter.join();
        // When the first start succeeds, the guard is started whatever the waiter did. When it
        // fails, the outcome depends on timing: a waiter already waiting returns with the guard
        // stopped, while one that came after the claim was given up starts it itself.
        EXPECT_EQ(guard.IsStarted(), !fails || waiterRan);
    }
}

TEST(SafeStartStopTest, ConcurrentStartsRunTheWorkOnce) {
    SafeStartStop guard;
    std::atomic<int> starts{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Whichever thread claims the start runs the increment; the other calls return without
        // running theirs.
        threads.emplace_back([&] { guard.GuardedStartAndWait([&] { ++starts; }); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(guard.IsStarted());
}

TEST(WorkloadMeterTest, LoadIsBusyTimePerThreadCappedAtOne) {
    WorkloadMeter meter(microseconds(1000000), microseconds(2000000));
    meter.SetThreadCount(2);
    // Load is busy time divided by window length times thread count: 500000 / (1000000 * 2) =
    // 0.25. The tag 7 comes back unchanged with the result.
    meter.RecordFirstWindow(7, microseconds(500000));
    // 6000000 / (2000000 * 2) would be 1.5, more than the threads can be busy, so the load is
    // capped at 1.0.
    meter.RecordSecondWindow(8, microseconds(3000000 * 2));
    const auto workloads = meter.GetWorkloads();
    ASSERT_EQ(workloads.size(), 2u);
    EXPECT_DOUBLE_EQ(workloads.at(microseconds(1000000)).load, 0.25);
    EXPECT_EQ(workloads.at(microseconds(1000000)).windowTag, 7u);
    EXPECT_DOUBLE_EQ(workloads.at(microseconds(2000000)).load, 1.0);
    EXPECT_EQ(workloads.at(microseconds(2000000)).windowTag, 8u);
}

TEST(WorkloadMeterTest, NoMappedThreadsGivesZeroAndWarns) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    // Results are keyed by window length, so two windows of 1000 share one entry. No thread count
    // is set, which leads to a load of 0 and a warning instead of a division by zero.
    WorkloadMeter meter(microseconds(1000), microseconds(1000));
    meter.RecordFirstWindow(1, microseconds(10));
    // The flag is shared by the whole process. It is switched off so that earlier assertions
    // cannot suppress the warning, and put back right after the one call that needs it.
    const bool throttle = system::TavrinDebugAssert::throttleLogging.exchange(false);
    const auto workloads = meter.GetWorkloads();
    system::TavrinDebugAssert::throttleLogging.store(throttle);
    ASSERT_EQ(workloads.size(), 1u) << "windows of equal length keep the first one's entry";
    EXPECT_EQ(workloads.begin()->second.windowTag, 1u);
    EXPECT_EQ(workloads.begin()->second.load, 0.0);
    EXPECT_TRUE(sink.Contains("Attempting to calculate workload without any mapped threads"));
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
