#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"

#include <memory>
#include <string>

namespace tavrin {
namespace statistics {

class TimeSeriesRegistry;

// Stands for one namespace of time series: its builders register under it. Immutable.
class TimeSeriesBuilderFactory {
public:
    TimeSeriesBuilderFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                             const std::shared_ptr<TimeSeriesRegistry>& registry, const std::string& seriesNamespace);

    TimeSeriesBuilder CreateTimeSeriesBuilder() const;

    // A factory for the namespace extended by the name, over the given registry.
    std::shared_ptr<const TimeSeriesBuilderFactory> CreateDescendantNamespaceFactory(
        const std::string& name, const std::shared_ptr<TimeSeriesRegistry>& registry) const;

    // The key (namespace, empty name).
    TimeSeriesLookupKey GetLookupKeyPrefix() const;

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<TimeSeriesRegistry> registry_;
    const std::string namespace_;
};

}  // namespace statistics
}  // namespace tavrin
