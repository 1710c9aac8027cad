#pragma once

#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Encoded copies of a local stream, one per multi-bit-rate section a remote description asks for.
class IStreamTranscoderFactory {
public:
    virtual ~IStreamTranscoderFactory() = default;

    virtual std::shared_ptr<IStreamOrigin> ConvertStream(
        const std::shared_ptr<IStream>& stream, const protocol::sdp::SdpXMultiBitRateParameters& parameters,
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
