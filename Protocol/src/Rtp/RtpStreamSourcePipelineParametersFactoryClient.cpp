/*
 * Builds the parameter set of one receive pipeline from its media description, as a new shared
 * object on each call, read-only to the caller.
 */
#include "Rtp/RtpStreamSourcePipelineParametersFactoryClient.h"

#include "Rtp/RtpStreamSourcePipelineParameters.h"

namespace tavrin {
namespace protocol {
namespace rtp {

std::shared_ptr<const IRtpStreamSourcePipelineParameters> RtpStreamSourcePipelineParametersFactoryClient::CreateFromSdp(
    const std::shared_ptr<sdp::SdpMedia>& media) const {
    return std::make_shared<RtpStreamSourcePipelineParameters>(media);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
