/*
 * Measures how long a media payload took since its segment start, feeds that into a moving average
 * and logs it when ShouldLog agrees. The payload then goes on with its segment start set to the
 * measuring time, so latencies of successive filters cover adjoining stretches. Control payloads
 * skip all of this. The throttle state is kept in plain members without a lock, so ApplyFilter
 * calls must not overlap.
 */
#include "LatencyMonitoringFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <utility>

namespace tavrin {
namespace media {

namespace {

// In microseconds, like the clock counts: at least 2 s between two log lines, and after 10 s a
// line is due even if the average has not moved.
constexpr int64_t kMinimumLogInterval = 2000000;
constexpr int64_t kMaximumLogInterval = 10000000;

}  // namespace

std::shared_ptr<LatencyMonitoringFilter> LatencyMonitoringFilter::CreateLatencyMonitoringFilter(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::initializer_list<std::string>& tags,
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>& averageFactory) {
    // The tags are copied into a vector because an initializer_list does not own its elements,
    // which may be gone after the call.
    return std::make_shared<LatencyMonitoringFilter>(timeProvider, payloadFactory, logger,
                                                     std::vector<std::string>(tags),
                                                     averageFactory->CreateIntervalExponentialMovingAverage(
                                                         3.0, 1.2, 0.25, 5, 0.25, std::chrono::microseconds(1000000)));
}

LatencyMonitoringFilter::LatencyMonitoringFilter(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger, std::vector<std::string> tags,
    std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>> average)
    : timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      logger_(logger->Clone()),
      tags_(std::move(tags)),
      average_(std::move(average)) {}

// Decides and records in one step: a true result also makes this average and time the reference
// for later calls, so call it once per measurement and log if it says so.
bool LatencyMonitoringFilter::ShouldLog(int64_t average) {
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    bool log = false;
    // Tested first because lastLogTime_ still holds the smallest int64_t at this point;
    // subtracting that from the current time would overflow.
    if (!lastLoggedValue_) {
        log = true;
    } else if (now - lastLogTime_ < kMinimumLogInterval) {
        log = false;
    } else {
        // After a line at time 0, an average at 1500000 is never logged, one at 3000000 only if
        // range_ rejects it against the last logged value, and one at 10000000 in any case.
        log = !range_.IsWithinRange(*lastLoggedValue_, average) || now - lastLogTime_ >= kMaximumLogInterval;
    }
    if (log) {
        lastLoggedValue_ = average;
        lastLogTime_ = now;
    }
    return log;
}

void LatencyMonitoringFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                          const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    // A segment start of 1000000 and a clock at 1012000 give a latency of 12000 us, and 1012000
    // becomes the new segment start.
    const int64_t latency = now.time_since_epoch().count() - payload->GetSegmentStartTimeStamp().count();
    // The average gets the same clock reading as the latency, so value and time belong together.
    const int64_t average = average_->Add(latency, now);
    if (ShouldLog(average)) {
        const char* separator = "";
        for (logging::LogStatement line(*logger_, logging::LogLevel::Info); line; line.Push()) {
            line.Stream() << "[";
            for (const auto& tag : tags_) {
                line.Stream() << separator << tag;
                separator = ", ";
            }
            line.Stream() << "]: Current processing latency [" << latency << "us] for SSRC ["
                          << payload->GetPayloadIdentifier() << "]. Full payload: [";
            // Verbose applies to the payload alone; the stream returns to brief for the rest. The
            // key value printed is the average ShouldLog has just stored, not the previous one.
            line.Stream() << logging::LoggingVerbosityHelper::Verbose << *payload
                          << logging::LoggingVerbosityHelper::Brief << "] -- value throttle with key value ["
                          << *lastLoggedValue_ << "]";
        }
    }
    pipeline::PayloadBuilder builder(payload);
    // Uses the time read before logging, so the time spent on the log line counts towards the next
    // stretch.
    sink(builder.WithSegmentStartTimeStamp(now.time_since_epoch()).BuildPayload());
}

void LatencyMonitoringFilter::Print(std::ostream* stream) const {
    *stream << "LatencyMonitoringFilter[Tags=";
    // Empty for the first tag and a comma afterwards, so no separator leads or trails, and an
    // empty tag list prints nothing.
    const char* separator = "";
    for (const auto& tag : tags_) {
        *stream << separator << tag;
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
