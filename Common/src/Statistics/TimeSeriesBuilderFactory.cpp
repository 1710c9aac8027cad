#include "Common/Statistics/TimeSeriesBuilderFactory.h"

namespace tavrin {
namespace statistics {

TimeSeriesBuilderFactory::TimeSeriesBuilderFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                                   const std::shared_ptr<TimeSeriesRegistry>& registry,
                                                   const std::string& seriesNamespace)
    : timeProvider_(timeProvider), registry_(registry), namespace_(seriesNamespace) {}

TimeSeriesBuilder TimeSeriesBuilderFactory::CreateTimeSeriesBuilder() const {
    return TimeSeriesBuilder(timeProvider_, registry_, namespace_);
}

std::shared_ptr<const TimeSeriesBuilderFactory> TimeSeriesBuilderFactory::CreateDescendantNamespaceFactory(
    const std::string& name, const std::shared_ptr<TimeSeriesRegistry>& registry) const {
    return std::make_shared<const TimeSeriesBuilderFactory>(timeProvider_, registry,
                                                            TimeSeriesLookupKey::AppendFragments(namespace_, name));
}

TimeSeriesLookupKey TimeSeriesBuilderFactory::GetLookupKeyPrefix() const {
    return TimeSeriesLookupKey(namespace_, "");
}

}  // namespace statistics
}  // namespace tavrin
