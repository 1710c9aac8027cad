/*
 * Hands out memory for values by moving a pointer through blocks, and frees all of it together
 * once no reference is left. The arena sits at the head of its own first block, and later blocks
 * are chained through block_. A Scope makes its arena the current one, and values may outlive it.
 */
#include "Sdp/SdpValueArena.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpValueArena* SdpValueArena::Create(std::size_t firstBlockBytes) {
    const std::size_t bytes = std::max(firstBlockBytes, sizeof(SdpValueArena));
    char* memory = static_cast<char*>(::operator new(bytes));
    auto* arena = new (memory) SdpValueArena();
    arena->next_ = memory + sizeof(SdpValueArena);
    arena->end_ = memory + bytes;
    return arena;
}

// block_ is read before the destructor ends the member's life, and the first block goes last
// because the arena lies in it.
void SdpValueArena::Destroy() {
    Block* block = block_;
    this->~SdpValueArena();
    while (block != nullptr) {
        Block* previous = block->previous;
        ::operator delete(block);
        block = previous;
    }
    ::operator delete(static_cast<void*>(this));
}

// Trades the scope's share for the number of allocations handed out, in one atomic step; a sum of
// zero means that all of them are already released.
void SdpValueArena::EndScope() {
    const int64_t change = handedOut_ - kScopeShare;
    if (references_.fetch_add(change, std::memory_order_acq_rel) + change == 0) {
        Destroy();
    }
}

void SdpValueArena::EndBatch() {
    Batch& batch = batch_;
    SdpValueArena* const arena = batch.arena;
    const int64_t released = batch.released;
    // Cleared before ReleaseMany, so that the batch no longer names an arena that may be gone
    // afterwards.
    batch = Batch{false, nullptr, 0};
    if (arena != nullptr) {
        arena->ReleaseMany(released);
    }
}

// Adding the alignment to the size leaves room for the bytes Aligned may skip. What remained of
// the block before is not used again.
void* SdpValueArena::AllocateInNewBlock(std::size_t size, std::size_t alignment) {
    // Large enough for a value bigger than a block.
    const std::size_t bytes = std::max(kBlockBytes, sizeof(Block) + size + alignment);
    auto* block = static_cast<Block*>(::operator new(bytes));
    block->previous = block_;
    block_ = block;
    end_ = reinterpret_cast<char*>(block) + bytes;
    char* const start = Aligned(reinterpret_cast<char*>(block + 1), alignment);
    next_ = start + size;
    ++handedOut_;
    return start;
}

SdpValueArena::Scope::Scope(std::size_t firstBlockBytes) : previous_(current_), arena_(Create(firstBlockBytes)) {
    current_ = arena_;
}

SdpValueArena::Scope::~Scope() {
    // Restored first, because EndScope may destroy the arena that current_ points to.
    current_ = previous_;
    arena_->EndScope();
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
