/*
 * Marks media payloads as RTP with one payload type and passes control payloads on untouched. The
 * payload info is made once in the constructor and reused for each media payload, which is either
 * relabelled in place or passed on as a newly built one. Only the media type and info are set
 * here; no header bytes are written.
 */
#include "Protocol/Rtp/RtpEncoderFilter.h"

#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpEncoderFilter::RtpEncoderFilter(uint8_t payloadType, std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : payloadType_(payloadType),
      payloadFactory_(std::move(payloadFactory)),
      rtpPayloadInfo_(MakeRtpPayloadInfo(payloadType)) {}

pipeline::PayloadInfo RtpEncoderFilter::MakeRtpPayloadInfo(uint8_t payloadType) {
    pipeline::rtp::RtpPayloadInfo info;
    // Only the type is set; the other RTP fields, such as the header size, keep the defaults of
    // RtpPayloadInfo.
    info.type = payloadType;
    return pipeline::PayloadInfo(info, pipeline::MediaType::kRtp);
}

void RtpEncoderFilter::Print(std::ostream* stream) const {
    *stream << "RtpEncoderFilter[RtpPayloadType=" << static_cast<unsigned>(payloadType_) << "]";
}

void RtpEncoderFilter::ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                                   const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        // Encoded where it lies, still handed over: the stream it reaches ends the hand-over unless a
        // single subscriber takes it.
        pipeline::PayloadRewriter(payload).WithMediaType(pipeline::MediaType::kRtp).WithPayloadInfo(rtpPayloadInfo_);
        sink(payload);
        return;
    }
    // A payload that cannot be rewritten gets the same two settings through a builder, and the
    // sink receives the built payload instead.
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaType(pipeline::MediaType::kRtp).WithPayloadInfo(rtpPayloadInfo_);
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
