#include "Webrtc/Master/RtcpMessageToPipelinePayloadConverterAdapter.h"

#include "Common/System/Checks.h"

#include <exception>

namespace tavrin {
namespace webrtc {
namespace master {

RtcpMessageToPipelinePayloadConverterAdapter::RtcpMessageToPipelinePayloadConverterAdapter(
    std::shared_ptr<const protocol::rtcp::IRtcpMessageToPipelinePayloadConverter> converter)
    : converter_(std::move(converter)) {
    TAVRIN_CHECK(converter_ != nullptr, "No RTCP message to payload converter");
}

bool RtcpMessageToPipelinePayloadConverterAdapter::TryConvertToPayload(
    const std::shared_ptr<protocol::rtcp::parsing::IRtcpMessage>& message, const pipeline::MediaType& type,
    std::shared_ptr<pipeline::Payload>* payload) const {
    if (message == nullptr) {
        return false;
    }
    std::shared_ptr<pipeline::Payload> converted;
    try {
        if (!converter_->TryConvertToPayload(message, type, &converted)) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    *payload = std::move(converted);
    return true;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
