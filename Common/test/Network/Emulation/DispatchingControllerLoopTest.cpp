/*
 * Puts a DispatchingController under four producer threads while a real two-thread event loop
 * fires its timers, and checks that no packet is lost, doubled or, in ordered mode, overtaken. The
 * fixture starts the loop and wraps it in a factory that serves the controller both as timer
 * source and as dispatcher. Packets enter through Process on the producers' threads and report
 * back through callbacks that count them or record their order. Because the timing is real, the
 * tests join the producers first and then poll for the outcome.
 */
#include "EmulationTestSupport.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Network/OutOfOrderDispatchStrategy.h"
#include "Common/Threading/StrandFactory.h"
#include "CommonTest/WaitUntil.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"
#include "Network/DispatchingController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace tavrin {
namespace test {
namespace {

// The timer factory of the emulation's own network server, reduced to its loop and timers.
class LoopTimerFactory : public network::ITimerFactory {
public:
    explicit LoopTimerFactory(std::shared_ptr<environment::IoService> ioService)
        : ioService_(std::move(ioService)),
          timerFactory_(std::make_shared<environment::TimerFactory>(
              std::make_shared<threading::StrandFactory>(
                  nullptr, std::make_shared<logging::Logger>("Timer", boost::none, false)),
              nullptr, std::make_shared<disposable::DisposableFactory>())) {}

    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds& initialTimeout,
                                                     const microseconds& repeatTimeout,
                                                     const char* description) override {
        // Binding each timer to the shared loop makes it fire on one of the fixture's loop
        // threads, so packet callbacks must tolerate running beside each other.
        return timerFactory_->CreateTimer(ioService_, initialTimeout, repeatTimeout, description);
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const microseconds& timeout, const char* description) override {
        return timerFactory_->CreateTimer(ioService_, timeout, description);
    }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        ioService_->Dispatch(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        ioService_->Post(std::move(work), description);
    }
    bool RunningInThisThread() const override { return ioService_->RunningInThisThread(); }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return ioService_->GetDispatcherId(); }
    const void* GetUnderlyingDispatcherId() const override { return ioService_->GetUnderlyingDispatcherId(); }
    void Print(std::ostream* stream) const override { *stream << "LoopTimerFactory[]"; }

private:
    // Shared ownership keeps the loop object alive for as long as this factory can still create
    // timers on it.
    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<environment::TimerFactory> timerFactory_;
};

// Gives each packet a millisecond less than the one before, from 5 ms down to none, then again.
class ShrinkingDelayStrategy : public network::IDispatchingStrategy {
public:
    void Print(std::ostream* stream) const override { *stream << "ShrinkingDelayStrategy[]"; }
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>&, microseconds* delay) override {
        *delay += milliseconds(5 - static_cast<int>(decisions_++ % 6));
        return true;
    }

private:
    // A plain counter although several producers submit at once: it relies on the controller
    // taking its decisions one at a time.
    uint64_t decisions_ = 0;
};

class DispatchingControllerLoopTest : public ::testing::Test {
protected:
    static constexpr size_t kLoopThreads = 2;

    void SetUp() override {
        ioService_ = std::make_shared<environment::IoService>(kLoopThreads, true);
        // Has to exist before the threads start; with nothing queued yet, Run could otherwise
        // return at once and leave no thread to fire timers.
        work_ = std::make_shared<environment::Work>(ioService_);
        for (size_t i = 0; i < kLoopThreads; ++i) {
            threads_.emplace_back([this] { ioService_->Run(); });
        }
        timers_ = std::make_shared<LoopTimerFactory>(ioService_);
    }

    void TearDown() override {
        // Releasing the work lets Run return once the loop is idle. Joining first would wait
        // forever on threads that the work keeps running.
        work_.reset();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    std::shared_ptr<environment::IoService> ioService_;
    std::shared_ptr<environment::Work> work_;
    std::vector<std::thread> threads_;
    std::shared_ptr<LoopTimerFactory> timers_;
};

TEST_F(DispatchingControllerLoopTest, EveryPacketLeavesOnceThroughRealTimersAndNothingIsKept) {
    // Half the packets held back by up to 20 ms, the rest passed at once through the loop.
    auto strategy = std::make_shared<network::OutOfOrderDispatchStrategy>(
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.2f, 0.7f, 0.1f, 0.9f, 0.4f, 0.6f}),
        std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.5f, 0.05f, 0.99f, 0.3f}), 0.5f, milliseconds(20),
        std::make_shared<logging::Logger>("EmulationTest", boost::none, false));
    auto controller = std::make_shared<network::DispatchingController>(timers_, timers_, strategy);

    constexpr int kThreads = 4;
    constexpr int kPacketsPerThread = 50;
    std::atomic<int> dispatched{0};
    // Sized once and never grown, because atomics cannot be moved to new storage.
    std::vector<std::atomic<int>> timesDispatched(kThreads * kPacketsPerThread);
    std::vector<std::weak_ptr<TestPacket>> packets(kThreads * kPacketsPerThread);
    std::vector<std::thread> producers;
    for (int thread = 0; thread < kThreads; ++thread) {
        producers.emplace_back([&, thread] {
            for (int index = 0; index < kPacketsPerThread; ++index) {
                // Gives each packet of the run its own number: thread 2, index 7 becomes 2 * 50 +
                // 7 = 107. Producers therefore write to separate slots of the vectors and need no
                // lock.
                const int sequence = thread * kPacketsPerThread + index;
                auto packet = std::make_shared<TestPacket>(sequence, 100, [&](uint64_t dispatchedSequence) {
                    // Counted before the total, so once the total reaches 200 the count of each
                    // packet is already in place.
                    ++timesDispatched[dispatchedSequence];
                    ++dispatched;
                });
                // Only a weak reference is kept, so the test does not itself prolong the packet's
                // life and can see when the last owner lets go.
                packets[sequence] = packet;
                controller->Process(packet);
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // Dropping the controller does not lose what it holds.
    controller.reset();

    // Waiting for "at least" also ends when a packet leaves twice; the exact comparisons further
    // down then catch the duplicate.
    ASSERT_TRUE(WaitUntil([&] { return dispatched.load() >= kThreads * kPacketsPerThread; }));
    // A second wait is needed because the total rises inside the callback, while whoever runs the
    // packet still holds it.
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& packet : packets) {
            if (!packet.expired()) {
                return false;
            }
        }
        return true;
    })) << "fired timers and their packets are released";
    EXPECT_EQ(dispatched.load(), kThreads * kPacketsPerThread);
    for (size_t sequence = 0; sequence < timesDispatched.size(); ++sequence) {
        EXPECT_EQ(timesDispatched[sequence].load(), 1) << "packet " << sequence;
    }
}

TEST_F(DispatchingControllerLoopTest, KeepingOrderEveryPacketLeavesOnceInTheOrderItCame) {
    // Delays of 5, 4, 3, 2, 1 and 0 ms in turn: on their own, later packets would overtake earlier ones.
    auto controller =
        std::make_shared<network::DispatchingController>(timers_, timers_, std::make_shared<ShrinkingDelayStrategy>());
    // Switched on before the first packet is submitted, so the whole stream falls under the
    // ordering rule.
    controller->KeepSubmissionOrder();

    constexpr int kThreads = 4;
    constexpr int kPacketsPerThread = 50;
    std::mutex mutex;
    std::vector<std::vector<int>> arrived(kThreads);
    std::atomic<int> dispatched{0};
    std::vector<std::thread> producers;
    for (int thread = 0; thread < kThreads; ++thread) {
        producers.emplace_back([&, thread] {
            for (int index = 0; index < kPacketsPerThread; ++index) {
                // The sequence is the index within one producer, as the producers race each other
                // and only the order inside each stream is predictable. The thread number is
                // copied because the callback may run after the producer's own closure is gone.
                controller->Process(std::make_shared<TestPacket>(index, 100, [&, thread](uint64_t sequence) {
                    {
                        // Two loop threads can deliver packets, and push_back on a shared vector
                        // is not thread-safe.
                        std::lock_guard<std::mutex> lock(mutex);
                        arrived[thread].push_back(static_cast<int>(sequence));
                    }
                    // Raised after the entry is stored, so a full count means that all the arrival
                    // lists are complete.
                    ++dispatched;
                }));
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    ASSERT_TRUE(WaitUntil([&] { return dispatched.load() >= kThreads * kPacketsPerThread; }));
    // Polled because the controller may still be finishing its bookkeeping for the last packet
    // when that packet's callback has already counted it.
    EXPECT_TRUE(WaitUntil([&] { return controller->GetPendingPacketCount() == 0; }));
    std::vector<int> expected(kPacketsPerThread);
    for (int index = 0; index < kPacketsPerThread; ++index) {
        expected[index] = index;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (int thread = 0; thread < kThreads; ++thread) {
        EXPECT_EQ(arrived[thread], expected) << "packets of producer " << thread;
    }
}

}  // namespace
}  // namespace test
}  // namespace tavrin
