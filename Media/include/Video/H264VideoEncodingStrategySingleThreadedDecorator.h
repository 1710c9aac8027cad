#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

// Forwards every call to the strategy it wraps, logging (never refusing) a call that comes from
// another thread than the first one. Deinitialize may come from any thread.
class H264VideoEncodingStrategySingleThreadedDecorator final : public IH264VideoEncodingStrategy {
public:
    H264VideoEncodingStrategySingleThreadedDecorator(const std::shared_ptr<IH264VideoEncodingStrategy>& strategy,
                                                     const std::shared_ptr<logging::Logger>& logger);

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

private:
    const std::shared_ptr<IH264VideoEncodingStrategy> strategy_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
