#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

HeaderExtensionElementRemovingFilter::HeaderExtensionElementRemovingFilter(
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const parsing::RtpHeaderExtensionReader& headerExtensionReader,
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap,
    std::vector<sdp::HeaderExtensionElementDataType> removed, const char* name)
    : extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
      headerExtensionReader_(headerExtensionReader),
      headerExtensionMap_(headerExtensionMap),
      removed_(std::move(removed)),
      name_(name) {}

void HeaderExtensionElementRemovingFilter::Print(std::ostream* stream) const {
    *stream << name_;
}

void HeaderExtensionElementRemovingFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (removed_.empty() || payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp ||
        payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize == 0) {
        sink(payload);
        return;
    }
    const size_t extensionSize = payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    const size_t dataSize = payload->GetBuffer2().GetTotalSize();
    if (extensionSize > dataSize) {
        TAVRIN_DEBUG_ASSERT(false, "Encountered a corrupt packet of size ["
                                       << dataSize << "] and nominal header extension size [" << extensionSize
                                       << "], full payload [" << *payload << "]");
        return;
    }
    parsing::RtpHeaderExtension read;
    if (!headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()), extensionSize,
                                        nullptr, &read)) {
        sink(payload);
        return;
    }
    parsing::RtpHeaderExtensionBuilder builder(headerExtensionMap_);
    builder.WithHeaderExtension(std::move(read));
    for (const sdp::HeaderExtensionElementDataType element : removed_) {
        builder.WithoutElement(element);
    }
    parsing::RtpHeaderExtension extension;
    std::shared_ptr<pipeline::Payload> built;
    if (!builder.TryBuildHeaderExtension(&extension) || !extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder()
                                                             .WithPayload(payload)
                                                             .WithHeaderExtension(extension)
                                                             .TryBuildPayload(&built)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to build payload with updated header extension. Input payload [" << *payload << "]");
        return;
    }
    sink(built);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
