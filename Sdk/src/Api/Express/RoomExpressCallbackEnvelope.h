#pragma once

#include "Sdk/Common/RequestStatus.h"

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace sdk {
namespace api {
namespace express {

// Delivers one outcome of an operation to its callback on a dispatcher: the first of the real outcome and,
// once the time-out passes, the time-out status with empty values; every later call is dropped. A callback the
// dispatcher refuses (a full queue) runs on the delivering thread, with a warning, rather than being lost.
class RoomExpressCallbackEnvelope {
public:
    using RequestStatus = tavrin::common::RequestStatus;

    template <typename... Rest>
    static std::function<void(const RequestStatus&, Rest...)> Wrap(
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::chrono::milliseconds& timeout,
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<logging::Logger>& logger,
        std::function<void(const RequestStatus&, Rest...)> callback) {
        using Delivery = std::function<void(const RequestStatus&, Rest...)>;
        Delivery dispatched = [callback = std::move(callback), dispatcher, logger](const RequestStatus& status,
                                                                                   Rest... rest) {
            Dispatch(dispatcher, logger,
                     [callback, copies = std::make_tuple(status, std::decay_t<Rest>(rest)...)]() mutable {
                         std::apply(callback, std::move(copies));
                     });
        };
        auto taken = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<environment::ITimer> timer =
            timerFactory->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(timeout), "");
        timer->RegisterTimeoutHandler([dispatched, taken](const std::shared_ptr<environment::ITimer>&) {
            if (!taken->exchange(true)) {
                dispatched(RequestStatus::kTimeout, std::decay_t<Rest>()...);
            }
        });
        timer->Start();
        return [dispatched, taken, timer](const RequestStatus& status, Rest... rest) {
            timer->Stop();
            if (!taken->exchange(true)) {
                dispatched(status, rest...);
            }
        };
    }

    // Runs the work on the dispatcher, or here when the dispatcher refuses it.
    static void Dispatch(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                         const std::shared_ptr<logging::Logger>& logger, std::function<void()> work);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
