#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunIceControlledAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[TieBreakingNumber=" << tieBreakingNumber_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
