/*
 * A filter step that copies selected control payloads to an RTP message source on their way to the
 * next sink.
 */
#include "StreamOriginControlPacketPublisher.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

namespace tavrin {
namespace media {

StreamOriginControlPacketPublisher::StreamOriginControlPacketPublisher(
    const std::shared_ptr<protocol::rtp::IRtpMessageSource>& rtpMessageSource,
    const std::vector<pipeline::control::ControlPayloadType>& controlPayloadTypes)
    : rtpMessageSource_(rtpMessageSource),
      controlPayloadTypes_(controlPayloadTypes.begin(), controlPayloadTypes.end()) {
    // Throwing here lets ApplyFilter use the source without a null check of its own.
    TAVRIN_CHECK_AT_LEVEL(rtpMessageSource_ != nullptr, logging::LogLevel::Warn, "No valid stream origin received");
}

void StreamOriginControlPacketPublisher::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                     const pipeline::SharedPayloadSinkHandler& sink) {
    // The media type is tested first, so control information is read from control payloads and no
    // others.
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        controlPayloadTypes_.count(payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType()) != 0) {
        rtpMessageSource_->PublishRtpMessage(payload);
    }
    // Stands outside the condition: a payload that was published still continues down the flow.
    sink(payload);
}

void StreamOriginControlPacketPublisher::Print(std::ostream* stream) const {
    *stream << "StreamOriginControlPacketPublisher[]";
}

}  // namespace media
}  // namespace tavrin
