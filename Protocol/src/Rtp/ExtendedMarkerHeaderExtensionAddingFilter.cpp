/*
 * Rebuilds an outgoing RTP packet so that its header extension also carries the payload's extended
 * marker. ApplyFilter reads the existing extension into a builder, adds the marker element, and
 * has a second builder combine the result with the payload. Packets without a marker, null
 * payloads and other media types, including packets already marked SRTP, pass through unchanged.
 */
#include "Rtp/ExtendedMarkerHeaderExtensionAddingFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/HeaderExtensionBytes.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

ExtendedMarkerHeaderExtensionAddingFilter::ExtendedMarkerHeaderExtensionAddingFilter(
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const parsing::RtpHeaderExtensionReader& headerExtensionReader,
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap)
    : extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
      headerExtensionReader_(headerExtensionReader),
      headerExtensionMap_(headerExtensionMap) {}

void ExtendedMarkerHeaderExtensionAddingFilter::Print(std::ostream* stream) const {
    *stream << "ExtendedMarkerHeaderExtensionAddingFilter[]";
}

void ExtendedMarkerHeaderExtensionAddingFilter::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const std::shared_ptr<pipeline::Payload>& payload = container.payload;
    if (payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp ||
        payload->GetExtendedMarker() == pipeline::ExtendedMediaMarker::kNone) {
        sink(std::move(container));
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    // Starts empty, and stays so when the packet has no extension; the marker is then the only
    // element.
    parsing::RtpHeaderExtensionBuilder builder(headerExtensionMap_);
    if (info.extensionHeaderSize != 0) {
        parsing::RtpHeaderExtension read;
        // A failed read does not end the method: after the assert the builder goes on without the
        // old elements, so the rebuilt extension holds just the marker.
        if (headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()),
                                           info.extensionHeaderSize, nullptr, &read)) {
            builder.WithHeaderExtension(std::move(read));
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Unable to read header extension buffer ["
                                           << HeaderExtensionBytes::HexOfFirstBytes(*payload, info.extensionHeaderSize)
                                           << "] from payload [" << *payload << "]");
        }
    }
    // The marker is narrowed to one byte, the data size that kPotentialSizeAdded allows for.
    builder.WithElement(sdp::HeaderExtensionElementDataType::kExtMarker,
                        static_cast<uint8_t>(payload->GetExtendedMarker()));
    parsing::RtpHeaderExtension extension;
    std::shared_ptr<pipeline::Payload> built;
    // The payload is built only if the extension was. When either step fails the packet is
    // dropped, not sent without its marker.
    if (!builder.TryBuildHeaderExtension(&extension) || !extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder()
                                                             .WithPayload(payload)
                                                             .WithHeaderExtension(extension)
                                                             .TryBuildPayload(&built)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to build payload with updated header extension. Input payload [" << *payload << "]");
        return;
    }
    // The container is changed only after success. The name payload is a reference to this member
    // and now means the new packet, while info belongs to the old one and must not be used from
    // here on.
    container.payload = std::move(built);
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
