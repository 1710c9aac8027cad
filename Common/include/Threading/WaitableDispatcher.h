#pragma once

#include "Common/System/IPrintable.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/IUniqueFuture.h"

#include <functional>
#include <memory>
#include <sstream>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace threading {

// Runs a function returning a value on its dispatcher and hands back a future of that value. A
// failure of the function reaches the caller only through the future. Work that the dispatcher
// discards unrun (a stopped or destroyed dispatcher) fails the future instead of leaving it
// unsettled for ever.
template <typename TDispatcher>
class WaitableDispatcher : public system::IPrintable {
public:
    WaitableDispatcher(std::shared_ptr<TDispatcher> dispatcher, std::shared_ptr<const FutureFactory> futureFactory)
        : dispatcher_(std::move(dispatcher)), futureFactory_(std::move(futureFactory)) {}

    template <typename R>
    std::unique_ptr<IUniqueFuture<R>> Dispatch(std::function<R()>&& work, const char* description) const {
        auto promise = futureFactory_->CreatePromise<R>("");
        auto future = promise->GetFuture();
        auto pending = std::make_shared<PendingWork<R>>(std::move(promise), std::move(work), description);
        dispatcher_->Dispatch([pending] { pending->Run(); }, description);
        return future;
    }

    // The dispatcher the work runs on, for work nobody waits for.
    const std::shared_ptr<TDispatcher>& GetDispatcher() const { return dispatcher_; }

    void Print(std::ostream* stream) const override {
        *stream << "WaitableDispatcher[Dispatcher=" << *dispatcher_ << "]";
    }

private:
    template <typename R>
    class PendingWork {
    public:
        PendingWork(std::shared_ptr<IPromise<R>> promise, std::function<R()>&& work, const char* description)
            : promise_(std::move(promise)), work_(std::move(work)), description_(description) {}

        ~PendingWork() {
            if (!ran_) {
                std::ostringstream message;
                message << "Work [" << (description_ != nullptr ? description_ : "") << "] was discarded before it ran";
                promise_->Fail(std::make_exception_ptr(system::TavrinException(message.str(), __FILE__, __LINE__)));
            }
        }

        void Run() {
            ran_ = true;
            try {
                if constexpr (std::is_void<R>::value) {
                    work_();
                    promise_->Resolve();
                } else {
                    promise_->Resolve(work_());
                }
            } catch (...) {
                promise_->Fail(std::current_exception());
            }
        }

    private:
        const std::shared_ptr<IPromise<R>> promise_;
        const std::function<R()> work_;
        const char* const description_;
        bool ran_ = false;
    };

    const std::shared_ptr<TDispatcher> dispatcher_;
    const std::shared_ptr<const FutureFactory> futureFactory_;
};

}  // namespace threading
}  // namespace tavrin
