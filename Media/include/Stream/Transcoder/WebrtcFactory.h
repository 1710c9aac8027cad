#pragma once

#include "Media/Stream/Transcoder/Options.h"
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

// Converts published streams into the layers that a multi-bit-rate description asks for: the
// layer's x-mbr parameters become transcoder options (video unless the protocol is an audio one),
// with the bit rates shared with FEC when the remote section offers red and ulpfec.
class WebrtcFactory final : public webrtc::IStreamTranscoderFactory {
public:
    static constexpr pipeline::MediaProtocol kDefaultOutputMediaProtocol = pipeline::MediaProtocol::kH264;
    static constexpr uint64_t kDefaultBitrate = 758888;
    // Bit rates are divided by this when FEC is on and its redundancy ratio is not given.
    static constexpr double kDefaultFecDivisor = 1.2;

    WebrtcFactory(const std::shared_ptr<media::stream::transcoder::Factory>& factory,
                  const std::shared_ptr<logging::Logger>& logger)
        : factory_(factory), logger_(logger) {}

    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(
        const std::shared_ptr<webrtc::IStream>& stream, const protocol::sdp::SdpXMultiBitRateParameters& parameters,
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const override;

    // The options of one layer; "TAVRIN_PLAYOUT_BUFFER_OVERRIDE" is read on each call.
    Options CreateOptions(const protocol::sdp::SdpXMultiBitRateParameters& parameters,
                          const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const;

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
