#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunIceControllingAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[TieBreakingNumber=" << tieBreakingNumber_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
