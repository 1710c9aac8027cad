#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/AbsoluteRangePredicate.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace math {
class IntervalExponentialMovingAverageFactory;
}  // namespace math
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Measures each media payload's time since its segment start, keeps a smoothed average, logs it at a
// throttled rate under its tags, and restarts the segment at now, so that the next such filter
// downstream measures only the stretch in between.
class LatencyMonitoringFilter final : public pipeline::ISharedPayloadFilter,
                                      public std::enable_shared_from_this<LatencyMonitoringFilter> {
public:
    static std::shared_ptr<LatencyMonitoringFilter> CreateLatencyMonitoringFilter(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::initializer_list<std::string>& tags,
        const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>& averageFactory);

    LatencyMonitoringFilter(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                            const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                            const std::shared_ptr<logging::Logger>& logger, std::vector<std::string> tags,
                            std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>> average);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    bool ShouldLog(int64_t average);

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::vector<std::string> tags_;
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>> average_;
    logging::AbsoluteRangePredicate<int64_t> range_{5000};
    boost::optional<int64_t> lastLoggedValue_;
    int64_t lastLogTime_ = std::numeric_limits<int64_t>::min();
};

}  // namespace media
}  // namespace tavrin
