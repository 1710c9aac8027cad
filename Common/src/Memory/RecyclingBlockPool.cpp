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

void* RecyclingBlockPool::Take() {
    if (!taking_.test_and_set(std::memory_order_acquire)) {
        Node* node = taken_;
        if (node == nullptr) {
            node = returned_.exchange(nullptr, std::memory_order_acquire);
        }
        if (node != nullptr) {
            taken_ = node->next;
        }
        taking_.clear(std::memory_order_release);
        if (node != nullptr) {
            kept_.fetch_sub(1, std::memory_order_relaxed);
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
    if (kept_.fetch_add(1, std::memory_order_relaxed) >= maximumKept_) {
        kept_.fetch_sub(1, std::memory_order_relaxed);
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
