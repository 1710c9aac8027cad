#pragma once

#include "Common/System/IKeyEquatable.h"

#include <memory>

namespace tavrin {
namespace system {

// Key equality of two shared pointers' pointees (T's KeyEquals): the same object, or both set and
// key-equal.
template <typename T>
struct KeyEquals {
    template <typename U, typename V>
    bool operator()(const std::shared_ptr<U>& a, const std::shared_ptr<V>& b) const {
        if (a.get() == b.get()) {
            return true;
        }
        return a && b && static_cast<const T&>(*b).KeyEquals(static_cast<const T&>(*a));
    }
};

// The same equality under the name that maps keyed by shared objects use.
template <typename T>
using SharedPointerEquals = KeyEquals<T>;

}  // namespace system
}  // namespace tavrin
