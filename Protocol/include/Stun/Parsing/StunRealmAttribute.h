#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// REALM (RFC 5389, section 15.7): the authentication realm. The text is a byte string kept exactly as received or
// given: no character set check, no SASLprep, no length limit; a zero byte is an ordinary byte.
class StunRealmAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunRealmAttribute";

    explicit StunRealmAttribute(std::string realm) : realm_(std::move(realm)) {}

    const std::string& GetRealm() const { return realm_; }

    // "StunRealmAttribute[Realm=<text>]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kRealm; }
    size_t GetSize() const override { return realm_.size(); }

private:
    const std::string realm_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
