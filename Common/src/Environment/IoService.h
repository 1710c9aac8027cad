#pragma once

#include "Common/System/ScopeExit.h"
#include "Common/Threading/IDispatcher.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}

namespace environment {

// The asynchronous event loop: one io_context run by a fixed number of worker threads. Every
// function it runs is wrapped in the caller's per-handler hook (the pre-IoService-work provider),
// which may open a scope before the function and close it after.
class IoService : public threading::IDispatcher {
public:
    using PreIoServiceWorkProvider = std::function<boost::optional<system::ScopeExit>(const char*)>;

    static constexpr const char* kDispatchDescription = "IoService::DispatchCallable";
    static constexpr const char* kPostDescription = "IoService::PostCallable";

    static PreIoServiceWorkProvider DefaultPreIoServiceWorkProvider();

    IoService(size_t workerThreadCount, bool runInstantlyIfCalledOnDispatcherThread,
              PreIoServiceWorkProvider&& preIoServiceWorkProvider = DefaultPreIoServiceWorkProvider());
    ~IoService() override;

    // Runs the loop on the calling thread until it stops. An exception escaping a handler is logged
    // and the loop goes on serving, so one faulty handler never ends a worker thread.
    void Run();

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    template <typename Callable>
    void DispatchCallable(Callable&& work, const char* description);

    template <typename Callable>
    void PostCallable(Callable&& work, const char* description);

    boost::asio::io_context& GetIoContext() { return ioContext_; }
    const PreIoServiceWorkProvider& GetPreIoServiceWorkProvider() const { return preIoServiceWorkProvider_; }
    size_t GetNumberOfWorkerThreads() const { return workerThreadCount_; }
    bool IsRunInstantlyIfCalledOnDispatcherThread() const { return runInstantlyIfCalledOnDispatcherThread_; }

    // Makes a stopped loop runnable again and forgets the threads that ran it.
    void Restart();
    // Every running loop returns as soon as it can; queued work stays unrun.
    void Stop();
    bool IsStopped() const;
    // For an owner that gave up on a thread that did not leave Run after a forced stop.
    void DecrementRunningThreadCount();

    // The function the loop actually queues: the provider's scope around the work.
    template <typename Callable>
    auto EnsureWrappedWithPreIoServiceWorkProvider(Callable&& work, const char* description);

private:
    const size_t workerThreadCount_;
    const bool runInstantlyIfCalledOnDispatcherThread_;
    const PreIoServiceWorkProvider preIoServiceWorkProvider_;
    mutable boost::asio::io_context ioContext_;
    std::atomic<size_t> runningThreadCount_{0};
    std::shared_ptr<logging::Logger> logger_;
};

template <typename Callable>
auto IoService::EnsureWrappedWithPreIoServiceWorkProvider(Callable&& work, const char* description) {
    return [provider = &preIoServiceWorkProvider_, description, work = std::forward<Callable>(work)]() mutable {
        const auto scope = (*provider)(description);
        work();
    };
}

template <typename Callable>
void IoService::DispatchCallable(Callable&& work, const char* description) {
    if (description == nullptr || *description == '\0') {
        description = kDispatchDescription;
    }
    auto wrapped = EnsureWrappedWithPreIoServiceWorkProvider(std::forward<Callable>(work), description);
    if (runInstantlyIfCalledOnDispatcherThread_) {
        boost::asio::dispatch(ioContext_, std::move(wrapped));
    } else {
        boost::asio::post(ioContext_, std::move(wrapped));
    }
}

template <typename Callable>
void IoService::PostCallable(Callable&& work, const char* description) {
    if (description == nullptr || *description == '\0') {
        description = kPostDescription;
    }
    boost::asio::post(ioContext_, EnsureWrappedWithPreIoServiceWorkProvider(std::forward<Callable>(work), description));
}

}  // namespace environment
}  // namespace tavrin
