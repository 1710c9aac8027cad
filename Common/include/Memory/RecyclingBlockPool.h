#pragma once

#include <atomic>
#include <cstddef>

namespace tavrin {
namespace memory {

// Blocks of one size that go back to the pool instead of the heap, so that a hot path which keeps
// handing blocks to other threads allocates nothing once they circulate. Blocks may be given back
// on any thread. Taking never waits: when another thread is taking at the same moment, or none is
// kept, the block comes from the heap. At most maximumKept returned blocks are kept; the pool frees
// them when it is destroyed, so it must outlive every block it handed out (RecyclingAllocator keeps
// it alive for that).
class RecyclingBlockPool {
public:
    RecyclingBlockPool(size_t blockSize, size_t maximumKept);
    ~RecyclingBlockPool();

    RecyclingBlockPool(const RecyclingBlockPool&) = delete;
    RecyclingBlockPool& operator=(const RecyclingBlockPool&) = delete;

    // At least GetBlockSize() bytes, aligned for any type.
    void* Take();
    // A block that Take handed out.
    void Give(void* block);

    size_t GetBlockSize() const { return blockSize_; }
    // Blocks returned and waiting to be taken again.
    size_t GetKeptCount() const;

private:
    struct Node {
        Node* next;
    };

    static void FreeList(Node* node);

    const size_t blockSize_;
    const size_t maximumKept_;
    // Pushed by Give on any thread; Take empties it in one exchange, so no node is ever unlinked
    // while another thread reads it.
    std::atomic<Node*> returned_{nullptr};
    // Only the thread holding taking_ uses this list.
    Node* taken_ = nullptr;
    std::atomic_flag taking_ = ATOMIC_FLAG_INIT;
    // Blocks Give kept, counted on any thread; those kept now are the ones given and not retaken.
    std::atomic<size_t> given_{0};
    // Kept blocks taken again; written only by the thread holding taking_, so counted without a
    // read-modify-write.
    std::atomic<size_t> retaken_{0};
};

}  // namespace memory
}  // namespace tavrin
