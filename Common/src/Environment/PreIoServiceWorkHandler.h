#pragma once

#include "Environment/IoService.h"

#include <utility>

#include <boost/asio/associated_executor.hpp>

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

    const Handler& GetHandler() const { return handler_; }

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

// The wrapped handler keeps the executor of the handler inside, so that composed operations (TLS
// streams, composed writes) bound to a strand run their intermediate steps on that strand.
template <typename Handler, typename Executor>
struct boost::asio::associated_executor<tavrin::environment::PreIoServiceWorkHandler<Handler>, Executor> {
    using type = boost::asio::associated_executor_t<Handler, Executor>;

    static type get(const tavrin::environment::PreIoServiceWorkHandler<Handler>& handler,
                    const Executor& executor = Executor()) noexcept {
        return boost::asio::associated_executor<Handler, Executor>::get(handler.GetHandler(), executor);
    }
};
