#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void TurnLifetimeAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Lifetime=" << lifetime_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
