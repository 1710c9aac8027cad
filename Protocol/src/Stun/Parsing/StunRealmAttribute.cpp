#include "Protocol/Stun/Parsing/StunRealmAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunRealmAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Realm=" << realm_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
