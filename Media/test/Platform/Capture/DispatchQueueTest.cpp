#include "Platform/Capture/DispatchQueue.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/Thread.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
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

// The worker of a queue released by its own block runs on without an owner: it stays listed among
// the process's threads, which a process waits for before it exits, until its last block has run.
TEST(DispatchQueueTest, AQueueReleasedByItsOwnBlockStaysListedUntilItsLastBlockHasRun) {
    auto queue = std::make_shared<DispatchQueue>("queue.listed");
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};
    std::atomic<bool> finish{false};
    std::thread::id worker;
    queue->Async([held = queue, &release, &released, &worker]() mutable {
        while (!release) {
            std::this_thread::yield();
        }
        worker = std::this_thread::get_id();
        held.reset();
        released = true;
    });
    queue->Async([&finish] {
        while (!finish) {
            std::this_thread::yield();
        }
    });
    queue.reset();  // the first block now holds the last reference
    release = true;
    while (!released) {
        std::this_thread::yield();
    }
    const std::string nameWhileBusy = threading::Thread::GetThreadNameWithId(worker);
    finish = true;
    EXPECT_EQ(nameWhileBusy, "queue.listed");
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(worker));
}

// A process that ends as the tests' main does, by letting its listed threads finish before it
// exits, while a queue released by its own block still logs. The process's first record comes
// after the first queue, so the logging library's per-thread state, made with that record, is
// destroyed before the exit's wait for queued blocks: a worker still logging in the exit would
// end the process with "Failed to set TLS value".
class DispatchQueueExitTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DispatchQueueExitTest, TheProcessExitsCleanlyWhileAReleasedQueueIsStillLogging) {
    EXPECT_EXIT(
        {
            auto queue = std::make_shared<DispatchQueue>("queue.exit");
            const tavrin::test::CapturingLogSink log;  // with a sink the core is on and makes the records
            const auto logger = std::make_shared<logging::Logger>("DispatchQueueExitTest", boost::none, false);
            TAVRIN_LOG(logger, Info) << "The first record of the process";
            static std::atomic<bool> release{false};
            static std::atomic<bool> busy{false};
            queue->Async([held = queue]() mutable {
                while (!release) {
                    std::this_thread::yield();
                }
                held.reset();
            });
            queue->Async([logger] {
                busy = true;
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (std::chrono::steady_clock::now() < end) {
                    TAVRIN_LOG(logger, Info) << "Still busy";
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            queue.reset();  // the first block now holds the last reference
            release = true;
            while (!busy) {
                std::this_thread::yield();
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (threading::Thread::CountListedThreads() != 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
