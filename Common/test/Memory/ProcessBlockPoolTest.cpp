#include "Common/Memory/ProcessBlockPool.h"
#include "Common/Memory/ProcessPoolAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavrin {
namespace memory {
namespace test {
namespace {

// Each test uses a block size of its own, so that it sees its own pool.

TEST(ProcessBlockPoolTest, BlocksGivenBackOnAnotherThreadAreTakenAgainAndAnEndedThreadGivesItsListsBack) {
    using Pool = ProcessBlockPool<200>;
    auto& pool = Pool::Instance();
    std::set<void*> taken;
    for (size_t i = 0; i < Pool::kBatch + 3; ++i) {
        taken.insert(pool.Take());
    }
    // A full batch given on a thread that is still running reaches the shared list at once; the
    // rest waits in that thread's list until the thread ends.
    std::mutex mutex;
    std::condition_variable condition;
    bool given = false;
    bool finish = false;
    std::thread consumer([&] {
        for (void* block : taken) {
            pool.Give(block);
        }
        std::unique_lock<std::mutex> lock(mutex);
        given = true;
        condition.notify_all();
        condition.wait(lock, [&] { return finish; });
    });
    std::set<void*> again;
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [&] { return given; });
    }
    std::thread taker([&] {
        for (size_t i = 0; i < Pool::kBatch; ++i) {
            again.insert(pool.Take());
        }
    });
    taker.join();
    EXPECT_TRUE(std::includes(taken.begin(), taken.end(), again.begin(), again.end()));
    EXPECT_EQ(again.size(), Pool::kBatch);
    {
        std::lock_guard<std::mutex> lock(mutex);
        finish = true;
        condition.notify_all();
    }
    consumer.join();
    for (size_t i = 0; i < 3; ++i) {
        again.insert(pool.Take());
    }
    EXPECT_EQ(again, taken);
    for (void* block : again) {
        pool.Give(block);
    }
}

// Producers take and write blocks, consumers check and give them back, all at once: no block is
// handed out while it is still out (its owner's mark would be overwritten), and ThreadSanitizer
// watches the hand-overs.
TEST(ProcessBlockPoolTest, BlocksCirculatingBetweenManyThreadsAreNeverHandedOutTwice) {
    constexpr int kProducers = 3;
    constexpr int kConsumers = 2;
    constexpr int kBlocksPerProducer = 20000;
    auto& pool = ProcessBlockPool<208>::Instance();
    std::mutex mutex;
    std::vector<std::pair<uint64_t*, uint64_t>> queue;
    std::atomic<int> producing{kProducers};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&, p] {
            for (uint64_t i = 0; i < kBlocksPerProducer; ++i) {
                auto* block = static_cast<uint64_t*>(pool.Take());
                const uint64_t mark = (static_cast<uint64_t>(p) << 32) | i;
                std::fill(block, block + 26, mark);
                std::lock_guard<std::mutex> lock(mutex);
                queue.emplace_back(block, mark);
            }
            producing.fetch_sub(1);
        });
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&] {
            while (true) {
                std::vector<std::pair<uint64_t*, uint64_t>> batch;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    batch.swap(queue);
                }
                if (batch.empty()) {
                    if (producing.load() == 0) {
                        std::lock_guard<std::mutex> lock(mutex);
                        if (queue.empty()) {
                            return;
                        }
                    }
                    std::this_thread::yield();
                    continue;
                }
                for (const auto& entry : batch) {
                    if (std::any_of(entry.first, entry.first + 26,
                                    [&entry](uint64_t word) { return word != entry.second; })) {
                        bad.fetch_add(1);
                    }
                    pool.Give(entry.first);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(bad.load(), 0);
}

// allocate_shared through the allocator: the object and its counts live in one pooled block, which
// the pool hands out again once the last reference, a weak one here, is gone.
TEST(ProcessBlockPoolTest, AllocateSharedTakesOnePooledBlockAndGivesItBackWithTheLastReference) {
    struct Record {
        uint64_t values[8];
    };
    using Allocator = ProcessPoolAllocator<Record, 216>;
    std::weak_ptr<Record> weak;
    const Record* address = nullptr;
    {
        auto record = std::allocate_shared<Record>(Allocator());
        address = record.get();
        weak = record;
    }
    // Still held by the weak reference: a new record takes another block.
    auto second = std::allocate_shared<Record>(Allocator());
    EXPECT_NE(second.get(), address);
    weak.reset();
    auto third = std::allocate_shared<Record>(Allocator());
    EXPECT_EQ(third.get(), address);
    // Too big for a block: from the heap, and back there.
    struct Big {
        uint8_t bytes[512];
    };
    auto big = std::allocate_shared<Big>(ProcessPoolAllocator<Big, 216>());
    EXPECT_NE(big, nullptr);
}

// Blocks given back and taken again, some through the shared stack, are whole again: every byte can be
// written.
TEST(ProcessBlockPoolTest, BlocksTakenAgainAreWritableToTheirLastByte) {
    using Pool = ProcessBlockPool<232>;
    auto& pool = Pool::Instance();
    std::vector<void*> blocks;
    for (size_t round = 0; round < 2; ++round) {
        for (size_t i = 0; i < 2 * Pool::kBatch + 1; ++i) {
            blocks.push_back(pool.Take());
            std::memset(blocks.back(), 0x5A, Pool::kBlockSize);
        }
        for (void* block : blocks) {
            pool.Give(block);
        }
        blocks.clear();
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Takes count blocks, gives them all back, then reads a byte of the last one given.
void ReadAfterGivingBack(size_t count, size_t offset) {
    using Pool = ProcessBlockPool<248>;
    auto& pool = Pool::Instance();
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(static_cast<uint8_t*>(pool.Take()));
        std::memset(blocks.back(), 0x5A, Pool::kBlockSize);
    }
    for (uint8_t* block : blocks) {
        pool.Give(block);
    }
    const volatile uint8_t* byte = blocks.back() + offset;
    std::printf("%d\n", *byte);
}

// A free block is poisoned from its first byte to its last, whether its thread keeps it or it went to
// the shared stack heading a full batch: AddressSanitizer reports a use after Give.
TEST(ProcessBlockPoolDeathTest, UseOfABlockAfterItWasGivenBackIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Pool = ProcessBlockPool<248>;
    const struct {
        const char* name;
        size_t count;
        size_t offset;
    } cases[] = {
        {"first byte, kept by the thread", 1, 0},
        {"last byte, kept by the thread", 1, Pool::kBlockSize - 1},
        {"first byte, heading a shared batch", Pool::kBatch, 0},
        {"last byte, heading a shared batch", Pool::kBatch, Pool::kBlockSize - 1},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(ReadAfterGivingBack(c.count, c.offset), "use-after-poison") << c.name;
    }
}
#endif

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
