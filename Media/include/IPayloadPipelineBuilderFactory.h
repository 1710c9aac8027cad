#pragma once

#include <memory>

namespace tavrin {
namespace media {

class IPayloadPipelineBuilder;
class IPipelineFiltersFactory;

// Makes the builders of the payload pipelines of received or captured media.
class IPayloadPipelineBuilderFactory {
public:
    virtual ~IPayloadPipelineBuilderFactory() = default;

    // A new builder whose codec filters come from the given factory.
    virtual std::shared_ptr<IPayloadPipelineBuilder> Create(
        const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory) const = 0;
};

}  // namespace media
}  // namespace tavrin
