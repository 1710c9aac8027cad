#include "Common/Memory/RecyclingBlockPool.h"

#include <algorithm>
#include <new>

namespace tavrin {
namespace memory {

RecyclingBlockPool::RecyclingBlockPool(size_t blockSize, size_t maximumKept)
    : blockSize_(std::max(blockSize, sizeof(Node))), maximumKept_(maximumKept) {}

RecyclingBlockPool::~RecyclingBlockPool() {
    FreeList(taken_);
    FreeList(returned_.load(std::memory_order_acquire));
}

void RecyclingBlockPool::FreeList(Node* node) {
    while (node != nullptr) {
        Node* next = node->next;
        node->~Node();
        ::operator delete(node);
        node = next;
    }
}

size_t RecyclingBlockPool::GetKeptCount() const {
    // The gives read while no block was retaken: every retaken block was counted as given before,
    // and no retaking between the reads makes the difference grow past what was kept.
    size_t retaken = retaken_.load(std::memory_order_acquire);
    while (true) {
        const size_t given = given_.load(std::memory_order_acquire);
        const size_t after = retaken_.load(std::memory_order_acquire);
        if (after == retaken) {
            return given - retaken;
        }
        retaken = after;
    }
}

void* RecyclingBlockPool::Take() {
    if (!taking_.test_and_set(std::memory_order_acquire)) {
        Node* node = taken_;
        if (node == nullptr) {
            node = returned_.exchange(nullptr, std::memory_order_acquire);
        }
        if (node != nullptr) {
            taken_ = node->next;
            // Release: a reader that sees the count sees the gives of the blocks it counts.
            retaken_.store(retaken_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        taking_.clear(std::memory_order_release);
        if (node != nullptr) {
            node->~Node();
            return node;
        }
    }
    return ::operator new(blockSize_);
}

void RecyclingBlockPool::Give(void* block) {
    if (block == nullptr) {
        return;
    }
    // Blocks given by others after this one was counted may be retaken already, so the retaken count
    // can pass the given one: fewer than the bound are kept then.
    const size_t given = given_.fetch_add(1, std::memory_order_relaxed);
    const size_t taken = retaken_.load(std::memory_order_acquire);
    if (given >= taken && given - taken >= maximumKept_) {
        given_.fetch_sub(1, std::memory_order_relaxed);
        ::operator delete(block);
        return;
    }
    Node* node = new (block) Node{returned_.load(std::memory_order_relaxed)};
    // Release: whatever the last user wrote into the block happens before the next Take.
    while (!returned_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

}  // namespace memory
}  // namespace tavrin
