#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace media {

// Measures the fraction of presented payloads that arrive while still due, over a sliding window
// of arrival times, and reports it to telemetry every 300 ms once 20 arrivals lie in the window.
// Payloads pass unchanged.
class PayloadOnTimeMeasuringFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr std::chrono::microseconds kReportInterval{300000};
    static constexpr uint64_t kMinimumSamplesToReport = 20;

    PayloadOnTimeMeasuringFilter(const std::chrono::milliseconds& window,
                                 const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier,
                                 const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider);
    ~PayloadOnTimeMeasuringFilter() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    // What the report handler reads on the timer's thread; it owns this, not the filter.
    struct Measurement {
        std::atomic<uint64_t> sampleCount{0};
        std::atomic<double> currentOnTimePercentage{0.0};
        std::atomic<uint64_t> lastIdentifier{0};
        std::atomic<pipeline::MediaType> lastMediaType{static_cast<pipeline::MediaType>(0)};
        std::atomic<pipeline::MediaProtocol> lastMediaProtocol{static_cast<pipeline::MediaProtocol>(0)};
    };
    using ArrivalQueue = boost::circular_buffer<int64_t>;

    static void Report(const Measurement& measurement, const protocol::telemetry::ITelemetryEventNotifier& notifier);
    void Measure(const pipeline::Payload& payload);
    void Prune(ArrivalQueue* queue, int64_t now);
    void Append(ArrivalQueue* queue, int64_t now);

    const std::chrono::milliseconds window_;
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier> notifier_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<environment::ITimer> reportTimer_;
    const std::shared_ptr<Measurement> measurement_;
    // Steady-clock microseconds; grown by doubling, so a steady stream allocates nothing.
    ArrivalQueue onTimeArrivals_;
    ArrivalQueue lateArrivals_;
};

}  // namespace media
}  // namespace tavrin
