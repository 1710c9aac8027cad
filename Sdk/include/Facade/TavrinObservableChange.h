#pragma once

#include <utility>

namespace tavrin {
namespace facade {

// One change of an observable, as its subscriber receives it: the new value only.
template <typename V>
class TavrinObservableChange {
public:
    explicit TavrinObservableChange(V value) : valueTypeless_(std::move(value)) {}

    const V& value() const { return valueTypeless_; }
    const V& valueTypeless() const { return valueTypeless_; }
    void setValueTypeless(V value) { valueTypeless_ = std::move(value); }

private:
    V valueTypeless_;
};

}  // namespace facade
}  // namespace tavrin
