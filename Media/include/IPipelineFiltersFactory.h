#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {

// Gives a generic pipeline builder the codec stage of one pipeline.
class IPipelineFiltersFactory {
public:
    using Filters = std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>;

    virtual ~IPipelineFiltersFactory() = default;

    // The filters, in pipeline order, that turn the input protocol into one of the outputs.
    virtual Filters CreateCodecFilters(const pipeline::MediaProtocol& input,
                                       const std::unordered_set<pipeline::MediaProtocol>& outputs,
                                       const pipeline::PayloadIdentifier& ssrc) const = 0;
    virtual Filters CreatePrePlaybackProcessingFilters() const = 0;
};

}  // namespace media
}  // namespace tavrin
