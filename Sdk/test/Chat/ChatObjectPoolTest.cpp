/*
 * Tests the block pool and the allocator for chat objects. The first test has several threads mark
 * blocks from the pool with their own byte and look for foreign bytes before giving them back. The
 * second makes shared objects and a vector through the allocator and checks lifetime and contents.
 */
#include "Api/Chat/ChatObjectAllocator.h"
#include "Api/Chat/ChatObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::chat::ChatObjectAllocator;
using api::chat::ChatObjectPool;

constexpr size_t kChatObjectPoolTestBlock = 96;

// Threads that take, fill, check and give back blocks at once never share a block.
TEST(ChatObjectPoolTest, BlocksTakenAtOnceOnManyThreadsAreNeverShared) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kBlocksPerRound = 16;
    std::vector<std::thread> threads;
    // One slot per thread, sized before the threads start, so each thread writes to its own
    // element and no lock is needed.
    std::vector<int> corrupted(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &corrupted] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<void*> blocks;
                for (int b = 0; b < kBlocksPerRound; ++b) {
                    void* block = ChatObjectPool<kChatObjectPoolTestBlock>::Take();
                    // Threads 0 to 3 write the bytes 1 to 4, so a block held by two threads at
                    // once would show the wrong mark to one of them.
                    std::memset(block, t + 1, kChatObjectPoolTestBlock);
                    blocks.push_back(block);
                }
                // Lets other threads run while this one still holds its 16 blocks, which gives an
                // overlap the chance to show.
                std::this_thread::yield();
                for (void* block : blocks) {
                    const auto* bytes = static_cast<const unsigned char*>(block);
                    for (size_t i = 0; i < kChatObjectPoolTestBlock; ++i) {
                        if (bytes[i] != t + 1) {
                            ++corrupted[t];
                            break;
                        }
                    }
                    ChatObjectPool<kChatObjectPoolTestBlock>::GiveBack(block);
                }
            }
        });
    }
    // The counts may be read only after joining, when the writes of the threads are finished and
    // visible.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(corrupted, std::vector<int>(kThreads, 0));
}

// Objects made through the allocator live and end as any shared object: the destructor runs once, weak
// handles expire, and a list of them uses the general allocator.
TEST(ChatObjectPoolTest, SharedObjectsFromTheAllocatorEndOnceAndListsStillWork) {
    struct Counted {
        explicit Counted(int* ends, std::string text) : ends_(ends), text_(std::move(text)) {}
        ~Counted() { ++*ends_; }
        int* ends_;
        std::string text_;
    };
    // The counter and the weak handle are declared outside the inner scope, so they can still be
    // read after both objects have ended.
    int ends = 0;
    std::weak_ptr<Counted> weak;
    {
        auto first = std::allocate_shared<Counted>(ChatObjectAllocator<Counted>(), &ends, std::string(40, 'a'));
        weak = first;
        auto second = std::allocate_shared<Counted>(ChatObjectAllocator<Counted>(), &ends, "b");
        EXPECT_EQ(first->text_, std::string(40, 'a'));
        EXPECT_EQ(second->text_, "b");
    }
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(weak.expired());

    // A growing vector asks for room for several elements at a time, unlike allocate_shared, which
    // asks for one object.
    std::vector<uint64_t, ChatObjectAllocator<uint64_t>> list;
    for (uint64_t n = 0; n < 100; ++n) {
        list.push_back(n);
    }
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(list.back(), 99u);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
