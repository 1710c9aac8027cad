#pragma once

#include "Common/Environment/WorkFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherWithControls.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/Semaphore.h"
#include "Common/Threading/ThreadFactory.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin {
namespace environment {
class IoService;
class Work;
}  // namespace environment

namespace threading {

// Runs work on a pool of worker threads that all run one I/O loop. Its owner starts and stops it;
// a stopped dispatcher may be started again. A started dispatcher is kept alive by its threads.
class ConcurrentDispatcher : public IDispatcher,
                             public IDispatcherWithControls<IDispatcher>,
                             public std::enable_shared_from_this<ConcurrentDispatcher> {
public:
    static constexpr int64_t kStopTimeoutSeconds = 15;

    ConcurrentDispatcher(size_t threadsCount, bool runInstantlyIfCalledOnDispatcherThread,
                         std::shared_ptr<const environment::WorkFactory> workFactory,
                         std::shared_ptr<const ThreadFactory> threadFactory, std::shared_ptr<logging::Logger> logger);
    ~ConcurrentDispatcher() override;

    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override { return threadsCount_ == 1; }
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    void Print(std::ostream* stream) const override;

    std::shared_ptr<IDispatcher> GetDispatcher() override;
    // Returns once every worker thread has been started; concurrent callers all return then.
    void Start() override;
    // Blocks until the loops of all worker threads of the current start have ended.
    void WaitOnExit() override;
    // Lets the loops end once no work is queued; returns without waiting for them. A loop still
    // busy kStopTimeoutSeconds later is forced to stop.
    void Stop() override;

private:
    void StartBody();
    void StopBody();
    void Run(const std::shared_ptr<Semaphore>& runEnded, const std::shared_ptr<Semaphore>& exited);
    void EndRun(const std::shared_ptr<Semaphore>& runEnded);

    const size_t threadsCount_;
    const bool runInstantlyIfCalledOnDispatcherThread_;
    const std::shared_ptr<const environment::WorkFactory> workFactory_;
    const std::shared_ptr<const ThreadFactory> threadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<environment::IoService> ioService_;
    SafeStartStop startStop_;
    // Guards the work guard, the semaphores and needsRestart_, which WaitOnExit reads concurrently.
    std::mutex mutex_;
    std::shared_ptr<environment::Work> workGuard_;
    bool needsRestart_ = false;
    std::shared_ptr<Semaphore> runEndedSemaphore_;
    std::shared_ptr<Semaphore> exitedSemaphore_;
};

}  // namespace threading
}  // namespace tavrin
