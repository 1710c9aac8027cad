#pragma once

#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace threading {
class Thread;
class ThreadFactory;
}  // namespace threading
namespace media {

class IPayloadProvider;

// Pulls payloads from a provider on a thread of its own and hands them to a sink, at once or at the
// pace of their time stamps, until stopped or until the provider's end of stream.
//
// Start and Stop may be called from any thread, the sink included. A Stop during a Start waits for
// the Start and then stops; a Start waits for the loop of the previous run to end, so two loops
// never deliver at once. A Start from the loop's own thread cannot wait for it: that loop ends as
// soon as its current delivery returns.
class MediaFrameReaderWorker final : public std::enable_shared_from_this<MediaFrameReaderWorker> {
public:
    enum class PayloadDispatchTiming : int32_t {
        kImmediate = 0,
        kPacedByTimeStamp = 1,
    };

    // Waits longer than this between two frames are taken for a fault of the time stamps and skipped.
    static constexpr std::chrono::microseconds kMaximumWait{10000000};

    MediaFrameReaderWorker(const std::shared_ptr<IPayloadProvider>& provider,
                           const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                           std::chrono::microseconds readAheadTime,
                           std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> filter,
                           PayloadDispatchTiming timing);
    ~MediaFrameReaderWorker();

    MediaFrameReaderWorker(const MediaFrameReaderWorker&) = delete;
    MediaFrameReaderWorker& operator=(const MediaFrameReaderWorker&) = delete;

    // Throws std::bad_weak_ptr when no shared pointer owns the worker.
    void Start(const pipeline::SharedPayloadSinkHandler& sinkHandler);
    // Returns without waiting for the loop; a payload waiting for its due time is dropped, and a
    // provider call in progress is interrupted.
    void Stop();

private:
    // The end of one run's loop, which the next Start waits for.
    struct Run {
        const MediaFrameReaderWorker* worker = nullptr;
        uint64_t generation = 0;
        std::thread::id threadId;
        bool ended = false;
    };

    // The sink a filter is given. A filter may keep the last sink it saw (a pipeline's dynamic sink
    // does), and the sink may hold the owner of this worker: this one lets go of the real sink once
    // the run's end of stream has passed or the worker is stopped, so nothing keeps that cycle up.
    class ReleasableSink {
    public:
        explicit ReleasableSink(const pipeline::SharedPayloadSinkHandler& sink) : sink_(sink) {}
        void Deliver(const std::shared_ptr<pipeline::Payload>& payload);
        void Release();

    private:
        std::mutex mutex_;
        std::optional<pipeline::SharedPayloadSinkHandler> sink_;
    };

    void RunLoop(const std::shared_ptr<Run>& run, const pipeline::SharedPayloadSinkHandler& sink);
    void RunFilteredLoop(const Run& run, const pipeline::SharedPayloadSinkHandler& sink);
    void RunPacedLoop(const Run& run, const pipeline::SharedPayloadSinkHandler& sink);
    bool IsCurrent(const Run& run) const;
    // True on the thread of a loop whose run has been stopped or replaced.
    bool IsOnStaleLoop() const;
    // Sleeps until the steady clock of the time provider reaches the deadline; false when stopped first.
    bool WaitUntil(const Run& run, std::chrono::microseconds deadline);
    std::chrono::microseconds Now() const;
    void EndRun(const std::shared_ptr<Run>& run);

    const std::shared_ptr<IPayloadProvider> provider_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    const std::chrono::microseconds readAheadTime_;
    const std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> filter_;
    const PayloadDispatchTiming timing_;
    const std::shared_ptr<logging::Logger> logger_;

    // Serialises Start and Stop; never held while waiting for a loop or calling out.
    std::mutex controlMutex_;
    std::condition_variable controlCondition_;
    bool starting_ = false;
    bool started_ = false;
    uint64_t generation_ = 0;
    std::shared_ptr<Run> lastRun_;
    std::shared_ptr<threading::Thread> thread_;
    // The current run's sink as the filter sees it; only with a filter.
    std::shared_ptr<ReleasableSink> filterSink_;

    // The paced wait sleeps on these; Stop and Start wake it.
    std::mutex waitMutex_;
    std::condition_variable waitCondition_;
    // The run allowed to deliver; 0 when stopped.
    std::atomic<uint64_t> activeGeneration_{0};

    // The run whose loop the calling thread executes, if any.
    static thread_local const Run* loopRun_;
};

}  // namespace media
}  // namespace tavrin
