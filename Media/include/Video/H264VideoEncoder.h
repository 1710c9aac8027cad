#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class IH264VideoEncodingStrategy;

// Encodes raw I420 or NV12 frames into H.264 payloads (one NAL unit each) through an encoding
// strategy. Initializes it on the first frame and again when the frame size changes; applies
// key-frame requests (at most one per third of a second of frames), bit-rate limits and frame-rate
// changes that arrive as control payloads. Must be owned by a shared pointer.
class H264VideoEncoder final : public pipeline::ISharedPayloadFilter {
public:
    // An aspect ratio with a zero width or height fails with TavrinException.
    H264VideoEncoder(const std::shared_ptr<logging::Logger>& logger,
                     const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                     const pipeline::PayloadIdentifier& ssrc,
                     const std::shared_ptr<IH264VideoEncodingStrategy>& h264VideoEncodingStrategy,
                     const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                     const system::BitsPerSecond& bitRate, const pipeline::FramesPerSecond& framesPerSecond,
                     bool setRtpTimeStamps);
    // Deinitializes the strategy if it was started.
    ~H264VideoEncoder() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void HandleControl(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);
    void ForwardEncoded(const std::shared_ptr<pipeline::Payload>& encoded,
                        const pipeline::SharedPayloadSinkHandler& sink);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const pipeline::PayloadIdentifier ssrc_;
    const std::shared_ptr<IH264VideoEncodingStrategy> h264VideoEncodingStrategy_;
    const bool setRtpTimeStamps_;
    const boost::optional<pipeline::video::Dimensions> aspectRatio_;
    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<uint64_t> nextSequenceNumber_{0};
    uint64_t lastKeyFrameSequenceNumber_ = 0;
    pipeline::video::Dimensions dimensions_{480, 360};
    system::BitsPerSecond bitRate_;
    std::atomic<uint64_t> requestedBitRate_;
    uint64_t framesPerSecond_;
    std::atomic<uint64_t> requestedFramesPerSecond_;
    std::atomic<bool> keyFrameRequested_{false};
    threading::ThreadAsserter threadAsserter_;
    threading::SafeStartStop startStop_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
