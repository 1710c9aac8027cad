#pragma once

#include "IPayloadFilter2.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {

template <typename T>
class MediaSinkHandler2;

// The immutable target behind a sink handler and its copies: a filter with the handler after it,
// called directly, or a function.
template <typename T>
class MediaSinkHandler2Data {
public:
    using Function = std::function<void(T)>;

    explicit MediaSinkHandler2Data(Function&& function) : function_(std::move(function)) {}

    // Calls the filter with the next handler; holds both strongly. The filter is not null.
    MediaSinkHandler2Data(const std::shared_ptr<IPayloadFilter2<T>>& filter, MediaSinkHandler2<T>&& next);

    bool IsEmpty() const { return filter_ == nullptr && !function_; }

    // Throws std::bad_function_call when made of an empty function.
    void operator()(T payload) const {
        if (filter_ != nullptr) {
            filter_->ApplyFilter(std::forward<T>(payload), next_);
            return;
        }
        function_(std::forward<T>(payload));
    }

private:
    const Function function_;
    const std::shared_ptr<IPayloadFilter2<T>> filter_;
    const MediaSinkHandler2<T> next_;
};

}  // namespace pipeline
}  // namespace tavrin
