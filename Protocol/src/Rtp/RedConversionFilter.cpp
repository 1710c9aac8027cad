/*
 * Puts selected RTP payloads into RED on the send path. ApplyFilter asks WrapsInRed about the
 * container's payload, then passes the container on as it came or with its payload replaced by the
 * writer's output; the sink is called once either way. The filter changes none of its own state
 * between packets.
 */
#include "Rtp/RedConversionFilter.h"

#include "Pipeline/PayloadInfo.h"
#include "Rtp/RedFilterPrinting.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RedConversionFilter::RedConversionFilter(const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypesToConvert,
                                         const std::shared_ptr<const fec::RedPayloadReader>& redPayloadReader,
                                         const std::shared_ptr<const fec::RedPayloadWriter>& redPayloadWriter,
                                         bool wrappedByLine)
    : payloadTypesToConvert_(payloadTypesToConvert),
      redPayloadReader_(redPayloadReader),
      redPayloadWriter_(redPayloadWriter),
      wrappedByLine_(wrappedByLine) {}

bool RedConversionFilter::WrapsInRed(const pipeline::Payload& payload, uint8_t* redType) const {
    if (payload.GetMediaType() != pipeline::MediaType::kRtp) {
        return false;
    }
    const uint8_t type = payload.GetPayloadInfo().GetRtpInfo().type;
    *redType = redPayloadReader_->GetRedPayloadType();
    // A payload that already has the RED type is never wrapped a second time, even if that type is
    // in the list.
    return type != *redType && payloadTypesToConvert_.count(type) != 0;
}

void RedConversionFilter::Print(std::ostream* stream) const {
    *stream << "RedConversionFilter[payloadTypesToConvert=";
    // PrintTypes ends its text with two brackets, the second of which closes the one opened above.
    RedFilterPrinting::PrintTypes(stream, payloadTypesToConvert_, redPayloadReader_->GetRedPayloadType());
}

void RedConversionFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                      const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const pipeline::Payload* payload = container.payload.get();
    uint8_t redType = 0;
    // The null test must come first, since WrapsInRed takes a reference.
    if (payload == nullptr || !WrapsInRed(*payload, &redType) || (wrappedByLine_ && payload->HasMediaDataAsBuffer2())) {
        sink(std::move(container));
        return;
    }
    // Copied before the container's payload is replaced; the raw pointer may dangle after that.
    const uint8_t type = payload->GetPayloadInfo().GetRtpInfo().type;
    container.payload = redPayloadWriter_->WriteToRedPayload(fec::RedPayload{redType, type}, container.payload);
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
