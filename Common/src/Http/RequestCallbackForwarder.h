#pragma once

#include "Common/Http/IRequest.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavrin {
namespace http {

template <typename Callback>
class RequestCallbackForwarder;

// Calls a callback with the outer request in place of the request it was called with, so a request
// that wraps another always presents itself to the caller. Holds the outer request weakly: once it is
// gone nothing is called (the boolean form answers false).
template <typename Result, typename... Arguments>
class RequestCallbackForwarder<std::function<Result(const std::shared_ptr<IRequest>&, Arguments...)>> {
public:
    using Callback = std::function<Result(const std::shared_ptr<IRequest>&, Arguments...)>;

    RequestCallbackForwarder(Callback callback, std::weak_ptr<IRequest> outer)
        : callback_(std::move(callback)), outer_(std::move(outer)) {}

    Result operator()(const std::shared_ptr<IRequest>& /*inner*/, Arguments... arguments) const {
        if (!callback_) {
            return Result();
        }
        const std::shared_ptr<IRequest> outer = outer_.lock();
        if (!outer) {
            return Result();
        }
        return callback_(outer, std::forward<Arguments>(arguments)...);
    }

private:
    Callback callback_;
    std::weak_ptr<IRequest> outer_;
};

}  // namespace http
}  // namespace tavrin
