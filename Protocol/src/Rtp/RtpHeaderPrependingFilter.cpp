/*
 * Rebuilds the RTP header block of a payload from its fields and sends on a new payload that
 * starts with it. A null payload is dropped, and one that needs no header or cannot take one goes
 * to the sink as it came.
 */
#include "Rtp/RtpHeaderPrependingFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Rtp/RtpHeaderFromPayload.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpHeaderPrependingFilter::RtpHeaderPrependingFilter(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                     std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter)
    : bufferFactory_(std::move(bufferFactory)), messageWriter_(std::move(messageWriter)) {}

void RtpHeaderPrependingFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (payload == nullptr) {
        return;
    }
    const pipeline::MediaType type = payload->GetPayloadInfo().GetMediaType();
    // A header size of 0 means the bytes hold no header. The size set below is never 0 for a built
    // packet, so a second pass through such a filter adds no second header.
    if ((type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) ||
        payload->GetPayloadInfo().GetRtpInfo().headerSize != 0 || !payload->HasMediaDataAsBuffer2()) {
        sink(payload);
        return;
    }
    pipeline::rtp::RtpPayloadInfo info = payload->GetPayloadInfo().GetRtpInfo();
    parsing::RtpHeader header;
    parsing::RtpContributingSources sources;
    RtpHeaderFromPayload::Fill(*payload, info, &header, &sources);
    memory::Buffer2 headerBlock = messageWriter_->CreateBufferWithHeader(header, sources);
    // Measured before the block is moved into the packet. An empty block means no header was
    // written, and the payload is then dropped.
    const size_t fixedSize = headerBlock.GetTotalSize();
    if (fixedSize == 0) {
        return;
    }
    memory::Buffer2 packet =
        bufferFactory_->CreateBuffer2(std::move(headerBlock), payload->GetBuffer2().CreateShallowCopy());
    // The extension block already leads the payload, so it now follows the CSRCs and counts as
    // header: 12 fixed bytes, two CSRCs of 4 and an 8-byte extension give 28.
    info.headerSize = static_cast<uint32_t>(fixedSize + info.extensionHeaderSize);
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload, std::move(packet)).WithPayloadInfo(pipeline::PayloadInfo(info, type));
    sink(builder.BuildPayload());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
