#include "Rtp/AbsoluteSendTimeHeaderExtensionRemovingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

AbsoluteSendTimeHeaderExtensionRemovingFilter::AbsoluteSendTimeHeaderExtensionRemovingFilter(
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap,
    std::vector<sdp::HeaderExtensionElementDataType> removed)
    : extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
      extensionMap_(extensionMap ? std::move(extensionMap) : parsing::RtpHeaderExtensionMap::CreateDefault()),
      headerExtensionReader_(parsing::RtpHeaderExtensionReaderFactory(extensionMap_).GetHeaderExtensionReader()),
      logger_(logger),
      removed_(std::move(removed)) {}

void AbsoluteSendTimeHeaderExtensionRemovingFilter::Print(std::ostream* stream) const {
    *stream << "AbsoluteSendTimeHeaderExtensionRemovingFilter";
}

void AbsoluteSendTimeHeaderExtensionRemovingFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (removed_.empty() || payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(payload);
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    if (info.extensionHeaderSize == 0) {
        sink(payload);
        return;
    }
    const memory::Buffer2& data = payload->GetBuffer2();
    if (data.GetTotalSize() < info.extensionHeaderSize) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Encountered a corrupt packet of size [" << data.GetTotalSize()
            << "] and nominal header extension size [" << info.extensionHeaderSize << "], full payload [" << *payload
            << "]";
        return;
    }
    parsing::RtpHeaderExtension extension;
    if (!headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(data), info.extensionHeaderSize, nullptr,
                                        &extension)) {
        sink(payload);
        return;
    }
    parsing::RtpHeaderExtensionBuilder builder(extensionMap_);
    builder.WithHeaderExtension(std::move(extension));
    for (const sdp::HeaderExtensionElementDataType element : removed_) {
        builder.WithoutElement(element);
    }
    parsing::RtpHeaderExtension rebuilt;
    std::shared_ptr<pipeline::Payload> stripped;
    auto payloadBuilder = extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder();
    if (!builder.TryBuildHeaderExtension(&rebuilt) ||
        !payloadBuilder.WithPayload(payload).WithHeaderExtension(rebuilt).TryBuildPayload(&stripped)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
        return;
    }
    sink(stripped);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
