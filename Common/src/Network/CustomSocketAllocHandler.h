/*
 * Lets the I/O library draw the memory for an asynchronous operation from the socket's own
 * SocketHandlerAllocator. MakeCustomSocketAllocHandler wraps a completion handler; the library
 * finds allocator_type and get_allocator on the wrapper, allocates through them, and finally calls
 * the wrapper, which forwards its arguments to the handler. The wrapper shares ownership of the
 * allocator, while the Allocator objects it gives out hold only a bare pointer.
 */
#pragma once

#include "Network/SocketHandlerAllocator.h"

#include <cstddef>
#include <memory>
#include <utility>

#include <boost/asio/associated_allocator.hpp>

namespace tavrin {
namespace network {

// A completion handler that carries its socket's handler allocator and offers it to the I/O
// library as the handler's associated allocator.
template <typename Handler>
class CustomSocketAllocHandler {
public:
    template <typename T>
    class Allocator {
    public:
        using value_type = T;

        explicit Allocator(SocketHandlerAllocator* allocator) : allocator_(allocator) {}
        // The library rebinds the allocator from Handler to its own operation type, which needs
        // this implicit conversion; both then use the same SocketHandlerAllocator.
        template <typename U>
        Allocator(const Allocator<U>& other) : allocator_(other.allocator_) {}  // NOLINT

        T* allocate(size_t count) { return static_cast<T*>(allocator_->Allocate(sizeof(T) * count)); }
        void deallocate(T* pointer, size_t) { allocator_->Deallocate(pointer); }

        template <typename U>
        bool operator==(const Allocator<U>& other) const {
            return allocator_ == other.allocator_;
        }
        template <typename U>
        bool operator!=(const Allocator<U>& other) const {
            return allocator_ != other.allocator_;
        }

    private:
        template <typename>
        friend class Allocator;
        SocketHandlerAllocator* allocator_;
    };

    using allocator_type = Allocator<Handler>;

    CustomSocketAllocHandler(std::shared_ptr<SocketHandlerAllocator> allocator, Handler handler)
        : allocator_(std::move(allocator)), handler_(std::move(handler)) {}

    // The result must not outlive the last owner of the SocketHandlerAllocator.
    allocator_type get_allocator() const noexcept { return allocator_type(allocator_.get()); }

    template <typename... Args>
    void operator()(Args&&... args) {
        handler_(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<SocketHandlerAllocator> allocator_;
    Handler handler_;
};

template <typename Handler>
CustomSocketAllocHandler<std::decay_t<Handler>> MakeCustomSocketAllocHandler(
    const std::shared_ptr<SocketHandlerAllocator>& allocator, Handler&& handler) {
    // The decayed type makes the wrapper store its own handler even when an lvalue is passed.
    return CustomSocketAllocHandler<std::decay_t<Handler>>(allocator, std::forward<Handler>(handler));
}

}  // namespace network
}  // namespace tavrin
