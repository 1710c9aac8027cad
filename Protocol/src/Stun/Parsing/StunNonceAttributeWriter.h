#pragma once

#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Stun/Parsing/StunTextAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// NONCE: the text's bytes.
class StunNonceAttributeWriter final
    : public StunTextAttributeWriter<StunNonceAttribute, &StunNonceAttribute::GetNonce> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
