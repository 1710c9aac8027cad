#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USE-CANDIDATE (RFC 5245, section 19.1): the controlling agent nominates the pair; no value.
class StunUseCandidateAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunUseCandidateAttribute";

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kUseCandidate; }
    size_t GetSize() const override { return 0; }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
