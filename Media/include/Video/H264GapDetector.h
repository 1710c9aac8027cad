#pragma once

#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Watches the frame numbers of H.264 NAL units on their way to the decoder. A gap means a lost
// reference picture: every H.264 payload is then dropped, each with a key-frame request, until the
// next payload marked as a key frame.
class H264GapDetector final : public pipeline::ISharedPayloadFilter {
public:
    H264GapDetector(const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                    const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void HandleRegularFrame(pipeline::SharedPayloadFlow payload, int64_t frameNumber,
                            const pipeline::SharedPayloadSinkHandler& sink);
    void RequestKeyFrame(const pipeline::SharedPayloadSinkHandler& sink) const;

    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // -1 when there is none since construction or the last key frame.
    int64_t lastFrameNumber_ = -1;
    bool isGapDetected_ = false;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
