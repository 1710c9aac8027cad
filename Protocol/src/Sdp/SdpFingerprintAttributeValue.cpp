#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpFingerprintAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpFingerprintAttributeValue[HashFunction=" << content_.HashFunction.GetText()
            << ", Fingerprint=" << content_.Fingerprint << "]";
}

bool SdpFingerprintAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    return dynamic_cast<const SdpFingerprintAttributeValue*>(&other) != nullptr;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
