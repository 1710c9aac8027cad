/*
 * Runs work on several threads that share one I/O service, through cycles of start and stop.
 * StartBody creates a work guard and new semaphores and then launches the threads; StopBody drops
 * the guard so that the loops can run dry, and leaves the wait for them to a background thread.
 * The threads of a start carry that start's own semaphores, so signals from one cycle do not count
 * towards another.
 */
#include "Threading/ConcurrentDispatcher.h"

#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace threading {

ConcurrentDispatcher::ConcurrentDispatcher(size_t threadsCount, bool runInstantlyIfCalledOnDispatcherThread,
                                           std::shared_ptr<const environment::WorkFactory> workFactory,
                                           std::shared_ptr<const ThreadFactory> threadFactory,
                                           std::shared_ptr<logging::Logger> logger)
    : threadsCount_(threadsCount),
      runInstantlyIfCalledOnDispatcherThread_(runInstantlyIfCalledOnDispatcherThread),
      workFactory_(std::move(workFactory)),
      threadFactory_(std::move(threadFactory)),
      logger_(std::move(logger)),
      ioService_(std::make_shared<environment::IoService>(threadsCount, runInstantlyIfCalledOnDispatcherThread)) {}

ConcurrentDispatcher::~ConcurrentDispatcher() = default;

void ConcurrentDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    ioService_->Dispatch(std::move(work), description);
}

void ConcurrentDispatcher::Post(std::function<void()>&& work, const char* description) {
    ioService_->Post(std::move(work), description);
}

bool ConcurrentDispatcher::RunningInThisThread() const {
    return ioService_->RunningInThisThread();
}

const void* ConcurrentDispatcher::GetDispatcherId() const {
    return ioService_->GetDispatcherId();
}

const void* ConcurrentDispatcher::GetUnderlyingDispatcherId() const {
    return ioService_->GetUnderlyingDispatcherId();
}

void ConcurrentDispatcher::Print(std::ostream* stream) const {
    *stream << "ConcurrentDispatcher[This=" << static_cast<const void*>(this) << ", IoService=" << *ioService_
            << ", RunInstantlyIfCalledOnDispatcherThread=" << (runInstantlyIfCalledOnDispatcherThread_ ? 1 : 0) << "]";
}

std::shared_ptr<IDispatcher> ConcurrentDispatcher::GetDispatcher() {
    // Needs the object to be owned by a shared_ptr, as StartBody and StopBody do.
    return shared_from_this();
}

void ConcurrentDispatcher::Start() {
    startStop_.GuardedStartAndWait([this] { StartBody(); });
}

void ConcurrentDispatcher::Stop() {
    startStop_.GuardedStopAndWait([this] { StopBody(); });
}

void ConcurrentDispatcher::WaitOnExit() {
    std::shared_ptr<Semaphore> exited;
    {
        // Only the pointer is copied under the lock. Waiting with mutex_ held would block
        // StopBody, which has to release the work guard before the loops can end.
        std::lock_guard<std::mutex> lock(mutex_);
        exited = exitedSemaphore_;
    }
    // Never started: no loop to wait for.
    if (exited) {
        exited->Wait();
    }
}

void ConcurrentDispatcher::StartBody() {
    const std::shared_ptr<ConcurrentDispatcher> self = shared_from_this();
    std::shared_ptr<Semaphore> runEnded;
    std::shared_ptr<Semaphore> exited;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set by an earlier stop; the service is restarted before any new thread enters its loop.
        if (needsRestart_) {
            ioService_->Restart();
            needsRestart_ = false;
        }
        // Starts low enough that a wait succeeds only after every thread has signalled: four
        // threads give -3, and the fourth signal brings it to 1.
        const int32_t initialCount = 1 - static_cast<int32_t>(threadsCount_);
        runEndedSemaphore_ = std::make_shared<Semaphore>(initialCount);
        exitedSemaphore_ = std::make_shared<Semaphore>(initialCount);
        // Created before the threads start, since a loop that finds neither work nor guard could
        // end at once.
        workGuard_ = workFactory_->CreateWork(ioService_);
        runEnded = runEndedSemaphore_;
        exited = exitedSemaphore_;
    }
    for (size_t index = 0; index < threadsCount_; ++index) {
        std::ostringstream name;
        name << *this << " - Run Index=[" << index << "]";
        threadFactory_->RunBackgroundThread([self, runEnded, exited] { self->Run(runEnded, exited); }, name.str(),
                                            logger_, true);
    }
}

void ConcurrentDispatcher::StopBody() {
    const std::shared_ptr<ConcurrentDispatcher> self = shared_from_this();
    std::shared_ptr<Semaphore> runEnded;
    std::shared_ptr<environment::Work> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released = std::move(workGuard_);
        runEnded = runEndedSemaphore_;
        needsRestart_ = true;
    }
    // Released after mutex_ is unlocked, so that whatever the guard's destruction sets off does
    // not run under it.
    released.reset();
    std::ostringstream name;
    name << *this << " - EndRun";
    // Waiting here instead would hold up the caller, and a caller that is itself a worker would
    // keep its own loop from ending.
    threadFactory_->RunBackgroundThread([self, runEnded] { self->EndRun(runEnded); }, name.str(), logger_, true);
}

void ConcurrentDispatcher::Run(const std::shared_ptr<Semaphore>& runEnded, const std::shared_ptr<Semaphore>& exited) {
    // Signalled however the loop ends, so that no waiter is left behind.
    system::ScopeExit signal([&runEnded, &exited] {
        // There are two semaphores because there are two waits, in EndRun and in WaitOnExit, and a
        // wait on a semaphore uses up its count.
        runEnded->Signal();
        exited->Signal();
    });
    ioService_->Run();
}

void ConcurrentDispatcher::EndRun(const std::shared_ptr<Semaphore>& runEnded) {
    // Success means that all loops of that start ended in time. Otherwise the service is stopped
    // by force, and only then is the timeout reported.
    if (runEnded->WaitForMicroseconds(std::chrono::seconds(kStopTimeoutSeconds))) {
        return;
    }
    ioService_->Stop();
    ioService_->DecrementRunningThreadCount();
    TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: Timed out trying to stop");
}

}  // namespace threading
}  // namespace tavrin
