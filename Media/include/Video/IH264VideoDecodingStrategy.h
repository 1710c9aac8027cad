#pragma once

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

// An H.264 decoder (software or the platform's) as the decoder filter drives it. Output may come
// during DecodeFrame or later on another thread.
class IH264VideoDecodingStrategy {
public:
    using OutputCallback = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    virtual ~IH264VideoDecodingStrategy() = default;

    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload, const OutputCallback& callback) = 0;
    // At the end of a stream: gives out, before returning, every picture the decoder still holds back
    // (for reordering, or for want of the next input); decoding may go on with a new key frame.
    virtual void Flush(const OutputCallback& callback) = 0;
    // An empty optional keeps the current callback.
    virtual void SetErrorCallback(const boost::optional<ErrorCallback>& callback) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
