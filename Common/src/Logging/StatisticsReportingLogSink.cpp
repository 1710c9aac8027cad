/*
 * Counts the formatted text of the records it consumes and now and then logs the resulting rate. A
 * record passes through three stages: its bytes are counted, its time decides whether the rate is
 * evaluated, and the tracker decides whether that rate is reported. The minimum, maximum and count
 * of withheld rates build up between reports and start afresh after each one.
 */
#include "Logging/StatisticsReportingLogSink.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace logging {

// The tracker is built from the timeProvider_ member, so that member must stay declared before
// tracker_.
StatisticsReportingLogSink::StatisticsReportingLogSink(
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const StatisticsReportingLogSinkFactory::ThroughputCalculatorFactory>&
        throughputCalculatorFactory,
    const std::shared_ptr<Logger>& logger)
    : timeProvider_(timeProvider),
      throughputCalculator_(throughputCalculatorFactory->Create()),
      rollingMaximum_(rollingExtremumFactory->CreateRollingMaximum<uint64_t>(kRollingFactor)),
      rollingMinimum_(rollingExtremumFactory->CreateRollingMinimum<uint64_t>(kRollingFactor)),
      logger_(logger->Clone()),
      tracker_(std::make_unique<Tracker>(timeProvider_, AbsoluteRangePredicate<uint64_t>(kReportedChangeBitsPerSecond),
                                         boost::none, environment::ITimeProvider::SteadyClockTimePoint::min(),
                                         kMinimumReportIntervalSeconds, kMaximumReportIntervalSeconds)) {}

void StatisticsReportingLogSink::Consume(const ILogRecord& record) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Counting comes before every early return, so records without a time or between evaluations
    // still add to the throughput.
    throughputCalculator_->AddBytes(record.GetFormattedMessage().size());

    const auto timeStamp = record.GetTimeStamp();
    if (!timeStamp) {
        return;
    }
    const boost::posix_time::ptime& now = *timeStamp;
    if (!lastEvaluation_) {
        // The first timed record only starts the interval: if it comes at 0 ms, one at 100 ms is
        // too soon and one at 130 ms is evaluated.
        lastEvaluation_ = now;
    }
    const boost::posix_time::time_duration sinceEvaluation = now - *lastEvaluation_;
    // A difference that is not a time or is positive infinity leads to an evaluation; a negative
    // one counts as too soon.
    const bool tooSoon = !sinceEvaluation.is_not_a_date_time() && !sinceEvaluation.is_pos_infinity() &&
                         (sinceEvaluation.is_neg_infinity() ||
                          sinceEvaluation < boost::posix_time::microseconds(kEvaluationIntervalMicroseconds));
    if (tooSoon) {
        return;
    }
    lastEvaluation_ = now;

    const uint64_t rate = throughputCalculator_->ComputeBitsPerSecond();
    rollingMaximum_->Add(rate);
    rollingMinimum_->Add(rate);
    if (!minimumSinceReport_ || rate < *minimumSinceReport_) {
        minimumSinceReport_ = rate;
    }
    if (!maximumSinceReport_ || rate > *maximumSinceReport_) {
        maximumSinceReport_ = rate;
    }
    // The counter holds evaluated rates that were withheld, not log records. Their values still
    // went into the minimum and maximum above.
    if (!tracker_->ShouldLog(rate)) {
        ++notReportedCount_;
        return;
    }
    // The optionals can be dereferenced because the current rate has just been added to each of
    // them.
    TAVRIN_LOG(logger_, Info) << "Current log throughput [" << rate << "] with rolling-min/rolling-max ["
                              << *rollingMinimum_->GetMinimum() << "/" << *rollingMaximum_->GetMaximum()
                              << "]. Since last update, min/max are [" << *minimumSinceReport_ << "/"
                              << *maximumSinceReport_ << "] and [" << notReportedCount_ << "] log(s) were dropped";
    minimumSinceReport_ = boost::none;
    maximumSinceReport_ = boost::none;
    notReportedCount_ = 0;
}

}  // namespace logging
}  // namespace tavrin
