#pragma once

#include "Webrtc/IStreamTranscoderFactory.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace stream {
namespace transcoder {
class Factory;

// Converts published streams into the encoded copies that a multi-bit-rate description asks for.
class WebrtcFactory final : public webrtc::IStreamTranscoderFactory {
public:
    WebrtcFactory(const std::shared_ptr<media::stream::transcoder::Factory>& factory,
                  const std::shared_ptr<logging::Logger>& logger)
        : factory_(factory), logger_(logger) {}

    // Fails: no encoder can be made yet.
    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(
        const std::shared_ptr<webrtc::IStream>& stream, const protocol::sdp::SdpXMultiBitRateParameters& parameters,
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const override;

    const std::shared_ptr<media::stream::transcoder::Factory>& GetFactory() const { return factory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<media::stream::transcoder::Factory> factory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
