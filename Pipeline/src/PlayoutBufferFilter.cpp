#include "Pipeline/PlayoutBufferFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"

#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace tavrin {
namespace pipeline {

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

}  // namespace

void PlayoutBufferFilter::Event::Signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    condition_.notify_all();
}

bool PlayoutBufferFilter::Event::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return condition_.wait_for(lock, timeout, [this] { return signalled_; });
}

bool PlayoutBufferFilter::Event::IsSignalled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

std::shared_ptr<PlayoutBufferFilter> PlayoutBufferFilter::CreatePlayoutBufferFilter(
    const std::shared_ptr<const tavrin::threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, int64_t bufferDurationInMilliseconds, unsigned long queueSizeMax) {
    TAVRIN_CHECK(bufferDurationInMilliseconds >= 0 && bufferDurationInMilliseconds <= kInt64Max / 4000,
                 "bufferDuration [" << bufferDurationInMilliseconds << "ms] is out of range");
    std::shared_ptr<PlayoutBufferFilter> filter(
        new PlayoutBufferFilter(threadFactory, timeProvider, logger, bufferDurationInMilliseconds, queueSizeMax));
    filter->StartProducer();
    return filter;
}

PlayoutBufferFilter::PlayoutBufferFilter(const std::shared_ptr<const tavrin::threading::ThreadFactory>& threadFactory,
                                         const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                         const std::shared_ptr<logging::Logger>& logger,
                                         int64_t bufferDurationInMilliseconds, unsigned long queueSizeMax)
    : threadFactory_(threadFactory),
      timeProvider_(timeProvider),
      logger_(logger->Clone()),
      bufferDuration_(bufferDurationInMilliseconds * 1000),
      transitDeviationLimit_(bufferDuration_),
      queueSizeMax_(queueSizeMax) {}

PlayoutBufferFilter::~PlayoutBufferFilter() {
    stopped_->store(true);
    std::thread::id owner;
    const auto sameThread = threadAsserter_.TryIsSameThread(&owner);
    const bool onProducerThread = sameThread && *sameThread;
    TAVRIN_LOG(logger_, Info) << "[PlayoutBufferFilter]: stopping producer. Running on producer thread: ["
                              << std::boolalpha << onProducerThread << "]";
    // A producer that never started has nothing to end.
    if (!onProducerThread && startedEvent_->IsSignalled() && !stoppedEvent_->IsSignalled()) {
        const bool stoppedInTime = stoppedEvent_->WaitFor(kProducerStartStopTimeout);
        TAVRIN_DEBUG_ASSERT(stoppedInTime,
                            "Producer should stop in less than=[" << kProducerStartStopTimeout.count() << "] seconds");
    }
}

void PlayoutBufferFilter::StartProducer() {
    auto self = std::dynamic_pointer_cast<PlayoutBufferFilter>(shared_from_this());
    TAVRIN_CHECK(self != nullptr, "shared_from_this() needs to be able to be casted to PlayoutBufferFilter");
    std::weak_ptr<PlayoutBufferFilter> weakSelf = self;
    self.reset();
    threadFactory_->RunBackgroundThread([weakSelf, started = startedEvent_, stopped = stoppedEvent_,
                                         stop = stopped_] { RunProducer(weakSelf, started, stopped, stop); },
                                        "PlayoutBufferFilter::ProducerThread()", logger_, true);
    TAVRIN_CHECK(startedEvent_->WaitFor(kProducerStartStopTimeout),
                 "Producer should start in less than=[" << kProducerStartStopTimeout.count() << "] seconds");
}

void PlayoutBufferFilter::RunProducer(const std::weak_ptr<PlayoutBufferFilter>& weakFilter,
                                      const std::shared_ptr<Event>& started, const std::shared_ptr<Event>& stopped,
                                      const std::shared_ptr<std::atomic<bool>>& stop) {
    {
        auto filter = weakFilter.lock();
        if (!filter) {
            return;
        }
        filter->threadAsserter_.SetThread();
    }
    started->Signal();
    while (!stop->load()) {
        std::this_thread::sleep_for(kProducerInterval);
        auto filter = weakFilter.lock();
        if (!filter) {
            break;
        }
        // A failing sink must not end the producer: the next pass serves the rest.
        try {
            filter->TryToProduce();
        } catch (const std::exception& e) {
            TAVRIN_LOG(filter->logger_, Error)
                << "[PlayoutBufferFilter]: a sink failed on the producer thread: [" << e.what() << "]";
        } catch (...) {
            TAVRIN_LOG(filter->logger_, Error) << "[PlayoutBufferFilter]: a sink failed on the producer thread";
        }
    }
    stopped->Signal();
}

std::chrono::microseconds PlayoutBufferFilter::ComputePlayoutTime(const Payload& payload) {
    if (payload.GetMediaType() == MediaType::kControl) {
        return std::chrono::microseconds::min();
    }
    const int64_t localTs = payload.GetLocalTimeStamp().count();
    const int64_t ts = payload.GetTimeStamp().count();
    // Without a receive time there is nothing to hold the payload against: it is due at once.
    if (payload.GetLocalTimeStamp() == Payload::kTimeStampNotSet) {
        return std::chrono::microseconds::min();
    }
    int64_t transit = 0;
    // Without a media time (or with one no transit fits) the smoother learns nothing: plain buffering.
    if (payload.GetTimeStamp() == Payload::kTimeStampNotSet || __builtin_sub_overflow(localTs, ts, &transit)) {
        return std::chrono::microseconds(math::SaturateToInt64(static_cast<__int128>(localTs) + bufferDuration_));
    }
    if (!smoothedTransit_) {
        smoothedTransit_ = transit;
    } else {
        const int64_t smoothed = *smoothedTransit_;
        smoothedTransit_ = math::SaturateToInt64(static_cast<__int128>(smoothed) + transit / kTransitSmoothingFactor -
                                                 smoothed / kTransitSmoothingFactor);
    }
    __int128 deviation = static_cast<__int128>(*smoothedTransit_) - transit;
    if (deviation > transitDeviationLimit_ || deviation < -static_cast<__int128>(transitDeviationLimit_)) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kLogInterval)
            << "[PlayoutBufferFilter]: High transit deviation. transitDeviation: [" << math::SaturateToInt64(deviation)
            << "us], bufferDuration: [" << bufferDuration_ << "us], payload: [" << payload << "]";
        deviation = deviation > 0 ? bufferDuration_ : -bufferDuration_;
    }
    return std::chrono::microseconds(
        math::SaturateToInt64(static_cast<__int128>(localTs) + bufferDuration_ + deviation));
}

void PlayoutBufferFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    const auto playoutTime = ComputePlayoutTime(*payload);
    Data overflowed{};
    bool hasOverflowed = false;
    size_t sizeBeforeDrop = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(Data{payload, sink, playoutTime});
        if (queue_.size() > queueSizeMax_ && queue_.size() > 1) {
            sizeBeforeDrop = queue_.size();
            overflowed = std::move(queue_.front());
            hasOverflowed = true;
            queue_.pop_front();
        }
    }
    if (hasOverflowed) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        TAVRIN_LOG_THROTTLED(logger_, Warn, kLogInterval)
            << "[PlayoutBufferFilter]: Queue overflow. ssrc: [ " << payload->GetPayloadIdentifier() << "], now: [@"
            << now.time_since_epoch().count() << "us], queue_.size(): [" << sizeBeforeDrop << "], queueSizeMax: ["
            << queueSizeMax_ << "], payload: [" << *payload << "]";
        // The dropped entry (and the stages its sink keeps alive) is released outside the lock.
        overflowed = Data{};
    }
    TryToProduce();
}

void PlayoutBufferFilter::TryToProduce() {
    bool expected = false;
    if (!producing_.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        return;
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    size_t left = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        size_t due = 0;
        while (due < queue_.size() && queue_[due].playoutTime <= now.time_since_epoch()) {
            ++due;
        }
        for (size_t i = 0; i < due; ++i) {
            dueEntries_.push_back(std::move(queue_[i]));
        }
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
        left = queue_.size();
    }
    TAVRIN_LOG_THROTTLED(logger_, Info, kLogInterval)
        << "[PlayoutBufferFilter]: ssrc: ["
        << (dueEntries_.empty() ? PayloadIdentifier(0) : dueEntries_.back().payload->GetPayloadIdentifier())
        << "], now: [@" << now.time_since_epoch().count() << "us], emission size: [" << dueEntries_.size()
        << "], queue size: [" << left << "]";
    std::exception_ptr firstError;
    for (auto& entry : dueEntries_) {
        try {
            entry.sink(entry.payload);
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    // Released payloads and sinks are not kept until the next pass: the stages behind may go away.
    dueEntries_.clear();
    producing_.store(false, std::memory_order_release);
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

void PlayoutBufferFilter::Print(std::ostream* stream) const {
    *stream << "PlayoutBufferFilter[bufferDuration=" << bufferDuration_ << "us, queueSizeMax=" << queueSizeMax_
            << ", stopped=" << stopped_->load() << "]";
}

}  // namespace pipeline
}  // namespace tavrin
