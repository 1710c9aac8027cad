#pragma once

#include "Pipeline/PayloadFlows.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace pipeline {
template <typename T>
class IPayloadPipeline2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class Sdp;
class SdpAdjuster;
class SdpBuilderFactory;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// The steps every stage's Create shares.
class StageHelper {
public:
    static constexpr size_t kCnameLength = 16;

    static std::string CreateCname(const random::AlphaNumericRandomStringGenerator& generator);
    // The text of an MPEG-TS stream's one-section description made from the source's media type, first
    // clock rate and label, under the output SSRC with a new CNAME.
    static std::string WriteMpegTsDescription(const std::shared_ptr<webrtc::IStreamSubscription>& source,
                                              uint32_t outputSsrc, protocol::sdp::XSdpOriginationValueType origination,
                                              const random::AlphaNumericRandomStringGenerator& generator);
    // The input's description with the SSRC replaced; fails the check (logged, TavrinException) unless
    // the description, and the builder made from it, hold exactly one media section.
    static std::shared_ptr<protocol::sdp::Sdp> CopyDescriptionWithSsrc(
        const protocol::sdp::SdpBuilderFactory& sdpBuilderFactory, const protocol::sdp::SdpAdjuster& sdpAdjuster,
        const std::shared_ptr<protocol::sdp::Sdp>& input, protocol::sdp::SdpMediaSsrc ssrc);
    // Routes the subscription's payloads into the pipeline, which the subscription keeps alive; the
    // handler holds the pipeline weakly, so payloads after its end are ignored.
    static void AttachPipeline(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline, std::string name);
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
