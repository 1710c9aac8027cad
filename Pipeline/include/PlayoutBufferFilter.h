#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin {
namespace pipeline {

// Holds media payloads back until a playout time derived from their local receive time, a smoothed
// transit time and the buffer duration, then releases them in arrival order. A producer thread makes
// a release pass every 8 ms; the thread that queues a payload makes one right after.
//
// ApplyFilter must be called from one thread at a time (the transit smoother is not locked). Sinks are
// called with no lock held, by one releasing thread at a time; a sink that throws does not stop the
// pass, and the first error is rethrown at its end (logged instead on the producer thread). The queue
// holds at most queueSizeMax entries: on overflow the oldest is dropped.
class PlayoutBufferFilter : public ISharedPayloadFilter {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    static constexpr int64_t kTransitSmoothingFactor = 16;
    static constexpr std::chrono::milliseconds kProducerInterval{8};
    static constexpr std::chrono::seconds kProducerStartStopTimeout{15};
    static constexpr std::chrono::seconds kLogInterval{2};

    static std::shared_ptr<PlayoutBufferFilter> CreatePlayoutBufferFilter(
        const std::shared_ptr<const tavrin::threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, int64_t bufferDurationInMilliseconds,
        unsigned long queueSizeMax);

    ~PlayoutBufferFilter() override;

    void StartProducer();
    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    // One release pass; returns at once when another thread is releasing.
    void TryToProduce();
    void Print(std::ostream* stream) const override;

    // Entries dropped because the queue was full.
    uint64_t GetDroppedCount() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Data {
        std::shared_ptr<Payload> payload;
        SharedPayloadSinkHandler sink;
        std::chrono::microseconds playoutTime;
    };

    // A one-shot signal that outlives the filter for the producer thread.
    class Event {
    public:
        void Signal();
        bool WaitFor(std::chrono::milliseconds timeout);
        bool IsSignalled();

    private:
        std::mutex mutex_;
        std::condition_variable condition_;
        bool signalled_ = false;
    };

    PlayoutBufferFilter(const std::shared_ptr<const tavrin::threading::ThreadFactory>& threadFactory,
                        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                        const std::shared_ptr<logging::Logger>& logger, int64_t bufferDurationInMilliseconds,
                        unsigned long queueSizeMax);

    std::chrono::microseconds ComputePlayoutTime(const Payload& payload);
    static void RunProducer(const std::weak_ptr<PlayoutBufferFilter>& weakFilter, const std::shared_ptr<Event>& started,
                            const std::shared_ptr<Event>& stopped, const std::shared_ptr<std::atomic<bool>>& stop);

    const std::shared_ptr<const tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const int64_t bufferDuration_;
    const int64_t transitDeviationLimit_;
    const uint64_t queueSizeMax_;

    std::optional<int64_t> smoothedTransit_;
    const std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<Event> startedEvent_ = std::make_shared<Event>();
    const std::shared_ptr<Event> stoppedEvent_ = std::make_shared<Event>();
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::atomic<uint64_t> dropped_{0};

    std::mutex queueMutex_;
    std::deque<Data> queue_;
    // Held (never waited for) by whoever is releasing; guards dueEntries_.
    std::atomic<bool> producing_{false};
    std::vector<Data> dueEntries_;
};

}  // namespace pipeline
}  // namespace tavrin
