#pragma once

#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"
#include "Stun/Parsing/StunIntegerAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// FINGERPRINT: 4 bytes, big-endian.
class StunFingerprintAttributeWriter final
    : public StunIntegerAttributeWriter<StunFingerprintAttribute, uint32_t, &StunFingerprintAttribute::GetFingerprint> {
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
