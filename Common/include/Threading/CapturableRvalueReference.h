#pragma once

#include <utility>

namespace tavrin {
namespace threading {

// Carries a move-only value inside a function object that must be copyable (std::function).
// Copying the holder moves the value on, so only the last copy holds it: use it where the
// function object is copied only to be handed along, never to be called twice.
template <typename T>
class CapturableRvalueReference {
public:
    explicit CapturableRvalueReference(T&& value) : value_(std::move(value)) {}
    CapturableRvalueReference(const CapturableRvalueReference& other) : value_(std::move(other.value_)) {}
    CapturableRvalueReference(CapturableRvalueReference&& other) noexcept : value_(std::move(other.value_)) {}
    CapturableRvalueReference& operator=(const CapturableRvalueReference& other) {
        value_ = std::move(other.value_);
        return *this;
    }
    CapturableRvalueReference& operator=(CapturableRvalueReference&& other) noexcept {
        value_ = std::move(other.value_);
        return *this;
    }

    T& Get() const { return value_; }
    T Take() const { return std::move(value_); }

private:
    mutable T value_;
};

}  // namespace threading
}  // namespace tavrin
