#include "Platform/Capture/DispatchQueue.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {
namespace {

TEST(DispatchQueueTest, RunsWorkFromManyThreadsOneAtATimeInSubmissionOrderPerThread) {
    constexpr int kThreads = 4;
    constexpr int kItems = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> inside{0};
    bool overlapped = false;
    {
        DispatchQueue queue("queue.test");
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t) {
            producers.emplace_back([&, t] {
                for (int i = 0; i < kItems; ++i) {
                    queue.Async([&, t, i] {
                        overlapped |= inside.fetch_add(1) != 0;
                        seen[t].push_back(i);  // unguarded: the queue is serial
                        inside.fetch_sub(1);
                    });
                }
            });
        }
        for (auto& producer : producers) {
            producer.join();
        }
    }  // the destructor runs what is still queued
    EXPECT_FALSE(overlapped);
    for (const auto& items : seen) {
        ASSERT_EQ(items.size(), static_cast<size_t>(kItems));
        for (int i = 0; i < kItems; ++i) {
            EXPECT_EQ(items[i], i);
        }
    }
}

TEST(DispatchQueueTest, SyncWaitsForTheWorkAndTheLabelIsSeenOnlyOnTheQueue) {
    DispatchQueue queue("camera.queue");
    std::string labelInside;
    bool onQueue = false;
    queue.Sync([&] {
        labelInside = DispatchQueue::CurrentLabel();
        onQueue = queue.RunningInThisThread();
    });
    EXPECT_EQ(labelInside, "camera.queue");
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(DispatchQueue::CurrentLabel(), "");
    EXPECT_FALSE(queue.RunningInThisThread());

    DispatchQueue other("other.queue");
    std::string nested;
    other.Sync([&] { queue.Sync([&] { nested = DispatchQueue::CurrentLabel(); }); });
    EXPECT_EQ(nested, "camera.queue");
}

TEST(DispatchQueueTest, SyncOntoItsOwnQueueThrowsInsteadOfHangingAndWorkFailuresReachTheCaller) {
    DispatchQueue queue("queue.test");
    bool threw = false;
    queue.Sync([&] {
        try {
            queue.Sync([] {});
        } catch (const system::TavrinException&) {
            threw = true;
        }
    });
    EXPECT_TRUE(threw);
    EXPECT_THROW(queue.Sync([] { throw std::runtime_error("failed"); }), std::runtime_error);
    int after = 0;
    queue.Sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(DispatchQueueTest, AQueueReleasedByItsOwnBlockFinishesTheRestOfItsWork) {
    auto queue = std::make_shared<DispatchQueue>("queue.test");
    // Shared with the blocks, which may still run when a failed wait ends the test.
    const auto laterRan = std::make_shared<std::atomic<bool>>(false);
    const auto released = std::make_shared<std::atomic<bool>>(false);
    queue->Async([held = queue, released]() mutable {
        held.reset();
        *released = true;
    });
    queue->Async([laterRan] { *laterRan = true; });
    queue.reset();  // the first block now holds the last reference
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!*laterRan || !*released) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(*released);
    EXPECT_TRUE(*laterRan);
    // The process's exit waits for the rest in any case; here the test does, bounded.
    EXPECT_TRUE(DispatchQueue::WaitUntilIdle(std::chrono::seconds(10)));
}

// The wait the process's exit makes: it lasts while a block of a queue released by its own block is
// running or still queued, and ends once the last has run.
TEST(DispatchQueueTest, WaitingUntilIdleLastsThroughTheWorkOfAQueueReleasedByItsOwnBlock) {
    EXPECT_TRUE(DispatchQueue::WaitUntilIdle(std::chrono::milliseconds(0)));
    auto queue = std::make_shared<DispatchQueue>("queue.test");
    // Shared with the blocks, which may still run when a failed wait ends the test.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const auto laterRan = std::make_shared<std::atomic<bool>>(false);
    queue->Async([held = queue, release]() mutable {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*release && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        held.reset();
    });
    queue->Async([laterRan] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        *laterRan = true;
    });
    queue.reset();  // the first block now holds the last reference
    EXPECT_FALSE(DispatchQueue::WaitUntilIdle(std::chrono::milliseconds(20)));
    *release = true;
    EXPECT_TRUE(DispatchQueue::WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(*laterRan);
}

}  // namespace
}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
