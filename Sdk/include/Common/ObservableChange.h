#pragma once

namespace tavrin {
namespace common {

// What a subscriber receives: the value being delivered, valid for the duration of the callback.
template <typename T>
struct ObservableChange {
    const T& value;
};

}  // namespace common
}  // namespace tavrin
