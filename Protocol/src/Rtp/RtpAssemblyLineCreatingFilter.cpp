/*
 * Gives each RTP or SRTP container a buffer large enough for the finished packet and attaches it
 * as the assembly line. The size is worked out first, then picks the source of the buffer, and the
 * line's info records how much header space was set aside. RtpAssemblyLineInitializingFilter reads
 * that record to place the copied bytes, so this stage must run before it.
 */
#include "Rtp/RtpAssemblyLineCreatingFilter.h"

#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {

RtpAssemblyLineCreatingFilter::RtpAssemblyLineCreatingFilter(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                             bool reserveRtpHeader, size_t additionalBufferSize)
    : bufferFactory_(std::move(bufferFactory)),
      reserveRtpHeader_(reserveRtpHeader),
      additionalBufferSize_(additionalBufferSize),
      smallLines_(kSmallLineCapacity, kKeptLineBytes),
      largeLines_(kLargeLineCapacity, kKeptLineBytes) {}

void RtpAssemblyLineCreatingFilter::Print(std::ostream* stream) const {
    *stream << "RtpAssemblyLineCreatingFilter[additionalBufferSize=" << additionalBufferSize_ << "]";
}

void RtpAssemblyLineCreatingFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                                const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    // A reference into the container, not to be used once the container has been moved to the
    // sink.
    const std::shared_ptr<pipeline::Payload>& packet = container.payload;
    if (packet == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(packet->GetMediaType())) {
        sink(std::move(container));
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& packetInfo = packet->GetPayloadInfo().GetRtpInfo();
    // A count above 15 cannot be written in the header's four bits; the header space never holds more.
    const uint8_t sourceCount =
        std::min<uint8_t>(packetInfo.contributingSrcCount, pipeline::rtp::RtpPayloadInfo::kMaximumContributingSources);
    // Four bytes for each contributing source: two sources give 12 + 8 = 20. Without a reserve the
    // space is 0, which tells the initializing stage to copy from the packet's first byte.
    const size_t headerSpace = reserveRtpHeader_ ? kFixedHeaderSize + 4 * size_t{sourceCount} : 0;
    const size_t size = headerSpace + packet->GetBuffer2().GetTotalSize() + additionalBufferSize_;
    // The limits are inclusive: 256 bytes still fit a small line, 257 to 2048 take a large one,
    // and 2049 goes to the factory. With 20 bytes of header space, 160 of data and 30 additional,
    // the size is 210 and the line is small.
    memory::Buffer2 buffer = size <= kSmallLineCapacity ? smallLines_.CreateBuffer2(size)
                             : size <= kLargeLineCapacity
                                 ? largeLines_.CreateBuffer2(size)
                                 : bufferFactory_->CreateBuffer2(size, bufferFactory_->CalculateBufferCapacity(size));

    // Only these fields are taken over; the packet's extension, padding and footer values are left
    // for the initializing stage to decide.
    pipeline::rtp::RtpPayloadInfo lineInfo;
    lineInfo.type = packetInfo.type;
    lineInfo.contributingSrcCount = sourceCount;
    lineInfo.contributingSrcs = packetInfo.contributingSrcs;
    lineInfo.headerSize = static_cast<uint32_t>(headerSpace);
    pipeline::PayloadBuilder builder;
    builder.WithPayload(packet, std::move(buffer))
        .WithPayloadInfo(pipeline::PayloadInfo(lineInfo, packet->GetMediaType()));
    container.assemblyLinePayload = builder.BuildPayloadWithMoving();
    // The container alone holds the line: the stages that fill it may rewrite it in place.
    pipeline::PayloadRewriter::HandOver(*container.assemblyLinePayload);
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
