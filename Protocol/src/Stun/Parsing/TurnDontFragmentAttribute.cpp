#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void TurnDontFragmentAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "["
            << ""
            << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
