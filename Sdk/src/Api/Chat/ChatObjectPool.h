#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// Blocks of one size for the chat's messages and senders, which a history merge makes and drops by the
// hundred: freed blocks wait on a short free list for the next ones, instead of going through the
// general allocator's slower bins. Any thread may take and give back blocks. Under AddressSanitizer every
// block comes from the general allocator, so that its checks see every message.
template <size_t Size>
class ChatObjectPool {
public:
    static constexpr size_t kChatObjectPoolMaximumFreeBlocks = 512;

    static void* Take() {
#if !defined(__SANITIZE_ADDRESS__)
        ChatObjectPool& pool = Instance();
        {
            std::lock_guard<std::mutex> lock(pool.mutex_);
            if (!pool.free_.empty()) {
                void* const block = pool.free_.back();
                pool.free_.pop_back();
                return block;
            }
        }
#endif
        return ::operator new(Size);
    }

    static void GiveBack(void* block) {
#if !defined(__SANITIZE_ADDRESS__)
        ChatObjectPool& pool = Instance();
        {
            std::lock_guard<std::mutex> lock(pool.mutex_);
            if (pool.free_.size() < kChatObjectPoolMaximumFreeBlocks) {
                pool.free_.push_back(block);
                return;
            }
        }
#endif
        ::operator delete(block);
    }

private:
    ChatObjectPool() {
        free_.reserve(kChatObjectPoolMaximumFreeBlocks);
    }

    // Never destroyed: messages may still be released while the process exits.
    static ChatObjectPool& Instance() {
        static ChatObjectPool* const pool = new ChatObjectPool();
        return *pool;
    }

    std::mutex mutex_;
    std::vector<void*> free_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
