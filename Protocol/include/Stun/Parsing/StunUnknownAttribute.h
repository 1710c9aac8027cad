#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunUnknownAttributeContent.h"

#include <cstddef>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Any attribute without a class of its own, kept with its raw value and written back unchanged. Its
// type is the wire type when StunAttributeType lists it (kSoftware, kMappedAddress ...), kUnknown for
// every other type.
class StunUnknownAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunUnknownAttribute";

    StunUnknownAttribute(StunUnknownAttributeContent&& content, StunAttributeType attributeType)
        : content_(std::move(content)), attributeType_(attributeType) {}

    const StunUnknownAttributeContent& GetContent() const { return content_; }

    // "StunUnknownAttribute[Buffer=" and the bytes in hexadecimal, "]".
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return attributeType_; }
    size_t GetSize() const override { return content_.GetSize(); }

private:
    const StunUnknownAttributeContent content_;
    const StunAttributeType attributeType_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
