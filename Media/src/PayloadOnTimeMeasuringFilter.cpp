/*
 * Tracks what share of media payloads arrived by their presentation time within a sliding window,
 * and reports it from a timer. Measure sorts each arrival into an on-time or a late queue and
 * publishes the result through atomics; Report reads only those, not the queues. Payloads go on
 * whether or not they were measured.
 */
#include "PayloadOnTimeMeasuringFilter.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr auto kOnTimePercentage = static_cast<protocol::telemetry::TelemetryEventType>(5);
constexpr size_t kInitialQueueCapacity = 64;

}  // namespace

PayloadOnTimeMeasuringFilter::PayloadOnTimeMeasuringFilter(
    const std::chrono::milliseconds& window,
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : window_(window),
      notifier_(notifier),
      timeProvider_(timeProvider),
      reportTimer_(timerFactory->CreateTimer(kReportInterval, kReportInterval, "")),
      measurement_(std::make_shared<Measurement>()),
      onTimeArrivals_(kInitialQueueCapacity),
      lateArrivals_(kInitialQueueCapacity) {
    // The handler captures the measurement and the notifier instead of this, so a timeout that
    // overlaps the filter's destruction still has live objects to use.
    reportTimer_->RegisterTimeoutHandler(
        [measurement = measurement_, notifier = notifier_](const std::shared_ptr<environment::ITimer>&) {
            Report(*measurement, *notifier);
        });
}

PayloadOnTimeMeasuringFilter::~PayloadOnTimeMeasuringFilter() {
    reportTimer_->Stop();
}

void PayloadOnTimeMeasuringFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                               const pipeline::SharedPayloadSinkHandler& sink) {
    Measure(*payload);
    sink(payload);
}

void PayloadOnTimeMeasuringFilter::Measure(const pipeline::Payload& payload) {
    if (payload.GetMediaType() == pipeline::MediaType::kControl) {
        return;
    }
    if (payload.GetTimeStampRepresentation() != pipeline::TimeStampRepresentation::kPresentation) {
        TAVRIN_DEBUG_ASSERT(false, "Received payload [" << logging::LoggingVerbosityHelper::Verbose << payload
                                                        << "] without a presentation timestamp");
        return;
    }
    measurement_->lastIdentifier.store(payload.GetPayloadIdentifier().GetValue());
    measurement_->lastMediaType.store(payload.GetMediaType());
    measurement_->lastMediaProtocol.store(payload.GetMediaProtocol());
    // Each measured payload leaves an arrival in one of the queues, so both are empty only before
    // the first, which is when the timer starts.
    if (onTimeArrivals_.empty() && lateArrivals_.empty() && reportTimer_->IsStopped()) {
        reportTimer_->Start();
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    Prune(&onTimeArrivals_, now);
    Prune(&lateArrivals_, now);
    // A payload due exactly now counts as on time. The append guarantees one sample, so the
    // division below is not by zero; 3 on time and 1 late give 0.75.
    Append(payload.GetTimeStamp().count() < now ? &lateArrivals_ : &onTimeArrivals_, now);
    const double onTime = static_cast<double>(onTimeArrivals_.size());
    measurement_->currentOnTimePercentage.store(onTime / (onTime + static_cast<double>(lateArrivals_.size())));
}

// Arrivals are appended in clock order, so the loop can stop at the first recent one. With a
// window of 10 ms, or 10000 us, and now at 12000, an arrival at 1000 goes and one at 5000 stays.
void PayloadOnTimeMeasuringFilter::Prune(ArrivalQueue* queue, int64_t now) {
    const int64_t window = window_.count() * 1000;
    while (!queue->empty() && now - queue->front() > window) {
        queue->pop_front();
        measurement_->sampleCount.fetch_sub(1);
    }
}

void PayloadOnTimeMeasuringFilter::Append(ArrivalQueue* queue, int64_t now) {
    // Grows from 64 to 128 and so on before the push, so that sampleCount keeps matching the two
    // queue sizes.
    if (queue->full()) {
        queue->set_capacity(queue->capacity() * 2);
    }
    queue->push_back(now);
    measurement_->sampleCount.fetch_add(1);
}

// Reports the fraction as the last measured payload left it, and nothing while there are too few
// samples.
void PayloadOnTimeMeasuringFilter::Report(const Measurement& measurement,
                                          const protocol::telemetry::ITelemetryEventNotifier& notifier) {
    const double fraction = measurement.currentOnTimePercentage.load();
    if (measurement.sampleCount.load() < kMinimumSamplesToReport) {
        return;
    }
    // The notification carries the value; it is delivered when it goes out of scope.
    auto notification = notifier.Notify(kOnTimePercentage);
    notification.SetValue(fraction);
}

void PayloadOnTimeMeasuringFilter::Print(std::ostream* stream) const {
    *stream << "PayloadOnTimeMeasuringFilter[CurrentOnTimePercentage=" << measurement_->currentOnTimePercentage.load()
            << "]";
}

}  // namespace media
}  // namespace tavrin
