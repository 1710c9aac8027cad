#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunUseCandidateAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "["
            << ""
            << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
