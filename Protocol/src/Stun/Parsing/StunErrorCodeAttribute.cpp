#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunErrorCodeAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[ErrorCode=" << GetErrorCode() << ", ErrorMessage=" << errorMessage_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
