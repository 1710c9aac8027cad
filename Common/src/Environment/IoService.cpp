/*
 * Runs an io_context on a limited number of worker threads and surrounds queued work with a scope
 * from the caller's provider. The constructor wraps that provider in a guard based on a
 * thread-local flag, so nested work shares the scope already open on its thread. Dispatch and Post
 * forward to the templates in the header. Once stopped, the loop needs Restart before Run can
 * serve work again.
 */
#include "Environment/IoService.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <exception>

namespace tavrin {
namespace environment {

namespace {

constexpr const char* kLoggerName = "IoService";

// Set while a provider scope is open on this thread, so that work nested inside it (an inline
// dispatch, a strand handler, a timer completion) does not open a second one.
thread_local bool tScopeOpen = false;

IoService::PreIoServiceWorkProvider WrapWithNestingGuard(IoService::PreIoServiceWorkProvider&& provider) {
    return [provider = std::move(provider)](const char* description) -> boost::optional<system::ScopeExit> {
        if (tScopeOpen) {
            return boost::none;
        }
        auto inner = provider(description);
        // A provider that opens no scope leaves the flag clear, so nested work asks it again.
        if (!inner) {
            return boost::none;
        }
        tScopeOpen = true;
        // ScopeExit is move-only and std::function needs a copyable target.
        auto innerScope = std::make_shared<system::ScopeExit>(std::move(*inner));
        // Resetting the pointer ends the inner scope at this moment instead of when the last copy
        // of the lambda is destroyed.
        return system::ScopeExit([innerScope]() mutable {
            tScopeOpen = false;
            innerScope.reset();
        });
    };
}

}  // namespace

IoService::PreIoServiceWorkProvider IoService::DefaultPreIoServiceWorkProvider() {
    return [](const char*) -> boost::optional<system::ScopeExit> { return boost::none; };
}

IoService::IoService(size_t workerThreadCount, bool runInstantlyIfCalledOnDispatcherThread,
                     PreIoServiceWorkProvider&& preIoServiceWorkProvider)
    : workerThreadCount_(workerThreadCount),
      runInstantlyIfCalledOnDispatcherThread_(runInstantlyIfCalledOnDispatcherThread),
      preIoServiceWorkProvider_(WrapWithNestingGuard(std::move(preIoServiceWorkProvider))),
      logger_(std::make_shared<logging::Logger>(kLoggerName, boost::none, false)) {}

IoService::~IoService() = default;

void IoService::Run() {
    // The count includes the calling thread: with two workers, a third call fails the check.
    // Returning from Run does not lower it; Restart and DecrementRunningThreadCount do.
    const size_t runningThreads = ++runningThreadCount_;
    TAVRIN_CHECK(runningThreads <= workerThreadCount_,
                 "Number of threads [" << runningThreads
                                       << "] running this service is greater than number of worker threads ["
                                       << workerThreadCount_ << "].");
    // io_context::run may be called again after a handler threw: the loop is not stopped by it.
    for (;;) {
        try {
            // Returns normally when the loop is stopped or has run out of work, and either case
            // ends Run.
            ioContext_.run();
            return;
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Error) << "Exception escaped a handler of [" << *this << "]: " << exception.what();
        } catch (...) {
            TAVRIN_LOG(logger_, Error) << "Unknown exception escaped a handler of [" << *this << "]";
        }
    }
}

void IoService::Print(std::ostream* stream) const {
    *stream << "IoService[Stopped=" << static_cast<int>(ioContext_.stopped())
            << ", RunInstantlyIfCalledOnDispatcherThread=" << static_cast<int>(runInstantlyIfCalledOnDispatcherThread_)
            << ", NumberOfWorkerThreads=" << workerThreadCount_ << "]";
}

void IoService::Dispatch(std::function<void()>&& work, const char* description) {
    DispatchCallable(std::move(work), description);
}

void IoService::Post(std::function<void()>&& work, const char* description) {
    PostCallable(std::move(work), description);
}

bool IoService::RunningInThisThread() const {
    return ioContext_.get_executor().running_in_this_thread();
}

bool IoService::IsThreadSafe() const {
    // With one worker, handlers run one after another; with more, two of them may overlap.
    return workerThreadCount_ == 1;
}

const void* IoService::GetDispatcherId() const {
    return &ioContext_;
}

const void* IoService::GetUnderlyingDispatcherId() const {
    return &ioContext_;
}

void IoService::Restart() {
    // Boost.Asio forbids this call while a run is still in progress, so the threads must have left
    // Run beforehand.
    ioContext_.restart();
    runningThreadCount_ = 0;
}

void IoService::Stop() {
    ioContext_.stop();
}

bool IoService::IsStopped() const {
    return ioContext_.stopped();
}

void IoService::DecrementRunningThreadCount() {
    // Frees one place so that another thread can pass the check in Run. The count must be above
    // zero, or the unsigned value wraps round.
    --runningThreadCount_;
}

}  // namespace environment
}  // namespace tavrin
