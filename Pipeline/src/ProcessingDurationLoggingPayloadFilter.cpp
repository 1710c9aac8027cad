#include "Pipeline/ProcessingDurationLoggingPayloadFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Pipeline/RoundToCount.h"

#include <cmath>

namespace tavrin {
namespace pipeline {

ProcessingDurationLoggingPayloadFilter::ProcessingDurationLoggingPayloadFilter(
    std::string description, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : description_(std::move(description)), logger_(logger->Clone()), timeProvider_(std::move(timeProvider)) {}

void ProcessingDurationLoggingPayloadFilter::ApplyFilter(SharedPayloadFlow payload,
                                                         const SharedPayloadSinkHandler& sink) {
    // Hold the payload: the sink may release the caller's last reference to it.
    const std::shared_ptr<Payload> measured = payload;
    sink(payload);
    if (measured->GetMediaType() != MediaType::kControl) {
        Measure(*measured);
    }
}

void ProcessingDurationLoggingPayloadFilter::Measure(const Payload& payload) {
    // A payload without a local time stamp has no age; measured, it would overflow the statistics.
    if (payload.GetLocalTimeStamp() == Payload::kTimeStampNotSet) {
        return;
    }
    const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
    if (!started_) {
        reportStart_ = now;
        started_ = true;
    }
    const int64_t age =
        math::SaturatingSubtract(now.time_since_epoch().count(), payload.GetLocalTimeStamp().count()) / 1000;
    recorder_.Record(age);

    if (age > kThresholdMilliseconds) {
        if (!lastWarning_ || now - *lastWarning_ >= kReportPeriod) {
            lastWarning_ = now;
            const uint64_t dropped = suppressedWarnings_;
            suppressedWarnings_ = 0;
            for (logging::LogStatement statement(*logger_, logging::LogLevel::Warn); statement; statement.Push()) {
                statement.Stream() << description_ << ": Processing duration [" << age << "ms] for Ssrc ["
                                   << payload.GetPayloadIdentifier() << "] is greater than the threshold ["
                                   << kThresholdMilliseconds << "ms]";
                if (dropped != 0) {
                    logging::LogStatement::WriteDroppedNote(statement.Stream(), dropped, kReportPeriod);
                }
            }
        } else {
            ++suppressedWarnings_;
        }
    }

    if (now - reportStart_ >= kReportPeriod) {
        TAVRIN_LOG(logger_, Info) << description_ << ": "
                                  << std::chrono::duration_cast<std::chrono::seconds>(kReportPeriod).count()
                                  << "-second processing duration report for Ssrc [" << payload.GetPayloadIdentifier()
                                  << "] is [MIN=" << recorder_.GetMinimum()
                                  << "ms;AVG=" << RoundToCount(recorder_.GetAverage())
                                  << "ms;MAX=" << recorder_.GetMaximum() << "ms]";
        recorder_.Reset();
        reportStart_ = now;
    }
}

}  // namespace pipeline
}  // namespace tavrin
