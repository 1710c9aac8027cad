#pragma once

#include <utility>

namespace tavrin {
namespace facade {

template <typename T, typename V, typename Derived>
class TavrinObservableWrapper;

// One change of an observable, as its subscriber receives it: the new value only.
template <typename V>
class TavrinObservableChange {
public:
    explicit TavrinObservableChange(V value) : valueTypeless_(std::move(value)) {}

    const V& value() const { return valueTypeless_; }
    const V& valueTypeless() const { return valueTypeless_; }
    void setValueTypeless(V value) { valueTypeless_ = std::move(value); }

private:
    // The typed observables convert some values straight into a change they reuse.
    template <typename T, typename W, typename Derived>
    friend class TavrinObservableWrapper;

    V valueTypeless_;
};

}  // namespace facade
}  // namespace tavrin
