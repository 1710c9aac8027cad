#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// PRIORITY (RFC 5245, section 19.1): the priority a peer-reflexive candidate learnt from this check would get; 32 bits,
// held in host order.
class StunPriorityAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunPriorityAttribute";

    explicit StunPriorityAttribute(uint32_t priority) : priority_(priority) {}

    uint32_t GetPriority() const { return priority_; }

    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kPriority; }
    size_t GetSize() const override { return 4; }

private:
    const uint32_t priority_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
