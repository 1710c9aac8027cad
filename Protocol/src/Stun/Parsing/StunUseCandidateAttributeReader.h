#pragma once

#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Stun/Parsing/StunEmptyAttributeReader.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USE-CANDIDATE: an empty value.
class StunUseCandidateAttributeReader final : public StunEmptyAttributeReader<StunUseCandidateAttribute> {};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
