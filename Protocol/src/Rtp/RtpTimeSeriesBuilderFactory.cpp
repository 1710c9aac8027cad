/*
 * Wraps a general time series builder factory together with the registry its RTP series belong to.
 * Builders and key prefixes come straight from the wrapped factory; the registry is needed when a
 * nested namespace is made.
 */
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

RtpTimeSeriesBuilderFactory::RtpTimeSeriesBuilderFactory(
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> factory,
    std::shared_ptr<statistics::TimeSeriesRegistry> registry)
    : factory_(std::move(factory)), registry_(std::move(registry)) {
    TAVRIN_CHECK(factory_ != nullptr, "RTP time series need a time series builder factory");
    TAVRIN_CHECK(registry_ != nullptr, "RTP time series need a time series registry");
}

// The new wrapper gets the same registry as this one, so namespaces nested to any depth keep
// sharing it, and this factory stays unchanged.
std::shared_ptr<const RtpTimeSeriesBuilderFactory> RtpTimeSeriesBuilderFactory::CreateDescendantNamespaceFactory(
    const std::string& fragment) const {
    return std::make_shared<const RtpTimeSeriesBuilderFactory>(
        factory_->CreateDescendantNamespaceFactory(fragment, registry_), registry_);
}

statistics::TimeSeriesBuilder RtpTimeSeriesBuilderFactory::CreateTimeSeriesBuilder() const {
    return factory_->CreateTimeSeriesBuilder();
}

statistics::TimeSeriesLookupKey RtpTimeSeriesBuilderFactory::GetLookupKeyPrefix() const {
    return factory_->GetLookupKeyPrefix();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
