#pragma once

#include "Common/Threading/IStrand.h"
#include "Environment/BoostStrand.h"
#include "Environment/IoService.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace tavrin {
namespace logging {
class Logger;
}

namespace threading {

class ThreadFactory;

// Runs the functions handed to it on an I/O loop one at a time and in order. Work for a loop that
// has already stopped is refused with a warning.
class Strand : public IStrand, public std::enable_shared_from_this<Strand> {
public:
    // Hands a completion handler, bound to its results, to the strand's Dispatch.
    template <typename Handler>
    class WrappedCallableDispatcher {
    public:
        WrappedCallableDispatcher(std::shared_ptr<Strand> strand, Handler handler, const char* description)
            : strand_(std::move(strand)), handler_(std::move(handler)), description_(description) {}

        template <typename... Args>
        void operator()(Args&&... args) {
            strand_->DispatchCallable(
                [handler = std::move(handler_),
                 arguments = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
                    std::apply(handler, std::move(arguments));
                },
                description_);
        }

    private:
        std::shared_ptr<Strand> strand_;
        Handler handler_;
        const char* description_;
    };

    Strand(const std::shared_ptr<environment::IoService>& ioService,
           const std::shared_ptr<const ThreadFactory>& threadFactory, const std::shared_ptr<logging::Logger>& logger);
    ~Strand() override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    // Dispatch for any movable callable: no std::function, so nothing is allocated for the
    // callable itself (the I/O library recycles its operations).
    template <typename Callable>
    void DispatchCallable(Callable&& work, const char* description);
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    // Throws std::bad_weak_ptr when the strand is not owned by a shared pointer.
    template <typename Handler>
    WrappedCallableDispatcher<std::decay_t<Handler>> Wrap(Handler&& handler, const char* description) {
        return WrappedCallableDispatcher<std::decay_t<Handler>>(shared_from_this(), std::forward<Handler>(handler),
                                                                description);
    }

    // The underlying executor, for composed operations (TLS streams) whose intermediate steps must
    // run serialised with this strand's work.
    const environment::BoostStrand::StrandType& GetExecutor() const { return boostStrand_.GetStrand(); }

private:
    void WarnStopped(const char* action, const char* description) const;

    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<const ThreadFactory> threadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool singleThreaded_;
    environment::BoostStrand boostStrand_;
};

template <typename Callable>
void Strand::DispatchCallable(Callable&& work, const char* description) {
    if (ioService_->IsStopped()) {
        WarnStopped("dispatch", description);
        return;
    }
    if (singleThreaded_) {
        // One loop thread serialises all work of the loop, so on that thread the work may run at
        // once. From elsewhere it goes through the strand's queue: queueing it on the loop directly
        // would let it overtake work posted to this strand earlier.
        if (ioService_->IsRunInstantlyIfCalledOnDispatcherThread() && ioService_->RunningInThisThread()) {
            ioService_->DispatchCallable(std::forward<Callable>(work), description);
        } else {
            boost::asio::post(boostStrand_.GetStrand(),
                              boostStrand_.WrapWithPreIoServiceWork(std::forward<Callable>(work), description));
        }
        return;
    }
    boost::asio::dispatch(boostStrand_.GetStrand(),
                          boostStrand_.WrapWithPreIoServiceWork(std::forward<Callable>(work), description));
}

}  // namespace threading
}  // namespace tavrin
