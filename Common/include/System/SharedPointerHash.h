#pragma once

#include "Common/System/IKeyHashable.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace system {

// Hash of a shared pointer's pointee by its key (T's KeyHash); an empty pointer hashes to 0.
template <typename T>
struct SharedPointerHash {
    template <typename U>
    std::size_t operator()(const std::shared_ptr<U>& pointer) const {
        return pointer ? static_cast<const T&>(*pointer).KeyHash() : 0;
    }
};

}  // namespace system
}  // namespace tavrin
