#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttributeContent.h"

#include <cstddef>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// DATA (RFC 5766, section 14.4): a relayed datagram. Read without copying (the attribute keeps the
// received storage alive) and written with one copy, from the sender's own fragments.
class TurnDataAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "TurnDataAttribute";

    explicit TurnDataAttribute(TurnDataAttributeContent&& content) : content_(std::move(content)) {}

    const TurnDataAttributeContent& GetContent() const { return content_; }

    // "TurnDataAttribute[ Data IBuffer Size=.., Data Buffer2 Size=..]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kData; }
    size_t GetSize() const override { return content_.GetSize(); }

private:
    const TurnDataAttributeContent content_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
