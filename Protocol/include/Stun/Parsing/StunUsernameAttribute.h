#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunInlineText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// USERNAME (RFC 5389, section 15.3); for ICE the two user name fragments joined by ':'. The text is a byte string kept
// exactly as received or given: no character set check, no SASLprep, no length limit; a zero byte is an ordinary byte.
class StunUsernameAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunUsernameAttribute";

    explicit StunUsernameAttribute(std::string_view username) : username_(username) {}
    // An ICE check's name: the remote fragment, ':', the local fragment.
    StunUsernameAttribute(std::string_view remoteFragment, std::string_view localFragment)
        : username_(remoteFragment, ':', localFragment) {}

    std::string_view GetUsername() const { return username_.View(); }

    // "StunUsernameAttribute[Username=<text>]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kUsername; }
    size_t GetSize() const override { return username_.GetSize(); }

    // The ICE fragments: the first 16 bytes, then the rest, after one ':' when byte 16 is one. False
    // with the outputs untouched when the name is shorter than 16 bytes.
    bool TryGetUsernamePair(std::string* first, std::string* second) const;

private:
    static constexpr size_t kFirstFragmentLength = 16;

    const StunInlineText username_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
