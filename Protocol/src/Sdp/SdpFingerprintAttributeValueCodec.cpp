#include "Sdp/SdpFingerprintAttributeValueCodec.h"

#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpFingerprintAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view hashFunction;
    std::string_view fingerprint;
    if (!SdpParseUtilities::TrySplit(value, ' ', &hashFunction, &fingerprint)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in fingerprint [" << value
                                  << "] starting at index [0]";
        return false;
    }
    if (!SdpParseUtilities::IsToken(hashFunction) || !SdpParseUtilities::IsToken(fingerprint)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read fingerprint [" << value << "]";
        return false;
    }
    SdpFingerprintAttributeValueContent content;
    content.HashFunction = SdpStringEnum<SdpMessageDigestType>(std::string(hashFunction));
    content.Fingerprint = std::string(fingerprint);
    *result = std::make_shared<SdpFingerprintAttributeValue>(content);
    return true;
}

bool SdpFingerprintAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* fingerprint = dynamic_cast<const SdpFingerprintAttributeValue*>(&value);
    if (fingerprint == nullptr) {
        return false;
    }
    const auto& content = fingerprint->GetContent();
    if (!SdpParseUtilities::IsToken(content.HashFunction.GetText()) ||
        !SdpParseUtilities::IsToken(content.Fingerprint)) {
        return false;
    }
    text->append(content.HashFunction.GetText());
    text->push_back(' ');
    text->append(content.Fingerprint);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
