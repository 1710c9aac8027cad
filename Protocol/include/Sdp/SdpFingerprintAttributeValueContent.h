#pragma once

#include "Protocol/Sdp/SdpMessageDigestType.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a fingerprint line; the fingerprint is kept exactly as text.
struct SdpFingerprintAttributeValueContent {
    SdpStringEnum<SdpMessageDigestType> HashFunction{SdpMessageDigestType::kUnknown};
    std::string Fingerprint;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
