/*
 * Turns the text of an rtcp-fb attribute into a value and back. Both directions pass the payload
 * type through TryReadPayloadType and refuse empty feedback, so reading and writing accept the
 * same payload types. Failures are returned as false, and only reading reports them.
 */
#include "Sdp/SdpRtcpFeedbackAttributeValueCodec.h"

#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// For the wildcard this succeeds and leaves number unset, so callers must judge failure by the
// return value and not by an empty number.
bool TryReadPayloadType(std::string_view text, boost::optional<SdpRtpPayloadType>* number) {
    if (text == "*") {
        return true;
    }
    SdpRtpPayloadType payloadType = 0;
    if (!SdpParseUtilities::TryParseUnsigned(text, &payloadType)) {
        return false;
    }
    *number = payloadType;
    return true;
}

}  // namespace

bool SdpRtcpFeedbackAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                 std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view payloadTypeText;
    std::string_view feedback;
    if (!SdpParseUtilities::TrySplit(value, ' ', &payloadTypeText, &feedback)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in rtcp-fb [" << value
                                  << "] starting at index [0]";
        return false;
    }
    boost::optional<SdpRtpPayloadType> number;
    if (!TryReadPayloadType(payloadTypeText, &number) || feedback.empty()) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read rtcp-fb [" << value << "]";
        return false;
    }
    // The payload type is kept as text beside its number: "96 nack pli" gives "96", 96 and "nack
    // pli", while "* nack" leaves the number empty. TryWrite puts the text back.
    SdpRtcpFeedbackAttributeValueContent content{SdpParseUtilities::ToText(payloadTypeText), number,
                                                 SdpStringEnum<SdpRtcpFeedbackType>::FromText(feedback)};
    *result = MakeSdpValue<SdpRtcpFeedbackAttributeValue>(std::move(content));
    return true;
}

bool SdpRtcpFeedbackAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* feedback = dynamic_cast<const SdpRtcpFeedbackAttributeValue*>(&value);
    if (feedback == nullptr) {
        return false;
    }
    const auto& content = feedback->GetContent();
    boost::optional<SdpRtpPayloadType> number;
    // The number is parsed only as a check here. Checking before the first append leaves the
    // caller's text untouched on refusal.
    if (!TryReadPayloadType(content.PayloadType, &number) || content.Value.GetText().empty()) {
        return false;
    }
    text->append(content.PayloadType);
    text->push_back(' ');
    text->append(content.Value.GetText());
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
