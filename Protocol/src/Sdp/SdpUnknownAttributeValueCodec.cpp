/*
 * Passes an attribute value through as plain text; reading accepts any value, and writing fails
 * only for a value of another class.
 */
#include "Sdp/SdpUnknownAttributeValueCodec.h"

#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpUnknownAttributeValueCodec::TryRead(SdpAttributeValueType type, std::string_view value,
                                            std::shared_ptr<ISdpAttributeValue>* result) const {
    boost::optional<std::string> text;
    // Empty text is stored as no value, not as an empty string.
    if (!value.empty()) {
        text = SdpParseUtilities::ToText(value);
    }
    *result = MakeSdpValue<SdpUnknownAttributeValue>(type, std::move(text));
    return true;
}

bool SdpUnknownAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* unknown = dynamic_cast<const SdpUnknownAttributeValue*>(&value);
    if (unknown == nullptr) {
        return false;
    }
    // Without a value nothing is appended, yet the write succeeds, so an empty value makes the
    // round trip.
    if (unknown->GetValue()) {
        text->append(*unknown->GetValue());
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
