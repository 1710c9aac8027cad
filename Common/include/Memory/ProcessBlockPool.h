#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tavrin {
namespace memory {

// The process's pool of blocks of BlockSize bytes, for hot paths that make an object on one thread
// and drop it on another (a queued record): once blocks circulate, neither side touches the heap or a
// shared cache line per block. Blocks travel in batches of kBatch: a thread collects what it gives
// back and puts each full batch on the shared stack; a thread that takes pops from its own batch, and
// when that is empty takes one batch from the shared stack, and only then falls back to the heap. The
// shared stack's mutex is taken once per batch, not per block. It keeps at most kMaximumShared blocks;
// beyond that a batch goes back to the heap. A thread's blocks go to the shared stack when the thread
// ends. The pool is made on first use and never destroyed, so blocks may be given back at any time,
// even during exit. Under AddressSanitizer a free block is poisoned whole, so that a use after Give is
// reported; its link then lives in room of its own past the block's bytes, where LeakSanitizer, which
// skips poisoned words, still follows it.
template <size_t BlockSize>
class ProcessBlockPool {
private:
    // A free block; the first of a batch on the shared stack also links the batches and knows the
    // batch's size.
    struct Node {
        Node* next;
        Node* nextBatch;
        size_t batchSize;
    };

public:
    static constexpr size_t kBlockSize = BlockSize < sizeof(Node) ? sizeof(Node) : BlockSize;
    static constexpr size_t kMaximumShared = 16384;
    static constexpr size_t kBatch = 32;

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kLinkOffset = (kBlockSize + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    static constexpr size_t kAllocationSize = kLinkOffset + sizeof(Node);
#else
    static constexpr size_t kLinkOffset = 0;
    static constexpr size_t kAllocationSize = kBlockSize;
#endif

public:
    static ProcessBlockPool& Instance() {
        // Reachable until the process ends: what it keeps is no leak.
        static ProcessBlockPool* const pool = new ProcessBlockPool();
        return *pool;
    }

    // At least kBlockSize bytes, aligned for any type.
    void* Take() {
        if (cacheGone_) {
            return ::operator new(kAllocationSize);
        }
        Cache& cache = threadCache_;
        if (cache.current == nullptr) {
            Refill(&cache);
        }
        Node* node = cache.current;
        if (node == nullptr) {
            return ::operator new(kAllocationSize);
        }
        cache.current = node->next;
        node->~Node();
        void* block = BlockOf(node);
        Unpoison(block);
        return block;
    }

    // A block that Take handed out, on any thread.
    void Give(void* block) {
        if (block == nullptr) {
            return;
        }
        if (cacheGone_) {
            // Given by a thread-local object that outlived the thread's cache.
            PushBatch(Free(block, nullptr), 1);
            return;
        }
        Cache& cache = threadCache_;
        cache.given = Free(block, cache.given);
        if (++cache.givenCount == kBatch) {
            PushBatch(cache.given, cache.givenCount);
            cache.given = nullptr;
            cache.givenCount = 0;
        }
    }

private:
    // The calling thread's blocks: the batch it takes from and what it gave back since its last batch.
    struct Cache {
        ~Cache() {
            cacheGone_ = true;
            auto& pool = Instance();
            size_t count = 0;
            for (Node* node = current; node != nullptr; node = node->next) {
                ++count;
            }
            if (current != nullptr) {
                pool.PushBatch(current, count);
            }
            if (given != nullptr) {
                pool.PushBatch(given, givenCount);
            }
        }

        Node* current = nullptr;
        Node* given = nullptr;
        size_t givenCount = 0;
    };

    ProcessBlockPool() = default;

    void Refill(Cache* cache) {
        if (cache->given != nullptr) {
            // Its own blocks first: nothing shared touched.
            cache->current = cache->given;
            cache->given = nullptr;
            cache->givenCount = 0;
            return;
        }
        // Looked at without the lock first: a thread running dry takes the mutex only when there
        // is something to take.
        if (sharedCount_.load(std::memory_order_relaxed) == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        Node* batch = shared_;
        if (batch == nullptr) {
            return;
        }
        shared_ = batch->nextBatch;
        sharedCount_.store(sharedCount_.load(std::memory_order_relaxed) - batch->batchSize, std::memory_order_relaxed);
        cache->current = batch;
    }

    // A chain of count blocks linked by next, ending in null.
    void PushBatch(Node* first, size_t count) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const size_t kept = sharedCount_.load(std::memory_order_relaxed);
            if (kept + count <= kMaximumShared) {
                first->nextBatch = shared_;
                first->batchSize = count;
                shared_ = first;
                sharedCount_.store(kept + count, std::memory_order_relaxed);
                return;
            }
        }
        while (first != nullptr) {
            Node* next = first->next;
            first->~Node();
            void* block = BlockOf(first);
            Unpoison(block);
            ::operator delete(block);
            first = next;
        }
    }

    // The block's link, poisoning the block under AddressSanitizer.
    static Node* Free(void* block, Node* next) {
        Node* node = new (static_cast<uint8_t*>(block) + kLinkOffset) Node{next, nullptr, 0};
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(block, kBlockSize);
#endif
        return node;
    }

    static void* BlockOf(Node* node) {
        return reinterpret_cast<uint8_t*>(node) - kLinkOffset;
    }

    static void Unpoison(void* block) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(block, kBlockSize);
#else
        (void)block;
#endif
    }

    std::mutex mutex_;
    Node* shared_ = nullptr;
    // Blocks on the shared stack; written under the mutex, read without it as a hint.
    std::atomic<size_t> sharedCount_{0};

    static thread_local Cache threadCache_;
    // Set when this thread's cache is destroyed; plain, so it stays readable until the thread ends.
    static thread_local bool cacheGone_;
};

template <size_t BlockSize>
thread_local typename ProcessBlockPool<BlockSize>::Cache ProcessBlockPool<BlockSize>::threadCache_;
template <size_t BlockSize>
thread_local bool ProcessBlockPool<BlockSize>::cacheGone_ = false;

}  // namespace memory
}  // namespace tavrin
