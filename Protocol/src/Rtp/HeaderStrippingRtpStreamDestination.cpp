/*
 * Cuts the bytes counted by headerSize off the front of RTP and SRTP packets and passes the rest
 * on. The data and the payload info have to change together, because headerSize tells where the
 * data's next part starts. The result goes either into the incoming payload object or into a new
 * one, depending on whether that object may be rewritten.
 */
#include "Rtp/HeaderStrippingRtpStreamDestination.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {

HeaderStrippingRtpStreamDestination::HeaderStrippingRtpStreamDestination(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : payloadFactory_(std::move(payloadFactory)) {}

void HeaderStrippingRtpStreamDestination::Print(std::ostream* stream) const {
    *stream << "HeaderStrippingRtpStreamDestination[]";
}

void HeaderStrippingRtpStreamDestination::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // Null and non-RTP payloads go on untouched; the null test comes first because the media type
    // is read from the payload.
    if (payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(payload->GetMediaType())) {
        sink(payload);
        return;
    }
    // Decrypted packets come without their header: passed on before the info is copied.
    if (payload->GetPayloadInfo().GetRtpInfo().headerSize == 0) {
        sink(payload);
        return;
    }
    // This is a copy, so the change to headerSize below does not touch the payload's own info
    // until the rewriter or builder applies it.
    pipeline::rtp::RtpPayloadInfo info = payload->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    if (data.GetTotalSize() < info.headerSize) {
        // The receive path never makes such a packet; it is dropped rather than read past its end.
        TAVRIN_DEBUG_ASSERT(false, "Received RTP data of [" << data.GetTotalSize()
                                                            << "] bytes is shorter than its header [" << info.headerSize
                                                            << "]; packet dropped");
        return;
    }
    // A 100-byte packet with a 12-byte header gives a view at offset 12 of length 88. The size
    // check above keeps the unsigned subtraction from wrapping; equal sizes give an empty view.
    memory::Buffer2 stripped(
        memory::Buffer2View<const uint8_t*>(data, info.headerSize, data.GetTotalSize() - info.headerSize));
    // Must match the cut data. A payload that passes here a second time then takes the early exit
    // and loses no further bytes.
    info.headerSize = 0;
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        pipeline::PayloadRewriter(payload)
            .WithMediaData(std::move(stripped))
            .WithPayloadInfo(pipeline::PayloadInfo(info, payload->GetMediaType()));
        sink(payload);
        return;
    }
    // The incoming payload may not be changed here, so a new one is built from it with the
    // stripped data and the updated info.
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload, std::move(stripped))
        .WithPayloadInfo(pipeline::PayloadInfo(info, payload->GetMediaType()));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
