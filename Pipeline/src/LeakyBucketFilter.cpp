#include "LeakyBucketFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/RoundToCount.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tavrin {
namespace pipeline {

namespace {

constexpr size_t kHistorySamples = 10;
constexpr std::chrono::microseconds kHistorySamplingInterval{500000};
constexpr double kRateHeadroom = 1.1;
constexpr size_t kInitialQueueCapacity = 64;
constexpr double kTokenEpsilon = 1e-9;

double Largest(const boost::circular_buffer<double>& samples) {
    return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

constexpr std::chrono::milliseconds kMaximumForcedInterval =
    std::chrono::duration_cast<std::chrono::milliseconds>(LeakyBucketFilter::kMaximumEmissionInterval);

// Compared in milliseconds: converting a huge setting to microseconds would overflow.
bool IsUsableInterval(std::chrono::milliseconds interval) {
    return interval.count() > 0 && interval <= kMaximumForcedInterval;
}

std::chrono::microseconds EmissionIntervalOf(const LeakyBucketOptions& options) {
    if (options.forcedEmissionInterval && IsUsableInterval(*options.forcedEmissionInterval)) {
        return std::chrono::duration_cast<std::chrono::microseconds>(*options.forcedEmissionInterval);
    }
    return LeakyBucketFilter::kDefaultEmissionInterval;
}

std::optional<uint64_t> ForcedCountOf(const LeakyBucketOptions& options) {
    if (options.forcedEmissionCount && *options.forcedEmissionCount == 0) {
        return std::nullopt;
    }
    return options.forcedEmissionCount;
}

}  // namespace

std::shared_ptr<LeakyBucketFilter> LeakyBucketFilter::CreateLeakyBucketFilter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const LeakyBucketOptions& options) {
    std::shared_ptr<LeakyBucketFilter> filter(new LeakyBucketFilter(timeProvider, timerFactory, logger, options));
    filter->Initialize();
    return filter;
}

LeakyBucketFilter::LeakyBucketFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                     const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                     const std::shared_ptr<logging::Logger>& logger, const LeakyBucketOptions& options)
    : timeProvider_(timeProvider),
      logger_(logger->Clone()),
      emissionInterval_(EmissionIntervalOf(options)),
      forcedEmissionCount_(ForcedCountOf(options)),
      timer_(timerFactory->CreateTimer(emissionInterval_, "LeakyBucketFilter::timer_")),
      queue_(kInitialQueueCapacity),
      averageMonitor_(timeProvider),
      historyMonitor_(timeProvider, &Largest, kHistorySamples, kHistorySamplingInterval),
      pps_(forcedEmissionCount_
               ? static_cast<double>(*forcedEmissionCount_) / (static_cast<double>(emissionInterval_.count()) / 1e6)
               : kDefaultPayloadsPerSecond),
      lastEmissionTime_(timeProvider->GetSteadyClockTimePoint() - emissionInterval_) {
    TAVRIN_CHECK(timer_ != nullptr, "LeakyBucketFilter could not create its timer");
    dueEntries_.reserve(kInitialQueueCapacity);

    // A zero or negative setting would stop all media (or divide by zero), a huge one overflow: refuse
    // them loudly.
    if (options.forcedEmissionInterval && !IsUsableInterval(*options.forcedEmissionInterval)) {
        TAVRIN_LOG(logger_, Error) << *this << ": rejecting forcedEmissionInterval ["
                                   << options.forcedEmissionInterval->count()
                                   << "ms]: it must be positive and at most [" << kMaximumForcedInterval.count()
                                   << "ms]; using the default emission interval [" << kDefaultEmissionInterval.count()
                                   << "us]";
    }
    if (options.forcedEmissionCount && *options.forcedEmissionCount == 0) {
        TAVRIN_LOG(logger_, Error) << *this
                                   << ": rejecting forcedEmissionCount [0]: no media payload would ever leave; "
                                      "measuring the rate instead";
    }

    for (logging::LogStatement statement(*logger_, logging::LogLevel::Info); statement; statement.Push()) {
        statement.Stream() << *this << ": created with input parameters: forcedEmissionInterval: [";
        if (options.forcedEmissionInterval) {
            statement.Stream() << options.forcedEmissionInterval->count() << "ms";
        } else {
            statement.Stream() << "N/A";
        }
        statement.Stream() << "], forcedEmissionCount: [";
        if (options.forcedEmissionCount) {
            statement.Stream() << *options.forcedEmissionCount;
        } else {
            statement.Stream() << "N/A";
        }
        statement.Stream() << "]";
    }
}

LeakyBucketFilter::~LeakyBucketFilter() {
    try {
        timer_->Stop();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "LeakyBucketFilter failed to stop its timer: " << exception.what();
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "LeakyBucketFilter failed to stop its timer";
    }
}

void LeakyBucketFilter::Initialize() {
    std::weak_ptr<LeakyBucketFilter> weakThis = std::static_pointer_cast<LeakyBucketFilter>(shared_from_this());
    timer_->RegisterTimeoutHandler([weakThis](const std::shared_ptr<environment::ITimer>&) {
        const auto filter = weakThis.lock();
        if (filter == nullptr) {
            return;
        }
        // Nothing may escape into the timer's thread: a failing sink is logged here.
        try {
            filter->TryToProduce(filter->timeProvider_->GetSteadyClockTimePoint());
        } catch (const std::exception& exception) {
            TAVRIN_LOG(filter->logger_, Error) << *filter << ": a sink failed: " << exception.what();
        } catch (...) {
            TAVRIN_LOG(filter->logger_, Error) << *filter << ": a sink failed with an unknown exception";
        }
    });
}

void LeakyBucketFilter::MeasureRate() {
    if (!ppsMonitorsInitialized_.load(std::memory_order_relaxed)) {
        averageMonitor_.Start();
        historyMonitor_.SetLatestSampleTime(timeProvider_->GetSteadyClockTimePoint());
        ppsMonitorsInitialized_.store(true, std::memory_order_relaxed);
    }
    averageMonitor_.Increment();
    const std::optional<double> history = historyMonitor_.IncrementAndCalculate(1);
    if (history) {
        pps_.store(kRateHeadroom * std::max(*history, averageMonitor_.CalculateEventsPerSecond()),
                   std::memory_order_relaxed);
    }
}

void LeakyBucketFilter::ApplyFilter(ContainerFlow container, const ContainerSinkHandler& sink) {
    if (container.payload != nullptr && container.payload->GetMediaType() == MediaType::kControl) {
        sink(std::move(container));
        return;
    }
    if (!forcedEmissionCount_) {
        MeasureRate();
    }
    const bool wasEmpty = queue_.empty();
    const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
    if (queue_.full()) {
        queue_.set_capacity(queue_.capacity() * 2);
    }
    queue_.push_back(Data{std::move(container), sink, now});

    const std::chrono::microseconds remaining = emissionInterval_ - (now - lastEmissionTime_);
    if (producing_) {
        // A sink of the running pass sent more: the pass restarts the timer when it ends.
        return;
    }
    if (remaining.count() <= 0) {
        TryToProduce(now);
    } else if (wasEmpty) {
        timer_->SetInitialTimeout(remaining);
        timer_->Start();
    }
}

size_t LeakyBucketFilter::CountDueEntries(uint64_t tokens, const TimePoint& now) const {
    const size_t size = queue_.size();
    if (tokens == 0) {
        return 0;
    }
    if (size <= tokens) {
        return size;
    }
    const double pps = pps_.load(std::memory_order_relaxed);
    const uint64_t burst = RoundToCount(pps * 0.02);
    const size_t n = static_cast<size_t>(tokens);
    size_t k = n;
    if (size - n >= burst) {
        // The share of the queue one interval contributes to emptying it within 20 ms.
        const double intervalsPer20Ms =
            static_cast<double>(kMaximumQueueingTime.count()) / static_cast<double>(emissionInterval_.count());
        const uint64_t drain = RoundToCount(static_cast<double>(size) / intervalsPer20Ms);
        const uint64_t withDrain =
            drain > std::numeric_limits<uint64_t>::max() - n ? std::numeric_limits<uint64_t>::max() : n + drain;
        const uint64_t keepBurst = std::max<uint64_t>(size - burst, n);
        k = static_cast<size_t>(std::min<uint64_t>({withDrain, keepBurst, size}));
    }
    while (k < size && now - queue_[k].queuedAt >= kMaximumQueueingTime) {
        ++k;
    }
    return std::max(k, n);
}

void LeakyBucketFilter::ReleaseDueEntries(size_t count) {
    dueEntries_.clear();
    for (size_t i = 0; i < count; ++i) {
        dueEntries_.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
}

void LeakyBucketFilter::TryToProduce(const TimePoint& now) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);

    // The epsilon keeps a whole token whole: rate times interval may come out a hair below it.
    double tokens =
        emissionCredit_ +
        pps_.load(std::memory_order_relaxed) * (static_cast<double>((now - lastEmissionTime_).count()) / 1e6) +
        kTokenEpsilon;
    if (!(tokens > 0)) {
        tokens = 0;
    }
    const double whole = std::floor(tokens);
    const uint64_t n = RoundToCount(whole);
    emissionCredit_ = std::min(std::max(tokens - whole, 0.0), std::nextafter(1.0, 0.0));
    lastEmissionTime_ = now;

    timer_->Stop();
    ReleaseDueEntries(CountDueEntries(n, now));

    std::exception_ptr firstError;
    producing_ = true;
    for (Data& entry : dueEntries_) {
        try {
            entry.sink(std::move(entry.container));
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    producing_ = false;

    if (!queue_.empty()) {
        timer_->SetInitialTimeout(emissionInterval_);
        timer_->Start();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

void LeakyBucketFilter::Print(std::ostream* stream) const {
    *stream << "LeakyBucketFilter[this=" << static_cast<const void*>(this)
            << ", emissionInterval=" << emissionInterval_.count() << "us, forcedEmissionCount=";
    if (forcedEmissionCount_) {
        *stream << *forcedEmissionCount_;
    } else {
        *stream << "N/A";
    }
    *stream << ", pps=" << pps_.load(std::memory_order_relaxed)
            << ", ppsMonitorsInitialized=" << ppsMonitorsInitialized_.load(std::memory_order_relaxed) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
