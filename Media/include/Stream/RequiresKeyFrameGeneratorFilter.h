#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
namespace stream {

// Precedes each non-key video payload with a "RequiresKeyFrame" control payload while no key frame has
// come within the maximum interval before it (or none has come yet). Used by one thread at a time.
class RequiresKeyFrameGeneratorFilter final : public pipeline::ISharedPayloadFilter {
public:
    RequiresKeyFrameGeneratorFilter(const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                    const std::chrono::microseconds& maxIntervalBetweenKeyFrames)
        : controlPacketFactory_(controlPacketFactory), maxIntervalBetweenKeyFrames_(maxIntervalBetweenKeyFrames) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::chrono::microseconds maxIntervalBetweenKeyFrames_;
    boost::optional<std::chrono::microseconds> lastKeyFrameReceivedTimeStamp_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
