#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

PipelinePayloadToRtcpMessageConverter::PipelinePayloadToRtcpMessageConverter(
    std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader)
    : compoundReader_(std::move(compoundReader)) {}

bool PipelinePayloadToRtcpMessageConverter::TryConvertToRtcpMessage(
    const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<parsing::IRtcpMessage>* message) const {
    TAVRIN_CHECK(
        payload->GetMediaType() == pipeline::MediaType::kRtcp,
        "Currently we only support RTCP message, but we got a message of type [" << payload->GetMediaType() << "]");
    const auto& info = payload->GetPayloadInfo().GetRtcpInfo();
    TAVRIN_CHECK(info.headerSizeInBytes != 0,
                 "Currently we only support RTCP messages with a header, but we got a message without one");
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> compound;
    const bool read = payload->HasMediaDataAsIBuffer()
                          ? compoundReader_->TryBuildMessage(payload->GetMediaData(), info.footerSizeInBytes, &compound)
                          : compoundReader_->TryBuildMessage(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()),
                                                             info.footerSizeInBytes, &compound);
    if (!read) {
        return false;
    }
    *message = std::move(compound);
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
