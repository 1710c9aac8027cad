/*
 * Converts an RTCP or SRTCP payload to a message, shows it to the handlers and then forwards the
 * original payload rather than the parsed message. Payloads of other media types go straight to
 * the sink.
 */
#include "Rtcp/DecodingRtcpMessageFilter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

DecodingRtcpMessageFilter::DecodingRtcpMessageFilter(
    std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>&& handlers,
    std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter)
    : handlers_(std::move(handlers)), converter_(std::move(converter)) {}

void DecodingRtcpMessageFilter::Print(std::ostream* stream) const {
    *stream << "DecodingRtcpMessageFilter[MessageHandlers=";
    for (size_t index = 0; index < handlers_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ");
        handlers_[index]->Print(stream);
    }
    *stream << "]";
}

void DecodingRtcpMessageFilter::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    const auto type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    std::shared_ptr<parsing::IRtcpMessage> message;
    if (!converter_->TryConvertToRtcpMessage(payload, &message)) {
        return;
    }
    const auto compound = std::dynamic_pointer_cast<parsing::RtcpDecryptedCompoundMessage>(message);
    // The cast gives null for any other kind of message, and the handlers below take the compound
    // without a test of their own.
    TAVRIN_CHECK(compound != nullptr,
                 "RTCP message should be able to be cast as decrypted RTCP message, but it wasn't.");
    for (const auto& handler : handlers_) {
        // A handler that returns false keeps the payload from later handlers and from the sink,
        // but earlier ones have already acted on it, so the order of handlers_ matters.
        if (!handler->HandleRtcpMessage(compound, payload)) {
            return;
        }
    }
    sink(payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
