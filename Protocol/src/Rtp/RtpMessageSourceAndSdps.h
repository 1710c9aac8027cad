#pragma once

#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Rtp/RtpKeychainSetter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// One registered receive source: the stream it feeds, the three SDP media of its pipeline, the
// keychain setter and the receive pipeline.
struct RtpMessageSourceAndSdps {
    using PipelineType = pipeline::IPayloadPipeline2<const std::shared_ptr<pipeline::Payload>&>;

    sdp::SdpMediaValueType SdpMediaType = sdp::SdpMediaValueType::kUnknown;
    std::shared_ptr<IRtpMessageSourceWithFeedback> MessageSource;
    std::shared_ptr<sdp::SdpMedia> StreamSdpMedia;
    std::shared_ptr<sdp::SdpMedia> LocalSdpMedia;
    std::shared_ptr<sdp::SdpMedia> RemoteSdpMedia;
    std::shared_ptr<RtpKeychainSetter> KeychainSetter;
    std::shared_ptr<PipelineType> Pipeline;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
