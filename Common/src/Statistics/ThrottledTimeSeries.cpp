#include "Statistics/ThrottledTimeSeries.h"

namespace tavrin {
namespace statistics {

ThrottledTimeSeries::ThrottledTimeSeries(const std::shared_ptr<ITimeSeries>& timeSeries,
                                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                         const std::chrono::microseconds& minDurationBetweenPointAdds)
    : timeSeries_(timeSeries),
      timeProvider_(timeProvider),
      minDurationBetweenPointAdds_(minDurationBetweenPointAdds),
      // The first point passes at once.
      lastPointAdded_(timeProvider_->GetSteadyClockTimePoint() - minDurationBetweenPointAdds_) {}

bool ThrottledTimeSeries::CanAddPoint() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return timeProvider_->GetSteadyClockTimePoint() - lastPointAdded_ >= minDurationBetweenPointAdds_;
}

void ThrottledTimeSeries::AddPoint(Point&& point) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!CanAddPoint()) {
        return;
    }
    lastPointAdded_ = timeProvider_->GetSteadyClockTimePoint();
    timeSeries_->AddPoint(std::move(point));
}

void ThrottledTimeSeries::Print(std::ostream* stream) const {
    *stream << "ThrottledTimeSeries[TimeSeries=" << *timeSeries_
            << ", MinDurationBetweenPointAdds=" << minDurationBetweenPointAdds_.count() << "us]";
}

}  // namespace statistics
}  // namespace tavrin
