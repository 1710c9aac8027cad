#pragma once

#include "Media/Video/H264EncodingStrategyOptions.h"
#include "Media/Video/H264VideoEncodingUtilities.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"

#include <atomic>
#include <memory>

class ISVCEncoder;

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

class IOpenH264Logger;

// Encodes I420, NV12 or YV12 frames, cut to the aspect ratio around their centre, as single-slice
// H.264 Baseline with OpenH264; every NAL unit becomes a payload, the parameter sets in front of
// every IDR slice. Used from one thread at a time; output comes inside EncodeFrame. Each frame reaches
// the encoder with its presentation time in milliseconds since the first frame's (frames without one
// a frame duration after the last), and the target bit-rate never exceeds the maximum the encoder holds.
class OpenH264VideoEncodingStrategy final : public IH264VideoEncodingStrategy {
public:
    OpenH264VideoEncodingStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                  const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                  const std::shared_ptr<const H264VideoEncodingUtilities>& utilities,
                                  const std::shared_ptr<logging::Logger>& logger,
                                  const std::shared_ptr<const IOpenH264Logger>& openH264Logger);
    ~OpenH264VideoEncodingStrategy() override;

    void Initialize(const pipeline::video::Dimensions& dimensions,
                    const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                    const pipeline::FramesPerSecond& framesPerSecond, const system::BitsPerSecond& bitRate) override;
    void Deinitialize() override;
    void EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload, const EncodedOutputCallback& callback) override;
    void RequestKeyFrame() override;
    void SetAspectRatio(const boost::optional<pipeline::video::Dimensions>& aspectRatio) override;
    void SetTargetBitRate(const system::BitsPerSecond& bitRate) override;
    void SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) override;
    void SetErrorCallback(const boost::optional<ErrorCallback>& callback) override;

    // The centre of a w x h frame that has the aspect ratio, with even cut sides.
    static pipeline::video::Dimensions CutToAspectRatio(const pipeline::video::Dimensions& dimensions,
                                                        const pipeline::video::Dimensions& aspectRatio);

private:
    bool InitializeInternal(const H264EncodingStrategyOptions& options);
    // False, reported through the error callback, when the encoder refused it.
    bool SetBitRateInternal(int bitRate);
    bool SetMaxBitRateInternal(int maximum);
    // The time stamp handed to the encoder with the frame.
    int64_t TimeStampMilliseconds(const pipeline::Payload& payload);
    void DestroyEncoder();

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const H264VideoEncodingUtilities> utilities_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const IOpenH264Logger> openH264Logger_;
    ISVCEncoder* encoder_ = nullptr;
    H264EncodingStrategyOptions options_;
    // The maximum bit-rate the encoder holds; the last time stamp it was given (-1: none yet) and the
    // presentation time that time stamp 0 stands for.
    int maximumBitRate_ = 0;
    int64_t lastTimeStampMilliseconds_ = -1;
    bool hasTimeBase_ = false;
    int64_t timeBaseMilliseconds_ = 0;
    std::atomic<bool> keyFrameRequested_{false};
    H264VideoEncodingUtilities::ParameterSet sequenceParameterSet_;
    H264VideoEncodingUtilities::ParameterSet pictureParameterSet_;
    ErrorCallback errorCallback_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
