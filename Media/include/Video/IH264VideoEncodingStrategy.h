#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace video {

// An H.264 encoder (software or the platform's) as the encoder filter drives it. Output may come
// during EncodeFrame or later on another thread.
class IH264VideoEncodingStrategy {
public:
    using EncodedOutputCallback = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    virtual ~IH264VideoEncodingStrategy() = default;

    virtual void Initialize(const pipeline::video::Dimensions& dimensions,
                            const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                            const pipeline::FramesPerSecond& framesPerSecond, const system::BitsPerSecond& bitRate) = 0;
    virtual void Deinitialize() = 0;
    virtual void EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                             const EncodedOutputCallback& callback) = 0;
    // The next encoded frame is an IDR picture.
    virtual void RequestKeyFrame() = 0;
    virtual void SetAspectRatio(const boost::optional<pipeline::video::Dimensions>& aspectRatio) = 0;
    virtual void SetTargetBitRate(const system::BitsPerSecond& bitRate) = 0;
    virtual void SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) = 0;
    // An empty optional keeps the current callback.
    virtual void SetErrorCallback(const boost::optional<ErrorCallback>& callback) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
