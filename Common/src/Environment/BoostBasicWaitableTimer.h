#pragma once

#include "Environment/IoService.h"

#include <chrono>
#include <utility>

#include <boost/asio/steady_timer.hpp>

namespace tavrin {
namespace environment {

// A steady-clock timer of a loop whose wait completions run inside the loop's per-handler hook.
class BoostBasicWaitableTimer {
public:
    static constexpr const char* kAsyncWaitDescription = "BoostBasicWaitableTimer::AsyncWait";

    // The description is static text naming the timer; null or empty for none.
    BoostBasicWaitableTimer(IoService& ioService, const char* description)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()),
          description_(description != nullptr ? description : ""),
          timer_(ioService.GetIoContext()) {}

    template <typename Handler>
    void AsyncWait(Handler&& handler) {
        const char* description = *description_ != '\0' ? description_ : kAsyncWaitDescription;
        timer_.async_wait([provider = preIoServiceWorkProvider_, description,
                           handler = std::forward<Handler>(handler)](const boost::system::error_code& error) mutable {
            const auto scope = (*provider)(description);
            handler(error);
        });
    }

    void ExpiresAt(const std::chrono::steady_clock::time_point& expiry) { timer_.expires_at(expiry); }
    void Cancel() { timer_.cancel(); }
    const char* GetDescription() const { return description_; }

private:
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    const char* description_;
    boost::asio::steady_timer timer_;
};

}  // namespace environment
}  // namespace tavrin
