/*
 * Checks memory reuse at three levels: raw blocks shared between threads, objects made by
 * allocate_shared on such blocks, and zeroed buffers. The number of kept blocks is the main
 * evidence, as it rises when memory really comes back and falls when it is taken again. Several
 * tests hold a weak reference to show that a block returns only after the last reference of either
 * kind is gone. The threaded tests join their workers before checking final counts, because a
 * count is exact only when no call is running.
 */
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/RecyclingAllocator.h"
#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavrin {
namespace memory {
namespace test {
namespace {

TEST(RecyclingBlockPoolTest, GivenBlocksAreTakenAgainUpToTheKeptBound) {
    RecyclingBlockPool pool(64, 2);
    void* first = pool.Take();
    void* second = pool.Take();
    void* third = pool.Take();
    EXPECT_EQ(0u, pool.GetKeptCount());

    pool.Give(first);
    pool.Give(second);
    pool.Give(third);  // past the bound: back to the heap
    EXPECT_EQ(2u, pool.GetKeptCount());

    // Compared as sets, so the order in which kept blocks come out is left open.
    const std::set<void*> retaken{pool.Take(), pool.Take()};
    EXPECT_EQ((std::set<void*>{first, second}), retaken);
    EXPECT_EQ(0u, pool.GetKeptCount());
    for (void* block : retaken) {
        pool.Give(block);
    }
    // The pool frees what it keeps when it goes (the leak check sees it).
}

// Blocks come back on many threads while one thread takes: no block is handed out while it is
// still out, and the sanitizers watch the hand-overs.
TEST(RecyclingBlockPoolTest, BlocksGivenOnManyThreadsAreNeverHandedOutTwice) {
    constexpr int kGivers = 4;
    constexpr int kBlocks = 20000;
    RecyclingBlockPool pool(sizeof(uint64_t) * 2, 16);
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<uint64_t*> handed;
    std::set<uint64_t*> outstanding;
    bool done = false;
    std::vector<std::thread> givers;
    for (int giver = 0; giver < kGivers; ++giver) {
        givers.emplace_back([&] {
            while (true) {
                uint64_t* block = nullptr;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Wakes for work or for the end. Since a giver returns only when the queue is
                    // empty, blocks still queued when done is set are given back first.
                    condition.wait(lock, [&] { return done || !handed.empty(); });
                    if (handed.empty()) {
                        return;
                    }
                    block = handed.front();
                    handed.pop_front();
                    // The block must leave the set before Give. Afterwards the taking thread could
                    // receive it again at once, and its insert would fail although nothing is
                    // wrong.
                    outstanding.erase(block);
                }
                // Touches the block outside the mutex, so that a thread sanitizer can see a
                // conflict if the pool has handed the same block to someone else.
                block[1] = block[0];
                pool.Give(block);
            }
        });
    }
    for (int count = 0; count < kBlocks; ++count) {
        auto* block = static_cast<uint64_t*>(pool.Take());
        block[0] = static_cast<uint64_t>(count);
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports false if the address is already in the set, meaning that the pool
        // returned a block that was still out.
        EXPECT_TRUE(outstanding.insert(block).second) << "block handed out twice";
        handed.push_back(block);
        condition.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    condition.notify_all();
    for (auto& thread : givers) {
        thread.join();
    }
    EXPECT_LE(pool.GetKeptCount(), 16u);
}

// While one thread takes blocks and others give them, a reader on yet another thread never sees a
// kept count past the bound (but for the gives still deciding) or below zero; once all is quiet the
// count is exact and the bound holds.
TEST(RecyclingBlockPoolTest, KeptCountStaysInsideTheBoundWhileBlocksCirculate) {
    constexpr size_t kBound = 8;
    constexpr int kGivers = 3;
    constexpr int kRounds = 5000;
    RecyclingBlockPool pool(sizeof(uint64_t), kBound);
    std::atomic<bool> running{true};
    std::atomic<size_t> largestSeen{0};
    std::thread reader([&] {
        while (running.load()) {
            // Only this thread stores the maximum, so a separate load and store lose no update.
            largestSeen.store(std::max(largestSeen.load(), pool.GetKeptCount()));
        }
    });
    std::vector<std::thread> givers;
    for (int giver = 0; giver < kGivers; ++giver) {
        givers.emplace_back([&pool] {
            for (int round = 0; round < kRounds; ++round) {
                // Gives blocks fresh from the heap, not taken from the pool. The givers bring
                // 15000 and the taker removes 5000, so the pool is pushed against its bound again
                // and again.
                pool.Give(::operator new(sizeof(uint64_t)));
            }
        });
    }
    std::thread taker([&pool] {
        for (int round = 0; round < kRounds; ++round) {
            ::operator delete(pool.Take());
        }
    });
    for (auto& thread : givers) {
        thread.join();
    }
    taker.join();
    running.store(false);
    reader.join();
    // Each of the three givers can have one block counted while its fate is undecided, so up to 8
    // + 3 = 11 may be seen. A count that fell below zero would wrap to a huge size_t and fail here
    // too.
    EXPECT_LE(largestSeen.load(), kBound + kGivers);
    EXPECT_LE(pool.GetKeptCount(), kBound);

    // The threads have ended, so each Take must lower the count by exactly one.
    size_t kept = pool.GetKeptCount();
    std::vector<void*> taken;
    for (; kept > 0; --kept) {
        taken.push_back(pool.Take());
        EXPECT_EQ(pool.GetKeptCount(), kept - 1);
    }
    // Ten gives against a bound of 8: the count climbs from 1 to 8 and stays there for the last
    // two.
    for (size_t count = 0; count < kBound + 2; ++count) {
        pool.Give(::operator new(sizeof(uint64_t)));
        EXPECT_EQ(pool.GetKeptCount(), std::min(count + 1, kBound));
    }
    for (void* block : taken) {
        ::operator delete(block);
    }
}

TEST(RecyclingBlockPoolTest, TakersAtTheSameTimeGetDistinctBlocks) {
    constexpr int kTakers = 4;
    constexpr int kRounds = 2000;
    RecyclingBlockPool pool(sizeof(uint64_t), 64);
    std::vector<std::thread> takers;
    for (int taker = 0; taker < kTakers; ++taker) {
        takers.emplace_back([&pool, taker] {
            for (int round = 0; round < kRounds; ++round) {
                auto* block = static_cast<uint64_t*>(pool.Take());
                *block = static_cast<uint64_t>(taker);
                // Yielding between the write and the check gives another thread the chance to
                // overwrite the value if both hold the same block.
                std::this_thread::yield();
                EXPECT_EQ(static_cast<uint64_t>(taker), *block);
                pool.Give(block);
            }
        });
    }
    for (auto& thread : takers) {
        thread.join();
    }
}

struct Record {
    explicit Record(int value) : value(value) {}
    int value;
    // Makes the object larger than the 16-byte blocks used in one of the tests below.
    char payload[100] = {};
};

TEST(RecyclingAllocatorTest, SharedObjectsReturnTheirBlockOnlyWhenNoReferenceIsLeft) {
    // The extra 64 bytes leave room for the reference counts, which allocate_shared puts in the
    // same allocation as the object.
    auto pool = std::make_shared<RecyclingBlockPool>(sizeof(Record) + 64, 8);
    auto record = std::allocate_shared<Record>(RecyclingAllocator<Record>(pool), 7);
    EXPECT_EQ(7, record->value);
    std::weak_ptr<Record> observer = record;
    record.reset();
    // The reference counts still live in the block.
    EXPECT_EQ(0u, pool->GetKeptCount());
    observer.reset();
    EXPECT_EQ(1u, pool->GetKeptCount());

    auto again = std::allocate_shared<Record>(RecyclingAllocator<Record>(pool), 8);
    // A count of zero shows that the new object took the kept block and not fresh memory.
    EXPECT_EQ(0u, pool->GetKeptCount());
    EXPECT_EQ(8, again->value);
}

TEST(RecyclingAllocatorTest, ObjectsLargerThanTheBlocksComeFromTheHeapAndOutliveThePoolsOwner) {
    auto pool = std::make_shared<RecyclingBlockPool>(16, 8);
    auto record = std::allocate_shared<Record>(RecyclingAllocator<Record>(pool), 3);
    std::weak_ptr<RecyclingBlockPool> weakPool = pool;
    pool.reset();
    // The allocator copy stored with the object's reference counts still holds the pool, so
    // dropping the owner's pointer does not end it. Releasing the record does.
    EXPECT_FALSE(weakPool.expired());
    EXPECT_EQ(3, record->value);
    record.reset();
    EXPECT_TRUE(weakPool.expired());
}

TEST(RecyclingBufferPoolTest, BuffersComeZeroedAndTheirBlocksReturnWithTheLastReference) {
    RecyclingBufferPool pool(2048, 64 * 1024);
    Buffer2 buffer = pool.CreateBuffer2(1501);
    ASSERT_EQ(1u, buffer.GetNumberOfFragments());
    EXPECT_EQ(1501u, buffer.GetTotalSize());
    EXPECT_EQ(2048u, buffer.GetFragment(0).capacity);
    uint8_t* const bytes = buffer.GetFragment(0).GetBytes();
    // Dirties the whole capacity, not just the 1501 bytes asked for, so that the check for zeros
    // at the end covers every byte.
    std::memset(bytes, 0xab, 2048);

    Buffer2 copy = buffer.CreateShallowCopy();
    buffer.Clear();
    // The shallow copy shares the fragment's memory, so clearing the first buffer returns nothing
    // yet.
    EXPECT_EQ(0u, pool.GetKeptCount());
    std::weak_ptr<uint8_t> observer = copy.GetFragment(0).data;
    copy.Clear();
    EXPECT_EQ(0u, pool.GetKeptCount());
    observer.reset();
    EXPECT_EQ(1u, pool.GetKeptCount());

    Buffer2 reused = pool.CreateBuffer2(10);
    EXPECT_EQ(bytes, reused.GetFragment(0).GetBytes());
    // Only 10 bytes were requested. Growing to the full 2048 shows that the whole block was
    // zeroed, not just the requested part.
    reused.SetSize(2048);
    const uint8_t* const data = reused.GetFragment(0).GetBytes();
    EXPECT_TRUE(std::all_of(data, data + 2048, [](uint8_t byte) { return byte == 0; }));
}

TEST(RecyclingBufferPoolTest, BuffersOutliveThePoolAndOversizedRequestsFail) {
    Buffer2 kept;
    {
        RecyclingBufferPool pool(512, 4096);
        kept = pool.CreateBuffer2(512);
        // 512 bytes, the block size, is the largest request that works; one byte more throws.
        EXPECT_THROW(pool.CreateBuffer2(513), system::TavrinException);
    }
    // The pool is gone by now. Writing all 512 bytes lets a memory checker notice if the block had
    // been freed with it.
    std::memset(kept.GetFragment(0).GetBytes(), 1, 512);
    EXPECT_EQ(512u, kept.GetTotalSize());
}

}  // namespace
}  // namespace test
}  // namespace memory
}  // namespace tavrin
