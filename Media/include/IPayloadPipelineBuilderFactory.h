#pragma once

namespace tavrin {
namespace media {

// Makes the builders of the payload pipelines of received or captured media.
class IPayloadPipelineBuilderFactory {
public:
    virtual ~IPayloadPipelineBuilderFactory() = default;
};

}  // namespace media
}  // namespace tavrin
