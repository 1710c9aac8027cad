#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "EventsPerSecondHistoricalMonitor.h"
#include "EventsPerSecondMonitor.h"
#include "Pipeline/LeakyBucketOptions.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace pipeline {

// Paces outgoing packets: containers queue and leave in arrival order at a measured or forced rate,
// in passes at least every emission interval. A backlog drains faster than the rate, and once a pass
// may release anything, whatever waited 20 ms or more leaves too. Control payloads are never paced.
//
// ApplyFilter and the timer's handler must run on one thread (reported by the thread asserter). A sink
// that throws does not stop the pass: every released container still reaches its sink, and the first
// error is rethrown at the end of the pass (logged instead when the pass ran on the timer).
class LeakyBucketFilter : public IContainerFilter {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    static constexpr std::chrono::microseconds kDefaultEmissionInterval{5000};
    // Longer forced intervals are refused like zero: pacing that slow is no pacing, and the interval comes
    // from the description or the environment, where a huge one would overflow the conversion.
    static constexpr std::chrono::microseconds kMaximumEmissionInterval{std::chrono::seconds(10)};
    static constexpr std::chrono::microseconds kMaximumQueueingTime{20000};
    static constexpr double kDefaultPayloadsPerSecond = 2000.0;

    static std::shared_ptr<LeakyBucketFilter> CreateLeakyBucketFilter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
        const LeakyBucketOptions& options);

    ~LeakyBucketFilter() override;

    void ApplyFilter(ContainerFlow container, const ContainerSinkHandler& sink) override;
    // One pass of the bucket.
    void TryToProduce(const TimePoint& now);
    void Print(std::ostream* stream) const override;

private:
    struct Data {
        PayloadContainer container;
        ContainerSinkHandler sink;
        TimePoint queuedAt;
    };

    LeakyBucketFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                      const std::shared_ptr<network::ITimerFactory>& timerFactory,
                      const std::shared_ptr<logging::Logger>& logger, const LeakyBucketOptions& options);

    void Initialize();
    void MeasureRate();
    // How many of the queued entries this pass releases, given n whole tokens.
    size_t CountDueEntries(uint64_t tokens, const TimePoint& now) const;
    void ReleaseDueEntries(size_t count);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::chrono::microseconds emissionInterval_;
    const std::optional<uint64_t> forcedEmissionCount_;
    const std::shared_ptr<environment::ITimer> timer_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    boost::circular_buffer<Data> queue_;
    std::atomic<bool> ppsMonitorsInitialized_{false};
    EventsPerSecondMonitor averageMonitor_;
    EventsPerSecondHistoricalMonitor historyMonitor_;
    std::atomic<double> pps_;
    TimePoint lastEmissionTime_;
    double emissionCredit_ = 0.0;
    std::vector<Data> dueEntries_;
    bool producing_ = false;
};

}  // namespace pipeline
}  // namespace tavrin
