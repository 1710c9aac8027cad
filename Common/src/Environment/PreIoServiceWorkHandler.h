#pragma once

#include "Environment/IoService.h"

#include <utility>

namespace tavrin {
namespace environment {

// A completion handler run inside the loop's per-handler hook: the hook is called with the
// description, the handler runs with the operation's results, then the hook's scope closes.
template <typename Handler>
class PreIoServiceWorkHandler {
public:
    PreIoServiceWorkHandler(const IoService::PreIoServiceWorkProvider* provider, const char* description,
                            Handler handler)
        : provider_(provider), description_(description), handler_(std::move(handler)) {}

    template <typename... Args>
    void operator()(Args&&... args) {
        const auto scope = (*provider_)(description_);
        handler_(std::forward<Args>(args)...);
    }

private:
    const IoService::PreIoServiceWorkProvider* provider_;
    const char* description_;
    Handler handler_;
};

template <typename Handler>
PreIoServiceWorkHandler<std::decay_t<Handler>> MakePreIoServiceWorkHandler(
    const IoService::PreIoServiceWorkProvider* provider, const char* description, Handler&& handler) {
    return PreIoServiceWorkHandler<std::decay_t<Handler>>(provider, description, std::forward<Handler>(handler));
}

}  // namespace environment
}  // namespace tavrin
