#pragma once

#include "Api/Chat/ChatObjectPool.h"

#include <cstddef>
#include <memory>
#include <new>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// The allocator of std::allocate_shared for chat messages and senders: single objects come from the pool
// of their size (the object with its shared count), anything else from the general allocator.
template <typename T>
class ChatObjectAllocator {
public:
    using value_type = T;

    ChatObjectAllocator() = default;
    template <typename U>
    ChatObjectAllocator(const ChatObjectAllocator<U>&) {}  // NOLINT(google-explicit-constructor)

    T* allocate(size_t count) {
        if (count != 1 || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            return std::allocator<T>().allocate(count);
        }
        return static_cast<T*>(ChatObjectPool<sizeof(T)>::Take());
    }

    void deallocate(T* object, size_t count) {
        if (count != 1 || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            std::allocator<T>().deallocate(object, count);
            return;
        }
        ChatObjectPool<sizeof(T)>::GiveBack(object);
    }

    template <typename U>
    bool operator==(const ChatObjectAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const ChatObjectAllocator<U>&) const {
        return false;
    }
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
