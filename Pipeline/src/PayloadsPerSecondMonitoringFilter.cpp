#include "Pipeline/PayloadsPerSecondMonitoringFilter.h"

#include "Common/Logging/LogStatement.h"

#include <algorithm>

namespace tavrin {
namespace pipeline {

namespace {

// The tags separated by ", ".
struct LogTags {
    const std::vector<std::string>& tags;

    friend std::ostream& operator<<(std::ostream& stream, const LogTags& printable) {
        for (size_t i = 0; i < printable.tags.size(); ++i) {
            stream << (i == 0 ? "" : ", ") << printable.tags[i];
        }
        return stream;
    }
};

}  // namespace

PayloadsPerSecondMonitoringFilter::PayloadsPerSecondMonitoringFilter(
    std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger,
    std::vector<std::string> tags, MediaType mediaType, std::chrono::seconds period)
    : timeProvider_(std::move(timeProvider)),
      logger_(std::move(logger)),
      tags_(std::move(tags)),
      mediaType_(mediaType),
      period_(period),
      tracker_(std::shared_ptr<const environment::ITimeProvider>(timeProvider_),
               logging::AbsoluteRangePredicate<double>(kPayloadsPerSecondChangeThreshold), boost::none,
               TimePoint::min(), std::max(period, std::chrono::seconds(1)).count(), kMaximumLoggingInterval.count()) {}

void PayloadsPerSecondMonitoringFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == mediaType_) {
        Count();
    }
    sink(payload);
}

void PayloadsPerSecondMonitoringFilter::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        allTimeStart_ = timeProvider_->GetSteadyClockTimePoint();
        periodStart_ = timeProvider_->GetSteadyClockTimePoint();
        started_ = true;
    }
    ++allTimeCount_;
    ++periodCount_;
    const TimePoint now = timeProvider_->GetSteadyClockTimePoint();
    if (now - periodStart_ < period_) {
        return;
    }
    const double rate = static_cast<double>(periodCount_) / (static_cast<double>((now - periodStart_).count()) / 1e6);
    periodStart_ = now;
    periodCount_ = 0;
    if (!tracker_.ShouldLog(rate)) {
        return;
    }
    const double allTimeSeconds = static_cast<double>((now - allTimeStart_).count()) / 1e6;
    TAVRIN_LOG(logger_, Info) << "[" << LogTags{tags_} << "]: Last period (" << period_.count() << "us): [" << rate
                              << "] pps, all time: [" << static_cast<double>(allTimeCount_) / allTimeSeconds << "] pps";
}

void PayloadsPerSecondMonitoringFilter::Print(std::ostream* stream) const {
    *stream << "PacketsPerSecondMonitoringFilter[Tags=" << LogTags{tags_} << "]";
}

}  // namespace pipeline
}  // namespace tavrin
