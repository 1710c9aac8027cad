#pragma once

#include "Media/IGapHandlingStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Hands every media payload to a gap-handling strategy; what the strategy emits leaves the stage.
class GapHandlingFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit GapHandlingFilter(const std::shared_ptr<IGapHandlingStrategy>& strategy) : strategy_(strategy) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IGapHandlingStrategy> strategy_;
};

}  // namespace media
}  // namespace tavrin
