#pragma once

#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Stun/Parsing/StunEmptyAttributeWriter.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USE-CANDIDATE: no value.
class StunUseCandidateAttributeWriter final : public StunEmptyAttributeWriter<StunUseCandidateAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
