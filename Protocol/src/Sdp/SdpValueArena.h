#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The memory of the line and attribute values that one read of a description makes: taken from a
// few large blocks instead of one heap allocation per value, and given back all at once when the
// last value made from it is gone. A value kept longer than its description keeps the blocks.
//
// A read opens a Scope on its thread; MakeSdpValue then places values in the scope's arena, and
// makes them on the heap as make_shared does where no scope is open (a codec called on its own).
class SdpValueArena {
public:
    static constexpr std::size_t kBlockBytes = 16 * 1024;

    SdpValueArena() = default;
    ~SdpValueArena();
    SdpValueArena(const SdpValueArena&) = delete;
    SdpValueArena& operator=(const SdpValueArena&) = delete;

    // Only ever called by the thread that holds the arena's scope.
    void* Allocate(std::size_t size, std::size_t alignment);

    // Makes the calling thread's values come from a new arena until it ends; scopes nest.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<SdpValueArena> previous_;
    };

    // The arena of the calling thread's innermost scope; null outside every scope.
    static const std::shared_ptr<SdpValueArena>& Current();

private:
    struct Block {
        Block* previous;
    };

    Block* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// The allocator of the values placed in an arena: each keeps the arena alive; freeing is a no-op.
template <typename T>
class SdpValueArenaAllocator {
public:
    using value_type = T;

    explicit SdpValueArenaAllocator(std::shared_ptr<SdpValueArena> arena) : arena_(std::move(arena)) {}
    template <typename U>
    SdpValueArenaAllocator(const SdpValueArenaAllocator<U>& other) : arena_(other.arena_) {}

    T* allocate(std::size_t count) { return static_cast<T*>(arena_->Allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T* /*pointer*/, std::size_t /*count*/) {}

    template <typename U>
    bool operator==(const SdpValueArenaAllocator<U>& other) const {
        return arena_ == other.arena_;
    }
    template <typename U>
    bool operator!=(const SdpValueArenaAllocator<U>& other) const {
        return arena_ != other.arena_;
    }

private:
    template <typename U>
    friend class SdpValueArenaAllocator;

    std::shared_ptr<SdpValueArena> arena_;
};

// make_shared for the values a read makes: in the thread's arena while a read is under way.
template <typename T, typename... Arguments>
std::shared_ptr<T> MakeSdpValue(Arguments&&... arguments) {
    if (const auto& arena = SdpValueArena::Current()) {
        return std::allocate_shared<T>(SdpValueArenaAllocator<T>(arena), std::forward<Arguments>(arguments)...);
    }
    return std::make_shared<T>(std::forward<Arguments>(arguments)...);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
