/*
 * Checks when and in what order a DispatchingController lets packets go, using scripted decisions
 * and, in most tests, time that moves only on request. A strategy decides on each packet handed to
 * Process; undelayed packets then go to the dispatcher and delayed ones to a timer. The tests make
 * them leave with RunAll and AdvanceBy, and packet callbacks append to a shared list that shows
 * the resulting order. Further tests cover ordered mode, destruction of the controller, exceptions
 * and missing collaborators, and the last one uses real threads to check that decisions never
 * overlap, even between controllers.
 */
#include "EmulationTestSupport.h"

#include "Common/Network/DelayDispatchStrategy.h"
#include "Network/DispatchingController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tavrin {
namespace test {
namespace {

using network::DispatchingController;

// Answers each packet from a script of (dispatch?, delay) decisions, in order.
class ScriptedStrategy : public network::IDispatchingStrategy {
public:
    struct Decision {
        bool dispatch;
        microseconds delay;
    };

    explicit ScriptedStrategy(std::vector<Decision> decisions) : decisions_(std::move(decisions)) {}

    void Print(std::ostream* stream) const override { *stream << "ScriptedStrategy[]"; }
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>&, microseconds* delay) override {
        // The script needs one entry for each packet submitted. Running past its end throws
        // std::out_of_range, which one test uses on purpose as a failing strategy.
        const Decision& decision = decisions_.at(calls_++);
        *delay += decision.delay;
        return decision.dispatch;
    }

private:
    const std::vector<Decision> decisions_;
    size_t calls_ = 0;
};

class DispatchingControllerTest : public ::testing::Test {
protected:
    // Uses whatever dispatcher the fixture holds at this moment, so a test that wants another one
    // must replace it before calling this.
    std::shared_ptr<DispatchingController> MakeController(std::vector<ScriptedStrategy::Decision> decisions) {
        return std::make_shared<DispatchingController>(timers_, dispatcher_,
                                                       std::make_shared<ScriptedStrategy>(std::move(decisions)));
    }

    std::shared_ptr<TestPacket> MakePacket(uint64_t sequence) {
        // The callback writes to the fixture's list without a lock, which works because these
        // tests submit and release packets on the test's own thread.
        return std::make_shared<TestPacket>(sequence, 100,
                                            [this](uint64_t dispatched) { order_.push_back(dispatched); });
    }

    std::shared_ptr<ManualTimerFactory> timers_ = std::make_shared<ManualTimerFactory>();
    // With false, the dispatcher behaves as if called from a foreign thread and queues work until
    // RunAll; with true, it runs work at once.
    std::shared_ptr<QueueingDispatcher> dispatcher_ = std::make_shared<QueueingDispatcher>(false);
    std::vector<uint64_t> order_;
};

TEST_F(DispatchingControllerTest, UndelayedPacketGoesThroughTheDispatcher) {
    auto controller = MakeController({{true, microseconds(0)}});
    auto packet = MakePacket(0);
    controller->Process(packet);
    EXPECT_EQ(packet->dispatchCount, 0) << "queued, not run, off the dispatcher's thread";
    // Exactly one queued item shows that the packet was handed over once, without a timer in
    // between.
    EXPECT_EQ(dispatcher_->RunAll(), 1u);
    EXPECT_EQ(packet->dispatchCount, 1);
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u);
}

TEST_F(DispatchingControllerTest, UndelayedPacketRunsAtOnceOnTheDispatchersThread) {
    dispatcher_ = std::make_shared<QueueingDispatcher>(true);
    auto controller = MakeController({{true, microseconds(0)}});
    auto packet = MakePacket(0);
    controller->Process(packet);
    EXPECT_EQ(packet->dispatchCount, 1);
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u);
}

TEST_F(DispatchingControllerTest, DroppedPacketIsNeverDispatched) {
    // The drop comes with a 5000 microsecond delay to show that the refusal wins: no timer is made
    // for it, and advancing a full second releases nothing.
    auto controller = MakeController({{false, microseconds(5000)}});
    auto packet = MakePacket(0);
    std::weak_ptr<TestPacket> weakPacket = packet;
    controller->Process(packet);
    // Gives up the test's own reference, so the weak pointer expires only if the controller kept
    // none.
    packet.reset();
    dispatcher_->RunAll();
    timers_->AdvanceBy(std::chrono::seconds(1));
    EXPECT_TRUE(weakPacket.expired()) << "the controller keeps nothing of a dropped packet";
    EXPECT_TRUE(order_.empty());
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u);
    EXPECT_EQ(controller->GetPendingPacketCount(), 0u);
}

TEST_F(DispatchingControllerTest, DelayOfOneMicrosecondUsesATimer) {
    // The smallest delay above zero marks the boundary: 0 goes to the dispatcher, while 1
    // microsecond is already enough for a timer.
    auto controller = MakeController({{true, microseconds(1)}});
    auto packet = MakePacket(0);
    controller->Process(packet);
    EXPECT_EQ(dispatcher_->QueuedCount(), 0u);
    // An assertion that stops the test, since the next line reads element 0.
    ASSERT_EQ(timers_->GetCreatedTimers().size(), 1u);
    EXPECT_EQ(timers_->GetCreatedTimers()[0], std::make_pair(microseconds(1), std::string()));
    EXPECT_EQ(packet->dispatchCount, 0);
    EXPECT_EQ(timers_->AdvanceBy(microseconds(1)), 1u);
    EXPECT_EQ(packet->dispatchCount, 1);
}

TEST_F(DispatchingControllerTest, ShorterDelayLeavesFirstAndFiredTimersAreReleased) {
    auto controller = MakeController({{true, milliseconds(50)}, {true, milliseconds(10)}, {true, microseconds(0)}});
    auto first = MakePacket(0);
    auto second = MakePacket(1);
    std::weak_ptr<TestPacket> weakFirst = first;
    std::weak_ptr<TestPacket> weakSecond = second;
    controller->Process(first);
    controller->Process(second);
    controller->Process(MakePacket(2));
    // From here on only the controller's side can keep these two packets alive, so the weak
    // pointers show exactly when it releases them.
    first.reset();
    second.reset();
    // Counts just the two packets on timers. The undelayed third one waits in the dispatcher's
    // queue and is not pending in this mode.
    EXPECT_EQ(controller->GetPendingPacketCount(), 2u);

    dispatcher_->RunAll();
    timers_->AdvanceBy(milliseconds(10));
    // Packet 2 left through the queue at 0 ms and packet 1 by its timer at 10 ms; packet 0 is not
    // due before 50 ms.
    EXPECT_EQ(order_, (std::vector<uint64_t>{2, 1}));
    EXPECT_TRUE(weakSecond.expired()) << "released once dispatched";
    EXPECT_FALSE(weakFirst.expired());
    EXPECT_EQ(controller->GetPendingPacketCount(), 1u);

    // Brings the clock to 49 ms, one short of the first packet's delay, to show that it does not
    // leave early.
    timers_->AdvanceBy(milliseconds(39));
    EXPECT_EQ(order_.size(), 2u);
    timers_->AdvanceBy(milliseconds(1));
    EXPECT_EQ(order_, (std::vector<uint64_t>{2, 1, 0}));
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(controller->GetPendingPacketCount(), 0u);
}

TEST_F(DispatchingControllerTest, HeldPacketsStillLeaveAfterTheControllerIsDestroyed) {
    auto controller = MakeController({{true, milliseconds(20)}, {true, milliseconds(30)}});
    controller->Process(MakePacket(0));
    controller->Process(MakePacket(1));
    // The timers must own what they need to send the packets, because the controller is gone
    // before either fires at 20 and 30 ms.
    controller.reset();
    timers_->AdvanceBy(milliseconds(20));
    EXPECT_EQ(order_, (std::vector<uint64_t>{0}));
    timers_->AdvanceBy(milliseconds(10));
    EXPECT_EQ(order_, (std::vector<uint64_t>{0, 1}));
}

TEST_F(DispatchingControllerTest, KeepingOrderHoldsEachPacketUntilThoseBeforeItHaveLeft) {
    // 50 ms, dropped, 10 ms, undelayed, 60 ms: without order 3 and 2 would overtake 0.
    auto controller = MakeController({{true, milliseconds(50)},
                                      {false, microseconds(0)},
                                      {true, milliseconds(10)},
                                      {true, microseconds(0)},
                                      {true, milliseconds(60)}});
    // Has to come before the first Process call here, so that all five packets are submitted under
    // the ordering rule.
    controller->KeepSubmissionOrder();
    for (uint64_t sequence = 0; sequence < 5; ++sequence) {
        controller->Process(MakePacket(sequence));
    }
    EXPECT_EQ(controller->GetPendingPacketCount(), 4u) << "the dropped packet is not held";
    // The controller may go; what it holds still leaves, in order.
    controller.reset();

    dispatcher_->RunAll();
    timers_->AdvanceBy(milliseconds(49));
    EXPECT_TRUE(order_.empty()) << "the undelayed and the 10 ms packets wait for the 50 ms one";
    timers_->AdvanceBy(milliseconds(1));
    // At 50 ms packet 0 frees those behind it: packet 2, due since 10 ms, and packet 3, due from
    // the start, follow in the same step. Packet 1 was dropped and leaves no gap to wait for.
    EXPECT_EQ(order_, (std::vector<uint64_t>{0, 2, 3})) << "a drop does not hold the stream up";
    timers_->AdvanceBy(milliseconds(9));
    EXPECT_EQ(order_.size(), 3u) << "a later, longer delay is still the packet's own";
    timers_->AdvanceBy(milliseconds(1));
    // Packet 4 leaves at 60 ms, counted from its submission, not at 50 + 60 = 110 ms: waiting for
    // earlier packets does not restart a delay.
    EXPECT_EQ(order_, (std::vector<uint64_t>{0, 2, 3, 4}));
}

TEST_F(DispatchingControllerTest, KeepingOrderNeverDispatchesOnTheCallersThread) {
    // The caller may be on the target socket's thread, where an earlier packet is still queued.
    auto controller = MakeController({{true, microseconds(0)}, {true, microseconds(0)}});
    controller->KeepSubmissionOrder();
    controller->Process(MakePacket(0));
    controller->Process(MakePacket(1));
    EXPECT_TRUE(order_.empty());
    // In ordered mode undelayed packets count as pending too, until they have left, unlike in the
    // mode without order.
    EXPECT_EQ(controller->GetPendingPacketCount(), 2u);
    dispatcher_->RunAll();
    EXPECT_EQ(order_, (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(controller->GetPendingPacketCount(), 0u);
}

TEST_F(DispatchingControllerTest, APacketThatThrowsStillReleasesItsTimer) {
    auto controller = MakeController({{true, milliseconds(5)}});
    auto packet = std::make_shared<TestPacket>(0, 100, [](uint64_t) { throw std::runtime_error("dispatch failed"); });
    std::weak_ptr<TestPacket> weakPacket = packet;
    controller->Process(packet);
    packet.reset();
    // The exception travels through the timer to whoever advances the clock. The checks after it
    // require the clean-up to happen during unwinding as well, or the failed packet would stay
    // pending and alive.
    EXPECT_THROW(timers_->AdvanceBy(milliseconds(5)), std::runtime_error);
    EXPECT_EQ(controller->GetPendingPacketCount(), 0u);
    EXPECT_TRUE(weakPacket.expired());
}

TEST_F(DispatchingControllerTest, StrategyExceptionsReachTheCaller) {
    auto controller = MakeController({});  // the script's at() throws std::out_of_range
    auto packet = MakePacket(0);
    EXPECT_THROW(controller->Process(packet), std::out_of_range);
    EXPECT_EQ(packet->dispatchCount, 0);
    // The decision lock is released: the next decision is taken.
    auto next = std::make_shared<DispatchingController>(
        timers_, dispatcher_, std::make_shared<network::DelayDispatchStrategy>(milliseconds(0)));
    // A different controller is enough to test the lock, because decisions are serialised across
    // controllers and not just within one. The packet can be reused since it never left.
    next->Process(packet);
    dispatcher_->RunAll();
    EXPECT_EQ(packet->dispatchCount, 1);
}

TEST(DispatchingControllerConstructionTest, RefusesMissingCollaborators) {
    auto timers = std::make_shared<ManualTimerFactory>();
    auto dispatcher = std::make_shared<QueueingDispatcher>(true);
    auto strategy = std::make_shared<network::DelayDispatchStrategy>(milliseconds(1));
    // Each call leaves out one collaborator and looks for its name in the message, so a refusal
    // for the wrong reason also fails the test.
    EXPECT_NE(TavrinExceptionText([&] { DispatchingController(nullptr, dispatcher, strategy); }).find("timer factory"),
              std::string::npos);
    EXPECT_NE(TavrinExceptionText([&] { DispatchingController(timers, nullptr, strategy); }).find("dispatcher"),
              std::string::npos);
    EXPECT_NE(TavrinExceptionText([&] { DispatchingController(timers, dispatcher, nullptr); }).find("strategy"),
              std::string::npos);
}

// A strategy that notices when two decisions overlap, standing in for the unguarded state of the
// real strategies and of the random generator they share.
class OverlapDetectingStrategy : public network::IDispatchingStrategy {
public:
    explicit OverlapDetectingStrategy(std::atomic<int>* inFlight, std::atomic<int>* overlaps)
        : inFlight_(inFlight), overlaps_(overlaps) {}

    void Print(std::ostream* stream) const override { *stream << "OverlapDetectingStrategy[]"; }
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>&, microseconds*) override {
        // fetch_add returns the count before the increment. A lone decision sees 0; if a second
        // one starts before the first has subtracted, it sees 1 and records an overlap. Both
        // strategies point to the same counter, so overlaps between controllers show up too.
        if (inFlight_->fetch_add(1) != 0) {
            overlaps_->fetch_add(1);
        }
        // Keeps the decision open for a while, which makes an overlap more likely to be seen if
        // decisions are not serialised.
        for (int spin = 0; spin < 200; ++spin) {
            unguarded_ = unguarded_ * 31 + 7;
        }
        inFlight_->fetch_sub(1);
        // Not atomic, and outside the in-flight window, but still within the controller's
        // decision. The total can match only if no increment is lost.
        ++decisions;
        return true;
    }

    uint64_t decisions = 0;

private:
    // Not owned: the counters must outlive the strategy, so the test declares them before it.
    std::atomic<int>* const inFlight_;
    std::atomic<int>* const overlaps_;
    uint64_t unguarded_ = 1;
};

TEST(DispatchingControllerConcurrencyTest, DecisionsOfAllControllersNeverOverlap) {
    // Shared state across two controllers, as the loss strategies of both directions share one
    // random generator.
    std::atomic<int> inFlight{0};
    std::atomic<int> overlaps{0};
    auto incomingStrategy = std::make_shared<OverlapDetectingStrategy>(&inFlight, &overlaps);
    auto outgoingStrategy = std::make_shared<OverlapDetectingStrategy>(&inFlight, &overlaps);
    auto timers = std::make_shared<ManualTimerFactory>();
    // Runs work at once on the calling thread, and the strategy adds no delay, so each packet has
    // left by the time Process returns.
    auto dispatcher = std::make_shared<QueueingDispatcher>(true);
    auto incoming = std::make_shared<DispatchingController>(timers, dispatcher, incomingStrategy);
    auto outgoing = std::make_shared<DispatchingController>(timers, dispatcher, outgoingStrategy);

    constexpr int kThreads = 8;
    constexpr int kPacketsPerThread = 2000;
    std::atomic<int> dispatched{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            // Even threads use one controller and odd threads the other, four each, so decisions
            // compete both within a controller and between the two.
            const auto& controller = thread % 2 == 0 ? incoming : outgoing;
            for (int packet = 0; packet < kPacketsPerThread; ++packet) {
                controller->Process(
                    std::make_shared<TestPacket>(packet, 100, [&dispatched](uint64_t) { ++dispatched; }));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(incomingStrategy->decisions + outgoingStrategy->decisions,
              static_cast<uint64_t>(kThreads * kPacketsPerThread));
    // All 8 * 2000 = 16000 packets are accounted for straight after the joins, with no polling and
    // no clock to advance.
    EXPECT_EQ(dispatched.load(), kThreads * kPacketsPerThread);
}

}  // namespace
}  // namespace test
}  // namespace tavrin
