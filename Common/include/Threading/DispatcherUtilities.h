#pragma once

#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/WaitableDispatcher.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace threading {

// Helpers for thread boundaries: callbacks that run on a chosen dispatcher whatever thread calls
// them, a preparatory step before a callback, a callback with a time-out, and a bounded wait for a
// result computed on another dispatcher.
class DispatcherUtilities {
public:
    static constexpr int64_t kResultTimeoutMicroseconds = 15000000;

    // Each call is dispatched on its own, with copies of its arguments (Dispatch, not Post: a call
    // made on the dispatcher's own thread may run the callback at once).
    template <typename... Args>
    static std::function<void(Args...)> Wrap(const std::shared_ptr<IDispatcher>& dispatcher,
                                             const std::function<void(Args...)>& callback) {
        return WrapCallback<Args...>(dispatcher, callback);
    }

    template <typename... Args>
    static std::function<void(Args...)> Wrap(const std::shared_ptr<IDispatcher>& dispatcher,
                                             std::function<void(Args...)>&& callback) {
        return WrapCallback<Args...>(dispatcher, std::move(callback));
    }

    // Runs the pre-invoke function, then the callback, both on the calling thread; a pre-invoke
    // function that throws keeps the callback from running.
    template <typename... Args, typename PreInvoke>
    static std::function<void(Args...)> WrapWithPreInvokeFunction(const std::function<void(Args...)>& callback,
                                                                  PreInvoke&& preInvoke) {
        return [callback, preInvoke = std::forward<PreInvoke>(preInvoke)](Args... args) {
            preInvoke();
            callback(std::forward<Args>(args)...);
        };
    }

    // Delivers exactly one result to the callback, on the dispatcher: the real one, or the one that
    // onTimeout gives the wrapped callback when the time-out passes first.
    template <typename... Args, typename TimeoutAction>
    static std::function<void(Args...)> WrapWithTimeoutInternal(
        const std::shared_ptr<IDispatcher>& dispatcher, const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::chrono::milliseconds& timeout, std::function<void(Args...)> callback, TimeoutAction&& onTimeout) {
        std::function<void(Args...)> wrapped = Wrap(dispatcher, std::move(callback));
        auto taken = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<environment::ITimer> timer =
            timerFactory->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(timeout), "");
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

    // True with *out replaced by the function's result when it arrived within 15 seconds; false with
    // *out untouched otherwise. A failure of the function is rethrown to the caller.
    template <typename OutType>
    static bool TryDispatchReturningLambda(const std::shared_ptr<const IDispatcherFactory>& dispatcherFactory,
                                           const std::shared_ptr<IDispatcher>& dispatcher, OutType* out,
                                           std::function<OutType()>&& function) {
        auto future = dispatcherFactory->CreateWaitableDispatcher(dispatcher)
                          ->template Dispatch<OutType>(std::move(function), __PRETTY_FUNCTION__);
        if (future->WaitFor(std::chrono::microseconds(kResultTimeoutMicroseconds)) != FutureStatus::Ready) {
            return false;
        }
        *out = future->Get();
        return true;
    }

    // The function's result when it arrived within 15 seconds, false otherwise.
    static bool DispatchBoolReturningLambda(const std::shared_ptr<const IDispatcherFactory>& dispatcherFactory,
                                            const std::shared_ptr<IDispatcher>& dispatcher,
                                            std::function<bool()>&& function) {
        auto future = dispatcherFactory->CreateWaitableDispatcher(dispatcher)
                          ->template Dispatch<bool>(std::move(function), __PRETTY_FUNCTION__);
        if (future->WaitFor(std::chrono::microseconds(kResultTimeoutMicroseconds)) != FutureStatus::Ready) {
            return false;
        }
        return future->Get();
    }

private:
    template <typename... Args, typename Callback>
    static std::function<void(Args...)> WrapCallback(const std::shared_ptr<IDispatcher>& dispatcher,
                                                     Callback&& callback) {
        return [dispatcher, callback = std::function<void(Args...)>(std::forward<Callback>(callback))](Args... args) {
            dispatcher->Dispatch(
                [callback, copies = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                    std::apply(callback, std::move(copies));
                },
                __PRETTY_FUNCTION__);
        };
    }
};

}  // namespace threading
}  // namespace tavrin
