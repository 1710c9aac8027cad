#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace pipeline {
namespace video {

// Keeps video from a decoder until it can be decoded: starts waiting for a key frame and replaces each
// video payload dropped meanwhile by a RequiresKeyFrame control payload. A RequiresKeyFrame control
// payload puts it back into waiting. Called on its pipeline's thread only.
class DropPayloadsWhileWaitingForKeyFrameFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::seconds kLogInterval{2};

    DropPayloadsWhileWaitingForKeyFrameFilter(std::shared_ptr<const ControlPacketFactory> controlPacketFactory,
                                              std::shared_ptr<logging::Logger> logger);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    bool waitingForKeyFrame_ = true;
};

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
