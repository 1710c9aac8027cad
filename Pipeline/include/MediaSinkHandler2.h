#pragma once

#include "IPayloadFilter2.h"
#include "MediaSinkHandler2Data.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace pipeline {

// The continuation a filter calls to pass a payload on. Copies share one immutable function, so a
// handler may be copied and called on any thread; a copy keeps the stages downstream alive.
template <typename T>
class MediaSinkHandler2 {
public:
    // A null handler: calling it throws std::bad_function_call.
    MediaSinkHandler2() = default;

    template <typename Callable,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, MediaSinkHandler2> &&
                                          std::is_invocable_v<Callable&, T>>>
    MediaSinkHandler2(Callable&& callable)  // NOLINT(google-explicit-constructor)
        : data_(std::make_shared<const MediaSinkHandler2Data<T>>(
              typename MediaSinkHandler2Data<T>::Function(std::forward<Callable>(callable)))) {}

    explicit MediaSinkHandler2(std::shared_ptr<const MediaSinkHandler2Data<T>> data) : data_(std::move(data)) {}

    // True when calling would throw std::bad_function_call.
    bool IsNull() const { return data_ == nullptr || data_->IsEmpty(); }

    void operator()(T payload) const {
        if (data_ == nullptr) {
            throw std::bad_function_call();
        }
        (*data_)(std::forward<T>(payload));
    }

private:
    std::shared_ptr<const MediaSinkHandler2Data<T>> data_;
};

template <typename T>
MediaSinkHandler2Data<T>::MediaSinkHandler2Data(const std::shared_ptr<IPayloadFilter2<T>>& filter,
                                                MediaSinkHandler2<T>&& next)
    : filter_(filter), next_(std::move(next)) {}

}  // namespace pipeline
}  // namespace tavrin
