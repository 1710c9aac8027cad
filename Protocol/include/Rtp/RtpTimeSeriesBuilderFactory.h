#pragma once

#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"

#include <memory>
#include <string>

namespace tavrin {
namespace statistics {
class TimeSeriesRegistry;
}  // namespace statistics

namespace protocol {
namespace rtp {

// The statistics namespace of a connection's RTP streams: per-stream series live in namespaces
// below it (the SSRC in decimal) and register with the connection's registry. Immutable.
class RtpTimeSeriesBuilderFactory {
public:
    RtpTimeSeriesBuilderFactory(std::shared_ptr<const statistics::TimeSeriesBuilderFactory> factory,
                                std::shared_ptr<statistics::TimeSeriesRegistry> registry);

    // The namespace extended by the fragment, over the same registry.
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> CreateDescendantNamespaceFactory(
        const std::string& fragment) const;

    statistics::TimeSeriesBuilder CreateTimeSeriesBuilder() const;
    // The key (namespace, empty name).
    statistics::TimeSeriesLookupKey GetLookupKeyPrefix() const;

    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& GetTimeSeriesBuilderFactory() const {
        return factory_;
    }
    const std::shared_ptr<statistics::TimeSeriesRegistry>& GetTimeSeriesRegistry() const { return registry_; }

private:
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> factory_;
    const std::shared_ptr<statistics::TimeSeriesRegistry> registry_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
