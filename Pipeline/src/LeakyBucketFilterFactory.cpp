#include "Pipeline/LeakyBucketFilterFactory.h"

#include "LeakyBucketFilter.h"

namespace tavrin {
namespace pipeline {

std::shared_ptr<IContainerFilter> LeakyBucketFilterFactory::CreateLeakyBucketFilter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const LeakyBucketOptions& options) {
    return LeakyBucketFilter::CreateLeakyBucketFilter(timeProvider, timerFactory, logger, options);
}

}  // namespace pipeline
}  // namespace tavrin
