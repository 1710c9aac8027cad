#include "Rtcp/Parsing/RtcpCompoundArena.h"

#include <cstddef>
#include <new>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

thread_local RtcpCompoundArena* RtcpCompoundArena::current_ = nullptr;

RtcpCompoundArena::Scope::Scope(size_t capacity) : arena_(Create(capacity)), previous_(current_) {
    current_ = arena_;
}

RtcpCompoundArena::Scope::~Scope() {
    current_ = previous_;
    arena_->Release();
}

RtcpCompoundArena::RtcpCompoundArena(void* storage, size_t capacity)
    : resource_(storage, capacity, std::pmr::new_delete_resource()) {}

RtcpCompoundArena* RtcpCompoundArena::Create(size_t capacity) {
    // The arena's own fields, rounded up so that the storage after them is aligned for anything.
    constexpr size_t kHeaderSize = (sizeof(RtcpCompoundArena) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);
    auto* const block = static_cast<char*>(::operator new(kHeaderSize + capacity));
    return new (block) RtcpCompoundArena(block + kHeaderSize, capacity);
}

void RtcpCompoundArena::Release() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~RtcpCompoundArena();
        ::operator delete(static_cast<void*>(this));
    }
}

std::pmr::memory_resource* RtcpCompoundArena::CurrentResource() {
    return current_ != nullptr ? &current_->resource_ : std::pmr::get_default_resource();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
