#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunFingerprintAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Fingerprint=" << fingerprint_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
