/*
 * Converts an msid value between its text, an identifier and optionally a blank and further data,
 * and SdpMsidAttributeValue. Both directions demand tokens, so what TryWrite accepts reads back as
 * the same parts.
 */
#include "Sdp/SdpMsidAttributeValueCodec.h"

#include "Protocol/Sdp/SdpMsidAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpMsidAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                         std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view identifier = value;
    std::string_view appData;
    // "s1 t1" splits into s1 and t1. "s1 " has an empty second part and counts as having none, and
    // "s1 a b" leaves "a b", which the token check refuses for its blank.
    const bool hasAppData = SdpParseUtilities::TrySplit(value, ' ', &identifier, &appData) && !appData.empty();
    if (!SdpParseUtilities::IsToken(identifier) || (hasAppData && !SdpParseUtilities::IsToken(appData))) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read msid [" << value << "]";
        return false;
    }
    SdpMsidAttributeValueContent content;
    content.Msid.assign(identifier.data(), identifier.size());
    if (hasAppData) {
        content.MsidAppData = SdpParseUtilities::ToText(appData);
    }
    *result = MakeSdpValue<SdpMsidAttributeValue>(std::move(content));
    return true;
}

bool SdpMsidAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* msid = dynamic_cast<const SdpMsidAttributeValue*>(&value);
    if (msid == nullptr || !SdpParseUtilities::IsToken(msid->GetContent().Msid)) {
        return false;
    }
    const auto& appData = msid->GetContent().MsidAppData;
    // A present but empty text is no token either, so it is refused rather than written as a
    // closing blank.
    if (appData && !SdpParseUtilities::IsToken(*appData)) {
        return false;
    }
    text->append(msid->GetContent().Msid);
    if (appData) {
        text->push_back(' ');
        text->append(*appData);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
