#pragma once

#include "Api/Kovra/KovraServer.h"

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcher.h"
#include "Sdk/Common/RequestStatus.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// How the session's operations answer their callers: on the callback dispatcher, once, with a time-out.
class OperationCallbacks {
public:
    // Each call is handed to the dispatcher with copies of its arguments; a refusing dispatcher (a full queue)
    // loses the call, with a warning, rather than throwing into the reporting thread.
    template <typename... Args>
    static std::function<void(Args...)> WrapOnDispatcher(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                                         std::function<void(Args...)> callback) {
        return [dispatcher, callback = std::move(callback)](Args... args) {
            try {
                dispatcher->Dispatch(
                    [callback, copies = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                        std::apply(callback, std::move(copies));
                    },
                    "tavrin::sdk::api::kovra::KovraServer callback");
            } catch (const std::exception& refused) {
                TAVRIN_DEBUG_ASSERT(false, "The callback dispatcher refused a callback: " << refused.what());
            }
        };
    }

    // One result reaches the callback, on the dispatcher: the first call, or the time-out's when it comes first.
    template <typename... Args, typename TimeoutAction>
    static std::function<void(Args...)> WrapWithTimeout(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                                        const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                        std::chrono::microseconds timeout,
                                                        std::function<void(Args...)> callback,
                                                        TimeoutAction&& onTimeout) {
        const std::function<void(Args...)> wrapped = WrapOnDispatcher<Args...>(dispatcher, std::move(callback));
        const auto taken = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<environment::ITimer> timer = timerFactory->CreateTimer(timeout, "");
        timer->RegisterTimeoutHandler([wrapped, taken, onTimeout = std::forward<TimeoutAction>(onTimeout)](
                                          const std::shared_ptr<environment::ITimer>&) {
            if (!taken->exchange(true)) {
                onTimeout(wrapped);
            }
        });
        timer->Start();
        return [wrapped, taken, timer](Args... args) {
            timer->Stop();
            if (!taken->exchange(true)) {
                wrapped(std::forward<Args>(args)...);
            }
        };
    }

    static constexpr std::chrono::microseconds OperationTimeout() {
        return std::chrono::duration_cast<std::chrono::microseconds>(KovraServer::kOperationTimeout);
    }

    // The callback of an operation that answers with an object, answered once on the callback dispatcher: the
    // first answer, or kTimeout without an object once the operation time-out has passed.
    template <typename Object>
    static std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus,
                              const std::shared_ptr<Object>&)>
    TimedOperationAnswer(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                         const std::shared_ptr<network::ITimerFactory>& timerFactory,
                         const std::shared_ptr<tavrin::kovra::Kovra>& self,
                         std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus,
                                            const std::shared_ptr<Object>&)>
                             callback) {
        using Callback = std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus,
                                            const std::shared_ptr<Object>&)>;
        return WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus,
                               const std::shared_ptr<Object>&>(
            dispatcher, timerFactory, OperationTimeout(), std::move(callback),
            [self](const Callback& late) { late(self, tavrin::common::RequestStatus::kTimeout, nullptr); });
    }
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
