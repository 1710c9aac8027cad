#include "Sdp/SdpValueArena.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

thread_local std::shared_ptr<SdpValueArena> currentArena;

}  // namespace

SdpValueArena::~SdpValueArena() {
    while (block_ != nullptr) {
        Block* previous = block_->previous;
        ::operator delete(block_);
        block_ = previous;
    }
}

void* SdpValueArena::Allocate(std::size_t size, std::size_t alignment) {
    auto aligned = [&] {
        const auto address = reinterpret_cast<std::uintptr_t>(next_);
        return reinterpret_cast<char*>((address + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1));
    };
    char* start = next_ != nullptr ? aligned() : nullptr;
    if (start == nullptr || start + size > end_) {
        // A new block, large enough for a value bigger than a block.
        const std::size_t bytes = std::max(kBlockBytes, sizeof(Block) + size + alignment);
        auto* block = static_cast<Block*>(::operator new(bytes));
        block->previous = block_;
        block_ = block;
        next_ = reinterpret_cast<char*>(block + 1);
        end_ = reinterpret_cast<char*>(block) + bytes;
        start = aligned();
    }
    next_ = start + size;
    return start;
}

SdpValueArena::Scope::Scope() : previous_(std::move(currentArena)) {
    currentArena = std::make_shared<SdpValueArena>();
}

SdpValueArena::Scope::~Scope() {
    currentArena = std::move(previous_);
}

const std::shared_ptr<SdpValueArena>& SdpValueArena::Current() {
    return currentArena;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
