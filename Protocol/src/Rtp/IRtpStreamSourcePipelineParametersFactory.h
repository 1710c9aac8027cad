#pragma once

#include "Protocol/Sdp/SdpMedia.h"
#include "Rtp/IRtpStreamSourcePipelineParameters.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The parameter set of a receive pipeline from the stream's own media description; a new set on
// every call. Any thread.
class IRtpStreamSourcePipelineParametersFactory {
public:
    virtual ~IRtpStreamSourcePipelineParametersFactory() = default;

    virtual std::shared_ptr<const IRtpStreamSourcePipelineParameters> CreateFromSdp(
        const std::shared_ptr<sdp::SdpMedia>& media) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
