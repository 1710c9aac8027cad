#include "Media/MediaFrameReaderWorker.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadFactory.h"
#include "Media/IPayloadProvider.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::microseconds kWaitSlice{20000};
// A time provider whose steady time is this close to the steady clock's is taken to be that clock.
constexpr std::chrono::microseconds kMediaFrameReaderSteadyClockTolerance{1000};

// Whether the provider's steady time is the steady clock's, so that one sleep reaches a deadline.
bool FollowsSteadyClock(std::chrono::microseconds providerNow) {
    const auto steadyNow =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    const auto difference = steadyNow - providerNow;
    return difference >= std::chrono::microseconds(0) && difference < kMediaFrameReaderSteadyClockTolerance;
}

bool IsControl(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kControl;
}

bool IsEndOfStream(const pipeline::Payload& payload) {
    return IsControl(payload) && payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                                     pipeline::control::ControlPayloadType::kEndOfStream;
}

}  // namespace

thread_local const MediaFrameReaderWorker::Run* MediaFrameReaderWorker::loopRun_ = nullptr;

MediaFrameReaderWorker::MediaFrameReaderWorker(const std::shared_ptr<IPayloadProvider>& provider,
                                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                               const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                                               std::chrono::microseconds readAheadTime,
                                               std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> filter,
                                               PayloadDispatchTiming timing)
    : provider_(provider),
      timeProvider_(timeProvider),
      threadFactory_(threadFactory),
      readAheadTime_(readAheadTime),
      filter_(std::move(filter)),
      timing_(timing),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

void MediaFrameReaderWorker::ReleasableSink::Deliver(const std::shared_ptr<pipeline::Payload>& payload) {
    std::optional<pipeline::SharedPayloadSinkHandler> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sink = sink_;
        if (IsEndOfStream(*payload)) {
            sink_.reset();
        }
    }
    if (sink) {
        (*sink)(payload);
    }
}

void MediaFrameReaderWorker::ReleasableSink::Release() {
    std::optional<pipeline::SharedPayloadSinkHandler> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(sink_);
    }
}

MediaFrameReaderWorker::~MediaFrameReaderWorker() {
    if (filterSink_) {
        filterSink_->Release();
    }
    activeGeneration_.store(0);
    { std::lock_guard<std::mutex> lock(waitMutex_); }
    waitCondition_.notify_all();
    if (thread_) {
        thread_->Detach();
    }
}

bool MediaFrameReaderWorker::IsOnStaleLoop() const {
    return loopRun_ != nullptr && loopRun_->worker == this && !IsCurrent(*loopRun_);
}

void MediaFrameReaderWorker::Start(const pipeline::SharedPayloadSinkHandler& sinkHandler) {
    // A Start on another thread may be waiting for this very loop to end.
    if (IsOnStaleLoop()) {
        std::lock_guard<std::mutex> lock(controlMutex_);
        if (starting_ || started_) {
            return;
        }
    }
    std::shared_ptr<Run> previous;
    {
        std::unique_lock<std::mutex> lock(controlMutex_);
        controlCondition_.wait(lock, [this] { return !starting_; });
        if (started_) {
            return;
        }
        starting_ = true;
        previous = lastRun_;
    }

    const bool onPreviousLoop = previous && previous->threadId == std::this_thread::get_id();
    std::shared_ptr<threading::Thread> previousThread;
    {
        std::unique_lock<std::mutex> lock(controlMutex_);
        previousThread = std::move(thread_);
        if (previous && !onPreviousLoop) {
            // Stop has ended the run already; its loop finishes the delivery it is in.
            controlCondition_.wait(lock, [&previous] { return previous->ended; });
        }
    }
    if (previousThread && onPreviousLoop) {
        // Joining from the thread itself would never return; the loop sees it is stale and ends.
        previousThread->Detach();
    }
    previousThread.reset();

    std::shared_ptr<Run> run;
    try {
        std::lock_guard<std::mutex> lock(controlMutex_);
        run = std::make_shared<Run>();
        run->worker = this;
        run->generation = ++generation_;
        activeGeneration_.store(run->generation);
        lastRun_ = run;
        std::ostringstream name;
        name << "MediaFrameReaderWorker::Run:This=[" << static_cast<const void*>(this) << "]";
        auto self = shared_from_this();
        pipeline::SharedPayloadSinkHandler sink = sinkHandler;
        if (filter_) {
            auto releasable = std::make_shared<ReleasableSink>(sinkHandler);
            filterSink_ = releasable;
            sink = [releasable](const std::shared_ptr<pipeline::Payload>& payload) { releasable->Deliver(payload); };
        }
        // The loop waits for its thread id before reading, so Start can tell its own thread.
        thread_ = threadFactory_->RunBackgroundThread([self, run, sink] { self->RunLoop(run, sink); }, name.str(),
                                                      logger_, false);
        run->threadId = thread_->GetThreadId();
        started_ = true;
        starting_ = false;
    } catch (...) {
        std::lock_guard<std::mutex> lock(controlMutex_);
        if (run) {
            activeGeneration_.store(0);
            run->ended = true;
        }
        starting_ = false;
        controlCondition_.notify_all();
        throw;
    }
    controlCondition_.notify_all();
}

void MediaFrameReaderWorker::Stop() {
    // The run of this loop is over already, and a Start may be waiting for the loop to end.
    if (IsOnStaleLoop()) {
        return;
    }
    std::shared_ptr<ReleasableSink> filterSink;
    {
        std::unique_lock<std::mutex> lock(controlMutex_);
        controlCondition_.wait(lock, [this] { return !starting_; });
        if (!started_) {
            return;
        }
        started_ = false;
        activeGeneration_.store(0);
        filterSink = std::move(filterSink_);
    }
    if (filterSink) {
        // Payloads still inside the filter are not delivered any more.
        filterSink->Release();
    }
    { std::lock_guard<std::mutex> lock(waitMutex_); }
    waitCondition_.notify_all();
    controlCondition_.notify_all();
    // A loop blocked in the provider sees the stop once its call returns.
    provider_->Interrupt();
}

bool MediaFrameReaderWorker::IsCurrent(const Run& run) const {
    return activeGeneration_.load() == run.generation;
}

std::chrono::microseconds MediaFrameReaderWorker::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
}

void MediaFrameReaderWorker::RunLoop(const std::shared_ptr<Run>& run, const pipeline::SharedPayloadSinkHandler& sink) {
    struct EndOnExit {
        MediaFrameReaderWorker* worker;
        const std::shared_ptr<Run>& run;
        ~EndOnExit() { worker->EndRun(run); }
    } endOnExit{this, run};
    loopRun_ = run.get();
    {
        // Start publishes the thread id after the thread runs; the id is needed before any delivery.
        std::unique_lock<std::mutex> lock(controlMutex_);
        controlCondition_.wait(lock, [this, &run] { return !starting_ || lastRun_ != run; });
    }
    if (filter_) {
        RunFilteredLoop(*run, sink);
    } else {
        RunPacedLoop(*run, sink);
    }
}

void MediaFrameReaderWorker::EndRun(const std::shared_ptr<Run>& run) {
    loopRun_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        run->ended = true;
    }
    controlCondition_.notify_all();
}

void MediaFrameReaderWorker::RunFilteredLoop(const Run& run, const pipeline::SharedPayloadSinkHandler& sink) {
    while (IsCurrent(run)) {
        const auto payload = provider_->GetNextFrame();
        const bool endOfStream = IsEndOfStream(*payload);
        (*filter_)->ApplyFilter(payload, sink);
        if (endOfStream) {
            return;
        }
    }
}

void MediaFrameReaderWorker::RunPacedLoop(const Run& run, const pipeline::SharedPayloadSinkHandler& sink) {
    std::optional<std::chrono::microseconds> due;
    std::chrono::microseconds previousTimeStamp{0};
    while (IsCurrent(run)) {
        const auto payload = provider_->GetNextFrame();
        if (IsControl(*payload)) {
            sink(payload);
            if (IsEndOfStream(*payload)) {
                return;
            }
            continue;
        }
        if (timing_ == PayloadDispatchTiming::kPacedByTimeStamp) {
            const auto timeStamp = payload->GetTimeStamp();
            if (!due) {
                due = Now();
            } else {
                *due += timeStamp - previousTimeStamp;
            }
            previousTimeStamp = timeStamp;
            // One reading of the clock: a second one could move the deadline by however far the clock moved.
            const auto deadline = *due - readAheadTime_;
            const auto wait = deadline - Now();
            if (wait > kMaximumWait) {
                TAVRIN_DEBUG_ASSERT(false,
                                    "Likely programming error: MediaFrameReaderWorker is attempting to wait for ["
                                        << wait.count() << "us"
                                        << "] in between frames, which is larger than threshold ["
                                        << std::chrono::duration_cast<std::chrono::seconds>(kMaximumWait).count() << "s"
                                        << "]. Ignoring wait time.");
            } else if (wait.count() > 0 && !WaitUntil(run, deadline)) {
                return;
            }
        }
        if (!IsCurrent(run)) {
            return;
        }
        sink(payload);
    }
}

bool MediaFrameReaderWorker::WaitUntil(const Run& run, std::chrono::microseconds deadline) {
    std::unique_lock<std::mutex> lock(waitMutex_);
    while (IsCurrent(run)) {
        const auto now = Now();
        const auto remaining = deadline - now;
        if (remaining.count() <= 0) {
            return true;
        }
        // The time provider's clock decides. On the steady clock one sleep reaches the deadline; other
        // clocks (a replayed or a test clock) are followed in slices.
        waitCondition_.wait_for(lock, FollowsSteadyClock(now) ? remaining : std::min(remaining, kWaitSlice));
    }
    return false;
}

}  // namespace media
}  // namespace tavrin
