#pragma once

#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// FINGERPRINT: exactly 4 bytes; the value is checked by StunMessage::VerifyFingerprint.
class StunFingerprintAttributeReader final
    : public StunIntegerAttributeReader<StunFingerprintAttribute, uint32_t, false> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
