#pragma once

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace media {
class IPayloadPipelineObserver;
namespace video {

// Tells the pipeline observer whenever the display size of the video changes; every payload passes
// unchanged.
class DisplayDimensionsChangeDetectingFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Throws TavrinException for a null observer.
    explicit DisplayDimensionsChangeDetectingFilter(const std::shared_ptr<IPayloadPipelineObserver>& observer);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<IPayloadPipelineObserver> observer_;
    pipeline::video::Dimensions lastFrameDisplayDimensions_{0, 0};
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
