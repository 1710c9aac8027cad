#pragma once

#include "Rtp/IRtpStreamSourcePipelineParametersFactory.h"

namespace tavrin {
namespace protocol {
namespace rtp {

// The client's sets: the description's values over the client defaults, smart jitter buffer off.
class RtpStreamSourcePipelineParametersFactoryClient final : public IRtpStreamSourcePipelineParametersFactory {
public:
    std::shared_ptr<const IRtpStreamSourcePipelineParameters> CreateFromSdp(
        const std::shared_ptr<sdp::SdpMedia>& media) const override;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
