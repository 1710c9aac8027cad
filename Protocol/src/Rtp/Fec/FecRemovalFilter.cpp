/*
 * Filters a stream one payload at a time: FEC payloads end here, and everything else goes on to
 * the sink exactly once. An encoded media payload with a readable origin number in its header
 * extension is rebuilt under that number first. Whatever prevents the renumbering leads to the
 * payload being forwarded unchanged, not dropped.
 */
#include "Rtp/Fec/FecRemovalFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

FecRemovalFilter::FecRemovalFilter(std::unordered_set<sdp::SdpRtpPayloadType> encodedMediaPacketTypes,
                                   sdp::SdpRtpPayloadType redPacketType, sdp::SdpRtpPayloadType fecPacketType,
                                   parsing::RtpHeaderExtensionReader rtpHeaderExtensionReader)
    : encodedMediaPacketTypes_(std::move(encodedMediaPacketTypes)),
      redPacketType_(redPacketType),
      fecPacketType_(fecPacketType),
      rtpHeaderExtensionReader_(std::move(rtpHeaderExtensionReader)) {}

void FecRemovalFilter::Print(std::ostream* stream) const {
    *stream << "FecRemovalFilter[encodedMediaPacketTypes_=[";
    const char* separator = "";
    // The separator is empty before the first type only, so two types print as "96, 97". The set
    // is unordered, so the order may vary.
    for (const auto type : encodedMediaPacketTypes_) {
        *stream << separator << type;
        separator = ", ";
    }
    *stream << "], fecPacketType_=" << fecPacketType_ << "]";
}

void FecRemovalFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                   const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const pipeline::Payload& payload = *container.payload;
    // Must precede the calls below, which treat the payload as RTP and read its RTP info.
    if (payload.GetMediaType() != pipeline::MediaType::kRtp) {
        sink(std::move(container));
        return;
    }
    // Returning without calling the sink is what drops the payload.
    if (FecUtilities::IsFecPacket(payload, redPacketType_, fecPacketType_)) {
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
    // Renumbering needs an encoded media type, an extension to search and data held as a Buffer2
    // to read it from.
    if (encodedMediaPacketTypes_.count(info.type) == 0 || info.extensionHeaderSize == 0 ||
        !payload.HasMediaDataAsBuffer2()) {
        sink(std::move(container));
        return;
    }
    parsing::RtpHeaderExtension extension;
    if (!rtpHeaderExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(payload.GetBuffer2()),
                                           info.extensionHeaderSize, nullptr, &extension)) {
        // The message reader framed this block when the packet arrived.
        TAVRIN_DEBUG_ASSERT(false, "Unable to read the header extension of [" << info.extensionHeaderSize
                                                                              << "] bytes that the payload announces");
        sink(std::move(container));
        return;
    }
    // The first element of kind kOriSeq decides the outcome, and both ways out of its handling end
    // the loop.
    for (const auto& element : extension.elements) {
        if (!element.hasKind || element.kind != sdp::HeaderExtensionElementDataType::kOriSeq) {
            continue;
        }
        if (!element.hasValue) {
            TAVRIN_DEBUG_ASSERT(false, "dynamic cast to OriginSequenceNumberData failed");
            break;
        }
        // Starts from the current payload and sets just the number: one that arrived as 503 with
        // origin number 500 leaves as 500.
        pipeline::PayloadBuilder builder(container.payload);
        builder.WithSequenceNumber(element.value);
        // The references payload and info still point to the payload replaced here, so neither may
        // be used from this point on.
        container.payload = builder.BuildPayloadWithMoving();
        break;
    }
    sink(std::move(container));
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
