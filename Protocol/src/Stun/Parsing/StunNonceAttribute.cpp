#include "Protocol/Stun/Parsing/StunNonceAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunNonceAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Nonce=" << nonce_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
