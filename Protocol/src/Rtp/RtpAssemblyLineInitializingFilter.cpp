/*
 * Fills an open assembly line with the wanted part of the incoming packet. ApplyFilter reads the
 * reserved header space from the line's info, turns the copy extent into a start and an end within
 * the source, then has the updater resize the line, copy the bytes and store the matching RTP
 * info. The incoming packet itself stays in the container beside the line.
 */
#include "Rtp/RtpAssemblyLineInitializingFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {

RtpAssemblyLineInitializingFilter::RtpAssemblyLineInitializingFilter(
    CopyExtent copyExtent, bool keepFooterSize, bool keepPadding, bool keepExtensionHeaderSize, bool keepHeaderSize,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : copyExtent_(copyExtent),
      keepFooterSize_(keepFooterSize),
      keepPadding_(keepPadding),
      keepExtensionHeaderSize_(keepExtensionHeaderSize),
      keepHeaderSize_(keepHeaderSize),
      payloadFactory_(std::move(payloadFactory)) {}

void RtpAssemblyLineInitializingFilter::Print(std::ostream* stream) const {
    *stream << "RtpAssemblyLineInitializingFilter[]";
}

void RtpAssemblyLineInitializingFilter::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    // Held by the container, which this stage passes on untouched but for its line.
    const std::shared_ptr<pipeline::Payload>& packet = container.payload;
    if (packet == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(packet->GetMediaType())) {
        sink(std::move(container));
        return;
    }
    // Reached only by RTP and SRTP packets, so those need a line opened by an earlier stage; other
    // containers have already passed.
    TAVRIN_CHECK(RtpAssemblyLineUtilities::IsOpen(container),
                 "assemblyLinePayload doesn't exist. It must be created before initializing");
    const memory::Buffer2& source = packet->GetBuffer2();
    const pipeline::rtp::RtpPayloadInfo& sourceInfo = packet->GetPayloadInfo().GetRtpInfo();
    const uint32_t reserved = (*container.assemblyLinePayload)->GetPayloadInfo().GetRtpInfo().headerSize;

    // Positions are computed in 64 bits and kept within the source, whatever its info claims.
    const uint64_t sourceSize = source.GetTotalSize();
    // With reserved space the source's own header is skipped, as the line has room for its own;
    // without it the copy begins at byte 0 and takes the header along.
    const uint64_t start = std::min<uint64_t>(reserved != 0 ? sourceInfo.headerSize : 0, sourceSize);
    uint64_t end = 0;
    switch (copyExtent_) {
        case CopyExtent::kThroughHeader:
            end = sourceInfo.headerSize;
            break;
        case CopyExtent::kThroughHeaderExtension:
            // Widened before adding, so that two large 32-bit sizes cannot wrap around.
            end = uint64_t{sourceInfo.headerSize} + sourceInfo.extensionHeaderSize;
            break;
        case CopyExtent::kThroughPayload:
            // A footer size larger than the whole source gives 0 instead of an unsigned underflow.
            end = sourceSize >= sourceInfo.footerSize ? sourceSize - sourceInfo.footerSize : 0;
            break;
        case CopyExtent::kThroughFooter:
            end = sourceSize;
            break;
    }
    end = std::min(end, sourceSize);
    // An end before the start copies nothing. For example, a 200-byte source with a 12-byte header
    // and a 10-byte footer, copied through the payload behind 12 reserved bytes, has start 12, end
    // 190 and length 178, so the line becomes 190 bytes long.
    const size_t length = end < start ? 0 : static_cast<size_t>(end - start);

    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(payloadFactory_, &container);
    updater.WithSize(size_t{reserved} + length).WithCopiedData(reserved, source, static_cast<size_t>(start), length);
    auto infoUpdater = updater.UsingUpdatedRtpInfo(payloadFactory_);
    // Reserved space takes precedence over keepHeaderSize_, which matters only when nothing was
    // reserved.
    infoUpdater.rtpInfo.headerSize = reserved != 0 ? reserved : (keepHeaderSize_ ? sourceInfo.headerSize : 0);
    // The keep flags are independent of copyExtent_, so whoever constructs the filter must choose
    // them to match the bytes that are copied.
    infoUpdater.rtpInfo.extensionHeaderSize = keepExtensionHeaderSize_ ? sourceInfo.extensionHeaderSize : 0;
    infoUpdater.rtpInfo.padding = keepPadding_ && sourceInfo.padding;
    infoUpdater.rtpInfo.footerSize = keepFooterSize_ ? sourceInfo.footerSize : 0;
    infoUpdater.UpdateAssemblyLinePayload();
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
