#include "Rtp/RedConversionFilter.h"

#include "Pipeline/PayloadInfo.h"
#include "Rtp/RedFilterPrinting.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RedConversionFilter::RedConversionFilter(const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypesToConvert,
                                         const std::shared_ptr<const fec::RedPayloadReader>& redPayloadReader,
                                         const std::shared_ptr<const fec::RedPayloadWriter>& redPayloadWriter)
    : payloadTypesToConvert_(payloadTypesToConvert),
      redPayloadReader_(redPayloadReader),
      redPayloadWriter_(redPayloadWriter) {}

void RedConversionFilter::Print(std::ostream* stream) const {
    *stream << "RedConversionFilter[payloadTypesToConvert=";
    RedFilterPrinting::PrintTypes(stream, payloadTypesToConvert_, redPayloadReader_->GetRedPayloadType());
}

void RedConversionFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                      const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const pipeline::Payload* payload = container.payload.get();
    if (payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(std::move(container));
        return;
    }
    const uint8_t type = payload->GetPayloadInfo().GetRtpInfo().type;
    const uint8_t redType = redPayloadReader_->GetRedPayloadType();
    if (type == redType || payloadTypesToConvert_.count(type) == 0) {
        sink(std::move(container));
        return;
    }
    container.payload = redPayloadWriter_->WriteToRedPayload(fec::RedPayload{redType, type}, container.payload);
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
