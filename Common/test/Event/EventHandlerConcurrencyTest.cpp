/*
 * Puts EventHandler under real threads: triggers running against listeners being added and
 * removed, and a registration ended while its listener is still running. Listeners are bound to
 * their objects weakly, so the tests also cover objects that die while registered. Both end by
 * joining their threads and then checking the listener count, which shows that no dead entry stays
 * behind.
 */
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tavrin {
namespace event {
namespace {

using Disposable = std::unique_ptr<disposable::IDisposable>;
using Handler = EventHandler<const std::shared_ptr<int>&>;

class Counter {
public:
    void OnValue(const std::shared_ptr<int>& value) { sum.fetch_add(*value); }
    // Atomic because several trigger threads can be inside OnValue of the same object at once.
    std::atomic<int64_t> sum{0};
};

std::shared_ptr<Handler> CreateHandler() {
    return EventHandlerFactory(std::make_shared<const disposable::DisposableFactory>()).CreateEventHandler<Handler>();
}

// Triggers on several threads while others add, dispose and drop weakly bound listeners.
TEST(EventHandlerConcurrencyTest, TriggersRaceWithRegistrationsAndDyingOwners) {
    constexpr int kTriggerThreads = 3;
    constexpr int kTriggersPerThread = 300;
    constexpr int kChurnRounds = 200;

    auto handler = CreateHandler();
    auto stable = std::make_shared<Counter>();
    Disposable stableRegistration =
        handler->AddListener(Handler::CreateEventListener(&Counter::OnValue, std::weak_ptr<Counter>(stable)), "stable");

    std::vector<std::thread> threads;
    for (int t = 0; t < kTriggerThreads; ++t) {
        threads.emplace_back([&handler] {
            const auto one = std::make_shared<int>(1);
            for (int i = 0; i < kTriggersPerThread; ++i) {
                handler->Trigger(one);
            }
        });
    }
    threads.emplace_back([&handler] {
        for (int i = 0; i < kChurnRounds; ++i) {
            auto owner = std::make_shared<Counter>();
            Disposable registration = handler->AddListener(
                Handler::CreateEventListener(&Counter::OnValue, std::weak_ptr<Counter>(owner)), "churn");
            // Even rounds end the registration while the owner lives. Odd rounds let the owner die
            // first, so a trigger may meet a listener whose object is gone.
            if (i % 2 == 0) {
                registration->Dispose();
            } else {
                owner.reset();  // dies while registered; a trigger drops it
                registration.reset();
            }
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    // 3 threads times 300 triggers make 900 calls of one each. A change of the list that made a
    // trigger skip or repeat the stable listener would alter the sum.
    EXPECT_EQ(stable->sum.load(), kTriggerThreads * kTriggersPerThread);
    EXPECT_EQ(handler->GetListenerCount(), 1u);
}

TEST(EventHandlerConcurrencyTest, DisposingFromAnotherThreadWhileTheListenerRunsIsSafe) {
    auto handler = CreateHandler();
    auto owner = std::make_shared<Counter>();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    Disposable registration =
        handler->AddListener(Handler::CreateEventListenerFromLambdaWithSelf(
                                 [&](const std::shared_ptr<Counter>& self, const std::shared_ptr<int>& value) {
                                     inside = true;
                                     while (!release) {
                                         std::this_thread::yield();
                                     }
                                     self->OnValue(value);
                                 },
                                 std::weak_ptr<Counter>(owner)),
                             "slow");
    std::weak_ptr<Counter> weak = owner;
    std::thread trigger([&] { handler->Trigger(std::make_shared<int>(5)); });
    while (!inside) {
        std::this_thread::yield();
    }
    // Has to return while the listener is still spinning, since release is set only further down.
    // If ending a registration waited for running calls, this would deadlock.
    registration.reset();
    owner.reset();
    EXPECT_FALSE(weak.expired()) << "the running call holds its object";
    release = true;
    trigger.join();
    // Once the trigger has returned, the strong reference its call held is gone too, and nothing
    // else owns the object.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(handler->GetListenerCount(), 0u);
}

}  // namespace
}  // namespace event
}  // namespace tavrin
