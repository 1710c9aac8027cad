/*
 * Converts between the text of an fmtp attribute and its value object, checking the payload type
 * as a number but passing the parameters through as they are.
 */
#include "Sdp/SdpFormatParameterAttributeValueCodec.h"

#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpFormatParameterAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                    std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view payloadTypeText;
    std::string_view parameters;
    // "96 apt=97" gives the payload type text "96" and the parameters "apt=97"; a value without a
    // blank is refused.
    if (!SdpParseUtilities::TrySplit(value, ' ', &payloadTypeText, &parameters)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in fmtp [" << value << "] starting at index [0]";
        return false;
    }
    SdpRtpPayloadType payloadType = 0;
    // *result is assigned only after this last check, so a refused value leaves the caller's
    // pointer as it was.
    if (!SdpParseUtilities::TryParseUnsigned(payloadTypeText, &payloadType)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [payloadType] field string [" << payloadTypeText
                                  << "] to [SdpRtpPayloadType]";
        return false;
    }
    *result = MakeSdpValue<SdpFormatParameterAttributeValue>(payloadType, SdpParseUtilities::ToText(parameters));
    return true;
}

bool SdpFormatParameterAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    // The type check comes before the first append, so a value of another class leaves text
    // untouched.
    const auto* parameters = dynamic_cast<const SdpFormatParameterAttributeValue*>(&value);
    if (parameters == nullptr) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(parameters->GetPayloadType(), text);
    text->push_back(' ');
    text->append(parameters->GetFormatSpecificParameters());
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
