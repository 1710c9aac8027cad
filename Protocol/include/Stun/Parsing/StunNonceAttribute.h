#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// NONCE (RFC 5389, section 15.8): the server's nonce for long-term credentials. The text is a byte string kept exactly
// as received or given: no character set check, no SASLprep, no length limit; a zero byte is an ordinary byte.
class StunNonceAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunNonceAttribute";

    explicit StunNonceAttribute(std::string nonce) : nonce_(std::move(nonce)) {}

    const std::string& GetNonce() const { return nonce_; }

    // "StunNonceAttribute[Nonce=<text>]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kNonce; }
    size_t GetSize() const override { return nonce_.size(); }

private:
    const std::string nonce_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
