#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunPriorityAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Priority=" << priority_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
