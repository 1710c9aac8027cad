#pragma once

#include "IPayloadFilter2.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {

template <typename T>
class MediaSinkHandler2;

// The immutable function behind a sink handler and its copies.
template <typename T>
class MediaSinkHandler2Data {
public:
    using Function = std::function<void(T)>;

    explicit MediaSinkHandler2Data(Function&& function) : function_(std::move(function)) {}

    // Calls the filter with the next handler; holds both strongly.
    MediaSinkHandler2Data(const std::shared_ptr<IPayloadFilter2<T>>& filter, MediaSinkHandler2<T>&& next);

    bool IsEmpty() const { return !function_; }

    // Throws std::bad_function_call when the function is empty.
    void operator()(T payload) const { function_(std::forward<T>(payload)); }

private:
    const Function function_;
};

}  // namespace pipeline
}  // namespace tavrin
